#include "platform/terminal/curses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>

#include "platform/terminal/cp437.h"
#include "platform/terminal/key_decode.h"
#include "platform/terminal/terminal_guard.h"

namespace {

// How often a blocked key wait looks for a noted signal.
constexpr int kSignalCheckMs = 50;
// How long the rest of a UTF-8 character may take to come: a terminal sends a character
// whole, but a slow link can deliver it in two pieces.
constexpr int kCharacterRestMs = 200;
constexpr int kDefaultEscDelayMs = 25;

// PC colour order is black, blue, green, cyan, red, magenta, brown, light grey; ANSI
// swaps blue with red and cyan with brown.
constexpr int kAnsiOfPc[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool Utf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

// A byte of a single-byte locale as its character; 0 where the locale has none.
char32_t NarrowLocaleChar(unsigned char byte) {
  const wint_t ch = btowc(byte);
  return ch == WEOF ? 0 : static_cast<char32_t>(ch);
}

// A character in the locale's character set, which is the terminal's.
bool LocaleHas(char32_t ch) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, static_cast<wchar_t>(ch), &state) != static_cast<std::size_t>(-1);
}

int EscDelayMs() {
  const char* text = std::getenv("ESCDELAY");
  if (!text || !*text) return kDefaultEscDelayMs;
  char* end = nullptr;
  long ms = std::strtol(text, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 10000) return kDefaultEscDelayMs;
  return static_cast<int>(ms);
}

// DECSCUSR is understood by every xterm-like terminal; the text consoles that lack it
// would take it for something else.
bool CursorShapesSupported() {
  const char* ss = tigetstr(const_cast<char*>("Ss"));
  if (ss != nullptr && ss != reinterpret_cast<char*>(-1)) return true;
  const char* term = std::getenv("TERM");
  if (!term) return false;
  std::string t = term;
  for (const char* plain : {"linux", "vt", "dumb", "cons", "ansi", "pcansi", "sun", "mach"})
    if (t.starts_with(plain)) return false;
  return true;
}

// The keys as terminals of the VT220, xterm, rxvt and Linux console kinds send them. A
// terminal entry that lacks one (TERM=vt100 on a modern terminal) would split the key
// into an Esc and typed characters.
void DefineCommonKeys() {
  static const struct {
    const char* sequence;
    int code;
  } kCommon[] = {
      {"\033[A", KEY_UP},      {"\033[B", KEY_DOWN},     {"\033[C", KEY_RIGHT},
      {"\033[D", KEY_LEFT},    {"\033OA", KEY_UP},       {"\033OB", KEY_DOWN},
      {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},     {"\033[H", KEY_HOME},
      {"\033OH", KEY_HOME},    {"\033[1~", KEY_HOME},    {"\033[7~", KEY_HOME},
      {"\033[F", KEY_END},     {"\033OF", KEY_END},      {"\033[4~", KEY_END},
      {"\033[8~", KEY_END},    {"\033[2~", KEY_IC},      {"\033[3~", KEY_DC},
      {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},   {"\033OP", KEY_F(1)},
      {"\033OQ", KEY_F(2)},    {"\033OR", KEY_F(3)},     {"\033OS", KEY_F(4)},
      {"\033[11~", KEY_F(1)},  {"\033[12~", KEY_F(2)},   {"\033[13~", KEY_F(3)},
      {"\033[14~", KEY_F(4)},  {"\033[[A", KEY_F(1)},    {"\033[[B", KEY_F(2)},
      {"\033[[C", KEY_F(3)},   {"\033[[D", KEY_F(4)},    {"\033[[E", KEY_F(5)},
      {"\033[15~", KEY_F(5)},  {"\033[17~", KEY_F(6)},   {"\033[18~", KEY_F(7)},
      {"\033[19~", KEY_F(8)},  {"\033[20~", KEY_F(9)},   {"\033[21~", KEY_F(10)},
      {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},  {"\033[1;2P", KEY_F(13)},
      {"\033[Z", KEY_BTAB},
  };
  for (const auto& key : kCommon)
    if (key_defined(key.sequence) == 0) define_key(key.sequence, key.code);
  // With a modifier as xterm sends them; without these Alt+F1 would arrive as an Alt+[
  // and typed characters.
  for (const ModifiedKeyForm& form : ModifiedKeyForms())
    if (key_defined(form.sequence.c_str()) == 0) define_key(form.sequence.c_str(), form.code);
}

// The screen is drawn by placing the cursor and clearing; a terminal that can do neither
// (a printing terminal, TERM=dumb) would show a stream of garbage. Looked at before
// ncurses sends anything.
void RefuseUnfitTerminal(const char* term) {
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK)
    throw std::runtime_error(std::string("cannot use the terminal type ") + term);
  auto has = [](const char* capability) {
    const char* value = tigetstr(const_cast<char*>(capability));
    return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
  };
  const bool fit = has("cup") && has("clear");
  del_curterm(cur_term);  // and no terminal is current until newterm
  if (!fit)
    throw std::runtime_error(std::string("terminal type ") + term +
                             " cannot place the cursor or clear the screen");
}

// What ends the program's screen: plain colours, the cursor shown and in its usual shape,
// the keypad back in its normal mode, the shell's screen back.
std::string ScreenRestoreBytes(bool shapes) {
  std::string bytes;
  for (const char* capability : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* value = tigetstr(const_cast<char*>(capability));
    if (value != nullptr && value != reinterpret_cast<char*>(-1)) bytes += value;
  }
  if (shapes) bytes += "\033[0 q";
  return bytes;
}

void WriteToTerminal(const char* text) {
  std::fflush(stdout);
  WriteBytesToTerminal(text, std::strlen(text));
}

int MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count());
}

}  // namespace

std::vector<std::string> EnlargeRequestLines(int cols, int rows) {
  const int width = std::max(cols - 1, 1);  // the last column of the last row would scroll
  const std::string size = "(now " + std::to_string(cols) + "x" + std::to_string(rows) + ")";
  // Words, the size being one that is never split.
  const std::vector<std::vector<std::string>> requests = {
      {"Please", "enlarge", "the", "terminal", "to", "80x25", size},
      {"Enlarge", "to", "80x25", size},
      {"80x25", size},
      {size},
  };
  for (const auto& words : requests) {
    std::vector<std::string> wrapped;
    bool fits = true;
    for (const std::string& word : words) {
      if (static_cast<int>(word.size()) > width) fits = false;
      if (!wrapped.empty() && static_cast<int>(wrapped.back().size() + 1 + word.size()) <= width)
        wrapped.back() += " " + word;
      else
        wrapped.push_back(word);
    }
    if (fits && static_cast<int>(wrapped.size()) <= std::max(rows, 1)) return wrapped;
  }
  return {size.substr(0, static_cast<std::size_t>(width))};
}

CursesTerminal::CursesTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw std::runtime_error("standard input and output must be a terminal");
  const char* term = std::getenv("TERM");
  if (!term || !*term) throw std::runtime_error("TERM is not set");
  // The locale says what the terminal's characters are; only LC_CTYPE is touched, so
  // numbers keep their format.
  std::setlocale(LC_CTYPE, "");
  utf8_ = Utf8Locale();
  if (!utf8_)
    for (int b = 0; b < 256; ++b) narrowCells_[b] = NarrowCellFor(static_cast<std::uint8_t>(b), LocaleHas);
  RefuseUnfitTerminal(term);
  SaveTerminalModes();
  screen_ = newterm(nullptr, stdout, stdin);
  if (!screen_) throw std::runtime_error(std::string("cannot use the terminal type ") + term);
  set_term(screen_);
  active_ = true;
  SetScreenTaken(true);
  decoder_ = InputDecoder(utf8_ ? nullptr : NarrowLocaleChar);
  // Raw: Ctrl+C, Ctrl+S and the like are keys, as on the PC.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  DefineCommonKeys();
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(EscDelayMs());
  if (has_colors()) {
    start_color();
    use_default_colors();
    colours_ = COLORS;
  }
  shapesSupported_ = CursorShapesSupported();
  SetScreenRestoreBytes(ScreenRestoreBytes(shapesSupported_));
  curs_set(0);
  cursorVisibility_ = 0;
}

CursesTerminal::~CursesTerminal() {
  Restore();
  if (screen_) delscreen(screen_);
}

void CursesTerminal::Restore() {
  if (!active_) return;
  active_ = false;
  SetScreenTaken(false);
  if (!suspended_) {
    curs_set(1);
    endwin();
  }
  suspended_ = false;
  if (shapeChanged_) WriteToTerminal("\033[0 q");
  shapeChanged_ = false;
}

bool CursesTerminal::LargeEnough() const {
  int rows, cols;
  getmaxyx(stdscr, rows, cols);
  return rows >= kScreenRows && cols >= kScreenCols;
}

void CursesTerminal::ShowEnlargeRequest() {
  int rows, cols;
  getmaxyx(stdscr, rows, cols);
  shownValid_ = false;
  if (rows == requestRows_ && cols == requestCols_) return;
  requestRows_ = rows;
  requestCols_ = cols;
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  // (term.h makes "lines" a macro.)
  const std::vector<std::string> request = EnlargeRequestLines(cols, rows);
  for (std::size_t i = 0; i < request.size(); ++i)
    mvwaddnstr(stdscr, static_cast<int>(i), 0, request[i].c_str(), std::max(cols - 1, 1));
  curs_set(0);
  cursorVisibility_ = 0;
  wrefresh(stdscr);
}

CursesTerminal::Look CursesTerminal::LookOf(const Cell& cell) {
  Look look;
  int fg = cell.fg & 15, bg = cell.bg & 15;
  if (colours_ < 8) {
    // No colours: light backgrounds (the bars) become reverse video.
    look.bold = fg >= 8;
    look.reverse = bg == 7 || bg >= 8;
    return look;
  }
  int termFg, termBg;
  if (colours_ >= 16) {
    termFg = kAnsiOfPc[fg & 7] + (fg & 8);
    termBg = kAnsiOfPc[bg & 7] + (bg & 8);
  } else {
    termFg = kAnsiOfPc[fg & 7];
    termBg = kAnsiOfPc[bg & 7];
    look.bold = fg >= 8;
  }
  // 8 colours make 64 combinations, one more than the terminal's pairs; with default
  // colours in use ncurses takes a few pair numbers more, and says itself when it has none.
  int& pair = pairs_[termFg * 16 + termBg];
  if (pair == 0) {
    if (init_extended_pair(nextPair_, termFg, termBg) == OK) pair = nextPair_++;
  }
  look.pair = pair;
  return look;
}

void CursesTerminal::DrawCells(const ScreenModel& screen) {
  std::array<cchar_t, kScreenCols> line{};
  for (int r = 0; r < kScreenRows; ++r) {
    const auto& cells = screen.cells[r];
    auto& shown = shown_[r];
    int first = 0, last = kScreenCols - 1;
    if (shownValid_) {
      while (first < kScreenCols && cells[first] == shown[first]) ++first;
      if (first == kScreenCols) continue;
      while (cells[last] == shown[last]) --last;
    }
    for (int c = first; c <= last; ++c) {
      Look look = LookOf(cells[c]);
      // A character in the colour of its background shows as a blank on a PC; on a
      // terminal without colours it would show (a passcode typed 0 on 0, the bands).
      const bool inkless = (cells[c].fg & 15) == (cells[c].bg & 15);
      const std::uint8_t byte = inkless ? ' ' : cells[c].ch;
      attr_t attrs = (look.bold ? A_BOLD : A_NORMAL) | (look.reverse ? A_REVERSE : A_NORMAL);
      wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(byte)), L'\0'};
      if (!utf8_) {
        glyph[0] = static_cast<wchar_t>(narrowCells_[byte].ch);
        if (narrowCells_[byte].lineDrawing) attrs |= A_ALTCHARSET;
      }
      setcchar(&line[c - first], glyph, attrs, static_cast<short>(look.pair <= 32767 ? look.pair : 0),
               &look.pair);
      shown[c] = cells[c];
    }
    mvwadd_wchnstr(stdscr, r, first, line.data(), last - first + 1);
  }
}

void CursesTerminal::PlaceCursor(const ScreenModel& screen) {
  // Without cursor shapes the tall cursor is the terminal's very visible one, where it has
  // one: the block of the Linux console.
  int visibility = !screen.cursorVisible ? 0 : screen.cursorTall && !shapesSupported_ ? 2 : 1;
  if (visibility) {
    wmove(stdscr, std::clamp(screen.row, 1, kScreenRows) - 1,
          std::clamp(screen.col, 1, kScreenCols) - 1);
  }
  if (visibility != cursorVisibility_) {
    if (curs_set(visibility) == ERR && visibility == 2) curs_set(1);
    cursorVisibility_ = visibility;
  }
}

void CursesTerminal::SetCursorShape(CursorShape shape) {
  if (!shapesSupported_ || shape == shape_) return;
  shape_ = shape;
  // Blinking shapes, as the PC's cursor blinked.
  WriteToTerminal(shape == CursorShape::Tall ? "\033[1 q" : "\033[3 q");
  shapeChanged_ = true;
}

void CursesTerminal::Present(const ScreenModel& screen) {
  last_ = screen;
  havePresented_ = true;
  if (!active_ || suspended_) return;
  if (!LargeEnough()) {
    ShowEnlargeRequest();
    return;
  }
  if (!shownValid_) {
    requestRows_ = requestCols_ = -1;
    werase(stdscr);
  }
  DrawCells(screen);
  shownValid_ = true;
  PlaceCursor(screen);
  wrefresh(stdscr);
  if (screen.cursorVisible) SetCursorShape(screen.cursorTall ? CursorShape::Tall : CursorShape::Thin);
}

void CursesTerminal::Repaint() {
  shownValid_ = false;
  requestRows_ = requestCols_ = -1;
  clearok(curscr, TRUE);
  if (havePresented_) {
    ScreenModel model = last_;
    Present(model);
  }
}

void CursesTerminal::Bell() {
  if (active_ && !suspended_) beep();
}

void CursesTerminal::Suspend() {
  if (!active_ || suspended_) return;
  SetScreenTaken(false);
  def_prog_mode();
  curs_set(1);
  endwin();
  if (shapeChanged_) WriteToTerminal("\033[0 q");
  shape_ = CursorShape::Unknown;
  suspended_ = true;
}

void CursesTerminal::Resume() {
  if (!active_ || !suspended_) return;
  suspended_ = false;
  reset_prog_mode();
  SetScreenTaken(true);
  cursorVisibility_ = -1;
  ForgetPendingInterrupt();
  Repaint();
  if (!havePresented_) wrefresh(stdscr);
}

// A read that fails at once, with no signal behind it, may mean the terminal has gone
// (its window closed without a SIGHUP reaching us); a loop of such reads would spin.
bool CursesTerminal::TerminalGone(int stepMs, int waitedMs) {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (::poll(&in, 1, 0) < 0) return false;
  if (in.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  bool early = stepMs > 0 && waitedMs < stepMs / 2;
  if (early && (in.revents & POLLIN)) return ++earlyErrors_ >= 3;  // readable, yet no input: EOF
  earlyErrors_ = 0;
  return false;
}

std::optional<DosKey> CursesTerminal::NextKey(int timeoutMs) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    ExitOnPendingSignal();
    int step = kSignalCheckMs;
    if (timeoutMs >= 0) step = std::clamp(timeoutMs - MillisecondsSince(start), 0, kSignalCheckMs);
    if (!active_ || suspended_) {
      // Nothing to read from; do not spin.
      if (step > 0) usleep(static_cast<useconds_t>(step) * 1000);
      if (timeoutMs >= 0 && MillisecondsSince(start) >= timeoutMs) return std::nullopt;
      continue;
    }
    // Byte by byte, so that the decoder sees every byte: ncurses' own reading of
    // characters takes a byte that is not UTF-8 for a failed read. The rest of a key
    // comes with its start (ncurses has already waited the Esc delay after an Esc); the
    // rest of a character is given a moment.
    const bool pending = decoder_.Pending();
    wtimeout(stdscr, decoder_.InCharacter() ? kCharacterRestMs : pending ? 0 : step);
    const auto stepStart = std::chrono::steady_clock::now();
    const int input = wgetch(stdscr);
    std::optional<DosKey> key;
    if (input == ERR) {
      if (pending) {
        key = decoder_.Feed(kInputPause);
      } else {
        if (TerminalGone(step, MillisecondsSince(stepStart))) NoteSignal(SIGHUP);
        else if (timeoutMs >= 0 && MillisecondsSince(start) >= timeoutMs) return std::nullopt;
        continue;
      }
    } else {
      earlyErrors_ = 0;
      if (input == KEY_RESIZE) {
        Repaint();
        continue;
      }
      key = decoder_.Feed(input);
    }
    // Keys typed while the screen cannot be shown would act unseen.
    if (key && LargeEnough()) return key;
    if (timeoutMs >= 0 && !decoder_.Pending() && MillisecondsSince(start) >= timeoutMs)
      return std::nullopt;
  }
}
