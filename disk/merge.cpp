#include "disk/merge.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "contact_file/sort.h"
#include "disk/merge_records.h"
#include "disk/whole_files.h"
#include "keywords/keyword_file.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "records/number_format.h"
#include "screen/bars.h"
#include "screen/box.h"
#include "screen/prompts.h"
#include "session/data_path.h"
#include "session/error_trap.h"

namespace {

// DOS's number for running out of memory, which has no message of its own here.
constexpr int kOutOfMemory = 7;
struct MergeChoice {
  std::string drive;      // the key typed, then ":"
  std::string extension;  // ".MER" or ".BAK"
  bool replaceIfNewer = false;
};

void PrintLines(std::initializer_list<const char*> lines) {
  for (const char* line : lines) PrintLine(line);
}

// The questions; false when the user does not go on.
bool AskMergeChoice(MergeChoice& choice) {
  ClearScreen();
  PrintLines({"", " This utility will merge the files CONTACT.BAK and KEYWORD.BAK ",
              " (made with the BACKUP FILES TO FLOPPY DRIVE function), or the files",
              " CONTACT.MER and KEYWORD.MER (made with the CREATE PUBLIC MERGE FILES",
              " function) with the CONTACT.DAT and KEYWORD.DAT data files you are ",
              " currently using.", "",
              " New files CONTACT.DAT and KEYWORD.DAT will be created which will",
              " contain all the records from both your current files and the records",
              " from the backup or merge files.", "",
              " Your original CONTACT.DAT and KEYWORD.DAT files will be LOST, so you",
              " should back them up first.", ""});
  Print(" Continue? (y/N) ");
  if (!AskYesNo()) return false;
  NewLine();
  PrintLine("");
  Print(" drive containing file(s) you wish to merge? (ie A or B) ");
  const DosKey drive = WaitKey();
  choice.drive = std::string(1, static_cast<char>(drive.code)) + ":";
  NewLine();
  Print(" look for (P)ublic merge files (.MER) or complete (B)ackups (.BAK)?");
  choice.extension = WaitForLetter("PB") == 'P' ? ".MER" : ".BAK";

  ClearScreen();
  PrintLines({"", " Records are considered duplicates if the entry last name, first name,",
              " and organization all match. Ordinarily, in the case of a duplicate only ",
              " the record in the original file will be retained. However, if you wish,",
              " Rolvane will do some additional work and compare the Date/Time stamps of",
              " duplicate entries, and keep only the NEWER of the two.", "",
              " If a duplicate record in the merge file is *newer*, should it replace"});
  Print(" your existing record? (y/N)");
  choice.replaceIfNewer = AskYesNo();
  NewLine();
  PrintLine("");
  PrintLine(" working...");
  PresentScreen();
  return true;
}

void ShowProgress(const ContactRecord& record) {
  DrawBox(2, 18, 6, 62, 0, 2, ColourScheme.infoFg, ColourScheme.infoBg, 0);
  PrintAt(3, 20, "Looking for duplicate entries...");
  PrintAt(4, 20, record.organization.Text());
  PrintAt(5, 20, record.lastName.Text() + " " + record.firstName.Text());
}

void ShowCounts(long added, long replaced) {
  DrawBox(8, 18, 10, 62, 0, 2, ColourScheme.infoFg, ColourScheme.infoBg, 0);
  PrintAt(9, 22, "Added " + PrintedNumber(static_cast<double>(added)) + " entries. Replaced " +
                     PrintedNumber(static_cast<double>(replaced)));
  PresentScreen();
  TimedPause(1);
}

// A data file's merged content, ready in its work file, and the data file as it was read.
struct Merged {
  std::string dataFile, oldName, workFile;
  FileIdentity read;
};

// Puts both merged work files in place of the data files as one, keeping the old contents
// under the old names meanwhile. A data file is never missing: each old one gets its
// second name first (58 when that name is taken), then both results replace them
// together (a kill at any moment leaves both old or both merged), but only while each
// data file is still the one merged: a change another copy stored since would be lost
// (70). When that fails, the data files are unchanged and the second names are taken
// back, even while another copy has a file open.
void PutInPlace(const Merged& contacts, const Merged& keywords) {
  std::vector<std::string> linked;
  try {
    for (const Merged* m : {&contacts, &keywords}) {
      LinkFile(m->dataFile, m->oldName);
      linked.push_back(m->oldName);
    }
    ReplaceFiles({{contacts.workFile, contacts.dataFile, contacts.read},
                  {keywords.workFile, keywords.dataFile, keywords.read}});
  } catch (...) {
    for (const std::string& name : linked) {
      try {
        RemoveSecondName(name);
      } catch (const DosError&) {
      }
    }
    throw;
  }
}

// The merged records in `workFile`, and behind them the partial record a damaged data
// file ends in: kept there, never read as a record, as every rewrite of a data file does.
template <class Record>
void WriteMerged(const std::string& workFile, const std::vector<Record>& records,
                 const std::string& dataFile) {
  WriteScratchFile(workFile, records);
  CopyTail(OpenRandom(dataFile, sizeof(Record)), OpenRandom(workFile, sizeof(Record)));
}

struct MergeCounts {
  long added = 0, replaced = 0;
};

// Each source record, read a block at a time, added to the work file or put in place
// there, with the record being looked at in the progress box (the last one at the end).
MergeCounts MergeSourceInto(FileNumber source, FileNumber work, ContactMerger& merger,
                            std::vector<ContactRecord>& block) {
  MergeCounts counts;
  ContactRecord there, shown;
  bool looked = false;
  LongWork progress([&] {
    if (looked) ShowProgress(shown);
  });
  const long last = RecordCount(source), kBlock = static_cast<long>(block.size());
  for (long first = 1; first <= last; first += kBlock) {
    const long n = std::min(kBlock, last - first + 1);
    ReadRecords(source, first, n, block.data());
    for (long i = 0; i < n; ++i) {
      const ContactRecord& record = block[static_cast<std::size_t>(i)];
      shown = record;
      looked = true;
      progress.Step();
      const ContactMerger::Step step = merger.Take(record, [&](long place) -> const ContactRecord& {
        GetRecord(work, place + 1, there);
        return there;
      });
      if (step.action == ContactMerger::Action::kAdd) {
        PutRecord(work, RecordCount(work) + 1, record);
        ++counts.added;
      } else if (step.action == ContactMerger::Action::kReplace) {
        PutRecord(work, step.place + 1, record);
        ++counts.replaced;
      }
    }
  }
  return counts;
}

// The current records are copied into the work file, and the source records, read a
// block at a time, are added to it or put in place there: the merge holds the result
// once and the current keys, never a second copy of either file.
Merged MergeContacts(const MergeChoice& choice) {
  Merged result{ContactFileName(), DataPath + "contacts.old", DataPath + "temp.$$$", {}};
  const FileNumber contacts = OpenRandom(result.dataFile, kContactLength);
  result.read = IdentityOf(contacts);
  const std::string sourceFile = choice.drive + "\\contact" + choice.extension;
  if (!FileExists(sourceFile)) throw DosError(dos::kFileNotFound, sourceFile);
  const FileNumber source = OpenRandom(sourceFile, kContactLength);

  ClearScreen();
  DrawBars(8, ColourScheme.mainBarFg, ColourScheme.mainBarBg);
  const FileNumber work = CreateRandom(result.workFile, kContactLength);
  const long current = RecordCount(contacts), last = RecordCount(source);
  CopyRecords(contacts, 1, current, work);
  ContactMerger merger(choice.replaceIfNewer, static_cast<std::size_t>(current));
  // Records read at a time from the source and from the work file.
  const long kBlock = std::max(RecordsAtOnce(contacts), RecordsAtOnce(source));
  std::vector<ContactRecord> block(static_cast<std::size_t>(std::min(kBlock, std::max(current, last))));
  for (long first = 1; first <= current; first += kBlock) {
    const long n = std::min(kBlock, current - first + 1);
    ReadRecords(work, first, n, block.data());
    for (long i = 0; i < n; ++i) merger.AddCurrent(block[static_cast<std::size_t>(i)], first + i - 1);
  }
  const MergeCounts counts = MergeSourceInto(source, work, merger, block);
  // A damaged data file's partial record at the end stays behind the others, never read
  // as a record, as every rewrite of a data file keeps it.
  CopyTail(contacts, work);
  CloseAllFiles();
  ShowCounts(counts.added, counts.replaced);
  return result;
}

Merged MergeKeywords(const MergeChoice& choice) {
  Merged result{KeywordFileName(), DataPath + "keywords.old", DataPath + "tempkeys.$$$", {}};
  const std::vector<KeywordRecord> current = ReadWholeFile<KeywordRecord>(result.dataFile, &result.read);
  // A missing source keyword file is made, empty, as opening it always did.
  const std::vector<KeywordRecord> source =
      ReadWholeFile<KeywordRecord>(choice.drive + "\\keyword" + choice.extension);
  WriteMerged(result.workFile, MergeKeywordRecords(current, source), result.dataFile);
  CloseAllFiles();
  return result;
}

void ShowMergeError(const MergeChoice& choice, int number) {
  ClearScreen();
  Beep();
  const std::string extension = " There is a problem reading the " + choice.extension + " files ";
  const std::string drive = " from " + UpperCase(choice.drive);
  const std::string error = " DOS ERROR " + PrintedNumber(number);
  const std::string message = " " + DosErrorMessage(number);
  PrintLines({"", extension.c_str(), drive.c_str(), "",
              " It could be that the drive is not ready, or that the specified files",
              " are not there at all.", "", " Please check everything out and try again. ",
              "", "", error.c_str(), message.c_str(), "", " press any key to continue..."});
  WaitKey();
}

}  // namespace

void MergeFromFloppy() {
  MergeChoice choice;
  if (!AskMergeChoice(choice)) return;
  OwnErrorHandler handler;
  int failure = 0;
  try {
    const Merged contacts = MergeContacts(choice);
    const Merged keywords = MergeKeywords(choice);
    PutInPlace(contacts, keywords);
    SortKeywordFile();
    DrawBars(81, ColourScheme.mainBarFg, ColourScheme.mainBarBg);
    SortContacts();
    DeleteFile(DataPath + "contacts.old");
    DeleteFile(DataPath + "keywords.old");
  } catch (const DosError& e) {
    failure = e.number();
  } catch (const std::bad_alloc&) {
    failure = kOutOfMemory;
  }
  if (failure == 0) return;
  // Whatever was left open is dropped unwritten: the data files change only when a
  // result is put in place whole.
  AbandonAllFiles();
  ShowMergeError(choice, failure);
}
