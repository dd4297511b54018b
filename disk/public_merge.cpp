/*
 * Builds the pair of public merge files, passing data between stages through scratch files.
 * ExtractKeywordRecords can first narrow the contacts to one keyword; WritePublicMergeFiles then
 * reads whichever file it is told to, filters the contacts, derives the keyword list from the
 * filtered ones and copies both results to the drive. The selecting functions work on vectors
 * alone, while reading, writing and deleting files happens inside Trapped blocks.
 */
#include "disk/public_merge.h"

#include <string>
#include <vector>

#include "disk/drive_copies.h"
#include "disk/merge_records.h"
#include "disk/whole_files.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "reports/public_record.h"
#include "session/data_path.h"
#include "session/error_trap.h"

std::vector<ContactRecord> RecordsWithKeyword(const std::vector<ContactRecord>& records,
                                              const std::string& keyword) {
  std::vector<ContactRecord> carrying;
  // The three tests form one condition, so a record with the keyword in two slots is still taken
  // once.
  for (const ContactRecord& record : records)
    if (FieldView(record.keyword1) == keyword || FieldView(record.keyword2) == keyword ||
        FieldView(record.keyword3) == keyword)
      carrying.push_back(record);
  return carrying;
}

std::vector<ContactRecord> PublicMergeContacts(const std::vector<ContactRecord>& records) {
  std::vector<ContactRecord> result;
  // Taken by value: the slots are blanked in this copy, and the caller's records keep their
  // personal keywords.
  for (ContactRecord record : records) {
    if (IsPublicRecord(record) != 1) continue;
    for (Field<14>* slot : {&record.keyword1, &record.keyword2, &record.keyword3})
      if (IsPersonalKeyword(FieldView(*slot))) slot->Clear();
    result.push_back(record);
  }
  return result;
}

std::vector<KeywordRecord> PublicMergeKeywords(const std::vector<KeywordRecord>& keywords,
                                               const std::vector<ContactRecord>& contacts) {
  // Sized for three slots per contact. Each goes in with place 0, because the loop below asks only
  // whether a keyword is present, not where.
  KeyIndex carried(kKeywordLength, 3 * contacts.size());
  for (const ContactRecord& record : contacts)
    for (const Field<14>* slot : {&record.keyword1, &record.keyword2, &record.keyword3})
      carried.Add(ComparableText(FieldView(*slot), kKeywordLength), 0);
  std::vector<KeywordRecord> result;
  for (const KeywordRecord& keyword : keywords)
    if (!IsPersonalKeyword(FieldView(keyword.text)) &&
        carried.Find(ComparableText(FieldView(keyword.text), kKeywordLength)) >= 0)
      result.push_back(keyword);
  return result;
}

void ExtractKeywordRecords(const std::string& keyword) {
  SetColour(ColourScheme.infoFg, ColourScheme.infoBg);
  PrintAt(18, 15, "working...");
  PresentScreen();
  Trapped([&] {
    WriteScratchFile(DataPath + "tempmerg.$$$",
                 RecordsWithKeyword(ReadWholeFile<ContactRecord>(ContactFileName()), keyword));
    // WriteScratchFile leaves its file open, so it is closed here before WritePublicMergeFiles
    // opens it again by name.
    CloseAllFiles();
  });
}

void WritePublicMergeFiles(const std::string& sourceName) {
  PrintAt(18, 15, "working...");
  Beep();
  PresentScreen();
  Trapped([&] {
    const std::vector<ContactRecord> contacts =
        PublicMergeContacts(ReadWholeFile<ContactRecord>(DataPath + sourceName));
    WriteScratchFile("temp.$$$", contacts);
    // Takes the filtered contacts, not those read from the file, so a keyword carried only by
    // non-public contacts stays out.
    WriteScratchFile("tempkey.$$$", PublicMergeKeywords(
                                    ReadWholeFile<KeywordRecord>(KeywordFileName()),
                                    contacts));
    CloseAllFiles();
  });

  const char drive = AskTargetDrive(19);
  PrintAt(20, 15, "working...");
  const PairCopies copies = CopyPairAtRows(21, kCopiesResultRow, CopyCommand("temp.$$$", drive, "CONTACT.MER"),
                                          CopyCommand("tempkey.$$$", drive, "KEYWORD.MER"));
  // The scratch files go whether or not the copies succeeded; tempmerg.$$$ is tested first because
  // it is there only after a keyword extraction.
  Trapped([] {
    DeleteFile("temp.$$$");
    DeleteFile("tempkey.$$$");
    if (FileExists(DataPath + "tempmerg.$$$")) DeleteFile(DataPath + "tempmerg.$$$");
  });
  ReportCopies(copies.inPlace, !copies.second);
}
