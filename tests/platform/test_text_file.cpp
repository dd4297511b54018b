/*
 * Checks reading and appending of text lines: TextReader is fed exact bytes and must hand back the
 * lines without their endings, appended lines are read back as bytes, and failures to open must
 * arrive as DOS error numbers.
 */
#include "platform/files/text_file.h"

#include "tests/platform/files_fixture.h"

namespace {

class TextFileTest : public FilesTest {};

TEST_F(TextFileTest, ReadsLinesWithEitherEnding) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case table[] = {
      {"", {}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}},  // a last line without an ending
      {"\r\n\n", {"", ""}},
      {"a\rb\r\n", {"a\rb"}},  // a CR alone stays in the line
      {std::string("n\0l\n", 4), {std::string("n\0l", 3)}},
      {"\xc4\xcd\r\n", {"\xc4\xcd"}},
  };
  for (const Case& c : table) {
    Write("view.txt", c.bytes);
    TextReader reader("VIEW.TXT");
    std::vector<std::string> lines;
    // Filled beforehand so that an empty line, as in "\r\n\n", passes only if ReadLine really
    // clears the string.
    std::string line = "junk";
    while (reader.ReadLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.bytes);
    EXPECT_FALSE(reader.ReadLine(line));
  }
}

TEST_F(TextFileTest, OpenFailures) {
  MakeDir("sub");
  // 53 is file not found, 76 path not found, and 75 a path/file access error, here from opening a
  // directory.
  EXPECT_EQ(DosErrorOf([] { TextReader r("none.txt"); }), 53);
  EXPECT_EQ(DosErrorOf([] { TextReader r("nodir\\none.txt"); }), 76);
  EXPECT_EQ(DosErrorOf([] { TextReader r("sub"); }), 75);
  EXPECT_EQ(DosErrorOf([] { AppendLine("nodir\\x.txt", "x"); }), 76);
  EXPECT_EQ(DosErrorOf([] { AppendLine("sub", "x"); }), 75);
}

TEST_F(TextFileTest, AppendLineAddsCrLfAndCreatesTheFile) {
  // Three spellings must reach one file, which keeps the name it was created with.
  AppendLine("REPORT.TXT", "first");
  AppendLine("report.txt", "");
  AppendLine("Report.txt", "third");
  EXPECT_EQ(Read("REPORT.TXT"), "first\r\n\r\nthird\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"REPORT.TXT"});
}

}  // namespace
