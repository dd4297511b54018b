/*
 * Paints the top and bottom rows that frame a screen. DrawBars lays three solid bands, writes the
 * title, then looks the mode up in a table of bar texts and hands the match to WriteBar. Two modes
 * whose top line lacks the usual <ESC> item are handled after the table, and any other mode keeps
 * just the bands and title.
 */
#include "screen/bars.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace {

constexpr std::uint8_t kBand = 219;
constexpr std::string_view kTitle = " Rolvane (tm) 2.1(E) ";

// The bar texts below are written with '|' for the box-drawing line (code 179) that
// separates their items; no bar text has a '|' of its own.
std::string BarText(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '|', '\xB3');
  return out;
}

struct BarMode {
  int mode;
  bool left, upDown, right;  // which arrow indicators show
  std::string_view text;
};

// Each text starts with '|' because WriteBar puts it directly behind the arrow cells. The first
// entry with a matching mode is used, so mode numbers must stay unique.
constexpr BarMode kBarModes[] = {
    {1, true, true, true, "|<F1>HELP|<INS>|<PGUP>|<PGDN>|<F6>FIND|POINT+<ENTER>FULL REC|<TAB>"},
    {100, true, true, true, "|<F1>HELP|<SPACE>JUMP|<F4>PRINT|<F7>BACKUP/MERGE|<F10>SETUP|<TAB>"},
    {3, true, false, false, "|<PGDN>NEXT|<PGUP>PREVIOUS|<DEL>|<F3>EDIT"},
    {31, true, false, false, "|<PGDN>NEXT|<PGUP>PREVIOUS|<F3>EDIT"},
    {4, true, false, false, "|<F3>EDIT (NOT FROM KEYWORD SEARCH)|<ANY OTHER KEY>NEXT MATCH"},
    {41, true, true, false, "|<PGDN>|<PGUP>|<ENTER>FULL RECORD|<SPACE>JUMP|<F4>PRINT"},
    {5, true, true, false, "|POINT+<ENTER>EDIT FIELD|<F2>SAVE|<ESC>or<RIGHT ARROW>ABORTS"},
    {51, true, true, true, "|<TAB>or<ENTER>NEXT FIELD|<INS>INSERT MODE ON/OFF"},
    {6, true, true, false, "|<PGUP>|<PGDN>|<SPACE>JUMP|POINT+<ENTER>SELECT|<INS>|<DEL>|<F3>EDIT"},
    {7, false, false, false, "|TO CONTINUE PRESS <I> OR <O>, THEN <R> OR <P>"},
    {9, false, false, false, "|<M>READ MANUAL|<A>ABOUT"},
};

void PrintCentred(int row, std::string_view text) {
  PrintAt(row, CentredColumn(static_cast<int>(text.size())), text);
}

void WriteBar(const BarMode& bar) {
  std::string line = BarText(" <ESC>|");
  // A hidden arrow still takes one character, code 0, so the bar text starts at column 11
  // whichever arrows show.
  line += static_cast<char>(bar.left ? 27 : 0);
  line += static_cast<char>(bar.upDown ? 18 : 0);
  line += static_cast<char>(bar.right ? 26 : 0);
  line += BarText(bar.text);
  PrintAt(1, 1, line);
}

}  // namespace

int CentredColumn(int length) {
  // A length of 23 gives 40 - 11 = 29, which is odd and moves to 28; a length of 21 gives 30 and
  // stays.
  int column = 40 - length / 2;
  // An odd length falls on a half: of the two columns take the even one.
  if (length % 2 != 0 && column % 2 != 0) --column;
  // A text of 80 characters works out at column 0 and is brought back to 1.
  return std::max(1, column);
}

void DrawBars(int mode, int fg, int bg) {
  // With both colours at bg the block characters form a plain band; the real text colour is set
  // only after the bands are drawn.
  SetColour(bg, bg);
  const std::string band(kScreenCols, static_cast<char>(kBand));
  for (int row : {1, 24, 25}) PrintAt(row, 1, band);
  SetColour(fg, bg);
  PrintCentred(25, kTitle);

  for (const BarMode& bar : kBarModes) {
    if (bar.mode != mode) continue;
    if (mode == 9) PrintCentred(24, "General Help  (PRESS M *NOW* TO READ MANUAL)");
    WriteBar(bar);
    if (mode == 6) PrintAt(24, 30, " KEYWORDS SYSTEM ");
    return;
  }
  if (mode == 8) {
    PrintAt(1, 1, "                       MERGING FILES - DO NOT INTERUPT!");
  } else if (mode == 1000) {
    PrintCentred(24, "Screen Color Configuration");
    PrintAt(1, 1, "                                Main Function Bar ");
  }
}
