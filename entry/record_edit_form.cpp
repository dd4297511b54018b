/*
 * Shows CurrentContact as a full-screen form and changes it in place, so edits are in the record
 * as soon as a field is left. RecordEditForm loops: it redraws the form, lets the pointer choose a
 * row and hands that row to the category questions, the field chain or the keyword dialog. One
 * table ties each text field to its row, label, column and bytes, and drawing, lookup and editing
 * all go through it. Abandoning is signalled through the record itself, by a marker in the phone
 * field.
 */
#include "entry/record_edit_form.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "keywords/keyword_panel.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "records/number_format.h"
#include "screen/bars.h"
#include "screen/box.h"
#include "screen/edit_field.h"
#include "screen/pointer_select.h"
#include "screen/prompts.h"

namespace {

constexpr int kFormBars = 5;
constexpr int kFieldBars = 51;
constexpr int kCategoryRow = 3;
constexpr int kNotesLabelRow = 18;
constexpr int kKeywordsRow = 21;
constexpr int kValueColumn = 33;

// One editable line of the form, in the order the field chain visits them.
struct FormField {
  // Must differ from field to field, because FieldOnRow turns the row the pointer reports back
  // into an index.
  int row;
  const char* label;  // printed from column 5; empty for the notes lines
  int column;         // where the value is shown and edited
  bool upperCased;
  // Gives the writable bytes inside the record passed in. The span's size is the field's width,
  // which lets fields of different widths share one table.
  std::span<char> (*bytes)(ContactRecord&);
};

template <std::size_t W>
std::span<char> Bytes(Field<W>& field) {
  return field.bytes;
}

// The array order is the chain order. Most labels are 28 characters from column 5, which puts the
// value at column 33; the URL label has only 6, so its value starts at column 11.
const std::array<FormField, 16> kFields = {{
    {4, "Last Name.................: ", kValueColumn, false, [](ContactRecord& r) { return Bytes(r.lastName); }},
    {5, "First Name................: ", kValueColumn, false, [](ContactRecord& r) { return Bytes(r.firstName); }},
    {6, "Organization..............: ", kValueColumn, false, [](ContactRecord& r) { return Bytes(r.organization); }},
    {7, "Area Code and Phone Number: ", kValueColumn, false, [](ContactRecord& r) { return Bytes(r.phone); }},
    {8, "Phone Extension...........: ", kValueColumn, false, [](ContactRecord& r) { return Bytes(r.extension); }},
    {9, "Fax Number................: ", kValueColumn, false, [](ContactRecord& r) { return Bytes(r.fax); }},
    {10, "E-Mail....................: ", kValueColumn, false, [](ContactRecord& r) { return Bytes(r.email); }},
    {11, "URL...", 11, false, [](ContactRecord& r) { return Bytes(r.url); }},
    {12, "Address Line 1............: ", kValueColumn, false, [](ContactRecord& r) { return Bytes(r.address1); }},
    {13, "Address Line 2............: ", kValueColumn, false, [](ContactRecord& r) { return Bytes(r.address2); }},
    {14, "City......................: ", kValueColumn, false, [](ContactRecord& r) { return Bytes(r.city); }},
    {15, "State.....................: ", kValueColumn, true, [](ContactRecord& r) { return Bytes(r.state); }},
    {16, "Zip Code..................: ", kValueColumn, false, [](ContactRecord& r) { return Bytes(r.zip); }},
    {17, "Country...................: ", kValueColumn, true, [](ContactRecord& r) { return Bytes(r.country); }},
    {19, "", 6, false, [](ContactRecord& r) { return Bytes(r.notes1); }},
    {20, "", 6, false, [](ContactRecord& r) { return Bytes(r.notes2); }},
}};

// The field shown on `row`, as an index into kFields; -1 for rows without one.
int FieldOnRow(int row) {
  // Rows 4 to 17 give 0 to 13, and rows 19 and 20 give 14 and 15; row 18 holds only the notes
  // label and gives -1.
  for (std::size_t i = 0; i < kFields.size(); ++i)
    if (kFields[i].row == row) return static_cast<int>(i);
  return -1;
}

std::string FieldText(const FormField& f) {
  const std::span<char> bytes = f.bytes(CurrentContact);
  return std::string(bytes.begin(), bytes.end());
}

// Cut or space-filled to the field's width, as every stored value is.
void StoreField(const FormField& f, std::string text) {
  if (f.upperCased) text = UpperCase(std::move(text));
  const std::span<char> bytes = f.bytes(CurrentContact);
  // Needed before the copy: a longer text would run past the field's end, and a shorter one would
  // leave old characters behind it. In the 14-character phone field, 8 typed characters gain 6
  // blanks and 20 lose their last 6.
  text.resize(bytes.size(), ' ');
  std::copy(text.begin(), text.end(), bytes.begin());
}

std::string CategoryText(char code) {
  if (!IsValidCategory(code)) return "";
  return std::string(IsOrganization(code) ? "Organization" : "Individual") +
         (IsPersonal(code) ? " (Personal)" : " (Public)");
}

void DrawForm() {
  const ColourSchemeItems& c = ColourScheme;
  ClearScreen();
  DrawBars(kFormBars, c.mainBarFg, c.mainBarBg);
  DrawBox(2, 1, 23, 80, 0, 0, c.mainScreenFg, c.mainScreenBg, 0);
  const char code = CurrentContact.category[0];
  // Set before the texts are printed, so the whole form shows whether the contact is personal or
  // public. An invalid code leaves the colour as it was.
  if (IsValidCategory(code))
    SetColour(IsPersonal(code) ? c.personalRecords : c.publicRecords, c.mainScreenBg);

  PrintAt(kCategoryRow, 5, "Category..................: " + CategoryText(code));
  for (const FormField& f : kFields) {
    if (*f.label) PrintAt(f.row, 5, f.label);
    PrintAt(f.row, f.column, FieldText(f));
  }
  PrintAt(kNotesLabelRow, 5, "NOTES:");
  PrintAt(kKeywordsRow, 5, "KEYWORDS:");
  PrintAt(22, 5, CurrentContact.keyword1.Text());
  PrintAt(22, 29, CurrentContact.keyword2.Text());
  PrintAt(22, 57, CurrentContact.keyword3.Text());
}

// The two category questions; neither can be escaped.
void AskCategory() {
  PrintAt(kCategoryRow, kValueColumn, "(I)ndividual or (O)rganization?");
  const bool organization = WaitForLetter("IO") == 'O';
  // The eight trailing blanks bring this question to the 31 characters of the one before, so
  // nothing of that one stays on the screen.
  PrintAt(kCategoryRow, kValueColumn, "pe(R)sonal or (P)ublic?        ");
  const bool personal = WaitForLetter("RP") == 'R';
  CurrentContact.category.Set(std::string(1, CategoryCode(organization, personal)));
}

// Edits field after field from `index` until a key leads back to the pointer. Every
// text is stored whatever key left its field.
void FieldChain(int index) {
  const ColourSchemeItems& c = ColourScheme;
  // Going on from the last field (15 to 16) or back from the first (0 to -1) ends the chain, just
  // as a stop key does.
  while (index >= 0 && index < static_cast<int>(kFields.size())) {
    const FormField& f = kFields[static_cast<std::size_t>(index)];
    DrawBars(kFieldBars, c.mainBarFg, c.mainBarBg);
    std::string text = FieldText(f);
    int exitCode = field_exit::kStop;
    EditField(0, text, f.row, f.column, static_cast<int>(f.bytes(CurrentContact).size()), exitCode);
    StoreField(f, text);
    if (exitCode == field_exit::kNext) ++index;
    else if (exitCode == field_exit::kPrevious) --index;
    else index = -1;
  }
}

// Returns a reference, so Clear and Set on the result change CurrentContact itself. Slots are
// numbered from 1, and any number but 1 or 2 gives the third.
Field<14>& KeywordSlot(int n) {
  return n == 1 ? CurrentContact.keyword1 : n == 2 ? CurrentContact.keyword2 : CurrentContact.keyword3;
}

}  // namespace

// Callers test this before they save, since the marker has by then overwritten the phone number.
bool EditAbandoned(const ContactRecord& record) { return record.phone.Text() == EditAbortMarker; }

void RecordEditForm() {
  const ColourSchemeItems& c = ColourScheme;
  for (;;) {
    // Redrawn on every pass, because the dialogs draw over the form and a field may have been
    // stored cut or upper-cased.
    DrawForm();
    const ActionCode code = PointerSelect(kCategoryRow, 3, kKeywordsRow, c.mainPointer, c.mainScreenBg);
    // Covers columns 3 and 4, where the pointer moves, before the chosen row is handled.
    DrawBox(3, 3, 22, 4, 0, 0, c.mainScreenFg, c.mainScreenBg, 0);
    SetColour(c.mainBarFg, c.mainBarBg);

    if (code == kCategoryRow) {
      // The category row is not in kFields, so it is tested by itself. The field lookup then comes
      // before the key tests, so an action code must never equal a field's row.
      AskCategory();
    } else if (const int field = FieldOnRow(code); field >= 0) {
      FieldChain(field);
    } else if (code == kKeywordsRow || code == action::kF8) {
      KeywordSlotDialog();
    } else if (code == action::kF2) {
      return;
    } else if (code == action::kEsc) {
      // Only the phone is overwritten; all other edits stay in CurrentContact, so the caller must
      // not treat it as the stored contact.
      CurrentContact.phone.Set(EditAbortMarker);
      return;
    }
  }
}

void KeywordSlotDialog() {
  const ColourSchemeItems& c = ColourScheme;
  auto box = [&](int top, int bottom) { DrawBox(top, 5, bottom, 40, 0, 2, c.infoFg, c.infoBg, 0); };

  int slot = 0;
  while (slot == 0) {
    box(13, 17);
    for (int n = 1; n <= 3; ++n)
      PrintAt(13 + n, 9, "Keyword " + std::to_string(n) + ": " + KeywordSlot(n).Text());
    box(18, 21);
    PrintAt(19, 7, "Point to a keyword number");
    PrintAt(20, 7, "and press ENTER");
    const ActionCode code = PointerSelect(14, 7, 16, c.infoFg, c.infoBg);
    // Rows 14 to 16 stand for slots 1 to 3, so code 15 gives slot 2. Any other code leaves the
    // slot at 0 and the box is drawn again.
    if (code >= 14 && code <= 16) slot = code - 13;
  }

  const std::string number = PrintedNumber(slot);
  box(18, 22);
  PrintAt(19, 7, "Press D to delete keyword " + number);
  PrintAt(20, 7, "Any other key to pick a new ");
  PrintAt(21, 7, "keyword " + number);
  const DosKey key = WaitKey();
  if (key == keys::Char('D') || key == keys::Char('d')) {
    // Blanks this slot only; the other two keep their places and are not moved up.
    KeywordSlot(slot).Clear();
    return;
  }
  box(13, 17);
  PrintAt(14, 6, " Select New Keyword " + number);
  PrintAt(15, 6, " From list ----->>>");
  std::string picked;
  int mode = slot;
  KeywordBrowser(picked, mode);
  KeywordSlot(slot).Set(picked);
}
