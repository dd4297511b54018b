// Mailing labels, two across and ten rows to a page.
#pragma once

#include <string>
#include <vector>

#include "records/contact_record.h"

constexpr int kLabelRowsPerPage = 10;

// One run's labels: the record waiting for a partner on its right, and the rows printed
// on the current page.
struct LabelState {
  bool waiting = false;
  ContactRecord waitingRecord{};
  int rowCount = 0;
};

// Pairs `record` with the waiting one: the first of a pair waits and gives no lines; the
// second gives the row of five lines (the waiting record left, this one right) and, but
// for the last row of a page, the empty line after it. The caller ejects the page when
// rowCount reaches kLabelRowsPerPage and sets it back to 0.
std::vector<std::string> AddLabel(LabelState& labels, const ContactRecord& record);

// At the end of a run: the record still waiting, if any, as a row of its own (the left
// label only), counted like any other row.
std::vector<std::string> FinishLabels(LabelState& labels);
