// The body of a complete record: the lines after its first line, as the field mask
// keeps them, with e-mail and web addresses as links in an HTML page.
#pragma once

#include <string>
#include <vector>

#include "records/contact_record.h"
#include "reports/field_mask.h"

// The contact person of an organization, the address, e-mail, URL, keywords and notes
// that are stored and not removed, then an empty line.
std::vector<std::string> RecordBodyLines(const ContactRecord& record, const FieldMask& mask);

// Writes them to the printer channel.
void PrintRecordBody(const ContactRecord& record, const FieldMask& mask);
