// The 80x25 cells of the text screen with their colours, and the cursor: what the
// program draws on and what a terminal presents.
#pragma once

#include <array>
#include <cstdint>

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

struct ScreenModel {
  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells{};
  int fg = 7;
  int bg = 0;
  int row = 1;  // cursor
  int col = 1;
  bool cursorVisible = false;
  bool cursorTall = false;
  int beeps = 0;  // how many times the bell sounded; tests look at it

  Cell& At(int r, int c) { return cells[r - 1][c - 1]; }
  const Cell& At(int r, int c) const { return cells[r - 1][c - 1]; }
};
