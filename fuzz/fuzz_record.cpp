// Damaged CONTACT.DAT records: the list page and the card drawn, the sort and match keys,
// report lines and labels, and the record exported as a card and a CSV row; the same
// bytes as a keyword file, shown, searched and sorted.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "browser/list_page.h"
#include "browser/record_view.h"
#include "contact_file/sort_keys.h"
#include "exchange/contact_mapping.h"
#include "exchange/csv.h"
#include "keywords/keyword_file.h"
#include "keywords/keyword_list.h"
#include "records/contact_match.h"
#include "reports/html_text.h"
#include "reports/labels.h"
#include "reports/public_record.h"
#include "reports/record_body.h"
#include "reports/report_layout.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/rolvane-fuzz-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ContactRecord record;
  std::memset(&record, ' ', sizeof record);
  std::memcpy(&record, data, size < sizeof record ? size : sizeof record);

  ShowRecordCard(record);
  SortKey(record);
  DuplicateKey(record);
  IsNewer(record, record);
  SearchedText(record);
  FilingName(record);
  InsertKey(record);
  IsPublicRecord(record);
  for (const FieldMask& mask : {kFullFieldMask, FieldMask("oxxxxxxxxxY"), FieldMask("o__________")}) {
    RecordBodyLines(record, mask);
    RecordFirstLine(record, mask);
  }
  LabelState labels;
  AddLabel(labels, record);
  AddLabel(labels, record);
  HtmlLink(record.url.Text(), record.url.Text());
  std::string card;
  AppendVCard(card, record, "uid");
  CsvOfContacts({record});

  // The whole input as a contact file, one page of it listed.
  if (FILE* f = std::fopen("CONTACT.DAT", "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    ShowListPage("CONTACT.DAT", 2, 1, 1, 20);
  }
  if (FILE* f = std::fopen("KEYWORD.DAT", "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    ShowKeywordPage(4, 65, 1, 18);
    std::string letter(1, size ? static_cast<char>(data[0]) : 'a');
    FindKeywordByLetter("KEYWORD.DAT", letter);
    SortKeywordFile();
  }
  return 0;
}
