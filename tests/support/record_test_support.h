// Shared by the record view, delete, edit, sort and insert tests: contacts made to tell
// apart, the data file as records, screen rows as bytes, another copy of the program at
// work, and the exchange sort written out literally, pass by pass, as the reference the
// fast sort must match.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal.h"
#include "records/contact_record.h"
#include "tests/support/contact_fixtures.h"
#include "tests/support/test_machine.h"

// A row of the screen model as 80 bytes, code 0 read as the blank it shows.
inline std::string RowBytes(int row) {
  std::string bytes = ScreenBytes(row);
  for (char& c : bytes) if (c == '\0') c = ' ';
  return bytes;
}

// An 80-column row made of blanks with the given texts placed at their columns.
inline std::string Line(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string line(80, ' ');
  for (const auto& [col, text] : texts) line.replace(col - 1, text.size(), text);
  return line.substr(0, 80);
}

// A contact with every field but the third keyword and the stamp filled.
inline ContactRecord AnnSmith() {
  ContactRecord r = Individual("Smith", "Ann", "(217) 555-0101");
  r.organization.Set("Acme Corp");
  r.extension.Set("12");
  r.fax.Set("(217) 555-0102");
  r.email.Set("ann@acme.example");
  r.url.Set("www.acme.example");
  r.address1.Set("12 High Street");
  r.address2.Set("Suite 4");
  r.city.Set("Springfield");
  r.state.Set("IL");
  r.zip.Set("62701");
  r.country.Set("US");
  r.keyword1.Set("CUSTOMER");
  r.keyword2.Set("~FAMILY");
  r.notes1.Set("Met at the fair");
  r.notes2.Set("Likes tea");
  return r;
}

// Another copy of the program sharing the directory: `beforeLastKey` runs (changing
// CONTACT.DAT, say) just before the program waits for the last key of the script.
class OtherCopyKeyboard : public ScriptedKeyboard {
 public:
  std::function<void()> beforeLastKey;
  std::optional<DosKey> NextKey(int timeoutMs) override {
    if (Remaining() == 1 && timeoutMs != 0 && beforeLastKey) {
      beforeLastKey();
      beforeLastKey = nullptr;
    }
    return ScriptedKeyboard::NextKey(timeoutMs);
  }
};

// What another copy's write-back does to a data file: the new content goes into a file of
// its own, which is renamed over the old one.
inline void StoreAsAnotherCopy(const TestDirectory& dir, const std::string& name, const std::string& bytes) {
  dir.Write(name + ".other", bytes);
  std::filesystem::rename(dir.File(name + ".other"), dir.File(name));
}

// A contact whose stamp field carries a tag, so that equal names stay distinguishable.
inline ContactRecord Tagged(ContactRecord record, int tag) {
  char text[20];
  std::snprintf(text, sizeof text, "tag %d", tag);
  record.stamp.Set(text);
  return record;
}

inline std::string NaiveFilingField(const ContactRecord& r) {
  const char c = r.category[0];
  return (c == '2' || c == '4') ? r.organization.Text() : r.lastName.Text();
}

inline std::string NaiveSortKey(const ContactRecord& r) {
  return UpperCase(NaiveFilingField(r));
}

// `passes` passes of j = 1 .. n - 1, swapping records j and j + 1 when j's key is greater.
inline std::vector<ContactRecord> LiteralPasses(std::vector<ContactRecord> records, long passes) {
  const std::size_t n = records.size();
  for (long pass = 1; pass <= passes; ++pass) {
    for (std::size_t j = 0; j + 1 < n; ++j) {
      const std::string a = NaiveSortKey(records[j]);
      const std::string b = NaiveSortKey(records[j + 1]);
      bool greater = false;
      for (std::size_t i = 0;; ++i) {
        if (i == b.size()) { greater = i < a.size(); break; }
        if (i == a.size()) break;
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y) { greater = x > y; break; }
      }
      if (greater) std::swap(records[j], records[j + 1]);
    }
  }
  return records;
}

// How a list of records reads in a failure message: the tags.
inline std::string Tags(const std::vector<ContactRecord>& records) {
  std::string out;
  for (const ContactRecord& r : records) out += r.stamp.Trimmed().substr(4) + " ";
  return out;
}
