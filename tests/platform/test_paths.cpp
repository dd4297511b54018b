#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files/append_file.h"
#include "platform/files/paths.h"
#include "tests/platform/files_fixture.h"
#include "tests/support/small_disk.h"

namespace {

// Changes ASCII letters alone; code page 437 bytes such as 0x82 pass through unchanged, which the
// non-ASCII test relies on.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c -= 32;
  return s;
}

class PathsTest : public FilesTest {
 protected:
  // `name` is still a link, to a file of this mode.
  void ExpectLinkToMode(const std::string& name, mode_t mode) {
    struct stat st;
    ASSERT_EQ(lstat(Host(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(Host(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
};

TEST_F(PathsTest, DrivesMapToTheirDirectories) {
  MakeDir("floppy");
  MakeDir("d/sub");
  EXPECT_EQ(DriveRoot('C'), "/");
  try {
    HostPath("C:\\NO-SUCH-DIR-RV\\CONTACT.DAT");
    ADD_FAILURE() << "found";
  } catch (const DosError& e) {
    EXPECT_EQ(e.detail(), "/NO-SUCH-DIR-RV: no such directory");  // the name as the shell writes it
  }
  EXPECT_EQ(DriveRoot('D'), std::nullopt);
  EXPECT_EQ(DriveRoot('1'), std::nullopt);

  // The slash at the end is dropped from the root, and "~" in the value for A: below is replaced
  // by HOME.
  SetEnv("ROLVANE_DRIVE_D", Host("d") + "/");
  SetEnv("HOME", dir_);
  SetEnv("ROLVANE_DRIVE_A", "~/floppy");
  EXPECT_EQ(DriveRoot('d'), Host("d"));
  EXPECT_EQ(DriveRoot('A'), Host("floppy"));
  EXPECT_EQ(HostPath("D:\\sub\\CONTACT.DAT"), Host("d/sub/CONTACT.DAT"));
  EXPECT_EQ(HostPath("a:/x.bak"), Host("floppy/x.bak"));
  // ".." stops at the drive's root.
  EXPECT_EQ(HostPath("D:\\..\\..\\sub\\..\\..\\x"), Host("d/x"));

  SetEnv("ROLVANE_DRIVE_C", Host("d"));
  EXPECT_EQ(HostPath("C:\\sub"), Host("d/sub"));

  // A letter with no mapping is error 68, while a mapped drive whose directory is missing, like B:
  // below, is 71, as if no disk were in it.
  EXPECT_EQ(DosErrorOf([] { HostPath("Q:\\CONTACT.DAT"); }), 68);
  SetEnv("ROLVANE_DRIVE_B", Host("no-disk"));
  EXPECT_EQ(DosErrorOf([] { HostPath("B:\\CONTACT.DAT"); }), 71);
  EXPECT_EQ(DosErrorOf([] { HostPath(""); }), 64);
  // The length of 6 keeps the zero byte and the b in the string; without it the path would end at
  // "C:\\a" and be valid.
  EXPECT_EQ(DosErrorOf([] { HostPath(std::string("C:\\a\0b", 6)); }), 64);
}

TEST_F(PathsTest, NamesMatchWithoutRegardToCase) {
  MakeDir("Data");
  MakeDir("DATA");
  Write("Data/contact.dat", "a");
  Write("Data/CONTACT.DAT", "b");
  Write("Data/Keyword.dat", "c");
  Write("Data/plain", "d");
  SetEnv("ROLVANE_DRIVE_D", dir_);
  // Capitals sort before small letters in byte order, so "data" finds DATA rather than Data, and
  // Contact.Dat finds CONTACT.DAT.
  const std::pair<const char*, const char*> table[] = {
      {"D:\\Data\\contact.dat", "Data/contact.dat"},  // exact match wins
      {"D:\\Data\\Contact.Dat", "Data/CONTACT.DAT"},  // else first in byte order
      {"D:\\Data\\KEYWORD.DAT", "Data/Keyword.dat"},
      {"D:\\data\\x", "DATA/x"},                      // directories alike
      {"D:\\Data\\New.Dat", "Data/New.Dat"},          // a new name as written
      {"d:/Data/./../Data\\keyword.DAT", "Data/Keyword.dat"},
      {"D:\\Data\\", "Data"},
  };
  for (auto [dos, host] : table) EXPECT_EQ(HostPath(dos), Host(host)) << dos;

  // A missing directory and a plain file used as one give the same error, 76.
  EXPECT_EQ(DosErrorOf([] { HostPath("D:\\nodir\\CONTACT.DAT"); }), 76);
  EXPECT_EQ(DosErrorOf([] { HostPath("D:\\Data\\plain\\CONTACT.DAT"); }), 76);
}

TEST_F(PathsTest, UpperCasedHostPathsFindTheirFiles) {
  MakeDir("x");
  Write("x/contact.dat", "");
  // The temporary directory's own name is upper-cased too, so each part of the path has to be
  // matched without case, not just the last.
  EXPECT_EQ(HostPath(Upper(Dos("x\\contact.dat"))), Host("x/contact.dat"));
  EXPECT_TRUE(FileExists(Upper(Dos("X/CONTACT.DAT"))));
}

TEST_F(PathsTest, CreatedFilesKeepTheNameAsWritten) {
  // Opening alone creates the file; no record is written before the name is checked.
  FileNumber f = OpenRandom("MiXed.Dat", 14);
  CloseFile(f);
  EXPECT_EQ(Names(), std::vector<std::string>{"MiXed.Dat"});
}

TEST_F(PathsTest, RelativePathsAndTheCurrentDirectory) {
  MakeDir("Sub/inner");
  // Needs no undoing here: TearDown goes back to the directory saved in SetUp.
  ASSERT_EQ(chdir(Host("Sub").c_str()), 0);
  EXPECT_EQ(HostPath("contact.dat"), Host("Sub/contact.dat"));
  EXPECT_EQ(HostPath("INNER\\..\\..\\x"), Host("x"));
  EXPECT_EQ(HostPath("C:inner"), Host("Sub/inner"));
  EXPECT_EQ(HostPath("\\tmp"), "/tmp");  // the current drive is C:
  EXPECT_EQ(CurrentDosDirectory(), Dos("Sub"));

  // The drive whose root holds the directory most closely names it.
  SetEnv("ROLVANE_DRIVE_D", dir_);
  // /tmp also holds the current directory, but dir_ lies deeper, so D: wins over E: and C:.
  SetEnv("ROLVANE_DRIVE_E", "/tmp");
  EXPECT_EQ(CurrentDosDirectory(), "D:\\Sub");
  EXPECT_EQ(HostPath("\\x"), Host("x"));
  EXPECT_EQ(HostPath("D:x"), Host("Sub/x"));
  // From Sub the first \"..\" reaches the root of D: and the other two stay there, so x is found
  // in dir_.
  EXPECT_EQ(HostPath("..\\..\\..\\x"), Host("x"));
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  EXPECT_EQ(CurrentDosDirectory(), "D:\\");
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(CurrentDosDirectory(), "C:\\");
}

TEST_F(PathsTest, NonAsciiNamesAreCodePage437Inside) {
  // The literal is split because a hex escape takes in all hex digits that follow, and the e of
  // "es" is one.
  MakeDir("Donn\xC3\xA9" "es");  // "Données" on the host
  ASSERT_EQ(chdir(Host("Donn\xC3\xA9" "es").c_str()), 0);
  std::string dos = CurrentDosDirectory();
  EXPECT_EQ(dos, Dos("Donn\x82" "es"));
  EXPECT_EQ(HostPath(dos + "\\new"), Host("Donn\xC3\xA9" "es/new"));
  EXPECT_EQ(HostPath(Upper(dos)), Host("Donn\xC3\xA9" "es"));
  EXPECT_EQ(HostPath(Dos("Caf\x82")), Host("Caf\xC3\xA9"));
  // A name from a command line that code page 437 cannot spell ("Łódź.csv") keeps its
  // host spelling, for a new file as for an existing one.
  const std::string lodz = "\xC5\x81\xC3\xB3" "d\xC5\xBA.csv";
  EXPECT_EQ(HostPath(DosPathOf(Host(lodz))), Host(lodz));
  Write(lodz, "x");
  EXPECT_EQ(HostPath(DosPathOf(Host(lodz))), Host(lodz));
}

TEST_F(PathsTest, FileOperations) {
  MakeDir("sub");
  Write("a.dat", "aaa");
  Write("b.dat", "bb");
  EXPECT_TRUE(FileExists("A.DAT"));
  EXPECT_FALSE(FileExists("sub"));
  EXPECT_FALSE(FileExists("none.dat"));
  EXPECT_FALSE(FileExists("nodir\\none.dat"));
  EXPECT_EQ(FileLength("A.dat"), 3);
  // 53 says the file is missing from a directory that exists; 76 below says the directory itself
  // is missing.
  EXPECT_EQ(DosErrorOf([] { FileLength("none.dat"); }), 53);
  EXPECT_EQ(DosErrorOf([] { FileLength("nodir\\none.dat"); }), 76);

  // A failed rename or delete changes nothing.
  EXPECT_EQ(DosErrorOf([] { RenameFile("a.dat", "B.DAT"); }), 58);
  EXPECT_EQ(DosErrorOf([] { RenameFile("none.dat", "c.dat"); }), 53);
  EXPECT_EQ(DosErrorOf([] { DeleteFile("none.dat"); }), 53);
  EXPECT_EQ(DosErrorOf([] { DeleteFile("sub"); }), 75);
  EXPECT_EQ(Read("a.dat"), "aaa");
  EXPECT_EQ(Read("b.dat"), "bb");

  // A rename may also move the file to another directory, and the new name keeps its spelling.
  RenameFile("A.DAT", "sub\\C.dat");
  EXPECT_EQ(Read("sub/C.dat"), "aaa");
  DeleteFile("B.Dat");
  EXPECT_EQ(Names(), std::vector<std::string>{"sub"});
}

TEST_F(PathsTest, ReplaceIsOneRenameKeepingTheTargetsModeAndLink) {
  MakeDir("real");
  Write("real/CONTACT.DAT", "old");
  ASSERT_EQ(chmod(Host("real/CONTACT.DAT").c_str(), 0640), 0);
  ASSERT_EQ(symlink("real/CONTACT.DAT", Host("CONTACT.DAT").c_str()), 0);
  Write("temp.$$$", "new");
  ReplaceFile("TEMP.$$$", "contact.dat");
  EXPECT_EQ(Read("real/CONTACT.DAT"), "new");
  ExpectLinkToMode("CONTACT.DAT", 0640);
  EXPECT_FALSE(FileExists("temp.$$$"));
  EXPECT_EQ(DosErrorOf([] { ReplaceFile("temp.$$$", "contact.dat"); }), 53);

  Write("x.dat", "x");
  ReplaceFile("x.dat", "fresh.dat");  // no target yet
  EXPECT_EQ(Read("fresh.dat"), "x");
}

// Data files that are links to another disk: a rename cannot cross to it, so the new
// content goes in by a copy beside each target, renamed in place; nothing stays beside.
TEST_F(PathsTest, AReplacementGoesInAcrossDisks) {
  SmallDisk disk(Host("other"), "size=1m");
  if (!disk.mounted()) GTEST_SKIP() << "another disk needs root to mount a tmpfs";
  Write("other/CONTACT.DAT", "old contacts");
  Write("other/KEYWORD.DAT", "old keywords");
  ASSERT_EQ(chmod(Host("other/CONTACT.DAT").c_str(), 0640), 0);
  ASSERT_EQ(symlink(Host("other/CONTACT.DAT").c_str(), Host("CONTACT.DAT").c_str()), 0);
  ASSERT_EQ(symlink(Host("other/KEYWORD.DAT").c_str(), Host("KEYWORD.DAT").c_str()), 0);
  Write("temp.$$$", "new contacts");
  ReplaceFile("temp.$$$", "CONTACT.DAT");
  Write("temp.$$$", "newer contacts");
  Write("tempkeys.$$$", "new keywords");
  ReplaceFiles({{"temp.$$$", "CONTACT.DAT", std::nullopt}, {"tempkeys.$$$", "KEYWORD.DAT", std::nullopt}});
  EXPECT_EQ(Read("other/CONTACT.DAT"), "newer contacts");
  EXPECT_EQ(Read("other/KEYWORD.DAT"), "new keywords");
  ExpectLinkToMode("CONTACT.DAT", 0640);
  EXPECT_FALSE(FileExists("temp.$$$"));
  EXPECT_FALSE(FileExists("tempkeys.$$$"));
  EXPECT_EQ(Names("other"), (std::vector<std::string>{"CONTACT.DAT", "KEYWORD.DAT"}));

  // The second of a pair refused (changed since it was read) after the first was copied
  // across: neither goes in, and the first one's copy does not stay beside its target.
  Write("temp.$$$", "refused contacts");
  Write("tempkeys.$$$", "refused keywords");
  EXPECT_EQ(DosErrorOf([] {
              ReplaceFiles({{"temp.$$$", "CONTACT.DAT", std::nullopt}, {"tempkeys.$$$", "KEYWORD.DAT", FileIdentity{}}});
            }),
            70);
  EXPECT_EQ(Read("other/CONTACT.DAT"), "newer contacts");
  EXPECT_EQ(Read("other/KEYWORD.DAT"), "new keywords");
  EXPECT_EQ(Names("other"), (std::vector<std::string>{"CONTACT.DAT", "KEYWORD.DAT"}));
}

TEST_F(PathsTest, AFileOpenHereIsNotDeletedOrReplacedUnderneath) {
  Write("CONTACT.DAT", std::string(14, 'k'));
  Write("work.tmp", "t");
  FileNumber f = OpenRandom("contact.dat", 14);
  EXPECT_EQ(DosErrorOf([] { DeleteFile("CONTACT.DAT"); }), 55);
  EXPECT_EQ(DosErrorOf([] { ReplaceFile("work.tmp", "CONTACT.DAT"); }), 55);
  EXPECT_EQ(DosErrorOf([] { RenameFile("CONTACT.DAT", "other.dat"); }), 55);
  WriteRecord(f, 2, std::string(14, 'n').data());
  EXPECT_EQ(FileLength("CONTACT.DAT"), 28);  // what this process sees
  CloseFile(f);
  EXPECT_EQ(Read("CONTACT.DAT"), std::string(14, 'k') + std::string(14, 'n'));
  DeleteFile("CONTACT.DAT");
  EXPECT_FALSE(FileExists("CONTACT.DAT"));
}

TEST_F(PathsTest, AFilePutInPlaceKeepsItsModeAndLinkAndLeavesNothingBeside) {
  // What a killed run left beside a card: its temporary, named with its process.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  const std::string leftover = ".card.vcf.rvtmp." + std::string(host) + "." + std::to_string(ended) + ".p1";
  Write(leftover, "left by a crash");
  PutFileInPlace(Host("new.vcf"), "new");
  EXPECT_EQ(Read("new.vcf"), "new");
  Write("card.vcf", "old");
  chmod(Host("card.vcf").c_str(), 0640);
  ASSERT_EQ(symlink("card.vcf", Host("link.vcf").c_str()), 0);
  PutFileInPlace(Host("link.vcf"), "changed");
  SyncDirectoryOf(Host("link.vcf"));
  EXPECT_EQ(Read("card.vcf"), "changed");
  ExpectLinkToMode("link.vcf", 0640);
  EXPECT_FALSE(std::filesystem::exists(Host(leftover)));
  EXPECT_EQ(Names(), (std::vector<std::string>{"card.vcf", "link.vcf", "new.vcf"}));
  EXPECT_THROW(PutFileInPlace(Host("no/such/dir.vcf"), "x"), DosError);
}

// A file being built by appending (a conversion's contact.dat.new) is another copy's while
// it is written: a second copy's start at the same name is a sharing conflict, and does
// not take the name from under the first, whose file would then be put in place part made.
TEST_F(PathsTest, AFileBeingAppendedToIsNotTakenByAnotherCopy) {
  AppendFile first("contact.dat.new");
  first.Append("first copy's");
  const pid_t other = fork();
  if (other == 0) _exit(DosErrorOf([] { AppendFile second("contact.dat.new"); }));
  int status = 0;
  waitpid(other, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 70);
  first.Append(" records");
  first.Finish();
  EXPECT_EQ(Read("contact.dat.new"), "first copy's records");
  AppendFile again("contact.dat.new");  // finished, the file is no one's: made anew
  again.Finish();
  EXPECT_EQ(Read("contact.dat.new"), "");
}

}  // namespace
