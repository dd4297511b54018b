#include "screen/box.h"

#include <algorithm>
#include <cstdint>

#include "platform/terminal.h"

namespace {

constexpr std::uint8_t kShade = 176;

// Row `row` from column `left` to `right`: `first`, `middle` between, `last`.
void FrameRow(int row, int left, int right, std::uint8_t first, std::uint8_t middle,
              std::uint8_t last) {
  if (row < 1 || row > kScreenRows) return;
  int from = std::max(left + 1, 1), to = std::min(right - 1, kScreenCols);
  for (int col = from; col <= to; ++col) PutChar(row, col, middle);
  PutChar(row, left, first);
  PutChar(row, right, last);
}

}  // namespace

void DrawBox(int top, int left, int bottom, int right, int fill, int style, int fg, int bg,
             int shadow) {
  // Anything beyond one cell past the screen's edges draws nothing and decides nothing,
  // so far-off coordinates are brought in to keep the loops short and the sums in range.
  top = std::clamp(top, -1, kScreenRows + 2);
  bottom = std::clamp(bottom, -1, kScreenRows + 2);
  left = std::clamp(left, -1, kScreenCols + 2);
  right = std::clamp(right, -1, kScreenCols + 2);

  SetColour(fg, bg);
  auto f = static_cast<std::uint8_t>(fill);
  std::uint8_t topLeft = f, topRight = f, bottomLeft = f, bottomRight = f, across = f,
               down = f;
  if (style == 1) {
    topLeft = 218, topRight = 191, bottomLeft = 192, bottomRight = 217, across = 196, down = 179;
  } else if (style == 2) {
    topLeft = 201, topRight = 187, bottomLeft = 200, bottomRight = 188, across = 205, down = 186;
  }

  FrameRow(top, left, right, topLeft, across, topRight);
  for (int row = std::max(top + 1, 1); row <= std::min(bottom - 1, kScreenRows); ++row)
    FrameRow(row, left, right, down, f, down);
  FrameRow(bottom, left, right, bottomLeft, across, bottomRight);

  if (shadow == 1 && bottom <= kScreenRows - 1 && right <= kScreenCols - 1) {
    SetColour(7, 0);
    FrameRow(bottom + 1, left + 1, right + 1, kShade, kShade, kShade);
    for (int row = std::max(top + 1, 1); row <= std::min(bottom + 1, kScreenRows); ++row)
      PutChar(row, right + 1, kShade);
  }
  SetColour(fg, bg);
}
