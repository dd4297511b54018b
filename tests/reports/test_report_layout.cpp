/*
 * Compares the printed contact report and the mailing labels with exact expected strings, so a
 * lost pad space or a shifted column fails a test. The builders for header, record and trailer
 * take a print request or a field mask, with a record where needed, and return finished lines. A
 * mask ending in Y turns the output into HTML, where record text is escaped and addresses can
 * become links. Labels also need state between calls: one label waits in LabelState until a second
 * fills the row, and FinishLabels prints one that is left over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/html_text.h"
#include "reports/labels.h"
#include "reports/record_body.h"
#include "reports/report_layout.h"
#include "tests/reports/print_support.h"

namespace {

using Lines = std::vector<std::string>;

// As wide as a record's first line with its numbers, which is also 78 characters.
std::string Dashes() { return std::string(78, '-'); }

struct HeaderCase {
  RecordType type;
  bool keyword;
  Visibility visibility;
  // Compared exactly, including the uneven spacing: "All Individuals (Personal)" has one space
  // before the bracket, the other suffixes have two, and "Individuals " ends in a space.
  std::string title;
};

TEST(ReportHeader, SixTitlesEachWithItsSuffix) {
  const HeaderCase cases[] = {
      {RecordType::kBoth, false, Visibility::kBoth, "All Individuals and Organizations"},
      {RecordType::kBoth, true, Visibility::kPublic, "All Individuals and Organizations  (Public)"},
      {RecordType::kIndividuals, false, Visibility::kPersonal, "All Individuals (Personal)"},
      {RecordType::kIndividuals, true, Visibility::kBoth, "Individuals "},
      {RecordType::kOrganizations, false, Visibility::kPublic, "All Organizations  (Public)"},
      {RecordType::kOrganizations, true, Visibility::kPersonal, "All Organizations  (Personal)"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.title);
    PrintRequest request;
    request.recordType = c.type;
    request.visibility = c.visibility;
    // Left unset, the request is an ordinary run; once set, even to an empty string, it counts as
    // a keyword run and the title can change.
    if (c.keyword) request.keywordChoice = "FRIENDS       ";
    const Lines header = ReportHeader(request, "", "12-24-2026");
    EXPECT_EQ(header.front(), c.title);
    // Counted from the end because a keyword line may sit between the title and the date, which
    // moves the front indexes by one.
    EXPECT_EQ(header[header.size() - 2], "printed: 12-24-2026");
    EXPECT_EQ(header.back(), Dashes());
  }
}

struct KeywordLineCase {
  // The keyword the caller had already searched for. With no pick it prints under "with keyword:
  // ", with a pick under "with keyword(s): ".
  std::string callerKeyword;
  std::string chosen;  // empty: none chosen
  Lines expected;      // the lines between the title and "printed: "
};

TEST(ReportHeader, KeywordLineOfEachCaller) {
  const std::string searched = "CLIENTS       ";
  const std::string picked = "FRIENDS       ";
  // Zones are 14 columns wide. The label takes 17 characters, so 11 spaces reach 28 and the pick
  // starts in column 29. A searched keyword of 14 makes 31, and 11 spaces reach 42. With
  // "abcdefghijk" the text is already 28 long, so a full 14 spaces follow.
  const KeywordLineCase cases[] = {
      {"", "", {}},
      {searched, "", {"with keyword: " + searched}},
      // From the main screen the picked keyword starts in column 29, from the keyword
      // search results in column 43.
      {"", picked, {"with keyword(s): " + std::string(11, ' ') + picked}},
      {searched, picked, {"with keyword(s): " + searched + std::string(11, ' ') + picked}},
      // A keyword line already at a zone boundary gets a whole zone of spaces.
      {"abcdefghijk", picked, {"with keyword(s): abcdefghijk" + std::string(14, ' ') + picked}},
      // Leaving the keyword browser without a pick is still a keyword run.
      {"", "<none>", {"with keyword(s): " + std::string(11, ' ')}},
  };
  for (const KeywordLineCase& c : cases) {
    SCOPED_TRACE("caller '" + c.callerKeyword + "', chosen '" + c.chosen + "'");
    PrintRequest request;
    if (c.chosen == "<none>") request.keywordChoice = "";
    else if (!c.chosen.empty()) request.keywordChoice = c.chosen;
    const Lines header = ReportHeader(request, c.callerKeyword, "01-02-2027");
    // Drops the title in front and the date and dashes behind. An ordinary run leaves an empty
    // range here, which matches the empty expected list.
    const Lines middle(header.begin() + 1, header.end() - 2);
    EXPECT_EQ(middle, c.expected);
  }
}

ContactRecord FullIndividual() {
  ContactRecord r = Individual("Lindqvist", "Maren", "555-0101");
  r.extension.Set("12");
  r.fax.Set("555-0102");
  return r;
}

TEST(RecordFirstLine, FullAndShortFormsAtStoredWidths) {
  ContactRecord org = Organization("Harbour Tools", "555-0200");
  org.fax.Set("555-0201");
  const std::string full = RecordFirstLine(FullIndividual(), "");
  // Widths add up to 78: names 20 and 20, phone 14, a space, extension 4, " fax " 5, fax 14.
  // Fields keep their padding, so the columns line up from record to record.
  EXPECT_EQ(full,
            "Lindqvist           Maren               555-0101       12   fax 555-0102      ");
  EXPECT_EQ(RecordFirstLine(org, kFullFieldMask),
            "Harbour Tools                           555-0200            fax 555-0201      ");
  // Empty fields still print as spaces, so the length doesn't depend on the data.
  EXPECT_EQ(RecordFirstLine(Individual("", ""), "").size(), 78u);

  // The underscore in the second position removes phone, extension and fax together with the "fax"
  // label, leaving just the 40 columns of the name.
  const FieldMask noNumbers = "o_xxxxxxxxo";
  EXPECT_EQ(RecordFirstLine(FullIndividual(), noNumbers),
            "Lindqvist           Maren               ");
  EXPECT_EQ(RecordFirstLine(org, noNumbers), "Harbour Tools" + std::string(27, ' '));
}

TEST(ReportTrailer, PlainAndHtml) {
  const Lines plain{"", Dashes(), "            List Created With The Vantrell Rolvane Program",
                    Dashes()};
  EXPECT_EQ(ReportTrailer(""), plain);
  Lines html = plain;
  // The HTML trailer is the plain one plus a closing tag, so the four lines before it must stay
  // the same in both forms.
  html.push_back("</PRE>");
  EXPECT_EQ(ReportTrailer("oxxxxxxxxxY"), html);
}

ContactRecord Addressed(std::string_view last, std::string_view first, std::string_view org) {
  ContactRecord r = WithAddress(Individual(last, first), "12 Quay Street", "", "Portsmouth",
                                "NH", "03801", "US");
  r.organization.Set(org);
  return r;
}

TEST(Labels, PairsPrintTwoAcrossAndALeftoverPrintsAlone) {
  LabelState labels;
  const ContactRecord a = Addressed("Lindqvist", "Maren", "");
  ContactRecord b = Addressed("Oyelaran", "Tunde", "Oyelaran Marine Engineering and Salvage Ltd");
  b.category.Set("2");
  b.address2.Set("   Unit 4");

  // The first label of a pair produces no lines yet; it is held in the state until the next call.
  EXPECT_TRUE(AddLabel(labels, a).empty());
  const std::string left1 = "Maren Lindqvist     " + std::string(21, ' ');
  const std::string place = "Portsmouth NH 03801      US ";
  const Lines row = AddLabel(labels, b);
  // The left label is padded to 41 columns so that the right one starts in column 42. A field that
  // only one label has still takes a line, with spaces on the other side. The long organization
  // name is cut to 38 characters, and leading spaces in the second address line are kept.
  const Lines expectedRow{
      left1 + "Tunde " + b.lastName.Text(),
      std::string(41, ' ') + "Oyelaran Marine Engineering and Salvag",
      "12 Quay Street" + std::string(27, ' ') + "12 Quay Street",
      std::string(41, ' ') + "   Unit 4",
      place + std::string(41 - place.size(), ' ') + place,
      "",
  };
  EXPECT_EQ(row, expectedRow);
  EXPECT_EQ(labels.rowCount, 1);
  // Nothing is waiting after a full pair, so finishing adds no lines and leaves the row count at
  // 1.
  EXPECT_TRUE(FinishLabels(labels).empty());

  // An organization's contact name on line 1 is spaces when none is stored.
  ContactRecord org = Organization("Harbour Tools");
  EXPECT_TRUE(AddLabel(labels, org).empty());
  // A single label prints as a row of its own, still padded to 41 columns, and raises the row
  // count just as a pair does.
  const Lines alone = FinishLabels(labels);
  ASSERT_EQ(alone.size(), 6u);
  EXPECT_EQ(alone[0], std::string(41, ' '));
  EXPECT_EQ(alone[1], "Harbour Tools" + std::string(28, ' '));
  EXPECT_EQ(alone[4], std::string(41, ' '));
  EXPECT_EQ(alone[5], "");
  EXPECT_EQ(labels.rowCount, 2);
  EXPECT_FALSE(labels.waiting);
}

TEST(Labels, TheTenthRowOfAPageHasNoEmptyLineAfterIt) {
  LabelState labels;
  // Starts near the end of a page: the next pair is row 9 and keeps its empty sixth line, while
  // the leftover label becomes row 10 and returns five lines.
  labels.rowCount = 8;
  const ContactRecord r = Addressed("Lindqvist", "Maren", "");
  AddLabel(labels, r);
  EXPECT_EQ(AddLabel(labels, r).size(), 6u);
  AddLabel(labels, r);
  EXPECT_EQ(FinishLabels(labels).size(), 5u);
  EXPECT_EQ(labels.rowCount, 10);
}

TEST(RecordBody, EveryLineInOrderAndAsTheMaskKeepsThem) {
  const ContactRecord r = HarbourTools();
  const std::string fourteen(14, ' ');
  const Lines all = RecordBodyLines(r, kFullFieldMask);
  const Lines expected{
      "  Ines " + r.lastName.Text(),
      "  " + r.address1.Text(),
      "  " + r.address2.Text(),
      "  " + r.city.Text() + " RI " + r.zip.Text() + " US",
      "  " + r.email.Text(),
      "  www.harbour.example" + std::string(41, ' '),
      "  - KEYWORDS: " + fourteen + " SUPPLIERS      " + fourteen,
      "  - " + r.notes1.Text(),
      "  - " + r.notes2.Text(),
      "",
  };
  EXPECT_EQ(all, expected);

  // Everything removed: only the contact person of an organization is left.
  const Lines none = RecordBodyLines(r, "o_________o");
  // The empty closing line stays even when the mask removes the rest, so records remain separated.
  // An individual has no contact line here, as the name is already in the first line.
  EXPECT_EQ(none, (Lines{expected.front(), ""}));
  EXPECT_EQ(RecordBodyLines(FullIndividual(), "o_________o"), Lines{""});

  // A country alone prints no place line.
  ContactRecord countryOnly = Individual("Lindqvist", "Maren");
  countryOnly.country.Set("SE");
  EXPECT_EQ(RecordBodyLines(countryOnly, kFullFieldMask), Lines{""});
}

TEST(RecordBody, HtmlLinksUseTheAddressesWithoutTheirSpaces) {
  const Lines html = RecordBodyLines(HarbourTools(), "oxxxxxxxxxY");
  // The link uses the address without its padding, both as target and as visible text; the plain
  // form prints the field at its stored width.
  EXPECT_EQ(html[4],
            "  <A HREF=\"mailto:ines@harbour.example\">ines@harbour.example</A>");
  EXPECT_EQ(html[5], "  <A HREF=\"www.harbour.example\">www.harbour.example</A>");
}

TEST(HtmlPage, RecordTextCannotAddMarkupOrUnsafeLinks) {
  ContactRecord r = Individual("O'Brien <b>", "Zo\x89 & \"Al\"", "555-0300");
  r.notes1.Set("<script>alert(1)</script>");
  r.url.Set("JavaScript:alert(document.cookie)");
  r.email.Set("x\"><script>y@z");
  const FieldMask html = "oxxxxxxxxxY";
  // Padding is counted on the stored characters before escaping: "O'Brien <b>" has 11, so 9 spaces
  // follow although the escaped text is longer. Byte 0x89 is ë in code page 437, which is
  // character 235.
  EXPECT_EQ(RecordFirstLine(r, html),
            "O'Brien &lt;b&gt;" + std::string(9, ' ') + "Zo&#235; &amp; &quot;Al&quot;" +
                std::string(10, ' ') + r.phone.Text() + " " + r.extension.Text() + " fax " + r.fax.Text());
  const Lines body = RecordBodyLines(r, html);
  // Four lines: e-mail, web address, one note and the closing empty line. Fields that hold nothing
  // add no line.
  ASSERT_EQ(body.size(), 4u);
  EXPECT_EQ(body[0],
            "  <A HREF=\"mailto:x&quot;&gt;&lt;script&gt;y@z\">x&quot;&gt;&lt;script&gt;y@z</A>");
  // A refused target is printed as plain text at its full 60 columns, 33 characters and 27 spaces,
  // instead of as a link.
  EXPECT_EQ(body[1], "  JavaScript:alert(document.cookie)" + std::string(27, ' '));
  EXPECT_EQ(body[2], "  - &lt;script&gt;alert(1)&lt;/script&gt;" + std::string(45, ' '));

  // The plain report keeps the bytes as stored.
  EXPECT_EQ(RecordBodyLines(r, kFullFieldMask)[2], "  - " + r.notes1.Text());

  // The keyword search's keyword in the header is record text too.
  PrintRequest request;
  request.fieldMask = html;
  EXPECT_EQ(ReportHeader(request, "R&D", "12-24-2026")[1], "with keyword: R&amp;D");
}

TEST(HtmlPage, WhichLinkTargetsAreSafe) {
  // A colon names a scheme only when a letter starts the text and no slash comes before it, so
  // "example.com/page:2" and "1st:thing" pass. Scheme names are compared without regard to case.
  // Control characters are refused because browsers drop tabs and line breaks inside an address,
  // which would turn "java\tscript:" into a script link.
  const std::pair<std::string, bool> cases[] = {
      {"www.example.com", true},
      {"http://example.com/a?b=1&c=2", true},
      {"HTTPS://example.com", true},
      {"ftp://files.example.com", true},
      {"mailto:ann@example.com", true},
      {"example.com/page:2", true},
      {"1st:thing", true},
      {"javascript:alert(1)", false},
      {"JAVASCRIPT:alert(1)", false},
      {"vbscript:x", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"file:///etc/passwd", false},
      {"java\tscript:alert(1)", false},
      {"http://exa\nmple.com", false},
  };
  for (const auto& [url, safe] : cases) {
    EXPECT_EQ(SafeLinkTarget(url), safe) << url;
  }
  EXPECT_EQ(HtmlText("caf\x82 \xe1"), "caf&#233; &#223;");
}

}  // namespace
