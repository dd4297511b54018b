// Shared by the disk utility tests: a data directory with its files, a directory mapped
// as drive A:, keywords as KEYWORD.DAT holds them, and the screen of the last key wait.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "tests/support/contact_fixtures.h"
#include "tests/support/test_machine.h"

inline std::string KeywordBytes(const std::vector<std::string>& texts) {
  std::string bytes;
  for (std::string text : texts) {
    text.resize(kKeywordLength, ' ');
    bytes += text;
  }
  return bytes;
}

inline ContactRecord WithStamp(ContactRecord record, const std::string& stamp) {
  record.stamp.Set(stamp);
  return record;
}

inline ContactRecord WithKeywords(ContactRecord record, const std::string& k1,
                                  const std::string& k2 = "", const std::string& k3 = "") {
  record.keyword1.Set(k1);
  record.keyword2.Set(k2);
  record.keyword3.Set(k3);
  return record;
}

class DiskTest : public ContactFileTest {
 protected:
  void SetUp() override {
    ContactFileTest::SetUp();
    std::filesystem::create_directory(dir_.File("floppy"));
    setenv("ROLVANE_DRIVE_A", dir_.File("floppy").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ROLVANE_DRIVE_A");
    ContactFileTest::TearDown();
  }

  // Runs `activity` until it waits for a key the script lacks; the screen of that wait
  // is kept in `waitScreen_`. False when the activity ended by itself.
  template <class Activity>
  bool RunUntilKeysRunOut(Activity activity) {
    try {
      activity();
    } catch (const ScriptExhausted& e) {
      waitScreen_ = e.screen;
      return true;
    }
    return false;
  }

  // Row `row` (1-25) of a ScreenText dump.
  static std::string RowOf(const std::string& screen, int row) {
    std::size_t at = 0;
    for (int r = 1; r < row; ++r) at = screen.find('\n', at) + 1;
    return screen.substr(at, screen.find('\n', at) - at);
  }

  std::string Floppy(const std::string& name) const { return "floppy/" + name; }

  std::string waitScreen_;
};
