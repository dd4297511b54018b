// Shared by the printing tests: the dialogue's keys, a run of PrintUtility on the test
// directory's data, and reports as the bytes a file receives.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "reports/print_utility.h"
#include "tests/support/contact_fixtures.h"
#include "tests/support/test_environment.h"

class PrintTest : public ContactFileTest {
 public:
  enum Type { kIndividuals = 0, kOrganizations = 1, kBoth = 2 };
  enum Destination { kLpt1 = 0, kLpt2 = 1, kLpt3 = 2, kScreen = 3, kFile = 4 };

 protected:

  void SetUp() override {
    ContactFileTest::SetUp();
    ScratchPath = dir_.Dos();
    for (const char* port : {"ROLVANE_LPT1", "ROLVANE_LPT2", "ROLVANE_LPT3"}) env_.Unset(port);
  }

  // KEYWORD.DAT holding these keywords, each as its 14 characters.
  void StoreKeywords(const std::vector<std::string>& keywords) {
    std::string bytes;
    for (std::string k : keywords) bytes += k.append(14 - k.size(), ' ');
    dir_.Write("KEYWORD.DAT", bytes);
  }

  // Picks the row `n` places below the first of a menu.
  void Pick(int n) {
    for (int i = 0; i < n; ++i) keys_.Add(keys::Down);
    keys_.Add(keys::Enter);
  }
  // The record type, no keyword, the visibility letter and the report letter.
  void Choose(Type type, char visibility, char report) {
    Pick(type);
    keys_.Type(std::string("n") + visibility + report);
  }
  void ChooseFile(const std::string& name) {
    Pick(kFile);
    keys_.Type(name);
    keys_.Add(keys::Enter);
  }

  // Runs PrintUtility to the end of its script; false when it waited for a key more.
  bool Run(const std::string& callerKeyword = "", std::string dataFile = {}) {
    if (dataFile.empty()) dataFile = DataPath + "CONTACT.DAT";
    try {
      PrintUtility(dataFile, callerKeyword);
    } catch (const ScriptExhausted& e) {
      ADD_FAILURE() << "waited for a key the script lacks; screen:\n" << e.screen;
      return false;
    }
    EXPECT_EQ(OpenFileCount(), 0);
    return true;
  }

  // Runs PrintUtility until it waits for a key the script lacks; false if it returned.
  bool RunUntilKeysRunOut() {
    try {
      PrintUtility(DataPath + "CONTACT.DAT", "");
    } catch (const ScriptExhausted&) {
      return true;
    }
    return false;
  }

  TestEnvironment env_;
};

// An organization with its contact person and every other field filled; the e-mail and
// URL start with spaces.
inline ContactRecord HarbourTools() {
  ContactRecord r = WithAddress(Organization("Harbour Tools", "555-0200"), "1 Pier Road",
                                "Dock 3", "Bristol", "RI", "02809", "US");
  r.firstName.Set("Ines");
  r.lastName.Set("Sorel");
  r.fax.Set("555-0201");
  r.email.Set("  ines@harbour.example");
  r.url.Set(" www.harbour.example");
  r.keyword2.Set("SUPPLIERS");
  r.notes1.Set("Ask for the trade price");
  r.notes2.Set("Closed on Mondays");
  return r;
}

// Lines as a file receives them: each followed by CR LF.
inline std::string Report(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

inline bool ScreenIsBlank() {
  for (int row = 1; row <= kScreenRows; ++row) {
    if (ScreenRowText(row) != std::string(kScreenCols, ' ')) return false;
  }
  return true;
}

// Columns first..last of a screen row, as UTF-8.
inline std::string ScreenCells(int row, int first, int last) {
  return Cp437ToUtf8(ScreenBytes(row, first, last));
}

// A screen row as ScreenRowText gives it, holding `utf8` from column 1.
inline std::string Padded(std::string utf8) {
  int cells = 0;
  for (unsigned char c : utf8) cells += (c & 0xC0) != 0x80;
  if (cells < kScreenCols) utf8.append(kScreenCols - cells, ' ');
  return utf8;
}

inline const std::string kRule(78, '-');
inline const std::string kCredit = "            List Created With The Vantrell Rolvane Program";
inline const std::string kFormFeed = "\f";
