/*
 * The prompt functions are run here on scripted keys and a test clock: yes/no questions with
 * either default, waiting for one of several letters, a simple line input and a timed pause. The
 * results are checked together with what each function echoes and which keys it leaves unread.
 */
#include "screen/prompts.h"

#include <gtest/gtest.h>

#include "platform/terminal.h"
#include "tests/support/test_machine.h"

namespace {

class PromptsTest : public MachineTest {};

TEST_F(PromptsTest, OnlyTheLetterOppositeTheCapitalChangesTheAnswer) {
  struct Case {
    DosKey key;
    bool yesNo;  // answer to "(y/N)"
    bool noYes;  // answer to "(Y/n)"
  };
  // Each question keeps its default unless the opposite letter is typed, so Enter, Esc and other
  // letters give No to the first and Yes to the second. Scan('Y') has the number of the letter but
  // is an extended key and does not count.
  const Case cases[] = {
      {keys::Char('y'), true, true},   {keys::Char('Y'), true, true},
      {keys::Char('n'), false, false}, {keys::Char('N'), false, false},
      {keys::Enter, false, true},      {keys::Esc, false, true},
      {keys::Char('j'), false, true},  {keys::Scan('Y'), false, true},  // extended, not a letter
      {keys::Scan('N'), false, true},  {keys::Char(152) /* ÿ */, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnswerIsYes(c.key), c.yesNo) << KeyName(c.key);
    EXPECT_EQ(!AnswerIsNo(c.key), c.noYes) << KeyName(c.key);
    // The key is queued twice, once for each question below.
    keys_.Add({c.key, c.key});
    // Both start as the wrong answer, so a result that was not assigned fails the check.
    bool yesNo = !c.yesNo, noYes = !c.noYes;
    RUN_SCRIPT(yesNo = AskYesNo());
    RUN_SCRIPT(noYes = AskNoYes());
    EXPECT_EQ(yesNo, c.yesNo) << KeyName(c.key);
    EXPECT_EQ(noYes, c.noYes) << KeyName(c.key);
  }
}

TEST_F(PromptsTest, WaitForLetterTakesEitherCaseAndIgnoresTheRest) {
  keys_.Add({keys::Char('x'), keys::Enter, keys::Esc, keys::F(1), keys::Scan('I'),
             keys::Char('o')});
  char got = 0;
  RUN_SCRIPT(got = WaitForLetter("IO"));
  // The letter comes back as a capital, whichever case was typed or listed.
  EXPECT_EQ(got, 'O');
  EXPECT_EQ(keys_.Remaining(), 0u);

  keys_.Add(keys::Char('R'));
  RUN_SCRIPT(got = WaitForLetter("rp"));
  EXPECT_EQ(got, 'R');
}

TEST_F(PromptsTest, InputLineEchoesAndEditsUntilEnter) {
  SetColour(15, 1);
  Locate(5, 10);
  keys_.Type("C:\\DATX");
  // Backspace removes the X, while Left and F3 are ignored, so the A is added at the end.
  keys_.Add({keys::Backspace, keys::Left, keys::F(3)});
  keys_.Type("A");
  keys_.Add(keys::Enter);
  std::string line;
  RUN_SCRIPT(line = InputLine());
  EXPECT_EQ(line, "C:\\DATA");
  // The text fills columns 10 to 16, and column 17 must be blank.
  EXPECT_EQ(ScreenBytes(5, 10, 17), "C:\\DATA ");
  EXPECT_EQ(Screen().At(5, 10), (Cell{'C', 15, 1}));
  EXPECT_FALSE(Screen().cursorVisible);
}

TEST_F(PromptsTest, InputLineStaysOnItsRow) {
  // Columns 76 to 80 leave room for five characters, so F, G and H are dropped.
  Locate(25, 76);
  keys_.Type("ABCDEFGH");
  keys_.Add(keys::Enter);
  std::string line;
  RUN_SCRIPT(line = InputLine());
  EXPECT_EQ(line, "ABCDE");
  EXPECT_EQ(ScreenBytes(25, 76, 80), "ABCDE");
  // Text in row 24 would mean that the screen had scrolled.
  EXPECT_EQ(ScreenRowText(24), std::string(80, ' '));
  EXPECT_EQ(Screen().row, 25);
}

TEST_F(PromptsTest, TimedPauseRunsItsTimeWithoutAKey) {
  const double start = clock_.Steady();
  TimedPause(2.0);
  EXPECT_NEAR(clock_.Steady() - start, 2.0, 0.05);
}

TEST_F(PromptsTest, KeyEndsTimedPauseEarlyAndStaysUnread) {
  keys_.Add(keys::Char('k'), 10);
  const double start = clock_.Steady();
  TimedPause(5.0);
  EXPECT_LT(clock_.Steady() - start, 1.0);
  EXPECT_EQ(keys_.Remaining(), 0u);  // taken from the script, yet not consumed
  DosKey next{};
  // The key that cut the pause short is the next one WaitKey returns.
  RUN_SCRIPT(next = WaitKey());
  EXPECT_EQ(next, keys::Char('k'));
}

}  // namespace
