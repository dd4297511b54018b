// The menu of field groups a complete-records report can leave out, and its HTML question.
#pragma once

#include "reports/field_mask.h"

// Starts from every group kept; each group picked is struck out, "Start over!" brings
// them all back, and "Proceed with these fields" asks "Add HTML code? (y/N)" and returns.
// There is no way out but proceeding.
void ChooseReportFields(FieldMask& mask);
