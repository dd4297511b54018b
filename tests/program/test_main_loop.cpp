/*
 * Runs the main loop on scripted keys over a stored contact file and judges it by what is left on
 * the screen model. A test stores its records, queues keys and then calls RunUntilKeysRunOut,
 * which gives true when the loop was still waiting for a key and false when it ended by itself. A
 * later run in the same test starts the loop afresh on the first page, while the stored file
 * carries over. The paging, quit and menu tests use a plain file; the jump tests use one with a
 * few names under other letters at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "program/main_loop.h"
#include "records/globals.h"
#include "tests/support/main_screen_support.h"

namespace {

using MainLoopTest = MainScreenTest;

struct PagingCase {
  int contacts;
  std::vector<DosKey> keys;
  int first, last;  // shown on rows 3 to 22 after the keys
  int beeps;
};

TEST_F(MainLoopTest, PagingShowsTheRightRecordsAndBeepsAtTheEnds) {
  using namespace keys;
  // A page holds 20 rows and is held back so that it stays full at the end of the file. With 45
  // contacts the second PgDn would start at 41, so it stops at 26 to 45 and beeps; PgUp from there
  // goes to 6, and the next one stops at 1 with a beep. Home and End do not beep. No contacts is
  // written as 1 to 0, an empty range.
  const PagingCase cases[] = {
      {45, {}, 1, 20, 0},
      {45, {PgDn}, 21, 40, 0},
      {45, {PgDn, PgDn}, 26, 45, 1},
      {45, {PgDn, PgDn, End}, 26, 45, 1},
      {45, {PgDn, PgDn, PgUp}, 6, 25, 1},
      {45, {PgDn, PgDn, PgUp, PgUp}, 1, 20, 2},
      {45, {End}, 26, 45, 0},
      {45, {End, Home}, 1, 20, 0},
      {45, {PgUp}, 1, 20, 1},
      {5, {PgDn}, 1, 5, 1},
      {5, {PgUp}, 1, 5, 1},
      {5, {End}, 1, 5, 0},
      {0, {PgDn}, 1, 0, 1},
  };
  for (const PagingCase& c : cases) {
    std::string trace = std::to_string(c.contacts) + " contacts:";
    for (DosKey k : c.keys) trace += " " + KeyName(k);
    SCOPED_TRACE(trace);
    Store(NumberedContacts(c.contacts));
    // A new screen model also sets the beep count back to zero, so a case counts only its own
    // beeps.
    Screen() = ScreenModel{};
    for (DosKey k : c.keys) keys_.Add(k);
    ASSERT_TRUE(RunUntilKeysRunOut());
    EXPECT_EQ(ShownNumbers(), Range(c.first, c.last));
    EXPECT_EQ(Screen().beeps, c.beeps);
    EXPECT_EQ(OpenFileCount(), 0);
  }
}

TEST_F(MainLoopTest, EnterShowsTheRecordOfTheRowOnThePageShown) {
  Store(NumberedContacts(45));
  // PgDn shows 21 to 40 and Down moves to the second row, so Enter must open record 22, not record
  // 2.
  keys_.Add({keys::PgDn, keys::Down, keys::Enter});
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_NE(ScreenRowText(3).find("First 0022 Contact 0022"), std::string::npos) << ScreenText();
  EXPECT_NE(ScreenRowText(1).find("<PGDN>NEXT"), std::string::npos);
}

TEST_F(MainLoopTest, EnterBelowTheLastContactComesBackToTheSamePage) {
  Store(NumberedContacts(5));
  // Seven Downs from the first row reach the eighth, three below the last of the five contacts.
  for (int i = 0; i < 7; ++i) keys_.Add(keys::Down);
  keys_.Add(keys::Enter);
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_EQ(ShownNumbers(), Range(1, 5));
  EXPECT_NE(ScreenRowText(1).find("<F6>FIND"), std::string::npos);
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(MainLoopTest, AfterTheRecordViewTheSamePageComesBack) {
  Store(NumberedContacts(45));
  keys_.Add({keys::PgDn, keys::Enter, keys::Esc});
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_EQ(ShownNumbers(), Range(21, 40));
  EXPECT_NE(ScreenRowText(1).find("<F6>FIND"), std::string::npos);
}

TEST_F(MainLoopTest, QuitAsksAndOnlyNGoesBack) {
  struct Case {
    DosKey answer;
    bool ends;
  };
  // Only N in either case goes back; Enter, Esc and even an unrelated letter count as yes.
  const Case cases[] = {{keys::Char('N'), false}, {keys::Char('n'), false},
                        {keys::Char('Y'), true},  {keys::Char('y'), true},
                        {keys::Enter, true},      {keys::Esc, true},
                        {keys::Char('q'), true}};
  Store(NumberedContacts(45));
  for (const Case& c : cases) {
    SCOPED_TRACE(KeyName(c.answer));
    Screen() = ScreenModel{};
    // Left asks the same question as Esc. The keys run out with the question unanswered, which
    // leaves its box on the screen to be checked.
    keys_.Add({keys::PgDn, keys::Left});
    ASSERT_TRUE(RunUntilKeysRunOut());
    EXPECT_EQ(ScreenBytes(13, 32, 48), "Really Quit (Y/n)");
    // The colour string has two digits a column, so offset 29 * 2 is column 30.
    EXPECT_EQ(ScreenRowColours(13).substr(29 * 2, 2), "F4");  // warning box, white on red

    Screen() = ScreenModel{};
    keys_.Add({keys::PgDn, keys::Esc, c.answer});
    EXPECT_EQ(RunUntilKeysRunOut(), !c.ends);
    if (!c.ends) {
      // After N the list is back at the first page, though PgDn had moved it to 21 to 40.
      EXPECT_EQ(ShownNumbers(), Range(1, 20));
    }
    EXPECT_EQ(OpenFileCount(), 0);
  }
}

TEST_F(MainLoopTest, TabSwitchesBetweenTheTwoBars) {
  Store(NumberedContacts(3));
  const std::string mainBar = "<F1>HELP│<INS>│<PGUP>";
  const std::string altBar = "<F1>HELP│<SPACE>JUMP│<F4>PRINT";

  keys_.Add(keys::Tab);
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_NE(ScreenRowText(1).find(altBar), std::string::npos) << ScreenRowText(1);
  EXPECT_EQ(ScreenRowText(1).find("<INS>"), std::string::npos);
  EXPECT_EQ(ShownNumbers(), Range(1, 3));
  EXPECT_EQ(ScreenBytes(24, 4, 7), " 3  ");  // the status line is written again

  // This run starts on the main bar again, whatever the last one ended on, so two Tabs must lead
  // back to it.
  keys_.Add({keys::Tab, keys::Tab});
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_NE(ScreenRowText(1).find(mainBar), std::string::npos) << ScreenRowText(1);

  // Help and back brings the main bar back; one Tab then shows the other one.
  keys_.Add({keys::Tab, keys::F(1), keys::Esc, keys::Tab});
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_NE(ScreenRowText(1).find(altBar), std::string::npos) << ScreenRowText(1);
}

TEST_F(MainLoopTest, KeysThatDoNothingHereReturnToTheFirstPage) {
  using namespace keys;
  Store(NumberedContacts(45));
  const DosKey cases[] = {Del, F(2), F(3)};
  for (DosKey key : cases) {
    SCOPED_TRACE(KeyName(key));
    Screen() = ScreenModel{};
    // PgDn and Tab first leave the opening page and bar; otherwise a key that was simply ignored
    // would pass too.
    keys_.Add({PgDn, Tab, key});
    ASSERT_TRUE(RunUntilKeysRunOut());
    EXPECT_EQ(ShownNumbers(), Range(1, 20));
    EXPECT_NE(ScreenRowText(1).find("<F6>FIND"), std::string::npos);
    EXPECT_EQ(Screen().beeps, 0);
  }
}

TEST_F(MainLoopTest, F4PrintsTheDataFileAndShowsTheFirstPage) {
  Store(NumberedContacts(45));
  keys_.Add({keys::PgDn, keys::F(4), keys::Enter});
  keys_.Type("nbp");
  for (int i = 0; i < 4; ++i) keys_.Add(keys::Down);  // FILE
  keys_.Add(keys::Enter);
  keys_.Type("list.txt");
  keys_.Add(keys::Enter);
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_EQ(ShownNumbers(), Range(1, 20));
  const std::string report = dir_.Read("list.txt");
  EXPECT_EQ(report.substr(0, 17), "All Individuals\r\n");
  // Contact 45 is the last in the file, so the report must have gone through to the end.
  EXPECT_NE(report.find("Contact 0045"), std::string::npos);
}

TEST_F(MainLoopTest, F7OpensTheDiskUtilitiesAndComesBackToTheFirstPage) {
  Store(NumberedContacts(45));
  keys_.Add({keys::PgDn, keys::F(7)});
  // The keys run out inside the menu, so it is still on the screen; the second run adds the 4 that
  // leaves it.
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_NE(ScreenRowText(8).find(" Rolvane v.2.1 DISK UTILITY MENU "), std::string::npos);
  keys_.Add({keys::PgDn, keys::F(7), keys::Char('4')});
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_EQ(ShownNumbers(), Range(1, 20));
}

TEST_F(MainLoopTest, F5SortsTheFileAndShowsTheFirstPage) {
  // Stored out of order, with an organization that must be filed by its name between the two last
  // names.
  Store({Individual("Zane", "Zed"), Individual("Adams", "Ann"), Organization("Miller Co")});
  keys_.Add({keys::PgDn, keys::F(5)});
  keys_.Add(keys::Char('x'), 100);  // for "any key" when the sort is done, not between passes
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_EQ(ScreenBytes(3, 5, 9), "Adams");
  EXPECT_EQ(ScreenBytes(4, 5, 13), "Miller Co");
  EXPECT_EQ(ScreenBytes(5, 5, 8), "Zane");
}

class JumpTest : public MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    std::vector<ContactRecord> records = NumberedContacts(30);  // all "Contact ..."
    // These are records 31 to 33. The small letter in "mason" makes the jump prove that it ignores
    // case in the file as well as in the key typed.
    records.push_back(Individual("mason", "Mia"));
    records.push_back(Organization("Miller Co"));
    records.push_back(Individual("Zane", "Zed"));
    Store(records);
  }
};

TEST_F(JumpTest, FoundPutsTheFirstMatchOnTheTopRow) {
  for (DosKey key : {keys::Char('m'), keys::Char('M')}) {
    SCOPED_TRACE(KeyName(key));
    Screen() = ScreenModel{};
    keys_.Add({keys::Space});
    ASSERT_TRUE(RunUntilKeysRunOut());
    EXPECT_EQ(ScreenBytes(13, 27, 47), "Jump to letter -> (?)");

    keys_.Add({keys::Space, key});
    ASSERT_TRUE(RunUntilKeysRunOut());
    EXPECT_EQ(ScreenBytes(3, 5, 9), "mason");
    EXPECT_EQ(ScreenBytes(4, 5, 13), "Miller Co");
    EXPECT_EQ(ScreenBytes(5, 5, 8), "Zane");
    // A jump does not fill up the page as PgDn does: record 31 is on top, only three records
    // follow from there, and the rows below stay blank.
    EXPECT_EQ(ScreenBytes(6, 5, 58), std::string(54, '\0'));
    EXPECT_EQ(Screen().beeps, 0);
  }
}

TEST_F(JumpTest, FoundPagesOnFromThere) {
  // PgUp counts from the record the jump put on top, not from a fixed page boundary.
  keys_.Add({keys::Space, keys::Char('m'), keys::PgUp});
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_EQ(ShownNumbers(), Range(11, 30));  // 31 - 20 = 11
}

TEST_F(JumpTest, NotFoundWarnsPausesAndRedrawsTheSamePage) {
  // This clock keeps the screen as it was at the first sleep, because the warning has been drawn
  // over by the time the run ends.
  ScreenAtFirstSleep clock;
  SetClock(&clock);
  keys_.Add({keys::PgDn, keys::Space, keys::Char('q')});
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_GE(clock.steady, 2.0);
  EXPECT_EQ(Screen().beeps, 2);  // PgDn reached the end, then the jump found nothing
  EXPECT_EQ(ShownNumbers(), Range(14, 30));  // 33 contacts: PgDn shows 14 to 33
  // Row 3 shows contact 14, so row 13, where the warning box stood, shows 14 + 10 = 24.
  EXPECT_EQ(ScreenBytes(13, 5, 16), "Contact 0024");  // the warning is gone

  // During the pause: the warning box with the key as typed.
  const std::vector<std::string> rows = Lines(clock.screen);
  // Lines counts from 0, so this is screen row 13.
  EXPECT_NE(rows[12].find("║  No records start with q !  ║"), std::string::npos) << clock.screen;
}

// An extended key (F1, an Alt combination) is no initial: it finds nothing, not even a
// damaged record whose filing name starts with a zero byte.
TEST_F(JumpTest, AnExtendedKeyFindsNothing) {
  std::string bytes = ContactBytes({Individual("Zane", "Zed")});
  bytes.replace(1, 20, std::string(20, '\0'));  // a damaged first record: the last name
  // The damaged record comes 31st. If an extended key matched its zero byte, the page would start
  // there instead of staying at 1 to 20.
  dir_.Write("CONTACT.DAT", ContactBytes(NumberedContacts(30)) + bytes);
  for (DosKey key : {keys::F(1), keys::Scan(45) /* Alt+X */}) {
    SCOPED_TRACE(KeyName(key));
    Screen() = ScreenModel{};
    keys_.Add({keys::Space, key});
    ASSERT_TRUE(RunUntilKeysRunOut());
    EXPECT_EQ(ShownNumbers(), Range(1, 20));
    EXPECT_EQ(Screen().beeps, 1);
  }
}

TEST_F(JumpTest, AKeyDuringTheNotFoundPauseEndsItAndIsTheNextCommand) {
  keys_.Add({keys::Space, keys::Char('q')});
  keys_.Add(keys::PgDn, 5);  // arrives while the pause looks at the keyboard
  ASSERT_TRUE(RunUntilKeysRunOut());
  // The pause, at least two seconds when left alone, must be cut short by the key.
  EXPECT_LT(clock_.steady, 1.0);
  // A key swallowed by the pause would leave 1 to 20 here. PgDn moves to 14 to 33 and gives the
  // second beep, after the one for the failed jump; the last three records have no number to show.
  EXPECT_EQ(ShownNumbers(), Range(14, 30));
  EXPECT_EQ(Screen().beeps, 2);
}

}  // namespace
