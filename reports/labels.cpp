/*
 * Lays out mailing labels in pairs. The first record of a pair is copied into the LabelState and
 * yields nothing; the second is set beside it as one row. FinishLabels must follow the last
 * AddLabel, or an odd record stays unprinted.
 */
#include "reports/labels.h"

#include <array>

namespace {

constexpr std::size_t kLabelWidth = 38;
constexpr std::size_t kLeftColumnWidth = 41;  // the right label starts in column 42

using LabelLines = std::array<std::string, 5>;

std::string Cut(std::string text, std::size_t width = kLabelWidth) {
  if (text.size() > width) text.resize(width);
  return text;
}

// The city line needs at most 20+1+2+1+10+1+2+1 = 38 characters, exactly the label width.
LabelLines Label(const ContactRecord& r) {
  return {r.firstName.Trimmed() + " " + r.lastName.Text(), Cut(r.organization.Text()),
          Cut(r.address1.Trimmed()), Cut(r.address2.Trimmed()),
          Cut(r.city.Trimmed() + " " + r.state.Text() + " " + r.zip.Text() + " " +
              r.country.Text() + " ")};
}

std::string PadLeft(std::string left) {
  if (left.size() < kLeftColumnWidth) left.append(kLeftColumnWidth - left.size(), ' ');
  return left;
}

std::vector<std::string> Row(LabelState& labels, const LabelLines& left,
                             const LabelLines* right) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < left.size(); ++i) {
    // The first line of the left label is a name of at most 41 characters, never cut.
    lines.push_back(PadLeft(left[i]) + (right ? Cut((*right)[i]) : std::string()));
  }
  // Rows one to nine give six lines and the tenth gives five, so a full page is 59 lines. The
  // count goes on past ten unless the caller resets it.
  ++labels.rowCount;
  if (labels.rowCount != kLabelRowsPerPage) lines.emplace_back();
  return lines;
}

}  // namespace

std::vector<std::string> AddLabel(LabelState& labels, const ContactRecord& record) {
  if (!labels.waiting) {
    labels.waitingRecord = record;
    labels.waiting = true;
    return {};
  }
  labels.waiting = false;
  const LabelLines right = Label(record);
  return Row(labels, Label(labels.waitingRecord), &right);
}

std::vector<std::string> FinishLabels(LabelState& labels) {
  if (!labels.waiting) return {};
  labels.waiting = false;
  return Row(labels, Label(labels.waitingRecord), nullptr);
}
