// What a print run asks for, and the lines of its reports: the header, an entry's first
// line and the trailer. Each builder gives the lines without their CR LF; the printer
// channel adds it.
#pragma once

#include <string>
#include <vector>

#include "records/contact_record.h"
#include "reports/field_mask.h"

enum class RecordType { kIndividuals, kOrganizations, kBoth };
enum class Visibility { kPersonal, kPublic, kBoth };  // (R)sonal, (P)ublic, (B)oth
enum class ReportKind { kPhoneList, kCompleteRecords, kLabels };

// The keyword choice of a run that selects by no keyword. A picked keyword is always 14
// characters, so it can never be taken for this.
inline const std::string kNoKeywordChosen = "zrtmwpqn[{}]";

struct PrintRequest {
  RecordType recordType = RecordType::kBoth;
  std::string keywordChoice = kNoKeywordChosen;
  Visibility visibility = Visibility::kBoth;
  ReportKind kind = ReportKind::kPhoneList;
  FieldMask fieldMask;  // complete records only; empty otherwise
  std::string destination;

  bool KeywordChosen() const { return keywordChoice != kNoKeywordChosen; }
};

// " (Personal)", " (Public)" or nothing.
std::string TitleSuffix(Visibility visibility);

// The title, the keyword line when there is one, "printed: " and the date, and a rule.
// `date` is MM-DD-YYYY.
std::vector<std::string> ReportHeader(const PrintRequest& request,
                                      const std::string& callerKeyword,
                                      const std::string& date);

// A phone-list entry, or the first line of a complete record: the name, phone and fax at
// their stored widths, or only the name when the mask removes the numbers.
std::string RecordFirstLine(const ContactRecord& record, const FieldMask& mask);

// The closing rule and credit line; "</PRE>" after them for an HTML page.
std::vector<std::string> ReportTrailer(const FieldMask& mask);

// The line that ejects the page.
inline const std::string kFormFeedLine = "\f";
