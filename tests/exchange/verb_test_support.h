// Running the command-line verbs in a test: on data files in the test directory, in UTC,
// with what they print caught.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "exchange/exchange_verbs.h"
#include "platform/files.h"
#include "tests/support/contact_fixtures.h"
#include "tests/support/test_environment.h"

// status holds -1 when the call came back without a status.
struct VerbRun {
  int status;
  std::string out, err;
};

class ExchangeVerbTest : public ContactFileTest {
 protected:
  void SetUp() override {
    ContactFileTest::SetUp();
    env_.Set("TZ", "UTC");
    // The C library keeps its own copy of the zone, so it is told after TZ changes.
    tzset();
  }
  void TearDown() override {
    env_.Restore();
    tzset();
    ContactFileTest::TearDown();
  }
  // Puts the program name in front as argv[0] and only then takes pointers into the strings:
  // inserting later would move the strings the pointers refer to.
  VerbRun Verb(std::vector<std::string> args) {
    args.insert(args.begin(), "rolvane");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::optional<int> status = RunExchangeVerb(static_cast<int>(argv.size()), argv.data());
    // A braced list is evaluated from left to right, so standard output is released before
    // standard error.
    VerbRun run{status.value_or(-1), testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    EXPECT_EQ(OpenFileCount(), 0);
    return run;
  }
  static ContactRecord Stamped(ContactRecord r, const char* stamp) {
    r.stamp.Set(stamp);
    return r;
  }
  TestEnvironment env_;
};

inline std::string Card(const std::string& body) { return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + body + "END:VCARD\r\n"; }

