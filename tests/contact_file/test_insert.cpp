/*
 * Checks that one new contact is put at its sorted place in CONTACT.DAT and that the other bytes
 * keep their order. InsertInOrder takes no arguments, so a test sets the global CurrentContact
 * first, runs the insert and compares the file with a list built in memory. The last two tests
 * cover the notice on the screen and the pause that a key can cut short.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "contact_file/sort.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "tests/support/record_test_support.h"
#include "tests/support/test_machine.h"

namespace {

class InsertTest : public ContactFileTest {};

struct InsertCase {
  const char* what;
  std::vector<ContactRecord> before;
  ContactRecord added;
  std::vector<int> order;  // tags after the insert; the new record is tagged 99
};

TEST_F(InsertTest, PlacesTheNewRecordBeforeTheFirstNotSmallerKey) {
  // Ties decide many of these cases: the new record goes in front of the first key that is not
  // smaller, so SMITH lands before an existing SMITH. Keys are compared in capitals and without
  // outer blanks. In the accented case \x82 becomes \x90, which is above Z, so the name passes
  // ZORN and stops at its equal, giving 0, 99, 1.
  const std::vector<InsertCase> cases = {
      {"a second SMITH goes in front of the first",
       {Tagged(Individual("ADAMS", "A"), 0), Tagged(Individual("SMITH", "B"), 1),
        Tagged(Individual("TAYLOR", "C"), 2)},
       Tagged(Individual("SMITH", "New"), 99),
       {0, 99, 1, 2}},
      {"ZED after YOUNG is appended",
       {Tagged(Individual("ADAMS", "A"), 0), Tagged(Individual("YOUNG", "B"), 1)},
       Tagged(Individual("ZED", "New"), 99),
       {0, 1, 99}},
      {"into an empty file", {}, Tagged(Individual("ZED", "New"), 99), {99}},
      {"the individual ACME goes before the organization ACME CORP",
       {Tagged(Organization("ACME CORP"), 0)},
       Tagged(Individual("ACME", "Al"), 99),
       {99, 0}},
      {"the organization ACME CORP goes after the individual ACME",
       {Tagged(Individual("ACME", "Al"), 0), Tagged(Individual("BAKER", "B"), 1)},
       Tagged(Organization("ACME CORP"), 99),
       {0, 99, 1}},
      {"SMITH added to smith compares equal and comes first",
       {Tagged(Individual("smith", "A"), 0)}, Tagged(Individual("SMITH", "New"), 99), {99, 0}},
      {"smith added to SMITH compares equal and comes first",
       {Tagged(Individual("SMITH", "A"), 0)}, Tagged(Individual("smith", "New"), 99), {99, 0}},
      {"a leading space is ignored",
       {Tagged(Individual("ADAMS", "A"), 0), Tagged(Individual("CARTER", "B"), 1)},
       Tagged(Individual("  Baker", "New"), 99),
       {0, 99, 1}},
      {"an accented name is placed by its capital",
       {Tagged(Individual("ZORN", "A"), 0), Tagged(Individual("\x90MILE", "B"), 1)},
       Tagged(Individual("\x82mile", "New"), 99),
       {0, 99, 1}},
  };
  for (const InsertCase& c : cases) {
    dir_.Write("CONTACT.DAT", ContactBytes(c.before));
    CurrentContact = c.added;
    RUN_SCRIPT(InsertInOrder());
    std::vector<ContactRecord> expected;
    // A tag is also the record's index in the starting list; 99 is the exception and stands for
    // the added record.
    for (int tag : c.order) expected.push_back(tag == 99 ? c.added : c.before[static_cast<std::size_t>(tag)]);
    const std::vector<ContactRecord> stored = Stored();
    EXPECT_EQ(ContactBytes(stored), ContactBytes(expected))
        << c.what << "\n stored: " << Tags(stored) << "\n wanted: " << Tags(expected);
    EXPECT_EQ(OpenFileCount(), 0) << c.what;
  }
}

// A damaged file's partial record stays at the end, wherever the new contact goes.
TEST_F(InsertTest, ADamagedFilesPartialTailStaysAtTheEnd) {
  const std::string tail = "half a rec";
  const std::vector<ContactRecord> contacts = {Individual("ADAMS", "A"), Individual("YOUNG", "B")};
  for (const char* name : {"AARON", "SMITH", "ZED"}) {
    // The tail is ten bytes, shorter than a record. A contact written after it would no longer
    // start at a multiple of the record length, so even ZED, which belongs last, has to go in
    // ahead of it.
    dir_.Write("CONTACT.DAT", ContactBytes(contacts) + tail);
    CurrentContact = Individual(name, "New");
    RUN_SCRIPT(InsertInOrder());
    std::vector<ContactRecord> expected = contacts;
    // AARON precedes both contacts, SMITH falls between them and ZED follows both, which covers
    // the front, the middle and the end.
    const std::size_t at = name[0] == 'A' ? 0 : name[0] == 'S' ? 1 : 2;
    expected.insert(expected.begin() + static_cast<long>(at), Individual(name, "New"));
    EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes(expected) + tail) << name;
  }
}

// Files larger than the blocks the place is searched in.
TEST_F(InsertTest, PlacesInALargeFile) {
  const std::vector<ContactRecord> contacts = NumberedContacts(9000);
  // The places lie on both sides of 4096 and 8192, where an error at a block boundary would show,
  // and at both ends of the file. 9001 is greater than every stored name, so that contact is
  // appended.
  for (long before : {1L, 4096L, 4097L, 8192L, 8193L, 9000L, 9001L}) {
    dir_.Write("CONTACT.DAT", ContactBytes(contacts));
    char name[16];
    std::snprintf(name, sizeof name, "contact %04ld", before);
    CurrentContact = Individual(name, "New");
    RUN_SCRIPT(InsertInOrder());
    std::vector<ContactRecord> expected = contacts;
    expected.insert(expected.begin() + (before - 1), Individual(name, "New"));
    // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of binary records.
    EXPECT_TRUE(dir_.Read("CONTACT.DAT") == ContactBytes(expected)) << "before record " << before;
  }
}

TEST_F(InsertTest, ShowsHoldOnForOneSecond) {
  CurrentContact = Individual("ADAMS", "Ann");
  const double start = clock_.steady;
  RUN_SCRIPT(InsertInOrder());
  EXPECT_DOUBLE_EQ(clock_.steady - start, 1.0);
  const std::string side = "\xBA" + std::string(43, ' ') + "\xBA";
  EXPECT_EQ(RowBytes(12), Line({{18, "\xC9" + std::string(43, '\xCD') + "\xBB"}}));
  // Later pieces of a line are laid over earlier ones, so the message at column 20 replaces blanks
  // inside the box that starts at column 18.
  EXPECT_EQ(RowBytes(13), Line({{18, side}, {20, "Hold on... placing new record in order..."}}));
  EXPECT_EQ(RowBytes(14), Line({{18, "\xC8" + std::string(43, '\xCD') + "\xBC"}}));
  EXPECT_EQ(Screen().At(13, 20).bg, ColourScheme.infoBg);
}

TEST_F(InsertTest, AKeyEndsThePauseAndStaysUnread) {
  CurrentContact = Individual("ADAMS", "Ann");
  // Three looks find nothing before the key arrives, so the pause has begun but must not run its
  // full second.
  keys_.Add(keys::Char('q'), 3);
  const double start = clock_.steady;
  RUN_SCRIPT(InsertInOrder());
  EXPECT_LT(clock_.steady - start, 1.0);
  // The pause may notice the key but not take it, because the next reader of the keyboard is meant
  // to receive it.
  EXPECT_EQ(WaitKey(), keys::Char('q'));
  // The test stores nothing beforehand, so this one record also shows that cutting the pause short
  // does not lose the insert.
  EXPECT_EQ(Stored().size(), 1u);
}

}  // namespace
