/*
 * Turns one contact into the indented lines that follow its first line in a complete report, and
 * can send them straight to the printer channel. A group of fields gets a line only when something
 * is stored in it and the mask keeps it. Ordinary lines pass through PageText with the page's HTML
 * choice, while e-mail and URL lines take a path of their own because they may carry link markup.
 */
#include "reports/record_body.h"

#include "platform/machine.h"
#include "reports/html_text.h"

namespace {

std::string PadTo(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// An e-mail or URL line of an HTML page: a link where following it is safe, else text.
std::string LinkOrText(const std::string& target, const std::string& shown,
                       const std::string& plainLine) {
  return SafeLinkTarget(target) ? "  " + HtmlLink(target, shown) : HtmlText(plainLine);
}

}  // namespace

std::vector<std::string> RecordBodyLines(const ContactRecord& r, const FieldMask& mask) {
  const bool html = WantsHtml(mask);
  const auto kept = [&](int position) { return !FieldRemoved(mask, position); };
  std::vector<std::string> lines;
  const auto add = [&](const std::string& line) { lines.push_back(PageText(line, html)); };

  // The contact person depends only on the category and on a name being stored; no mask position
  // removes this line.
  if (IsOrganization(r.category[0]) && !(r.lastName.IsBlank() && r.firstName.IsBlank())) {
    add("  " + r.firstName.Trimmed() + " " + r.lastName.Text());
  }
  if (!r.address1.IsBlank() && kept(mask::kAddress1)) add("  " + r.address1.Text());
  if (!r.address2.IsBlank() && kept(mask::kAddress2)) add("  " + r.address2.Text());
  if (!(r.city.IsBlank() && r.state.IsBlank() && r.zip.IsBlank()) && kept(mask::kCityStateZip)) {
    add("  " + r.city.Text() + " " + r.state.Text() + " " + r.zip.Text() + " " +
        r.country.Text());
  }
  if (!r.email.IsBlank() && kept(mask::kEmail)) {
    const std::string plain = "  " + r.email.Text();
    const std::string address = r.email.Stripped();
    // LinkOrText already returns finished page text, so its result goes in directly and not
    // through add, which would run PageText over the markup.
    if (html) lines.push_back(LinkOrText("mailto:" + address, address, plain));
    else lines.push_back(plain);
  }
  if (!r.url.IsBlank() && kept(mask::kUrl)) {
    const std::string url = r.url.Stripped();
    // The stripped URL is filled out with blanks again, so the plain line keeps the full field
    // width.
    const std::string plain = "  " + PadTo(url, r.url.kWidth);
    if (html) lines.push_back(LinkOrText(url, url, plain));
    else lines.push_back(plain);
  }
  if (kept(mask::kKeywords) &&
      !(r.keyword1.IsBlank() && r.keyword2.IsBlank() && r.keyword3.IsBlank())) {
    add("  - KEYWORDS: " + r.keyword1.Text() + " " + r.keyword2.Text() + " " +
        r.keyword3.Text());
  }
  if (!r.notes1.IsBlank() && kept(mask::kNotes1)) add("  - " + r.notes1.Text());
  if (!r.notes2.IsBlank() && kept(mask::kNotes2)) add("  - " + r.notes2.Text());
  // Added even when every group is blank or removed, so the result always has at least one line.
  lines.emplace_back();
  return lines;
}

void PrintRecordBody(const ContactRecord& record, const FieldMask& mask) {
  for (const std::string& line : RecordBodyLines(record, mask)) WritePrinterLine(line);
}
