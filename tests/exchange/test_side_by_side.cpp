// Pieces worked on by several threads come back in the order they were cut, no more of
// them held at once than there are, and a failure is thrown in its turn.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "exchange/side_by_side.h"

namespace {

struct Piece {
  long number = -1;
  long worked = -1;  // the number it had when it was worked
  int timesWorked = 0;
};

struct Outcome {
  std::vector<long> handedOn;
  long mostHeld = 0;
  long cut = 0;
};

// `total` pieces, some slower to work than others; `failAt` throws from work (or from
// cut when `inCut`) at that piece.
Outcome Pieces(std::size_t threads, std::size_t atOnce, long total, long failAt = -1, bool inCut = false) {
  std::vector<Piece> pieces(atOnce);
  Outcome run;
  std::atomic<long> held{0};
  auto cut = [&](Piece& piece) {
    if (run.cut == total) return false;
    if (inCut && run.cut == failAt) throw std::runtime_error("cut failed");
    piece.number = run.cut++;
    piece.timesWorked = 0;
    const long now = ++held;
    if (now > run.mostHeld) run.mostHeld = now;
    return true;
  };
  auto work = [&](Piece& piece) {
    if (!inCut && piece.number == failAt) throw std::runtime_error("work failed");
    if (piece.number % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    piece.worked = piece.number;
    ++piece.timesWorked;
  };
  auto handOn = [&](Piece& piece) {
    EXPECT_EQ(piece.worked, piece.number);
    EXPECT_EQ(piece.timesWorked, 1);
    run.handedOn.push_back(piece.number);
    --held;
  };
  SideBySide(threads, pieces, cut, work, handOn);
  return run;
}

std::vector<long> Numbers(long n) {
  std::vector<long> all;
  for (long i = 0; i < n; ++i) all.push_back(i);
  return all;
}

TEST(SideBySide, PiecesComeBackInTheirOrderWithAtMostTheirNumberHeld) {
  struct Case {
    std::size_t threads, atOnce;
    long total;
  };
  for (const Case& c : {Case{1, 1, 20}, Case{1, 4, 50}, Case{2, 2, 100}, Case{4, 8, 300}, Case{8, 3, 200},
                        Case{8, 16, 0}, Case{3, 16, 5}}) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.atOnce << " pieces");
    const Outcome run = Pieces(c.threads, c.atOnce, c.total);
    EXPECT_EQ(run.handedOn, Numbers(c.total));
    EXPECT_LE(run.mostHeld, static_cast<long>(c.atOnce));
  }
}

TEST(SideBySide, AFailureIsThrownInItsTurnAfterTheOnesBefore) {
  for (const bool inCut : {false, true}) {
    for (const std::size_t threads : {1u, 4u}) {
      SCOPED_TRACE(testing::Message() << (inCut ? "cut" : "work") << ", " << threads << " threads");
      std::vector<Piece> pieces(6);
      std::vector<long> handedOn;
      long next = 0;
      try {
        SideBySide(
            threads, pieces,
            [&](Piece& p) {
              if (inCut && next == 40) throw std::runtime_error("cut failed");
              p.number = next++;
              return next <= 100;
            },
            [&](Piece& p) {
              if (!inCut && p.number == 40) throw std::runtime_error("work failed");
            },
            [&](Piece& p) { handedOn.push_back(p.number); });
        ADD_FAILURE() << "nothing thrown";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), inCut ? "cut failed" : "work failed");
      }
      EXPECT_EQ(handedOn, Numbers(40));
    }
  }
}

}  // namespace
