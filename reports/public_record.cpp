/*
 * Decides whether a contact is public from its first category character alone.
 */
#include "reports/public_record.h"

int IsPublicRecord(const ContactRecord& record) {
  const char code = record.category[0];
  return code == category::kPublicIndividual || code == category::kPublicOrganization ? 1 : 0;
}
