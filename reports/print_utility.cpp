#include "reports/print_utility.h"

#include <algorithm>
#include <string>
#include <vector>

#include "keywords/keyword_panel.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "reports/labels.h"
#include "reports/public_record.h"
#include "reports/record_body.h"
#include "reports/report_fields.h"
#include "reports/report_layout.h"
#include "screen/box.h"
#include "screen/pointer_select.h"
#include "screen/prompts.h"
#include "session/data_path.h"
#include "session/error_trap.h"
#include "viewer/text_viewer.h"

namespace {

constexpr int kViewerLinesPerPage = 22;

// PrintUtility also compares the destination with this name to tell a screen report from the
// others.
std::string ScreenFile() { return ScratchPath + "temp.$$$"; }

void InfoBox(int top, int left, int bottom, int right) {
  DrawBox(top, left, bottom, right, 0, 2, ColourScheme.infoFg, ColourScheme.infoBg, 0);
}

// Callers treat the result as the screen row chosen, or action::kEsc, so their case numbers must
// match the rows the items are drawn on.
ActionCode PointAt(int firstRow, int lastRow) {
  return PointerSelect(firstRow, 7, lastRow, ColourScheme.keywordsPointer, ColourScheme.infoBg);
}

// False when the user leaves with Esc or Left arrow.
bool AskRecordType(RecordType& type) {
  // Any other code from the pointer draws the menu again and asks once more.
  for (;;) {
    // The strip where the contact list shows its pointer.
    DrawBox(3, 3, 22, 4, 0, 0, ColourScheme.mainScreenFg, ColourScheme.mainScreenBg, 0);
    InfoBox(3, 5, 7, 36);
    PrintAt(4, 9, "Print Only Individuals");
    PrintAt(5, 9, "Print Only Organizations");
    PrintAt(6, 9, "Print Both Together");
    switch (PointAt(4, 6)) {
      case action::kEsc: return false;
      case 4: type = RecordType::kIndividuals; return true;
      case 5: type = RecordType::kOrganizations; return true;
      case 6: type = RecordType::kBoth; return true;
      default: break;
    }
  }
}

void AskKeyword(std::string& keywordChoice) {
  InfoBox(8, 5, 10, 36);
  PrintAt(9, 7, "Select by Keyword? (y/n)");
  if (WaitForLetter("YN") == 'N') {
    // A marker of its own, since empty text is what leaving the browser without a pick gives.
    keywordChoice = kNoKeywordChosen;
    return;
  }
  keywordChoice.clear();  // stays empty when the browser is left without a pick
  int mode = 0;  // pick, after the keyword system's bars
  KeywordBrowser(keywordChoice, mode);
}

Visibility AskVisibility() {
  InfoBox(13, 8, 15, 64);
  PrintAt(14, 10, " print pe(R)sonal, (P)ublic, or (B)oth type records? ");
  switch (WaitForLetter("RPB")) {
    case 'R': return Visibility::kPersonal;
    case 'P': return Visibility::kPublic;
    default: return Visibility::kBoth;
  }
}

void AskReportKind(PrintRequest& request) {
  InfoBox(16, 8, 18, 64);
  PrintAt(17, 10, " (P)hone list, (C)omplete records, or (L)abels? ");
  switch (WaitForLetter("PCL")) {
    case 'P': request.kind = ReportKind::kPhoneList; break;
    case 'C':
      request.kind = ReportKind::kCompleteRecords;
      ChooseReportFields(request.fieldMask);
      break;
    default: request.kind = ReportKind::kLabels; break;
  }
}

// False when the user leaves with Esc or Left arrow.
bool AskDestination(std::string& destination) {
  for (;;) {
    InfoBox(11, 5, 17, 22);
    const char* const names[] = {"LPT1", "LPT2", "LPT3", "SCREEN", "FILE"};
    for (int i = 0; i < 5; ++i) PrintAt(12 + i, 9, names[i]);
    const ActionCode code = PointAt(12, 16);
    if (code == action::kEsc) return false;
    // The row less 12 is the index into names: row 13 gives names[1], LPT2.
    if (code >= 12 && code <= 14) {
      destination = names[code - 12];
      return true;
    }
    if (code == 15) {
      destination = ScreenFile();
      return true;
    }
    if (code == 16) {
      InfoBox(18, 5, 20, 58);
      Locate(19, 7);
      Print("full path and filename ");
      destination = InputLine();  // taken as typed; empty is the first printer port
      return true;
    }
  }
}

// Only the first and last menus can be left; either way false drops all the answers, as the
// request lives no longer than PrintUtility's call.
bool AskChoices(PrintRequest& request) {
  if (!AskRecordType(request.recordType)) return false;
  AskKeyword(request.keywordChoice);
  request.visibility = AskVisibility();
  AskReportKind(request);
  return AskDestination(request.destination);
}

// The chosen keyword as the records' slots are compared with it.
std::string WantedKeyword(const std::string& keywordChoice) {
  // Passing the choice through a field of keyword width cuts it at 14 characters, as a stored slot
  // would be; " golf " then becomes "GOLF".
  Field<kKeywordLength> chosen;
  chosen.Set(keywordChoice);
  return UpperCase(chosen.Stripped());
}

// One equal slot of the three is enough. The whole text must agree, not just its beginning, and an
// empty `wanted` equals a blank slot.
bool KeywordMatches(const ContactRecord& r, const std::string& wanted) {
  for (const auto* slot : {&r.keyword1, &r.keyword2, &r.keyword3}) {
    if (UpperCase(slot->Stripped()) == wanted) return true;
  }
  return false;
}

// `wanted` is WantedKeyword of the request's choice.
bool Selected(const ContactRecord& r, const PrintRequest& request, const std::string& wanted) {
  const int isPublic = IsPublicRecord(r);
  // Each of these two tests turns away a single value, so a record that is neither 0 nor 1 passes
  // both and is left to the category check.
  if (request.visibility == Visibility::kPersonal && isPublic == 1) return false;
  if (request.visibility == Visibility::kPublic && isPublic == 0) return false;
  if (request.kind == ReportKind::kPhoneList && r.phone.IsBlank()) return false;
  const char code = r.category[0];
  // Must come before the type tests: IsOrganization is false for an unknown code, so a zero-filled
  // record would otherwise pass as an individual.
  if (!IsValidCategory(code)) return false;
  if (request.recordType == RecordType::kIndividuals && IsOrganization(code)) return false;
  if (request.recordType == RecordType::kOrganizations && !IsOrganization(code)) return false;
  return !request.KeywordChosen() || KeywordMatches(r, wanted);
}

void Emit(const std::string& line) { WritePrinterLine(line); }
void Emit(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) WritePrinterLine(line);
}

void ClearToMainScreen() {
  SetColour(ColourScheme.mainScreenFg, ColourScheme.mainScreenBg);
  ClearScreen();
}

// Says what was asked for and that nothing matched; waits for a key.
void ShowNoRecords(const PrintRequest& request, const std::string& callerKeyword) {
  ClearToMainScreen();
  const char* type = request.recordType == RecordType::kIndividuals     ? "Individual"
                     : request.recordType == RecordType::kOrganizations ? "Organization"
                                                                        : "";
  PrintAt(1, 1, std::string(" Record Type: ") + type + TitleSuffix(request.visibility));
  PrintAt(2, 1, " Keyword(s) : " + callerKeyword +
                    (request.KeywordChosen() ? request.keywordChoice : std::string()));
  // Closed before the wait, so no file is held open while the user reads, and PrintUtility can
  // delete the scratch file afterwards.
  CloseAllFiles();
  PrintAt(4, 1, " No records were found that match the search criteria");
  PrintAt(5, 1, " any key to continue...");
  Locate(6, 1);
  WaitKey();
}

// Writes the report; true when any record was selected.
bool WriteReport(FileNumber file, const PrintRequest& request, const std::string& callerKeyword,
                 bool toScreen) {
  const long count = RecordCount(file);
  // A web page's text is escaped already and goes out as the page was always written.
  const bool html = request.kind == ReportKind::kCompleteRecords && WantsHtml(request.fieldMask);
  if (toScreen) SetScratchPrinterDestination(request.destination);
  else SetPrinterDestination(request.destination, html ? PrintedText::kAsWritten : PrintedText::kHostCharset);
  if (html) Emit("<PRE>");
  if (request.kind != ReportKind::kLabels) {
    Emit(ReportHeader(request, callerKeyword, TheClock().Today()));
  }
  Emit("");
  bool found = false;
  LabelState labels;
  ContactRecord record;
  const std::string wanted = WantedKeyword(request.keywordChoice);
  LongWork work;  // a report of many records can be stopped by a signal
  for (long n = 1; n <= count; ++n) {
    work.Step();
    GetRecord(file, n, record);
    if (!Selected(record, request, wanted)) continue;
    found = true;
    if (request.kind == ReportKind::kLabels) {
      Emit(AddLabel(labels, record));
    } else {
      Emit(RecordFirstLine(record, request.fieldMask));
      if (request.kind == ReportKind::kCompleteRecords) {
        PrintRecordBody(record, request.fieldMask);
      }
    }
    if (labels.rowCount == kLabelRowsPerPage) {
      labels.rowCount = 0;
      Emit(kFormFeedLine);
    }
  }
  if (request.kind == ReportKind::kLabels) Emit(FinishLabels(labels));
  else Emit(ReportTrailer(request.fieldMask));
  if (!toScreen) Emit(kFormFeedLine);
  return found;
}

}  // namespace

void PrintUtility(const std::string& dataFile, const std::string& callerKeyword) {
  PrintRequest request;
  if (!AskChoices(request)) return;
  const bool toScreen = request.destination == ScreenFile();

  // Esc on the network notice moves DataPath to the local files: the contact file of the
  // data directory is then the local one.
  const bool ofTheDataDirectory = dataFile == ContactFileName();
  FileNumber file = 0;
  Trapped([&] {
    file = OpenRandom(ofTheDataDirectory ? ContactFileName() : dataFile, kContactLength);
  });
  try {
    if (toScreen) RemovePlantedEntry(request.destination);
    if (WriteReport(file, request, callerKeyword, toScreen)) {
      if (toScreen) {
        CloseAllFiles();
        ViewTextFile(request.destination, kViewerLinesPerPage);
        DeleteFile(request.destination);
      }
      ClearToMainScreen();
    } else {
      ShowNoRecords(request, callerKeyword);
      if (toScreen) DeleteFile(request.destination);
    }
    CloseAllFiles();
  } catch (const DosError& e) {
    // Whatever reached the printer or the file stays there. A file named at FILE that
    // cannot be written is said with its name.
    AbandonAllFiles();
    ClearToMainScreen();
    if (toScreen || IsPrinterPort(request.destination)) {
      PrintAt(12, 30, "check your printer");
    } else {
      const std::string says = DosErrorMessage(e.number()) + ": " + request.destination;
      PrintAt(12, std::max(1, 41 - static_cast<int>(says.size()) / 2), says);
    }
    TimedPause(5);
  }
}
