/*
 * Checks what becomes of printed lines: which file, port, command or device receives them, in
 * which bytes, and which DOS error number a failing job raises. The tests drive one process-wide
 * printer channel in a fixed order: set a destination, write lines, then close, which completes
 * the job. That state outlives a test, so the fixture resets it around each one. Ports are given
 * through ROLVANE_LPT environment variables, as a path or as a command after a bar, and small
 * shell programs or a pseudo-terminal stand in for real printers, so results are read back as
 * plain bytes.
 */
#include "platform/machine/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/program_fixture.h"

namespace {

class PrinterTest : public ProgramsTest {
 protected:
  void SetUp() override {
    ProgramsTest::SetUp();
    // A port setting inherited from the developer's shell would send test output to a real printer
    // and hide the defaults under test.
    for (const char* port : {"ROLVANE_LPT1", "ROLVANE_LPT2", "ROLVANE_LPT3"}) Unset(port);
  }
  void TearDown() override {
    // Abandoning has to come first: changing the destination completes a pending job, so a line
    // left by a failed test would otherwise be sent here.
    AbandonPrinterChannel();
    SetPrinterDestination("");
    ProgramsTest::TearDown();
  }
  // Runs one whole job. The destination stays set afterwards, and since a fault may surface at any
  // of the three steps, callers wrap the entire call in DosErrorOf.
  static void Job(const std::string& destination, const std::vector<std::string>& lines) {
    SetPrinterDestination(destination);
    for (const std::string& line : lines) WritePrinterLine(line);
    ClosePrinterChannel();
  }
};

TEST_F(PrinterTest, FileDestinationsAreAppendedLineByLineWithCrLf) {
  const std::string longLine(300, 'x');
  Job("report.txt", {"first", longLine, "\f"});
  // The other spelling must reach the same file, behind the first job's lines. The empty line adds
  // a bare CR LF, just as the form feed above counts as a line and gets its own.
  Job("REPORT.TXT", {"", "second"});
  EXPECT_EQ(Read("report.txt"), "first\r\n" + longLine + "\r\n\f\r\n\r\nsecond\r\n");
  EXPECT_EQ(DosErrorOf([] { Job("nodir\\report.txt", {"x"}); }), 76);
  MakeDir("sub");
  EXPECT_EQ(DosErrorOf([] { Job("sub", {"x"}); }), 75);
}

// A scratch destination is written only as the plain file at its name: whatever was
// planted there after the name was cleared fails the job instead of receiving it.
TEST_F(PrinterTest, AScratchDestinationIsNeverWrittenThroughWhatWasPlantedThere) {
  Write("victim.txt", "precious");
  const auto scratchJob = [] {
    SetScratchPrinterDestination("temp.$$$");
    WritePrinterLine("report");
    ClosePrinterChannel();
  };
  ASSERT_EQ(symlink(Host("victim.txt").c_str(), Host("temp.$$$").c_str()), 0);
  EXPECT_NE(DosErrorOf(scratchJob), 0);
  ASSERT_EQ(unlink(Host("temp.$$$").c_str()), 0);
  // A hard link looks like a regular file, so a check for symbolic links alone would let this one
  // through to victim.txt.
  ASSERT_EQ(link(Host("victim.txt").c_str(), Host("temp.$$$").c_str()), 0);
  EXPECT_NE(DosErrorOf(scratchJob), 0);
  ASSERT_EQ(unlink(Host("temp.$$$").c_str()), 0);
  ASSERT_EQ(mkfifo(Host("temp.$$$").c_str(), 0600), 0);
  EXPECT_NE(DosErrorOf(scratchJob), 0);  // and no wait for a reader
  EXPECT_EQ(Read("victim.txt"), "precious");

  // A plain leftover is appended to; an ordinary destination still follows its link.
  ASSERT_EQ(unlink(Host("temp.$$$").c_str()), 0);
  Write("temp.$$$", "earlier\r\n");
  scratchJob();
  EXPECT_EQ(Read("temp.$$$"), "earlier\r\nreport\r\n");
  ASSERT_EQ(symlink(Host("victim.txt").c_str(), Host("mine.txt").c_str()), 0);
  Job("mine.txt", {"more"});
  EXPECT_EQ(Read("victim.txt"), "precious" "more\r\n");
}

TEST_F(PrinterTest, ClosingAllFilesOrChangingTheDestinationCompletesTheJob) {
  SetPrinterDestination("a.txt");
  WritePrinterLine("one");
  SetPrinterDestination("b.txt");
  EXPECT_EQ(Read("a.txt"), "one\r\n");
  WritePrinterLine("two");
  CloseAllFiles();
  EXPECT_EQ(Read("b.txt"), "two\r\n");
  // Closing ends the job but keeps the destination, so a later line would start a new job for
  // b.txt.
  EXPECT_EQ(PrinterDestination(), "b.txt");
}

TEST_F(PrinterTest, PortsAreWhatTheirSettingsName) {
  SetEnv("ROLVANE_LPT2", Host("lpt2.out"));
  // The script appends, so a job sent twice would show up as a repeated line.
  Program("catjob", "cat >> '" + Host("lpt3.out") + "'");
  SetEnv("ROLVANE_LPT3", "|catjob");
  Job("lpt2", {"to two"});
  Job("LPT2:", {"again"});
  EXPECT_EQ(Read("lpt2.out"), "to two\r\nagain\r\n");

  SetPrinterDestination("LPT3");
  WritePrinterLine("to three");
  // The shell creates lpt3.out as soon as catjob starts, so its absence shows that the command has
  // not run yet.
  EXPECT_FALSE(std::filesystem::exists(Host("lpt3.out")));  // sent when closed
  ClosePrinterChannel();
  EXPECT_EQ(Read("lpt3.out"), "to three\r\n");
}

TEST_F(PrinterTest, LptOneIsLpWhenThereIsOne) {
  for (const char* name : {"", "LPT1", "prn", "lpt1:"})
    EXPECT_EQ(DosErrorOf([&] { Job(name, {"x"}); }), 25) << name;
  // The script records each argument followed by a space, so "-d office" is read back as "-d
  // office " with a trailing space. Both outputs are overwritten, leaving just the latest job.
  Program("lp", "printf '%s ' \"$@\" > '" + Host("lp-args.txt") + "'; cat > '" + Host("lp.out") + "'");
  Job("", {"job"});
  EXPECT_EQ(Read("lp.out"), "job\r\n");
  SetEnv("ROLVANE_LPT1", "|lp -d office");
  Job("LPT1", {"office job"});
  EXPECT_EQ(Read("lp.out"), "office job\r\n");
  EXPECT_EQ(Read("lp-args.txt"), "-d office ");
}

TEST_F(PrinterTest, DeviceFaults) {
  // Reads all its input before failing, so the fault can come only from the exit status and not
  // from a broken pipe.
  Program("refuses", "cat > /dev/null; exit 1");
  SetEnv("ROLVANE_LPT1", "|refuses");
  SetEnv("ROLVANE_LPT2", "|nosuchcommand");
  SetEnv("ROLVANE_LPT3", Host("nodir/lpt3.out"));
  for (const char* port : {"LPT1", "LPT2", "LPT3"})
    EXPECT_EQ(DosErrorOf([&] { Job(port, {"x"}); }), 25) << port;
  // A failed channel is closed: closing all files afterwards finds nothing to send.
  SetPrinterDestination("LPT1");
  // Stands outside DosErrorOf because the command's failure is expected at the close, not at the
  // write.
  WritePrinterLine("x");
  EXPECT_EQ(DosErrorOf([] { CloseAllFiles(); }), 25);
  EXPECT_EQ(DosErrorOf([] { CloseAllFiles(); }), 0);
  // An abandoned job is never sent.
  SetEnv("ROLVANE_LPT1", "|catjob");
  Program("catjob", "cat > '" + Host("sent.out") + "'");
  SetPrinterDestination("LPT1");
  WritePrinterLine("x");
  AbandonAllFiles();
  CloseAllFiles();
  EXPECT_FALSE(std::filesystem::exists(Host("sent.out")));
}

// A printer stand-in: a character device (a pseudo-terminal without any translation of
// what is written to it) and what has reached it.
class CharacterDevice {
 public:
  // The device side can be opened only after grantpt and unlockpt. Raw mode matters because a
  // terminal by default turns LF into CR LF on output, so "x\r\n" would arrive as "x\r\r\n".
  CharacterDevice() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    path_ = ptsname(master_);
    device_ = open(path_.c_str(), O_RDWR | O_NOCTTY);  // held open, so it stays raw
    termios raw;
    tcgetattr(device_, &raw);
    cfmakeraw(&raw);
    tcsetattr(device_, TCSANOW, &raw);
  }
  ~CharacterDevice() {
    close(device_);
    close(master_);
  }
  const std::string& path() const { return path_; }
  // Drains what has arrived and stops once 100 ms pass with nothing new. Bytes are consumed, so
  // each call returns just what came since the last one, which lets one device serve every row of
  // a table.
  std::string Received() const {
    std::string bytes;
    pollfd waiting{master_, POLLIN, 0};
    char buffer[4096];
    while (poll(&waiting, 1, 100) > 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

 private:
  int master_ = -1, device_ = -1;
  std::string path_;
};

TEST_F(PrinterTest, ReportsAreInTheHostsCharacterSetExceptOnAPrinter) {
  // "Zola Émile" in the PC's bytes, then the form-feed line.
  const std::vector<std::string> job = {"Zola \x90mile", "\f"};
  // Byte 90 hex is É in code page 437 and becomes C3 89 in UTF-8. The host's form also ends lines
  // in LF alone, so the two strings differ in line ends as well as in letters.
  const std::string pc = "Zola \x90mile\r\n\f\r\n", utf8 = "Zola \xc3\x89mile\n\f\n";
  CharacterDevice printer;
  Program("catjob", "cat > '" + Host("piped.out") + "'");
  struct Case {
    std::string lcAll, lang, forced;  // the locale and ROLVANE_PRINT_CHARSET ("" unset)
    std::string file, port, pipe, device;  // what each destination gets
  };
  // With no forced charset the locale decides for files, ports set to files and pipes, while the
  // device keeps the PC's bytes. A forced charset overrides the locale for all four, the device
  // included.
  const Case table[] = {
      {"", "C.UTF-8", "", utf8, utf8, utf8, pc},
      {"", "en_US.utf8", "", utf8, utf8, utf8, pc},
      {"", "C", "", pc, pc, pc, pc},
      {"", "", "", pc, pc, pc, pc},
      {"C", "C.UTF-8", "", pc, pc, pc, pc},  // LC_ALL comes first
      {"", "C.UTF-8", "cp437", pc, pc, pc, pc},
      {"", "C", "utf-8", utf8, utf8, utf8, utf8},
      {"", "C", "UTF8", utf8, utf8, utf8, utf8},
  };
  for (const Case& c : table) {
    SCOPED_TRACE("LC_ALL=" + c.lcAll + " LANG=" + c.lang + " ROLVANE_PRINT_CHARSET=" + c.forced);
    // LC_CTYPE ranks between LC_ALL and LANG, so an inherited value would override the LANG
    // column.
    Unset("LC_CTYPE");
    for (const auto& [name, value] : {std::pair{"LC_ALL", c.lcAll}, {"LANG", c.lang}, {"ROLVANE_PRINT_CHARSET", c.forced}}) {
      if (value.empty()) Unset(name);
      else SetEnv(name, value);
    }
    // Jobs append to files, so the previous row's bytes would otherwise precede this row's.
    // Removing piped.out also keeps an old result from passing for a new one.
    for (const char* out : {"report.txt", "lpt2.out", "piped.out"}) std::filesystem::remove(Host(out));
    SetEnv("ROLVANE_LPT1", printer.path());
    SetEnv("ROLVANE_LPT2", Host("lpt2.out"));
    SetEnv("ROLVANE_LPT3", "|catjob");
    Job("report.txt", job);
    Job("LPT2", job);
    Job("LPT3", job);
    Job("LPT1", job);
    EXPECT_EQ(Read("report.txt"), c.file);
    EXPECT_EQ(Read("lpt2.out"), c.port);
    EXPECT_EQ(Read("piped.out"), c.pipe);
    EXPECT_EQ(printer.Received(), c.device);
  }
  // The report kept for the screen, and a page written as it stands, keep the PC's bytes.
  SetEnv("LANG", "C.UTF-8");
  // The last row left UTF8 forced. Clearing it leaves the UTF-8 locale as the sole reason to
  // convert, which the two jobs below must ignore.
  Unset("ROLVANE_PRINT_CHARSET");
  SetScratchPrinterDestination("temp.$$$");
  for (const std::string& line : job) WritePrinterLine(line);
  ClosePrinterChannel();
  EXPECT_EQ(Read("temp.$$$"), pc);
  SetPrinterDestination("page.htm", PrintedText::kAsWritten);
  for (const std::string& line : job) WritePrinterLine(line);
  ClosePrinterChannel();
  EXPECT_EQ(Read("page.htm"), pc);
}

}  // namespace
