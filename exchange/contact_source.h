// The contacts a sync works through, each by its place in file order with a hash of its
// bytes: those in memory (an import changes them there), or those of CONTACT.DAT read
// again from the file when wanted (an export only reads them, and a large file is not
// held).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/contact_record.h"

// A hash of a record's bytes, for finding equal records in memory: never stored, as it
// may differ between builds. Equal hashes are only a hint; the bytes tell.
inline std::uint64_t RecordHash(const ContactRecord& record) {
  return std::hash<std::string_view>()({reinterpret_cast<const char*>(&record), sizeof record});
}

class ContactSource {
 public:
  virtual ~ContactSource() = default;
  virtual std::size_t Count() const = 0;
  virtual std::uint64_t Hash(std::size_t i) const = 0;
  virtual ContactRecord At(std::size_t i) const = 0;
};

class ContactsInMemory final : public ContactSource {
 public:
  ContactsInMemory(const ContactRecord* records, std::size_t count) : records_(records), count_(count) {}
  std::size_t Count() const override { return count_; }
  std::uint64_t Hash(std::size_t i) const override { return RecordHash(records_[i]); }
  ContactRecord At(std::size_t i) const override { return records_[i]; }

 private:
  const ContactRecord* records_;
  std::size_t count_;
};

// The contacts of a contact file as they were when it was opened: read through once, with
// the file locked against other copies of the program, for each record's hash; a record
// asked for later is read again, a block at a time, from the file as it was (a copy that
// writes the file meanwhile renames a new one over it, which leaves the open one as it
// stands). Records of no category are no contacts and left out, as the list leaves them out.
class ContactSnapshot final : public ContactSource {
 public:
  // Throws DosError as the program's files do (a sharing conflict while another copy
  // holds the file).
  explicit ContactSnapshot(const std::string& dosPath);
  ~ContactSnapshot() override;
  ContactSnapshot(const ContactSnapshot&) = delete;
  ContactSnapshot& operator=(const ContactSnapshot&) = delete;

  std::size_t Count() const override { return hashes_.size(); }
  std::uint64_t Hash(std::size_t i) const override { return hashes_[i]; }
  // Throws DosError when the file was changed where it stands meanwhile (by another
  // program writing into it), rather than hand on a record that is not the one counted.
  ContactRecord At(std::size_t i) const override;

 private:
  void ReadBlock(std::uint64_t first) const;
  std::string path_;  // on the host
  int fd_ = -1;
  std::vector<std::uint64_t> hashes_;
  std::vector<std::uint32_t> places_;  // each contact's record number in the file, from 0
  mutable std::vector<ContactRecord> block_;
  mutable std::uint64_t blockFirst_ = 0;
};
