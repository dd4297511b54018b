// Which contacts are public: the test printing and the public merge files share.
#pragma once

#include "records/contact_record.h"

// 1 for a public individual or organization ("1" or "2"), otherwise 0.
int IsPublicRecord(const ContactRecord& record);
