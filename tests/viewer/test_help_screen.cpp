/*
 * Runs ShowHelp on scripted keys and compares the rows and colours it leaves on the screen. Only
 * Esc ends the help loop, so a test either scripts a last Esc or catches ScriptExhausted when the
 * loop asks for a key that is not there. The manual and the about text are small files written
 * into the test directory, or left out to get the error messages.
 */
#include "viewer/help_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/viewer_test_support.h"

namespace {

using HelpScreenTest = ViewerTest;

// Row n of the screen is entry n - 1. The blank after the two arrows in row 14 stands for a zero
// byte on the screen, which ThePage checks apart.
const std::vector<std::string> kHelpPage = {
    " <ESC>│   │<M>READ MANUAL│<A>ABOUT██████████████████████████████████████████████",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "░░░╔═ Navigation ═══════════════════════════════════════════════════════════╗░░░",
    "░░░║ Select items on screen by pointing with this cursor ►. Use the Up and  ║░░░",
    "░░░║ Down arrow keys to move cursor up and down. Use the Page Up and Page   ║░░░",
    "░░░║ Down keys to switch to the next or previous screenful of data. Press   ║░░░",
    "░░░║ the ENTER key to select the item or execute the function that the      ║░░░",
    "░░░║ cursor is pointing to.                                                 ║░░░",
    "░░░║                                                                        ║░░░",
    "░░░║ Always see the top line of the screen for available functions. Note    ║░░░",
    "░░░║ the arrow key indicator  │←↕→│. This indicates which of the keys work  ║░░░",
    "░░░║ at a particular screen. For instance, press the right arrow (→) to     ║░░░",
    "░░░║ activate the keyword system from the main screen. Once you are in the  ║░░░",
    "░░░║ keyword system, the right arrow is no longer shown as an option │←↕ │  ║░░░",
    "░░░║ because it does not do anything there.                                 ║░░░",
    "░░░║                                                                        ║░░░",
    "░░░║ Not noted on screen: Pressing <F5> at the main screen re-sorts the     ║░░░",
    "░░░║ data file.                                                             ║░░░",
    "░░░║                                                                        ║░░░",
    "░░░║                                                                        ║░░░",
    "░░░║          PLEASE READ THE MANUAL FOR ADDITIONAL INFORMATION!            ║░░░",
    "░░░╚════════════════════════════════════════════════════════════════════════╝░░░",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "█████████████████General Help  (PRESS M *NOW* TO READ MANUAL)███████████████████",
    "█████████████████████████████ Rolvane (tm) 2.1(E) ██████████████████████████████",
};

TEST_F(HelpScreenTest, ThePage) {
  // Enter has no case in ShowHelp, so the page is drawn a second time before the script runs out.
  keys_.Add(keys::Enter);
  try {
    ShowHelp();
  } catch (const ScriptExhausted&) {
  }
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(Row(row), kHelpPage[row - 1]) << "row " << row << "\n" << ScreenText();
  EXPECT_EQ(ScreenBytes(14, 73, 73), std::string(1, '\0'));
  // The text in the public records colour on the main screen's background.
  EXPECT_EQ(ScreenRowColours(4).substr(2 * 5, 2), "E1");
  // Two characters per cell, foreground then background: offset 2 * 5 is column 6, here the box
  // title, printed before the text colour is set.
  EXPECT_EQ(ScreenRowColours(3).substr(2 * 5, 2), "F1");
  EXPECT_EQ(ScreenRowColours(2).substr(0, 2), "F5");
}

TEST_F(HelpScreenTest, ManualAndAboutInTheViewerThenThePageAgain) {
  dir_.Write("rolvane.man", "The Manual\nmanual text\n");
  dir_.Write("about_rv.txt", "About\nabout text\n");
  // m opens the manual, Esc leaves it, x is ignored on the help page and A opens the about text,
  // where the script runs out.
  keys_.Add({keys::Char('m'), keys::Esc, keys::Char('x'), keys::Char('A')});
  try {
    ShowHelp();
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(Row(1), "About");
  EXPECT_EQ(Row(2), "about text");
  // The first run was cut off inside the viewer, so its files are closed before the second. There
  // Left leaves the manual, Down and Enter only redraw the page and Esc ends ShowHelp.
  CloseAllFiles();
  keys_.Add({keys::Char('M'), keys::Left, keys::Down, keys::Enter, keys::Esc});
  ShowHelp();
  EXPECT_EQ(keys_.Remaining(), 0u);
  EXPECT_EQ(Row(3), kHelpPage[2]);
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(HelpScreenTest, AMissingManualIsReportedThenThePageIsBack) {
  RowTwelveAtSleeps clock;
  SetClock(&clock);
  // Each key after a failed view held back until the message's pause is over.
  keys_.Add(keys::Char('M'));
  keys_.Add(keys::Char('a'), 1000);
  keys_.Add(keys::Esc, 1000);
  ShowHelp();
  // HelpFileName hands back the bare name when it finds no copy, which is why the messages hold no
  // directory.
  EXPECT_EQ(clock.rows, (std::vector<std::string>{"File not found: rolvane.man", "File not found: about_rv.txt"}));
  EXPECT_EQ(Row(3), kHelpPage[2]);
  EXPECT_EQ(keys_.Remaining(), 0u);
  SetClock(&clock_);
}

}  // namespace
