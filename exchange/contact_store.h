// The data files as the command-line verbs reach them: the data directory a start in
// the current directory would use, the same sharing locks as the program, and files
// written in one atomic step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "records/contact_record.h"

// DataPath from PERSONAL.DAT in the current directory (never made here), else the
// current directory; ends in "\".
void SetExchangeDataPath();
std::string ExchangeContactFile();
std::string ExchangeKeywordFile();

// How long a file another copy of the program holds is waited for before giving up.
constexpr double kSharingWaitSeconds = 10;

// Runs `op` with no file open, and again while another copy of the program holds one
// of its files (saying so once on standard error), until it succeeds or the wait is
// over; then the sharing conflict goes on to the caller. Files `op` opened are dropped
// unwritten before each retry.
void WhileShared(const std::function<void()>& op);

// Every record of a data file (the file locked while it is read).
std::vector<ContactRecord> ReadContacts(const std::string& dosPath);
// Every record of a contact file handed to `each` in file order, a block at a time, so
// that a large file is never held twice in memory.
void ForEachContact(const std::string& dosPath, const std::function<void(const ContactRecord&)>& each);

// A whole file named by its host path: read, or put in place in one atomic step
// (through the program's file layer, so a link is followed and permissions kept).
std::string ReadHostFile(const std::string& hostPath);
// A text that may be large, in memory taken for a large buffer.
using LargeText = std::basic_string<char, std::char_traits<char>, LargeAllocator<char>>;
// A file that may be large, read from the top a block at a time as often as asked; or a
// text read whole (standard input, which can be read only once).
class HostFileReader {
 public:
  explicit HostFileReader(const std::string& hostPath);
  explicit HostFileReader(LargeText whole);
  ~HostFileReader();
  HostFileReader(const HostFileReader&) = delete;
  HostFileReader& operator=(const HostFileReader&) = delete;
  void Rewind();
  // The file's length when it was opened.
  std::size_t Size() const { return size_; }
  // Appends up to `bytes` more of the file to `to` (a string of any allocator); false
  // once its end is reached.
  template <class Text>
  bool Append(Text& to, std::size_t bytes) {
    const std::size_t old = to.size();
    to.resize(old + bytes);
    bool more = false;
    std::size_t got = 0;
    try {
      got = Read(to.data() + old, bytes, more);
    } catch (...) {
      to.resize(old);
      throw;
    }
    to.resize(old + got);
    return more;
  }

 private:
  std::size_t Read(char* to, std::size_t bytes, bool& more);
  void Open();
  void Close();
  std::string path_;
  int fd_ = -1;
  LargeText whole_;  // read whole
  bool isWhole_ = false;
  std::size_t at_ = 0;
  std::size_t size_ = 0;
};
void WriteHostFile(const std::string& hostPath, const std::string& bytes);
