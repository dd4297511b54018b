/*
 * Turns a print request and single contacts into the text lines of a report. ReportHeader puts
 * together the title, the keyword line, the date and a rule; RecordFirstLine makes an entry's
 * line, and ReportTrailer closes the report. The field mask is asked in each of them whether the
 * page is HTML. Lines holding stored or searched text pass through PageText, while the fixed texts
 * go in as they are.
 */
#include "reports/report_layout.h"

#include "reports/html_text.h"

namespace {

const std::string kRule(78, '-');

// Titles ending in a space keep it, so a suffix then follows after two spaces.
std::string Title(RecordType type, bool keywordChosen) {
  switch (type) {
    case RecordType::kIndividuals:
      return keywordChosen ? "Individuals " : "All Individuals";
    case RecordType::kOrganizations:
      return "All Organizations ";
    case RecordType::kBoth:
    default:
      return keywordChosen ? "All Individuals and Organizations "
                           : "All Individuals and Organizations";
  }
}

// The next print zone: the chosen keyword starts at the next multiple of 14 columns.
void PadToNextZone(std::string& line) {
  // A line already at a multiple of 14 gets 14 more spaces, 28 becoming 42, so there is always a
  // gap before the next text.
  line.append(14 - line.size() % 14, ' ');
}

}  // namespace

// The leading space parts the suffix from a title that ends without one, as in "All Individuals
// (Public)".
std::string TitleSuffix(Visibility visibility) {
  switch (visibility) {
    case Visibility::kPersonal: return " (Personal)";
    case Visibility::kPublic: return " (Public)";
    case Visibility::kBoth:
    default: return "";
  }
}

std::vector<std::string> ReportHeader(const PrintRequest& request,
                                      const std::string& callerKeyword,
                                      const std::string& date) {
  const bool html = WantsHtml(request.fieldMask);
  std::vector<std::string> lines;
  lines.push_back(Title(request.recordType, request.KeywordChosen()) +
                  TitleSuffix(request.visibility));
  if (request.KeywordChosen()) {
    std::string line = "with keyword(s): " + callerKeyword;
    // The label's 17 characters and a 14-character keyword make 31; 31 % 14 is 3, so 11 spaces
    // follow and the chosen keyword starts after 42 characters.
    PadToNextZone(line);
    lines.push_back(PageText(line + request.keywordChoice, html));
  } else if (!callerKeyword.empty()) {
    lines.push_back(PageText("with keyword: " + callerKeyword, html));
  }
  lines.push_back("printed: " + date);
  lines.push_back(kRule);
  return lines;
}

std::string RecordFirstLine(const ContactRecord& record, const FieldMask& mask) {
  const bool organization = IsOrganization(record.category[0]);
  std::string line;
  if (FieldRemoved(mask, mask::kPhoneAndFax)) {
    line = organization ? record.organization.Text()
                        : record.lastName.Text() + record.firstName.Text();
  } else if (organization) {
    // Six spaces and "fax" follow the phone directly, because an organization's line shows no
    // extension.
    line = record.organization.Text() + record.phone.Text() + "      fax " + record.fax.Text();
  } else {
    // Last and first name are joined without a separator: the columns come from the stored widths,
    // so trimming here would shift the phone numbers.
    line = record.lastName.Text() + record.firstName.Text() + record.phone.Text() + " " +
           record.extension.Text() + " fax " + record.fax.Text();
  }
  return PageText(line, WantsHtml(mask));
}

std::vector<std::string> ReportTrailer(const FieldMask& mask) {
  std::vector<std::string> lines{"", kRule,
                                 "            List Created With The Vantrell Rolvane Program",
                                 kRule};
  // Added as it is, because it is markup and not text to show.
  if (WantsHtml(mask)) lines.push_back("</PRE>");
  return lines;
}
