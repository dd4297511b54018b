// How the sort and the ordered insert compare contacts, and what a number of passes of
// the file's exchange sort leave, worked out without making the passes.
#pragma once

#include <string>
#include <vector>

#include "records/contact_record.h"

// The sort's key: the whole filing-name field as stored, upper-cased, so that a name
// stored with leading spaces comes before every name starting with a letter or digit.
std::string SortKey(const ContactRecord& record);

// The order in which `passes` passes of the adjacent exchange sort (records swapped only
// when the first key is greater) leave records with these keys: element i of the result
// is the original index of the record then at position i. A pass moves a record left by
// at most one place and carries the greatest one seen so far to the right, so position i
// ends up holding the least, by key and then original position, of the records among
// the first i + passes + 1 not yet placed.
std::vector<long> OrderAfterPasses(const std::vector<std::string>& keys, long passes);
