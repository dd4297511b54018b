/*
 * Shows a text file a page at a time by copying everything after its first line into a scratch
 * file of fixed-width records, so that a line can be fetched by number when paging. ViewTextFile
 * runs two loops: the outer one draws the frame and loads the file, the inner one displays a page
 * and acts on a key. Editing and hiding delete the scratch file, so both must lead to a reload. A
 * DosError that reaches ViewTextFile ends the viewing with a message.
 */
#include "viewer/text_viewer.h"

#include <array>
#include <string_view>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "screen/box.h"
#include "screen/pointer_select.h"
#include "screen/prompts.h"
#include "session/data_path.h"
#include "settings/startup_checks.h"

namespace {

constexpr std::size_t kScratchWidth = 80;
const std::string kBlankRow(kScreenCols, ' ');

// top and bottom are record numbers in the scratch file, counted from 1 and both inclusive. The
// title is not counted, so record 1 is the file's second line.
struct Viewer {
  std::string fileName;
  long linesPerPage;
  long top = 1;
  long bottom = 1;
  long lineCount = 0;
  FileNumber scratch = 0;
};

std::string ScratchFileName() { return ScratchPath + "temptext.$$$"; }

void MainColours() { SetColour(ColourScheme.mainScreenFg, ColourScheme.mainScreenBg); }

void DrawFrame(Viewer& v) {
  v.top = 1;
  v.bottom = v.linesPerPage;
  MainColours();
  ClearScreen();
  SetColour(ColourScheme.mainBarFg, ColourScheme.mainBarBg);
  PrintAt(24, 1, kBlankRow);
  PrintAt(25, 1, kBlankRow);
  PrintAt(24, 1, "                          Vantrell FILE BROWSER");
  PrintAt(25, 1, "           PGUP - PGDN - ARROWS - HOME - END - ESC - P PRINT - E EDIT ");
}

// The title on row 1, the rest of the file into the scratch file as 80-column records.
void Load(Viewer& v) {
  TextReader text(v.fileName);
  std::string line;
  if (!text.ReadLine(line)) throw DosError(dos::kInputPastEnd, v.fileName + ": no first line");
  // The title takes the bar colours that DrawFrame left set, so MainColours has to come after it.
  PrintAt(1, 1, kBlankRow);
  PrintAt(1, 1, line);
  MainColours();
  v.scratch = CreateRandom(ScratchFileName(), kScratchWidth);
  long record = 0;
  while (text.ReadLine(line)) {
    // Cuts a longer line to 80 characters and pads a shorter one with spaces, so that each record
    // is full and overwrites the whole width when displayed.
    line.resize(kScratchWidth, ' ');
    WriteRecord(v.scratch, ++record, line.data());
  }
  v.lineCount = RecordCount(v.scratch);
}

void Display(Viewer& v) {
  // End on a file shorter than a page puts top below 1: 10 lines with a page of 22 give 10 - 22 +
  // 1 = -11.
  if (v.top < 1) v.top = 1;
  std::array<char, kScratchWidth> record;
  for (long line = v.top; line <= v.bottom; ++line) {
    const int row = static_cast<int>(2 + (line - v.top));
    if (line > v.lineCount) {
      // Without the blank row, text from the page shown before would stay below the last line.
      PrintAt(row, 1, kBlankRow);
      continue;
    }
    ReadRecord(v.scratch, line, record.data());
    PrintAt(row, 1, std::string_view(record.data(), record.size()));
  }
}

// Closes all open files, not just the scratch file, and does so before the delete.
void LeaveScratch() {
  CloseAllFiles();
  DeleteFile(ScratchFileName());
}

// The destination picked in the print box; empty when the user pressed Esc.
std::string PrintDestination(bool& chosen) {
  DrawBox(11, 5, 16, 22, 0, 2, ColourScheme.infoFg, ColourScheme.infoBg, 0);
  PrintAt(12, 9, "LPT1");
  PrintAt(13, 9, "LPT2");
  PrintAt(14, 9, "LPT3");
  PrintAt(15, 9, "FILE");
  for (;;) {
    const ActionCode picked = PointerSelect(12, 7, 15, ColourScheme.keywordsPointer, ColourScheme.infoBg);
    MainColours();
    // Tells Esc apart from an empty name typed for FILE, as both return an empty string.
    chosen = true;
    // The codes are the screen rows of the labels, so moving a label means changing its case.
    switch (picked) {
      case action::kEsc: chosen = false; return "";
      case 12: return "LPT1";
      case 13: return "LPT2";
      case 14: return "LPT3";
      case 15: {
        DrawBox(18, 5, 20, 58, 0, 2, ColourScheme.infoFg, ColourScheme.infoBg, 0);
        PrintAt(19, 7, "full path and filename ");
        std::string typed = InputLine();
        MainColours();
        return typed;
      }
      default: break;
    }
  }
}

// Every line of the file, each whole, then a form feed. The lines are counted first so
// that printing a file onto its own end stops where the file ended.
void PrintFile(const Viewer& v) {
  bool chosen = false;
  const std::string destination = PrintDestination(chosen);
  if (!chosen) return;
  try {
    SetPrinterDestination(destination);
    long lines = 0;
    std::string line;
    {
      TextReader count(v.fileName);
      while (count.ReadLine(line)) ++lines;
    }
    TextReader text(v.fileName);
    for (long i = 0; i < lines && text.ReadLine(line); ++i) WritePrinterLine(line);
    WritePrinterLine("\f");
    ClosePrinterChannel();  // the job goes out now, not when the viewer is left
  } catch (const DosError& e) {
    // A printer port's error goes on to ViewTextFile and ends the viewing.
    if (IsPrinterPort(destination)) throw;
    // A mistyped file name: said with the name, and the text stays on the screen for
    // another try.
    AbandonPrinterChannel();
    Beep();
    PrintAt(12, 20, DosErrorMessage(e.number()) + ": " + destination);
    TimedPause(2);
  }
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void Edit(const Viewer& v) {
  LeaveScratch();
  ClearScreen();
  PrintAt(12, 20, "starting external editor " + Trimmed(EditorCommand) + " ...");
  TimedPause(2);
  ClearScreen();
  // Nothing on the command line: the user's own editor (still shown as EDIT).
  const ProgramOutcome outcome = RunEditor(EditorCommandAsTyped, v.fileName);
  if (outcome.ran) {
    TimedPause(2);
    return;
  }
  // Whatever the editor said went to a screen that is gone now: it is said here.
  constexpr std::size_t kWidth = 61;
  DrawBox(10, 8, 15, 72, 0, 2, ColourScheme.warningFg, ColourScheme.warningBg, 1);
  // 61 characters from column 10 end at column 70, inside the box. The message has two such rows,
  // so whatever follows its first 122 characters is dropped.
  PrintAt(11, 10, ("The external editor " + Trimmed(EditorCommand) + " failed:").substr(0, kWidth));
  PrintAt(12, 10, outcome.message.substr(0, kWidth));
  if (outcome.message.size() > kWidth) PrintAt(13, 10, outcome.message.substr(kWidth, kWidth));
  PrintAt(14, 10, "any key");
  Beep();
  WaitKey();
}

void Hide() {
  SetColour(7, 0);
  ClearScreen();
  LeaveScratch();
  PrintAt(12, 35, "any key...");
  WaitKey();
  StartupCheck();
  // As at start-up, an empty stored data path means the current directory.
  DataPath = CompleteDataPath(DataPath);
}

enum class Next { kDisplay, kReload, kLeave };

Next ActOnKey(Viewer& v, DosKey key) {
  const long page = v.linesPerPage;
  if (key == keys::Home) {
    v.top = 1;
    v.bottom = page;
  } else if (key == keys::End) {
    v.bottom = v.lineCount;
    v.top = v.lineCount - page + 1;
  } else if (key == keys::PgDn) {
    v.top += page;
    v.bottom += page;
    if (v.bottom > v.lineCount) {
      v.bottom = v.lineCount;
      v.top = v.lineCount - page + 1;
    }
  } else if (key == keys::PgUp || key == keys::Up) {
    const long step = key == keys::PgUp ? page : 1;
    v.top -= step;
    v.bottom -= step;
    if (v.top < 1) {
      v.top = 1;
      v.bottom = page;
    }
  } else if (key == keys::Down) {
    ++v.top;
    ++v.bottom;
  } else if (key == keys::Esc || key == keys::Left) {
    return Next::kLeave;
  } else if (!key.Extended() && (key.code == 'P' || key.code == 'p')) {
    PrintFile(v);
  } else if (!key.Extended() && (key.code == 'E' || key.code == 'e')) {
    Edit(v);
    return Next::kReload;
  } else if (!key.Extended() && (key.code == 'H' || key.code == 'h')) {
    Hide();
    return Next::kReload;
  }
  return Next::kDisplay;
}

// Has to agree with ActOnKey: a key handled there but missing here never reaches it. Extended keys
// are kept apart because DOS scan codes overlap the letters: Up is 72, also 'H', and Down is 80,
// also 'P'.
bool IsViewerKey(DosKey key) {
  if (!key.Extended()) {
    const char c = static_cast<char>(key.code);
    return c == 27 || c == 'P' || c == 'p' || c == 'E' || c == 'e' || c == 'H' || c == 'h';
  }
  for (DosKey k : {keys::Home, keys::End, keys::PgDn, keys::PgUp, keys::Down, keys::Up, keys::Left})
    if (key == k) return true;
  return false;
}

}  // namespace

void ViewTextFile(const std::string& fileName, int linesPerPage) {
  Viewer v{fileName, linesPerPage};
  for (;;) {
    DrawFrame(v);
    try {
      Load(v);
      Next next = Next::kDisplay;
      while (next == Next::kDisplay) {
        Display(v);
        DosKey key = WaitKey();
        while (!IsViewerKey(key)) key = WaitKey();
        next = ActOnKey(v, key);
      }
      if (next == Next::kLeave) {
        LeaveScratch();
        ClearScreen();
        return;
      }
    } catch (const DosError& e) {
      try {
        // Closing can fail as well, for instance after a disk error; the files are then abandoned
        // so that the message is still shown.
        CloseAllFiles();
      } catch (const DosError&) {
        AbandonAllFiles();
      }
      Beep();
      PrintAt(12, 20, DosErrorMessage(e.number()) + ": " + fileName);
      TimedPause(2);
      return;
    }
  }
}
