#include "exchange/contact_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/paths.h"
#include "platform/random_file.h"
#include "records/globals.h"
#include "records/personal_settings.h"

void SetExchangeDataPath() {
  std::string path;
  if (FileExists(kPersonalFileName)) {
    WhileShared([&] {
      PersonalSettings settings;
      const FileNumber file = OpenRandom(kPersonalFileName, kPersonalSettingsLength);
      ReadRecord(file, 1, &settings);
      CloseFile(file);
      path = settings.dataPath.Stripped();
    });
  }
  if (path.empty()) path = CurrentDosDirectory();
  if (path.back() != '\\') path += '\\';
  DataPath = path;
}

std::string ExchangeContactFile() { return DataPath + "CONTACT.DAT"; }
std::string ExchangeKeywordFile() { return DataPath + "KEYWORD.DAT"; }

void WhileShared(const std::function<void()>& op) {
  Clock& clock = TheClock();
  const double start = clock.Steady();
  bool told = false;
  for (;;) {
    try {
      op();
      return;
    } catch (const DosError& e) {
      AbandonAllFiles();
      if (e.number() != dos::kPermissionDenied || clock.Steady() - start >= kSharingWaitSeconds) throw;
    }
    if (!told) std::fputs("rolvane: Network file in use - please wait.\n", stderr);
    told = true;
    clock.Sleep(0.1);
  }
}

namespace {

template <class Record>
std::vector<Record> ReadAll(const std::string& dosPath, std::size_t length) {
  const FileNumber file = OpenRandom(dosPath, length);
  std::vector<Record> records(static_cast<std::size_t>(RecordCount(file)));
  if (!records.empty()) ReadRecords(file, 1, static_cast<long>(records.size()), records.data());
  CloseFile(file);
  return records;
}

}  // namespace

std::vector<ContactRecord> ReadContacts(const std::string& dosPath) {
  return ReadAll<ContactRecord>(dosPath, kContactLength);
}

std::vector<KeywordRecord> ReadKeywords(const std::string& dosPath) {
  return ReadAll<KeywordRecord>(dosPath, kKeywordLength);
}

std::string ReadHostFile(const std::string& hostPath) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) ThrowErrno(errno, hostPath);
  if (!S_ISREG(st.st_mode)) throw DosError(dos::kPathFileAccessError, hostPath + ": not a plain file");
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) ThrowErrno(errno ? errno : EACCES, hostPath);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw DosError(dos::kDeviceIoError, hostPath + ": read failed");
  return std::move(bytes).str();
}

void WriteHostFile(const std::string& hostPath, const std::string& bytes) {
  const FileNumber file = OpenRandom(DosPathOf(hostPath), 1);
  ReplaceAllRecords(file, bytes.data(), static_cast<long>(bytes.size()));
  CloseFile(file);
}
