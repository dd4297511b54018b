#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "platform/files/host_files.h"
#include "platform/files/paths.h"
#include "platform/files/random_file.h"
#include "tests/platform/files_fixture.h"
#include "tests/support/lock_holder.h"
#include "tests/support/small_disk.h"

namespace {

constexpr std::size_t L = 533;

std::string Record(char fill) { return std::string(L, fill); }

// The buffer starts as question marks so that bytes the read fails to fill show up in a
// comparison. It holds L bytes, so the file must have been opened with record length L.
std::string ReadN(FileNumber f, long n) {
  std::string r(L, '?');
  ReadRecord(f, n, r.data());
  return r;
}

// The total includes the descriptor that the directory iterator itself holds, so only the
// difference between two calls means anything.
int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Follows links and gives 0 for a missing file. An unchanged number across a close means that no
// new file was renamed over the old one.
ino_t Inode(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Bytes this process has read from files so far.
long long BytesRead() {
  // The rchar counter adds up what read calls returned, even from the page cache, so it measures
  // what was asked for and not disk traffic.
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  // Callers must check for -1, which means the counter could not be read.
  return -1;
}

// A child process that runs `body`, then exits with the DOS error it threw (0: none).
template <class F>
pid_t Spawn(F body) {
  pid_t pid = fork();
  if (pid == 0) {
    int code = 0;
    try {
      body();
    } catch (const DosError& e) {
      code = e.number();
    } catch (...) {
      code = 1;
    }
    // Leaving with _exit keeps the child from returning into the test runner and from flushing
    // output buffers it inherited from the parent.
    _exit(code);
  }
  return pid;
}

// Waits for the child to end. Death by a signal comes back negative, for example -9 for SIGKILL,
// so it cannot be mistaken for a DOS error number.
int ExitCode(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

class RandomFileTest : public FilesTest {
 protected:
  // Write-back temporaries carry this marker in their names; an empty result means that none was
  // left in the directory.
  std::vector<std::string> TempFiles() {
    std::vector<std::string> temps;
    for (const std::string& name : Names())
      if (name.find(".rvtmp.") != std::string::npos) temps.push_back(name);
    return temps;
  }
};

TEST_F(RandomFileTest, RecordsByNumber) {
  // Opening creates a missing file at once, and the name is then found in either case.
  FileNumber f = OpenRandom("CONTACT.DAT", L);
  EXPECT_TRUE(FileExists("contact.dat"));
  EXPECT_EQ(RecordCount(f), 0);
  // A record past the end reads as zero bytes and is not an error.
  EXPECT_EQ(ReadN(f, 1), std::string(L, '\0'));
  WriteRecord(f, 1, Record('a').data());
  WriteRecord(f, 2, Record('b').data());
  WriteRecord(f, 4, Record('d').data());  // the gap is zero bytes
  EXPECT_EQ(RecordCount(f), 4);
  EXPECT_EQ(ReadN(f, 2), Record('b'));
  EXPECT_EQ(ReadN(f, 3), std::string(L, '\0'));
  EXPECT_EQ(ReadN(f, 5), std::string(L, '\0'));
  std::string three(3 * L, '?');
  // Covers records 3 to 5: the gap, the last real record and one past the end.
  ReadRecords(f, 3, 3, three.data());
  EXPECT_EQ(three, std::string(L, '\0') + Record('d') + std::string(L, '\0'));
  // Zero lies below the first record. For the large number tested next, (n - 1) * 533 is 2^64 +
  // 517, which cut to 64 bits is offset 517, inside record 1.
  EXPECT_EQ(DosErrorOf([&] { ReadN(f, 0); }), 63);
  // Numbers stop at DOS's 2^31 - 1; this one's offset would wrap round into record 1.
  EXPECT_EQ(DosErrorOf([&] { WriteRecord(f, 34609275935665202L, Record('w').data()); }), 63);
  EXPECT_EQ(DosErrorOf([&] { ReadN(f, LONG_MAX); }), 63);
  EXPECT_EQ(DosErrorOf([&] { ReadN(f, 2147483648L); }), 63);
  // 2^31 - 1 is still a valid number, so this is the upper edge of the accepted range.
  EXPECT_EQ(ReadN(f, 2147483647L), std::string(L, '\0'));
  EXPECT_EQ(Read("CONTACT.DAT"), "");  // nothing reaches the disk before the close
  CloseFile(f);
  EXPECT_EQ(Read("CONTACT.DAT"), Record('a') + Record('b') + std::string(L, '\0') + Record('d'));
  EXPECT_EQ(OpenFileCount(), 0);
  // A closed number stays invalid for both closing and counting, and gives error 52.
  EXPECT_EQ(DosErrorOf([&] { CloseFile(f); }), 52);
  EXPECT_EQ(DosErrorOf([&] { RecordCount(f); }), 52);
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(RandomFileTest, OpenFailuresLeaveNothingBehind) {
  MakeDir("sub");
  EXPECT_EQ(DosErrorOf([] { OpenRandom("nodir\\CONTACT.DAT", L); }), 76);
  EXPECT_EQ(DosErrorOf([] { OpenRandom("sub", L); }), 75);
  EXPECT_EQ(DosErrorOf([] { OpenRandom("Q:\\CONTACT.DAT", L); }), 68);
  // Opening creates missing files, so a failed open could easily leave an empty one behind; the
  // directory must hold only what the test made.
  EXPECT_EQ(Names(), std::vector<std::string>{"sub"});
  EXPECT_TRUE(Names("sub").empty());
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(RandomFileTest, DamagedFileKeepsItsTail) {
  // The 13 extra bytes are too few for a record, so the count stays at 3. They include 0x1A, the
  // DOS end-of-file character, which must survive like any other byte.
  std::string tail = "partial\x1a tail";
  std::string original = Record('a') + std::string(L, '\0') + Record('c') + tail;
  Write("CONTACT.DAT", original);
  FileNumber f = OpenRandom("CONTACT.DAT", L);
  EXPECT_EQ(RecordCount(f), 3);
  EXPECT_EQ(ReadN(f, 2), std::string(L, '\0'));
  EXPECT_EQ(ReadN(f, 4), std::string(L, '\0'));  // the tail is never a record
  WriteRecord(f, 1, Record('A').data());
  EXPECT_EQ(RecordCount(f), 3);
  CloseFile(f);
  // Only the first 533 bytes may differ; everything after them, the tail included, is carried over
  // by the write-back.
  EXPECT_EQ(Read("CONTACT.DAT"), Record('A') + original.substr(L));

  f = CreateRandom("CONTACT.DAT", L);  // made anew: the tail goes as well
  EXPECT_EQ(RecordCount(f), 0);
  CloseFile(f);
  EXPECT_EQ(Read("CONTACT.DAT"), "");
}

// A scratch file's name may hold anything when it is created: a file left over, or a
// link or FIFO planted by someone who can write the directory. Whatever it is goes;
// nothing written to the scratch file, or put in place with it, reaches anywhere else.
TEST_F(RandomFileTest, AScratchFileIsMadeAnewWhateverHeldItsName) {
  // The victim lies outside the test directory, so anything written through a planted link would
  // show up there.
  char outsideTemplate[] = "/tmp/rvoutside.XXXXXX";
  ASSERT_NE(mkdtemp(outsideTemplate), nullptr);
  const std::string outside = std::string(outsideTemplate) + "/victim";
  auto readOutside = [&] {
    std::ifstream in(outside);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  enum Planted { kLink, kDanglingLink, kFifo, kLeftover };
  // Six names with four kinds of planted object make 24 rounds; `what` identifies the failing one.
  for (const char* name : {"temp.$$$", "tempkeys.$$$", "tempcont.$$$", "temptext.$$$", "tempmerg.$$$", "tempkey.$$$"}) {
    for (Planted planted : {kLink, kDanglingLink, kFifo, kLeftover}) {
      const std::string what = std::string(name) + " planted " + std::to_string(planted);
      std::filesystem::remove(outside);
      // For the dangling link the victim must not exist: writing through the link would create it,
      // which is checked at the end of the round.
      if (planted != kDanglingLink) {
        std::ofstream(outside) << "precious";
      }
      Write("CONTACT.DAT", Record('o'));
      switch (planted) {
        case kLink:
        case kDanglingLink: ASSERT_EQ(symlink(outside.c_str(), Host(name).c_str()), 0); break;
        case kFifo: ASSERT_EQ(mkfifo(Host(name).c_str(), 0600), 0); break;
        // The leftover holds two records, so merely opening it would give a count of 2 instead of
        // 0.
        case kLeftover: Write(name, Record('l') + Record('l')); break;
      }
      FileNumber f = CreateRandom(name, L);
      EXPECT_EQ(RecordCount(f), 0) << what;
      WriteRecord(f, 1, Record('n').data());
      CloseFile(f);
      struct stat st;
      // lstat looks at the name itself; stat would follow a surviving link and report its regular
      // target.
      ASSERT_EQ(lstat(Host(name).c_str(), &st), 0) << what;
      ASSERT_TRUE(S_ISREG(st.st_mode)) << what;
      EXPECT_EQ(Read(name), Record('n')) << what;
      ReplaceFile(name, "CONTACT.DAT");
      ASSERT_EQ(lstat(Host("CONTACT.DAT").c_str(), &st), 0) << what;
      ASSERT_TRUE(S_ISREG(st.st_mode)) << what;
      EXPECT_EQ(Read("CONTACT.DAT"), Record('n')) << what;
      if (planted == kDanglingLink) EXPECT_FALSE(std::filesystem::exists(outside)) << what;
      else EXPECT_EQ(readOutside(), "precious") << what;
      EXPECT_TRUE(TempFiles().empty()) << what;
    }
  }
  std::filesystem::remove_all(outsideTemplate);
}

// Only a plain file is put in place of a data file; a data file that is a link stays
// one, and its target takes the new content.
TEST_F(RandomFileTest, ReplacingPutsOnlyAPlainFileInPlace) {
  Write("elsewhere.dat", "precious");
  Write("CONTACT.DAT", Record('o'));
  ASSERT_EQ(symlink(Host("elsewhere.dat").c_str(), Host("temp.$$$").c_str()), 0);
  // The refusal has to come before anything is renamed, so the data file must still hold its old
  // record afterwards.
  EXPECT_EQ(DosErrorOf([] { ReplaceFile("temp.$$$", "CONTACT.DAT"); }), 75);
  ASSERT_EQ(mkfifo(Host("tempkeys.$$$").c_str(), 0600), 0);
  EXPECT_EQ(DosErrorOf([] { ReplaceFile("tempkeys.$$$", "CONTACT.DAT"); }), 75);
  struct stat st;
  ASSERT_EQ(lstat(Host("CONTACT.DAT").c_str(), &st), 0);
  ASSERT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(Read("CONTACT.DAT"), Record('o'));
  EXPECT_EQ(Read("elsewhere.dat"), "precious");
}

TEST_F(RandomFileTest, ReplaceAllRecordsDropsTheTail) {
  // The file is one 14-byte record and 4 stray bytes. Replacing all records leaves exactly 28
  // bytes, unlike a single record write, which keeps the tail.
  Write("KEYWORD.DAT", std::string(14, 'x') + "tail");
  FileNumber f = OpenRandom("KEYWORD.DAT", 14);
  std::string sorted = std::string(14, 'a') + std::string(14, 'b');
  ReplaceAllRecords(f, sorted.data(), 2);
  EXPECT_EQ(RecordCount(f), 2);
  CloseFile(f);
  EXPECT_EQ(Read("KEYWORD.DAT"), sorted);
}

TEST_F(RandomFileTest, RecordsReorderedAndCopiedKeepTheTail) {
  const std::string tail = "tail";
  Write("CONTACT.DAT", Record('a') + Record('b') + Record('c') + Record('d') + tail);
  const ino_t before = Inode(Host("CONTACT.DAT"));
  FileNumber f = OpenRandom("CONTACT.DAT", L);
  ReorderRecords(f, {0, 1, 2, 3});  // nothing moves: the file is not written
  CloseFile(f);
  EXPECT_EQ(Inode(Host("CONTACT.DAT")), before);

  f = OpenRandom("CONTACT.DAT", L);
  // Entry i gives the old zero-based position of the record that moves to position i, so {2, 0, 3,
  // 1} turns a b c d into c a d b.
  ReorderRecords(f, {2, 0, 3, 1});
  EXPECT_EQ(ReadN(f, 1), Record('c'));
  FileNumber copy = CreateRandom("temp.$$$", L);
  // The range is one-based, includes both ends and is cut to the records that exist: 3 to 9 copies
  // d and b, 0 to 1 copies c, and 3 to 2 is empty. The source is the reordered content in memory,
  // not yet on disk.
  CopyRecords(f, 3, 9, copy);  // as far as there are records
  CopyRecords(f, 0, 1, copy);
  CopyRecords(f, 3, 2, copy);  // none
  CopyTail(f, copy);
  EXPECT_EQ(RecordCount(copy), 3);
  CloseAllFiles();
  EXPECT_EQ(Read("CONTACT.DAT"), Record('c') + Record('a') + Record('d') + Record('b') + tail);
  EXPECT_EQ(Read("temp.$$$"), Record('d') + Record('b') + Record('c') + tail);
}

TEST_F(RandomFileTest, ReadsBeforeAnyWriteReadOnlyWhatIsAsked) {
  const long records = 100000;
  {
    std::ofstream out(Host("CONTACT.DAT"), std::ios::binary);
    for (long i = 0; i < records; ++i) out << Record(static_cast<char>('A' + i % 26));
  }
  ino_t before = Inode(Host("CONTACT.DAT"));
  // The count starts before the open, so an open that loaded the whole file would be caught too.
  long long start = BytesRead();
  ASSERT_GE(start, 0);
  FileNumber f = OpenRandom("CONTACT.DAT", L);
  EXPECT_EQ(RecordCount(f), records);
  std::string page(20 * L, '?');
  for (long n = 50001; n <= 50020; ++n) ReadRecord(f, n, page.data() + (n - 50001) * L);
  // Twenty records are 10,660 bytes and the limit is 21,320, which leaves some room for reading
  // ahead but none for loading the file of 53,300,000 bytes.
  EXPECT_LT(BytesRead() - start, 40 * static_cast<long long>(L));
  // 50000 % 26 is 2, so record 50001 is filled with 'C'.
  EXPECT_EQ(page.substr(0, L), Record(static_cast<char>('A' + 50000 % 26)));

  // Reading ahead serves scattered and sequential reads alike.
  auto expected = [](long n) { return Record(static_cast<char>('A' + (n - 1) % 26)); };
  // The order jumps to the end, steps backwards and returns to record 4, so a buffer filled for
  // one place must not be served for another.
  for (long n : {records, 1L, 3L, 2L, 77777L, 4L, 5L, 4L}) EXPECT_EQ(ReadN(f, n), expected(n)) << n;
  for (long n = 1; n <= records; ++n) ASSERT_EQ(ReadN(f, n), expected(n)) << n;
  std::string last(3 * L, '?');
  // Starts at the last record but one, so two records are real and the third is zero bytes.
  ReadRecords(f, records - 1, 3, last.data());
  EXPECT_EQ(last, expected(records - 1) + expected(records) + std::string(L, '\0'));
  CloseFile(f);
  EXPECT_EQ(Inode(Host("CONTACT.DAT")), before);  // an unchanged file is just closed
}

TEST_F(RandomFileTest, OpensInOneProcessShareOneDescriptor) {
  Write("CONTACT.DAT", Record('a'));
  int baseline = OpenDescriptors();
  FileNumber first = OpenRandom("CONTACT.DAT", L);
  FileNumber second = OpenRandom("contact.dat", L);
  // The same file may be open with different record lengths at once; each number divides the
  // shared bytes its own way.
  FileNumber keywords = OpenRandom("CONTACT.DAT", 13);
  EXPECT_NE(first, second);
  EXPECT_EQ(OpenDescriptors(), baseline + 1);
  EXPECT_EQ(OpenFileCount(), 3);
  WriteRecord(second, 2, Record('b').data());
  EXPECT_EQ(RecordCount(first), 2);
  EXPECT_EQ(ReadN(first, 2), Record('b'));
  // The write has made the file 1066 bytes long, which is 82 records of 13 bytes.
  EXPECT_EQ(RecordCount(keywords), static_cast<long>(2 * L / 13));
  // These are not the last closes of the file, so the record written through `second` stays in
  // memory and must still be written when `first` closes.
  CloseFile(second);
  CloseFile(keywords);
  EXPECT_EQ(Read("CONTACT.DAT"), Record('a'));  // still open through `first`
  WriteRecord(first, 3, Record('c').data());
  CloseFile(first);
  EXPECT_EQ(Read("CONTACT.DAT"), Record('a') + Record('b') + Record('c'));
  EXPECT_EQ(OpenDescriptors(), baseline);
}

TEST_F(RandomFileTest, AnotherCopyHoldingTheFileMeansPermissionDenied) {
  Write("CONTACT.DAT", Record('a'));
  // One pipe tells the parent that the child holds the file, the other tells the child to close
  // it. Without them the parent might open the file before the child has locked it.
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = Spawn([&] {
    FileNumber f = OpenRandom("CONTACT.DAT", L);
    WriteRecord(f, 1, Record('c').data());
    char c = 1;
    if (write(held[1], &c, 1) != 1 || read(release[0], &c, 1) != 1) _exit(2);
    CloseFile(f);
  });
  char c;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  // The child will not let go until it is told to, so an open that simply waited for the lock
  // would hang here instead of giving error 70.
  EXPECT_EQ(DosErrorOf([] { OpenRandom("CONTACT.DAT", L); }), 70);
  EXPECT_EQ(OpenFileCount(), 0);
  // Its write-back would undo a delete or a replace: those are conflicts as well.
  Write("temp.$$$", "t");
  EXPECT_EQ(DosErrorOf([] { DeleteFile("CONTACT.DAT"); }), 70);
  EXPECT_EQ(DosErrorOf([] { ReplaceFile("temp.$$$", "CONTACT.DAT"); }), 70);
  EXPECT_EQ(DosErrorOf([] { RenameFile("CONTACT.DAT", "other.dat"); }), 70);
  EXPECT_EQ(DosErrorOf([] { CreateRandom("CONTACT.DAT", L); }), 70);  // not removed under it
  EXPECT_EQ(Read("CONTACT.DAT"), Record('a'));
  EXPECT_EQ(Read("temp.$$$"), "t");
  ASSERT_EQ(write(release[1], &c, 1), 1);
  // The child must have finished before the file is opened again, since its lock and its
  // write-back last until its close.
  EXPECT_EQ(ExitCode(child), 0);
  FileNumber f = OpenRandom("CONTACT.DAT", L);
  EXPECT_EQ(ReadN(f, 1), Record('c'));  // the other copy's write-back
  CloseFile(f);
  for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
}

// A replacement made from what was read goes in only over that same file: after another
// copy's write-back (a new file renamed in), a change in place or a removal, nothing is
// renamed and it is a sharing conflict.
TEST_F(RandomFileTest, AReplacementGoesInOnlyOverTheFileItWasMadeFrom) {
  // Each change happens after the identity was taken and the file closed. The appended record
  // keeps the same inode, so comparing inode numbers alone would miss that case.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"no change", [] {}},
      {"a write-back",
       [this] {
         Write("new.dat", Record('b'));
         ASSERT_EQ(rename(Host("new.dat").c_str(), Host("CONTACT.DAT").c_str()), 0);
       }},
      {"a record added in place", [this] { std::ofstream(Host("CONTACT.DAT"), std::ios::app) << Record('b'); }},
      {"removed", [this] { ASSERT_EQ(unlink(Host("CONTACT.DAT").c_str()), 0); }},
  };
  for (const auto& [what, change] : changes) {
    Write("CONTACT.DAT", Record('a'));
    FileNumber f = OpenRandom("CONTACT.DAT", L);
    // The identity is taken while the file is open and is still usable after the close.
    const FileIdentity read = IdentityOf(f);
    CloseFile(f);
    Write("temp.$$$", "t");
    change();
    const bool same = std::string(what) == "no change";
    // Success renames the temporary away and puts "t" in the data file; a conflict must leave both
    // files where they were.
    EXPECT_EQ(DosErrorOf([&] { ReplaceFile("temp.$$$", "CONTACT.DAT", read); }), same ? 0 : 70) << what;
    EXPECT_EQ(Read("CONTACT.DAT") == "t", same) << what;
    EXPECT_EQ(FileExists("temp.$$$"), !same) << what;
  }
}

TEST_F(RandomFileTest, AFileReplacedWhileWaitingForTheLockIsOpenedAgain) {
  Write("CONTACT.DAT", Record('o'));
  Write("new.dat", Record('n'));
  int replaced = 0;
  // The hook runs between opening the file and locking it. Its first call swaps the file, so the
  // lock lands on a file no longer at the path; the second call belongs to the retry, hence the
  // count of 2.
  SetBeforeLockHookForTest([&] {
    if (replaced++ == 0) {
      ASSERT_EQ(rename(Host("new.dat").c_str(), Host("CONTACT.DAT").c_str()), 0);
    }
  });
  int baseline = OpenDescriptors();
  FileNumber f = OpenRandom("CONTACT.DAT", L);
  EXPECT_EQ(replaced, 2);
  EXPECT_EQ(ReadN(f, 1), Record('n'));
  EXPECT_EQ(OpenDescriptors(), baseline + 1);  // the stale descriptor is gone
  CloseFile(f);
}

// Another copy's write-back renames its new file over the path while we wait for the old
// one's lock, and holds the new one until it closes: deleting, replacing or renaming the
// path then is still a conflict.
TEST_F(RandomFileTest, AFileReplacedWhileLockingItForAChangeIsStillInUse) {
  const std::function<void()> changes[] = {
      [] { DeleteFile("CONTACT.DAT"); },
      [] { ReplaceFile("work.tmp", "CONTACT.DAT"); },
      [] { RenameFile("CONTACT.DAT", "other.dat"); },
  };
  for (const auto& change : changes) {
    Write("CONTACT.DAT", Record('o'));
    Write("new.dat", Record('n'));
    Write("work.tmp", "t");
    int holder = -1;
    SetBeforeLockHookForTest([&] {
      if (holder >= 0) return;
      ASSERT_EQ(rename(Host("new.dat").c_str(), Host("CONTACT.DAT").c_str()), 0);
      holder = open(Host("CONTACT.DAT").c_str(), O_RDONLY);
      ASSERT_EQ(flock(holder, LOCK_EX), 0);
    });
    EXPECT_EQ(DosErrorOf(change), 70);
    SetBeforeLockHookForTest(nullptr);
    close(holder);
    EXPECT_EQ(Read("CONTACT.DAT"), Record('n'));
    EXPECT_EQ(Read("work.tmp"), "t");
  }
}

TEST_F(RandomFileTest, AKilledWriteBackLeavesTheOldOrTheNewContent) {
  // About 20 MB, or 39,346 records, so that the write-back lasts long enough for a kill to land
  // inside it.
  const long records = 20 * 1024 * 1024 / L;
  auto content = [&](int generation) {
    std::string bytes(records * L, '\0');
    // The value depends on the offset and the generation, so no mixture of two generations passes
    // for either. Multiples of 7 repeat every 256 bytes; the i / 4096 term makes neighbouring
    // pages differ, so a misplaced page shows as well.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<char>((i * 7 + i / 4096 + generation * 13) & 0xff);
    return bytes;
  };
  std::string current = content(0);
  Write("CONTACT.DAT", current);

  // Starts a child that replaces the file with `generation`; returns once it is
  // about to close (and write back).
  auto start = [&](int generation, pid_t& pid) {
    // The byte sent through this pipe marks the moment just before the close, so building the
    // content is not counted in the delay.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid = Spawn([&] {
      std::string bytes = content(generation);
      FileNumber f = OpenRandom("CONTACT.DAT", L);
      ReplaceAllRecords(f, bytes.data(), records);
      char c = 1;
      if (write(ready[1], &c, 1) != 1) _exit(2);
      CloseFile(f);
    });
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
  };

  using Clock = std::chrono::steady_clock;
  pid_t pid;
  // The first child is left to finish, which gives the duration that the random delays are scaled
  // to.
  start(1, pid);
  Clock::time_point t0 = Clock::now();
  ASSERT_EQ(ExitCode(pid), 0);
  long long writeBackMicros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
  current = content(1);
  ASSERT_EQ(Read("CONTACT.DAT"), current);

  std::mt19937 random(20260101);
  int sawOld = 0, sawNew = 0;
  for (int generation = 2; generation < 22; ++generation) {
    // Delays reach 110 percent of the measured time, so some kills can fall after the rename as
    // well as before it.
    long long delay = std::uniform_int_distribution<long long>(0, writeBackMicros * 11 / 10)(random);
    start(generation, pid);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    // A child that has already finished is not yet waited for, so its process id cannot have been
    // reused and the signal hits nothing else.
    kill(pid, SIGKILL);
    ExitCode(pid);
    std::string after = Read("CONTACT.DAT");
    std::string next = content(generation);
    bool isOld = after == current, isNew = after == next;
    ASSERT_TRUE(isOld || isNew) << "killed " << delay << " us into the write-back";
    (isOld ? sawOld : sawNew)++;
    // Once a new generation is in place, it is the old content for the next round.
    if (isNew) current = std::move(next);
    for (const std::string& temp : TempFiles()) unlink(Host(temp).c_str());
  }
  // The split is printed and not checked, because it depends on timing; the test only demands that
  // each outcome is entirely old or entirely new.
  std::printf("write-back %lld us; killed runs left the old content %d times, the new %d times\n",
              writeBackMicros, sawOld, sawNew);
}

// A small disk mounted for a test (a tmpfs, which needs root), or none.
std::string ThisHostName() {
  // The array starts as zeros and its last byte is never offered to gethostname, so a cut-off name
  // still ends in a null byte.
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

// A write-back killed once its temporary holds the whole new content leaves that
// temporary behind. The next write-back in the directory removes it, and every other
// temporary an ended process of this host left there, whatever file it was for; on a
// disk with room for the file and only one more copy it succeeds. Temporaries of running
// processes and of other hosts stay.
TEST_F(RandomFileTest, AKilledWriteBacksTemporaryGoesWithTheNextWriteBack) {
  SmallDisk disk(Host("small"), "size=2560k");
  const long records = 2000;  // 1 MB: two copies fit, three do not
  const std::string old(records * L, 'o');
  Write("small/CONTACT.DAT", old);
  pid_t pid = Spawn([&] {
    SetWriteBackHookForTest([] { kill(getpid(), SIGKILL); });
    const std::string killed(records * L, 'k');
    FileNumber f = OpenRandom("small\\CONTACT.DAT", L);
    ReplaceAllRecords(f, killed.data(), records);
    CloseFile(f);
  });
  ASSERT_EQ(ExitCode(pid), -SIGKILL);
  EXPECT_TRUE(Read("small/CONTACT.DAT") == old);
  const std::string prefix = ".CONTACT.DAT.rvtmp." + ThisHostName() + ".";
  const std::vector<std::string> names = Names("small");
  ASSERT_EQ(names.size(), 2u);
  const std::string& left = names[0];
  EXPECT_EQ(left.substr(0, prefix.size()), prefix) << left;
  EXPECT_EQ(left.substr(prefix.size(), left.rfind('.') - prefix.size()), std::to_string(pid)) << left;
  EXPECT_EQ(std::filesystem::file_size(Host("small/" + left)), old.size());

  const std::vector<std::string> kept = {
      prefix + std::to_string(getppid()) + ".3",                      // its process still runs
      ".CONTACT.DAT.rvtmp.elsewhere." + std::to_string(pid) + ".1",  // another host's
  };
  for (const std::string& name : kept) Write("small/" + name, "x");
  Write("small/.KEYWORD.DAT.rvtmp." + ThisHostName() + "." + std::to_string(pid) + ".1", "x");
  const std::string next(records * L, 'n');
  FileNumber f = OpenRandom("small\\CONTACT.DAT", L);
  ReplaceAllRecords(f, next.data(), records);
  EXPECT_EQ(DosErrorOf([] { CloseAllFiles(); }), 0) << (disk.mounted() ? "on a small disk" : "");
  EXPECT_TRUE(Read("small/CONTACT.DAT") == next);
  std::vector<std::string> expected = kept;
  expected.push_back("CONTACT.DAT");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names("small"), expected);
  if (!disk.mounted()) GTEST_SKIP() << "the disk-full case needs root to mount a small tmpfs";
}

// Two changed files go in together. A copy killed between the two renames leaves an
// intent record naming both; the next run that comes to the directory finishes it, so
// the pair agrees again before anything reads it. Killed before the record, both stay old.
TEST_F(RandomFileTest, APairKilledBetweenItsRenamesIsFinishedByTheNextRun) {
  for (const std::size_t killedAfter : {std::size_t{0}, std::size_t{1}}) {
    SCOPED_TRACE("killed after rename " + std::to_string(killedAfter));
    const std::string sub = "pair" + std::to_string(killedAfter);
    MakeDir(sub);
    Write(sub + "/CONTACT.DAT", Record('o'));
    Write(sub + "/KEYWORD.DAT", std::string(14, 'o'));
    pid_t pid = Spawn([&] {
      if (killedAfter == 0) SetWriteBackHookForTest([] { kill(getpid(), SIGKILL); });
      else SetRenameTogetherHookForTest([](std::size_t) { kill(getpid(), SIGKILL); });
      FileNumber c = OpenRandom(sub + "\\CONTACT.DAT", L);
      FileNumber k = OpenRandom(sub + "\\KEYWORD.DAT", 14);
      WriteRecord(c, 1, Record('n').data());
      WriteRecord(k, 1, std::string(14, 'n').data());
      CloseAllFiles();
    });
    ASSERT_EQ(ExitCode(pid), -SIGKILL);
    const char expected = killedAfter == 0 ? 'o' : 'n';
    if (killedAfter == 1) {  // on the disk, one file new and one old, and the record of both
      EXPECT_NE(Read(sub + "/CONTACT.DAT") == Record('n'), Read(sub + "/KEYWORD.DAT") == std::string(14, 'n'));
      const std::vector<std::string> names = Names(sub);
      EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                              [](const std::string& n) { return n.starts_with(".rolvane-intent."); }));
    }
    FileNumber c = OpenRandom(sub + "\\CONTACT.DAT", L);  // the next run comes to the directory
    EXPECT_EQ(ReadN(c, 1), Record(expected));
    CloseAllFiles();
    EXPECT_EQ(Read(sub + "/KEYWORD.DAT"), std::string(14, expected));
    EXPECT_EQ(Names(sub), (std::vector<std::string>{"CONTACT.DAT", "KEYWORD.DAT"}));
  }
}

void KillAfterFirstRename() {
  SetRenameTogetherHookForTest([](std::size_t) { kill(getpid(), SIGKILL); });
}

// A pair whose second rename failed (the program goes on: a backup says it failed) keeps
// its record for the next run, which finishes it, a second file that was not there before
// included; but a file written again since, in this run or by another copy, is never put
// back to what that record holds.
TEST_F(RandomFileTest, APairWhoseSecondRenameFailedIsFinishedOnlyOverWhatItWasMadeFrom) {
  const struct {
    const char* what;
    bool keywordsThere, writtenAgain;
  } cases[] = {
      {"left as it was", true, false},
      {"the second file new", false, false},
      {"written again meanwhile", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string sub = std::string("pair-") + (c.keywordsThere ? "t" : "n") + (c.writtenAgain ? "a" : "l");
    MakeDir(sub);
    Write(sub + "/CONTACT.DAT", Record('o'));
    if (c.keywordsThere) {
      Write(sub + "/KEYWORD.DAT", std::string(14, 'o'));
      // Written a while ago, as a file the program comes to is: a rewrite of the same size
      // is told by its time.
      std::filesystem::last_write_time(Host(sub + "/KEYWORD.DAT"),
                                       std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
    auto writePair = [&](char fill) {
      FileNumber contacts = OpenRandom(sub + "\\CONTACT.DAT", L);
      FileNumber keywords = OpenRandom(sub + "\\KEYWORD.DAT", 14);
      WriteRecord(contacts, 1, Record(fill).data());
      WriteRecord(keywords, 1, std::string(14, fill).data());
      return DosErrorOf([] { CloseAllFiles(); });
    };
    // The second rename fails: a directory stands in for KEYWORD.DAT's temporary just
    // then, and the temporary comes back untouched afterwards.
    std::string temp;
    const std::string away = Host(sub + "-away");
    SetRenameTogetherHookForTest([&](std::size_t done) {
      if (done != 1) return;
      for (const std::string& name : Names(sub))
        if (name.starts_with(".KEYWORD.DAT.rvtmp.")) temp = Host(sub + "/" + name);
      std::filesystem::rename(temp, away);
      std::filesystem::create_directories(temp + "/in-the-way");
    });
    EXPECT_NE(writePair('n'), 0);
    SetRenameTogetherHookForTest(nullptr);
    ASSERT_FALSE(temp.empty());
    std::filesystem::remove_all(temp);
    std::filesystem::rename(away, temp);
    EXPECT_EQ(Read(sub + "/CONTACT.DAT"), Record('n'));
    EXPECT_EQ(Read(sub + "/KEYWORD.DAT"), c.keywordsThere ? std::string(14, 'o') : "");
    if (c.writtenAgain) {
      EXPECT_EQ(writePair('m'), 0);
    }
    const char expected = c.writtenAgain ? 'm' : 'n';
    ForgetTidiedDirectoriesForTest();  // the next run
    FileNumber keywords = OpenRandom(sub + "\\KEYWORD.DAT", 14);
    std::string keyword(14, '?');
    ReadRecord(keywords, 1, keyword.data());
    CloseAllFiles();
    EXPECT_EQ(keyword, std::string(14, expected));
    EXPECT_EQ(Read(sub + "/CONTACT.DAT"), Record(expected));
    EXPECT_EQ(Names(sub), (std::vector<std::string>{"CONTACT.DAT", "KEYWORD.DAT"}));
  }
}

// Data files that are links into a shared directory: a pair written through them (as
// write-backs, or scratch files of the data directory put in place as a merge puts them)
// and killed between its renames is finished before the next run reads either file, in
// whichever of the directories that run comes to first.
TEST_F(RandomFileTest, APairThroughLinksKilledBetweenItsRenamesIsFinishedBeforeItIsRead) {
  const struct {
    const char* what;
    void (*write)();
  } ways[] = {
      {"written back",
       [] {
         FileNumber c = OpenRandom("data\\CONTACT.DAT", L);
         FileNumber k = OpenRandom("data\\KEYWORD.DAT", 14);
         WriteRecord(c, 1, Record('n').data());
         WriteRecord(k, 1, std::string(14, 'n').data());
         KillAfterFirstRename();
         CloseAllFiles();
       }},
      {"scratch files put in place",
       [] {
         WriteRecord(CreateRandom("data\\temp.$$$", L), 1, Record('n').data());
         WriteRecord(CreateRandom("data\\tempkeys.$$$", 14), 1, std::string(14, 'n').data());
         CloseAllFiles();
         KillAfterFirstRename();
         ReplaceFiles({{"data\\temp.$$$", "data\\CONTACT.DAT", std::nullopt},
                       {"data\\tempkeys.$$$", "data\\KEYWORD.DAT", std::nullopt}});
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    std::filesystem::remove_all(Host("data"));
    std::filesystem::remove_all(Host("shared"));
    MakeDir("data");
    MakeDir("shared");
    Write("shared/CONTACT.DAT", Record('o'));
    Write("shared/KEYWORD.DAT", std::string(14, 'o'));
    ASSERT_EQ(symlink("../shared/CONTACT.DAT", Host("data/CONTACT.DAT").c_str()), 0);
    ASSERT_EQ(symlink("../shared/KEYWORD.DAT", Host("data/KEYWORD.DAT").c_str()), 0);
    ASSERT_EQ(ExitCode(Spawn(way.write)), -SIGKILL);
    // The next run: the data directory first, then each file as it is read.
    ForgetTidiedDirectoriesForTest();
    CloseFile(OpenRandom("data\\PERSONAL.DAT", 1));
    FileNumber k = OpenRandom("data\\KEYWORD.DAT", 14);
    std::string keyword(14, '?');
    ReadRecord(k, 1, keyword.data());
    FileNumber c = OpenRandom("data\\CONTACT.DAT", L);
    EXPECT_EQ(ReadN(c, 1), Record('n'));
    EXPECT_EQ(keyword, std::string(14, 'n')) << "the pair disagrees";
    CloseAllFiles();
    EXPECT_EQ(Names("shared"), (std::vector<std::string>{"CONTACT.DAT", "KEYWORD.DAT"}));
    EXPECT_EQ(Names("data"), (std::vector<std::string>{"CONTACT.DAT", "KEYWORD.DAT", "PERSONAL.DAT"}));
  }
}

// A record planted in a shared directory, naming a file of its own to be renamed over a
// file elsewhere, moves nothing: a record is acted on only when it is in every directory
// it names a file in.
TEST_F(RandomFileTest, ARecordNamingAFileOutsideItsDirectoryMovesNothing) {
  MakeDir("shared");
  MakeDir("home");
  Write("home/profile", "the user's own");
  Write("shared/planted", "someone else's");
  const pid_t ended = Spawn([] {});
  ASSERT_EQ(ExitCode(ended), 0);
  std::string record("rolvane intent 1", 17);
  for (const char* path : {"shared/planted", "home/profile"}) record += Host(path) + '\0';
  Write("shared/CONTACT.DAT", Record('o'));
  Write("shared/.rolvane-intent." + ThisHostName() + "." + std::to_string(ended) + ".1", record);
  ForgetTidiedDirectoriesForTest();
  FileNumber c = OpenRandom("shared\\CONTACT.DAT", L);
  EXPECT_EQ(ReadN(c, 1), Record('o'));
  CloseAllFiles();
  EXPECT_EQ(Read("home/profile"), "the user's own");
  EXPECT_EQ(Read("shared/planted"), "someone else's");
  EXPECT_EQ(Names("shared"), (std::vector<std::string>{"CONTACT.DAT", "planted"}));
}

// The first time a run comes to a directory, scratch files no running copy holds (an
// ended run's temp.$$$) go; one another copy holds, this copy's own, and a file of
// another program that only ends in ".$$$" stay.
TEST_F(RandomFileTest, ScratchFilesOfEndedRunsGoThoseInUseStay) {
  MakeDir("data");
  Write("data/temp.$$$", std::string(10 * L, 'x'));  // a killed delete's
  Write("data/tempmerg.$$$", "in use");
  LockHolder otherCopy(Host("data/tempmerg.$$$"));
  Write("data/TEMPCONT.4711.$$$", "a copy's list");  // that copy ended
  Write("data/notes.txt", "the user's");
  Write("data/report.$$$", "another program's");  // no name of ours, locked or not
  FileNumber mine = CreateRandom("data\\tempkeys.$$$", 14);
  WriteRecord(mine, 1, std::string(14, 'k').data());
  CloseFile(mine);
  EXPECT_EQ(Names("data"), (std::vector<std::string>{"notes.txt", "report.$$$", "tempkeys.$$$", "tempmerg.$$$"}));
  // Closed, this copy's scratch file stays locked: another copy's tidying keeps it.
  const int probe = open(Host("data/tempkeys.$$$").c_str(), O_RDONLY);
  EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
  close(probe);
  DeleteFile("data\\tempkeys.$$$");
  EXPECT_EQ(Names("data"), (std::vector<std::string>{"notes.txt", "report.$$$", "tempmerg.$$$"}));
}

TEST_F(RandomFileTest, AFailedWriteBackLeavesTheOldContent) {
  std::string old = Record('o') + "tail";
  Write("CONTACT.DAT", old);
  pid_t pid = Spawn([] {
    // The limit is 65,536 bytes and the new content 533,000, so writing fails partway. It is set
    // in a child because an unprivileged process cannot raise a lowered hard limit again.
    rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Passing the limit raises SIGXFSZ, which kills by default; once ignored, the write returns an
    // error instead, which becomes DOS error 61.
    signal(SIGXFSZ, SIG_IGN);
    std::string big(1000 * L, 'n');
    FileNumber f = OpenRandom("CONTACT.DAT", L);
    ReplaceAllRecords(f, big.data(), 1000);
    CloseFile(f);
  });
  EXPECT_EQ(ExitCode(pid), 61);
  EXPECT_EQ(Read("CONTACT.DAT"), old);
  EXPECT_TRUE(TempFiles().empty());
}

// The files changed go in together: when one cannot be written, none is put in place
// (and a file the open made, still empty, goes again).
TEST_F(RandomFileTest, CloseAllPutsNothingInPlaceWhenOneFails) {
  MakeDir("gone");
  FileNumber lost = OpenRandom("gone\\CONTACT.DAT", L);
  FileNumber kept = OpenRandom("KEYWORD.DAT", 14);
  WriteRecord(lost, 1, Record('x').data());
  WriteRecord(kept, 1, std::string(14, 'k').data());
  int baseline = OpenDescriptors();
  std::filesystem::rename(Host("gone"), Host("moved"));
  EXPECT_EQ(DosErrorOf([] { CloseAllFiles(); }), 76);
  EXPECT_EQ(OpenFileCount(), 0);
  EXPECT_EQ(OpenDescriptors(), baseline - 2);
  EXPECT_FALSE(std::filesystem::exists(Host("KEYWORD.DAT")));
  EXPECT_EQ(Read("moved/CONTACT.DAT"), "");
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(RandomFileTest, AbandonDropsEveryChange) {
  Write("CONTACT.DAT", Record('a'));
  int baseline = OpenDescriptors();
  FileNumber f = OpenRandom("CONTACT.DAT", L);
  WriteRecord(f, 1, Record('z').data());
  AbandonAllFiles();
  EXPECT_EQ(OpenFileCount(), 0);
  // The baseline here predates the open, so abandoning has to release the descriptor as well as
  // the changes.
  EXPECT_EQ(OpenDescriptors(), baseline);
  EXPECT_EQ(Read("CONTACT.DAT"), Record('a'));
}

TEST_F(RandomFileTest, WriteBackFollowsLinksAndKeepsPermissions) {
  MakeDir("real");
  Write("real/contact.dat", Record('a'));
  // Because the write-back makes a new file, these permissions survive only if they are carried
  // over to it.
  ASSERT_EQ(chmod(Host("real/contact.dat").c_str(), 0640), 0);
  ASSERT_EQ(symlink("real/contact.dat", Host("CONTACT.DAT").c_str()), 0);
  ino_t before = Inode(Host("real/contact.dat"));
  FileNumber f = OpenRandom("CONTACT.DAT", L);
  WriteRecord(f, 2, Record('b').data());
  CloseFile(f);
  struct stat st;
  ASSERT_EQ(lstat(Host("CONTACT.DAT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(Host("real/contact.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_NE(st.st_ino, before);  // replaced by a rename, not rewritten in place
  EXPECT_EQ(Read("real/contact.dat"), Record('a') + Record('b'));
  // A temporary left beside the link's target would show up here.
  EXPECT_TRUE(Names("real") == std::vector<std::string>{"contact.dat"});
}

// A data directory shared through a group: a user who writes another user's file back,
// or replaces it, leaves it in that group so the others can still open it.
TEST_F(RandomFileTest, AnotherUsersSharedFileKeepsItsGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  constexpr uid_t kUser = 4242;
  constexpr gid_t kOwnGroup = 4243, kSharedGroup = 4244;
  // The other user has to create files and rename them in this directory, which takes write
  // permission on it.
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  for (const char* name : {"CONTACT.DAT", "KEYWORD.DAT"}) {
    Write(name, Record('a'));
    ASSERT_EQ(chown(Host(name).c_str(), 0, kSharedGroup), 0);
    // The files belong to root, so the other user gets at them only through the shared group.
    ASSERT_EQ(chmod(Host(name).c_str(), 0660), 0);
  }
  pid_t pid = Spawn([&] {
    const gid_t groups[] = {kOwnGroup, kSharedGroup};
    // The order matters: after setuid the process is no longer root and could not change its
    // groups. With its own group as the primary one, files it creates do not normally fall into
    // the shared group by themselves.
    if (setgroups(2, groups) != 0 || setgid(kOwnGroup) != 0 || setuid(kUser) != 0) _exit(2);
    FileNumber f = OpenRandom("CONTACT.DAT", L);
    WriteRecord(f, 2, Record('b').data());
    CloseFile(f);
    // This temporary belongs to the other user, so ReplaceFile must give it the group and mode of
    // the file it replaces.
    Write("temp.$$$", Record('t'));
    ReplaceFile("temp.$$$", "KEYWORD.DAT");
  });
  ASSERT_EQ(ExitCode(pid), 0);
  for (const char* name : {"CONTACT.DAT", "KEYWORD.DAT"}) {
    struct stat st;
    ASSERT_EQ(stat(Host(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kSharedGroup) << name;
    EXPECT_EQ(st.st_mode & 07777, 0660u) << name;
  }
  EXPECT_EQ(Read("CONTACT.DAT"), Record('a') + Record('b'));
  EXPECT_EQ(Read("KEYWORD.DAT"), Record('t'));
}

}  // namespace
