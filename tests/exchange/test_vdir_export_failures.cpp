// A vdir export killed at any moment or stopped by a full disk: no card file is ever
// empty or part written, the cards there are the old or the new, and the next export
// finishes the job.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "exchange/vcard_reader.h"
#include "tests/exchange/verb_test_support.h"
#include "tests/support/killed_child.h"
#include "tests/support/small_disk.h"

namespace {

class VdirExportFailureTest : public ExchangeVerbTest {
 protected:
  // Every card file of the vdir holds exactly one whole card; their number.
  std::size_t WholeCards(const std::string& vdir) {
    std::size_t cards = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.File(vdir))) {
      const std::string name = e.path().filename().string();
      if (name.size() < 4 || name.substr(name.size() - 4) != ".vcf" || name[0] == '.') continue;
      const std::string text = dir_.Read(vdir + "/" + name);
      EXPECT_FALSE(text.empty()) << name << " is empty";
      try {
        EXPECT_EQ(ReadVCards(text).size(), 1u) << name;
      } catch (const std::exception& error) {
        ADD_FAILURE() << name << ": " << error.what();
      }
      ++cards;
    }
    return cards;
  }
};

TEST_F(VdirExportFailureTest, KilledAtRandomMomentsNoCardIsEmptyOrTorn) {
  constexpr int kContacts = 3000;
  Store(NumberedContacts(kContacts));
  auto run = [] {
    std::string args[] = {"rolvane", "--export-vcard", "vdir"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
    std::freopen("/dev/null", "w", stdout);
    RunExchangeVerb(3, argv);
  };
  const double whole = RunInChildKilledAfter(run, -1);
  ASSERT_EQ(WholeCards("vdir"), static_cast<std::size_t>(kContacts));
  std::mt19937 rng(33);
  std::uniform_real_distribution<double> delay(0, whole);
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    std::filesystem::remove_all(dir_.File("vdir"));
    RunInChildKilledAfter(run, delay(rng));
    if (std::filesystem::exists(dir_.File("vdir"))) WholeCards("vdir");
    // The next export, a new run, makes it whole and leaves nothing of the killed one.
    RunInChildKilledAfter(
        [&] {
          ForgetTidiedDirectoriesForTest();
          run();
        },
        -1);
    EXPECT_EQ(WholeCards("vdir"), static_cast<std::size_t>(kContacts));
    for (const auto& e : std::filesystem::directory_iterator(dir_.File("vdir")))
      EXPECT_EQ(e.path().filename().string().find(".rvtmp."), std::string::npos) << e.path();
  }
}

// A vdir on a disk that fills half way: the export fails with the disk's message, every
// card there is whole, and once room is made the next export writes the rest.
TEST_F(VdirExportFailureTest, AFullDiskLeavesNoEmptyCardAndTheNextExportFinishes) {
  SmallDisk disk(dir_.File("small"), "size=4m");  // room for about 1000 cards of 3000
  if (!disk.mounted()) GTEST_SKIP() << "a full disk needs root to mount a small tmpfs";
  constexpr int kContacts = 3000;
  Store(NumberedContacts(kContacts));
  const VerbRun failed = Verb({"--export-vcard", "small/vdir"});
  EXPECT_NE(failed.status, 0);
  EXPECT_TRUE(failed.err.find("Disk full") != std::string::npos ||
              failed.err.find("No space left on device") != std::string::npos)
      << failed.err;
  const std::size_t written = WholeCards("small/vdir");
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, static_cast<std::size_t>(kContacts));

  ASSERT_TRUE(disk.Resize("size=64m"));  // room made
  const VerbRun again = Verb({"--export-vcard", "small/vdir"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(WholeCards("small/vdir"), static_cast<std::size_t>(kContacts));
  const VerbRun imported = Verb({"--import-vcard", "small/vdir"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(Stored().size(), static_cast<std::size_t>(kContacts)) << "nothing doubled";
}

}  // namespace
