/*
 * Edits one fixed-width field in a padded copy of the text, redrawing the changed part after each
 * key. Throughout the loop the buffer is exactly width characters long and p is the 1-based cursor
 * cell, brought back into 1 to width after every key. Each way out, Esc included, stores the
 * edited buffer in text, so a caller that wants to discard changes must go by exitCode and keep
 * its own copy.
 */
#include "screen/edit_field.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/terminal.h"

namespace {

bool Admitted(int ch, int numericOnly) {
  if (ch < 32 || ch > 254) return false;
  if (numericOnly != 1) return true;
  return (ch >= '0' && ch <= '9') || ch == '.' || ch == '-';
}

// Keys as the editor sees them: a character code, or minus the scan code.
int KeyValue(DosKey key) { return key.Extended() ? -key.scan : key.code; }

}  // namespace

void EditField(int numericOnly, std::string& text, int row, int column, int width,
               int& exitCode) {
  // A width below 1 returns with this code and leaves text untouched.
  exitCode = field_exit::kStop;
  if (width < 1) return;

  Locate(row, column);
  ShowCursor(true);
  SetCursorTall(false);

  // Text longer than the field is cut here, and the cut part is not restored on return.
  std::string buffer = text.substr(0, std::min<std::size_t>(text.size(), width));
  buffer.resize(width, ' ');
  int p = 1;
  bool insert = false;
  // Print cuts at column 80, so a field reaching past the edge never wraps.
  auto rewriteFrom = [&](int from) {
    PrintAt(row, column + from - 1, std::string_view(buffer).substr(from - 1));
  };
  rewriteFrom(1);

  for (bool editing = true; editing;) {
    Locate(row, column + p - 1);
    ShowCursor(true);
    const int k = KeyValue(WaitKey());
    // Extended keys are negative so that they cannot collide with characters: Down is -80, while a
    // typed P is 80.
    switch (k) {
      case 8:
        // In the first cell p drops to 0, nothing is erased, and the clamp below returns it to 1.
        --p;
        ShowCursor(false);
        if (p >= 1) {
          if (insert) {
            buffer.erase(p - 1, 1);
            buffer += ' ';
          } else {
            // Overwrite mode blanks the cell and leaves the rest of the field where it is.
            buffer[p - 1] = ' ';
          }
          rewriteFrom(p);
        }
        break;
      case 13:
      case 9:
      case -80:
        exitCode = field_exit::kNext;
        editing = false;
        break;
      case -72:
        exitCode = field_exit::kPrevious;
        editing = false;
        break;
      case 27:
        exitCode = field_exit::kStop;
        editing = false;
        break;
      case -75: --p; break;
      case -77: ++p; break;
      case -71: p = 1; break;
      case -79: {
        const auto last = buffer.find_last_not_of(' ');
        // The cursor goes one cell past the text: "abc" has its last character at index 2, giving
        // cell 4. A full field stays on its last cell.
        p = last == std::string::npos ? 1 : std::min(static_cast<int>(last) + 2, width);
        break;
      }
      case -82:
        insert = !insert;
        SetCursorTall(insert);
        break;
      case -83:
        ShowCursor(false);
        buffer.erase(p - 1, 1);
        // Each erase is paired with an added blank to keep the buffer at full width.
        buffer += ' ';
        rewriteFrom(p);
        break;
      default:
        if (k >= 32 && k <= 254) {
          // A printable character refused by a numeric field is ignored and editing goes on; only
          // keys outside 32 to 254 end it.
          if (Admitted(k, numericOnly)) {
            ShowCursor(false);
            if (insert) {
              buffer.insert(buffer.begin() + (p - 1), static_cast<char>(k));
              // Inserting pushes the last character out of the field, even when it is not a blank.
              buffer.pop_back();
              rewriteFrom(p);
            } else {
              buffer[p - 1] = static_cast<char>(k);
              PutChar(row, column + p - 1, static_cast<std::uint8_t>(k));
            }
            ++p;
          }
        } else {
          exitCode = field_exit::kStop;
          editing = false;
        }
    }
    p = std::clamp(p, 1, width);
  }

  const auto last = buffer.find_last_not_of(' ');
  text = last == std::string::npos ? std::string() : buffer.substr(0, last + 1);
  ShowCursor(false);
  SetCursorTall(false);
}
