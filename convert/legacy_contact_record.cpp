/*
 * Turns a record of the previous layout into a current one field by field, through Text and Set,
 * because the two layouts differ and the bytes cannot be copied as one block.
 */
#include "convert/legacy_contact_record.h"

ContactRecord ConvertedRecord(const LegacyContactRecord& old, const std::string& stamp) {
  ContactRecord r;
  r.category.Set(old.category.Text());
  r.lastName.Set(old.lastName.Text());
  r.firstName.Set(old.firstName.Text());
  r.organization.Set(old.organization.Text());
  r.phone.Set(old.phone.Text());
  r.extension.Set(old.extension.Text());
  r.fax.Set(old.fax.Text());
  r.email.Set(old.email.Text());
  r.url.Clear();
  r.address1.Set(old.address1.Text());
  r.address2.Set(old.address2.Text());
  r.city.Set(old.city.Text());
  r.state.Set(old.state.Text());
  r.zip.Set(old.zip.Text());
  r.country.Set(old.country.Text());
  r.keyword1.Set(old.keyword1.Text());
  r.keyword2.Set(old.keyword2.Text());
  r.keyword3.Set(old.keyword3.Text());
  r.notes1.Set(old.notes1.Text());
  r.notes2.Set(old.notes2.Text());
  // The text is stored as the caller gives it, with no check here.
  r.stamp.Set(stamp);
  return r;
}
