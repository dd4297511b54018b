// A copy of the program killed at any moment of a sort or a delete leaves CONTACT.DAT
// whole: the records it had before, or the result, never a mixture.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "browser/record_view.h"
#include "contact_file/sort.h"
#include "records/globals.h"
#include "tests/support/killed_child.h"
#include "tests/support/record_test_support.h"
#include "tests/support/test_machine.h"

namespace {

constexpr int kContacts = 20000;
constexpr int kTrials = 12;

// Each record's bytes, in file order.
std::vector<std::string> Split(const std::string& bytes) {
  std::vector<std::string> records;
  // Only whole records are taken: two and a half records give two, so the counts in the failure
  // messages leave out a partial tail.
  for (std::size_t at = 0; at + sizeof(ContactRecord) <= bytes.size(); at += sizeof(ContactRecord))
    records.push_back(bytes.substr(at, sizeof(ContactRecord)));
  return records;
}

class CrashTest : public ContactFileTest {
 protected:
  // Runs `activity` in a child process, killed after `delay` seconds unless it ends first.
  // Returns how long it ran.
  template <class Activity>
  double RunKilledAfter(Activity activity, double delay) {
    keys_.Add(keys::Enter, kContacts);  // for the sort's closing "any key"
    const double ran = RunInChildKilledAfter(activity, delay);
    // The child used up its own copy of the keys; those still queued in this process are cleared,
    // or they would pile up from run to run.
    keys_ = ScriptedKeyboard{};
    return ran;
  }
};

// The expected file is built in memory, one full run is checked against it and timed, and then
// runs killed at random moments must leave either the old bytes or the sorted ones.
TEST_F(CrashTest, SortKilledAtRandomMoments) {
  std::mt19937 rng(11);
  std::vector<ContactRecord> records = NumberedContacts(kContacts);
  std::shuffle(records.begin(), records.end(), rng);
  const std::string original = ContactBytes(records);
  // Files are compared byte for byte, so the order of equal keys matters: they must stay in the
  // order they had in the unsorted file.
  std::stable_sort(records.begin(), records.end(), [](const ContactRecord& a, const ContactRecord& b) {
    return NaiveSortKey(a) < NaiveSortKey(b);
  });
  const std::string sorted = ContactBytes(records);

  dir_.Write("CONTACT.DAT", original);
  const double whole = RunKilledAfter([] { SortContacts(); }, -1);
  // A plain true or false check, so a failure does not print both files of 20000 records.
  ASSERT_TRUE(dir_.Read("CONTACT.DAT") == sorted);

  int before = 0, after = 0;
  // Delays reach a fifth past the measured time: for a run of 1 second they go from 0 to 1.2, so
  // about one in six falls after the expected end.
  std::uniform_real_distribution<double> delay(0, whole * 1.2);
  for (int trial = 0; trial < kTrials; ++trial) {
    // The trial before may have finished its sort, so the unsorted file is put back each time.
    dir_.Write("CONTACT.DAT", original);
    RunKilledAfter([] { SortContacts(); }, delay(rng));
    const std::string now = dir_.Read("CONTACT.DAT");
    if (now == original) ++before;
    else if (now == sorted) ++after;
    else ADD_FAILURE() << "trial " << trial << ": " << Split(now).size() << " records, neither order";
  }
  // Recorded and not checked: how the kills divide between the two outcomes depends on the timing
  // of the machine.
  RecordProperty("before", before);
  RecordProperty("after", after);
}

TEST_F(CrashTest, DeleteKilledAtRandomMoments) {
  std::mt19937 rng(12);
  const std::vector<ContactRecord> records = NumberedContacts(kContacts);
  const std::string original = ContactBytes(records);
  // Record numbers start at 1, so record 10000 is element 9999, both in the erase below and in the
  // record handed to DeleteRecord.
  constexpr long kVictim = kContacts / 2;
  std::vector<ContactRecord> rest = records;
  rest.erase(rest.begin() + (kVictim - 1));
  const std::string deleted = ContactBytes(rest);

  dir_.Write("CONTACT.DAT", original);
  const double whole = RunKilledAfter([&] { DeleteRecord(kVictim, records[kVictim - 1]); }, -1);
  ASSERT_TRUE(dir_.Read("CONTACT.DAT") == deleted);

  std::uniform_real_distribution<double> delay(0, whole * 1.2);
  for (int trial = 0; trial < kTrials; ++trial) {
    dir_.Write("CONTACT.DAT", original);
    RunKilledAfter([&] { DeleteRecord(kVictim, records[kVictim - 1]); }, delay(rng));
    const std::string now = dir_.Read("CONTACT.DAT");
    EXPECT_TRUE(now == original || now == deleted)
        << "trial " << trial << ": " << Split(now).size() << " records, neither before nor after";
  }
}

}  // namespace
