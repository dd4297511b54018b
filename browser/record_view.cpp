/*
 * Shows one contact as a full-screen card and acts on the key pressed there. ShowRecord loops:
 * each round opens CONTACT.DAT, counts it, loads the record into CurrentContact, draws the card
 * and closes the file before waiting for a key. Paging changes the caller's number and goes round
 * again, while Esc, an edit or the delete question ends the view.
 */
#include <string>

#include "browser/record_view.h"
#include "entry/edit_stored_record.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "records/number_format.h"
#include "screen/bars.h"
#include "screen/box.h"
#include "screen/pointer_select.h"
#include "screen/prompts.h"
#include "session/data_path.h"
#include "session/error_trap.h"

namespace {

constexpr int kBarMode = 3;

// Asked with every file closed, so that a yes can rewrite CONTACT.DAT.
void DeleteQuestion(long recordNumber, const ContactRecord& shown) {
  CloseAllFiles();
  Beep();
  DrawBox(11, 16, 13, 64, 0, 2, ColourScheme.warningFg, ColourScheme.warningBg, 1);
  PrintAt(12, 18, "ARE YOU SURE YOU WANT TO DELETE THIS ? (y/N)");
  // The contact goes along with its number, because the number alone may point at another contact
  // by the time the user answers.
  if (AskYesNo()) DeleteRecord(recordNumber, shown);
}

}  // namespace

void ShowRecordCard() { ShowRecordCard(CurrentContact); }

void ShowRecordCard(const ContactRecord& r) {
  const char category = r.category[0];
  const bool isPublic = category == category::kPublicIndividual ||
                        category == category::kPublicOrganization;
  // A category that is not public gets the personal colour, even one that is neither and so has no
  // closing line on the card.
  const int categoryColour =
      isPublic ? ColourScheme.publicRecords : ColourScheme.personalRecords;
  const int bg = ColourScheme.mainScreenBg;

  SetColour(categoryColour, bg);
  PrintAt(3, 5, r.firstName.Trimmed() + " " + r.lastName.Text());
  PrintAt(4, 5, r.organization.Text());
  PrintAt(5, 5, r.address1.Text());
  PrintAt(6, 5, r.address2.Text());
  PrintAt(7, 5, r.city.Trimmed() + ", " + r.state.Text() + " " + r.zip.Text() + " (" +
                    r.country.Text() + ")");

  SetColour(ColourScheme.mainScreenFg, bg);
  std::string phone = "Phone " + r.phone.Text();
  if (NumericValue(r.extension.Text()) != 0) phone += " - extension " + r.extension.Text();
  PrintAt(9, 5, phone);

  SetColour(categoryColour, bg);
  PrintAt(10, 5, "Fax   " + r.fax.Text());
  PrintAt(11, 5, "E-Mail " + r.email.Text());
  PrintAt(12, 5, "URL    " + r.url.Text());
  PrintAt(14, 5, r.notes1.Text());
  PrintAt(15, 5, r.notes2.Text());
  PrintAt(17, 5, "Keywords: ");
  PrintAt(17, 15, r.keyword1.Text());
  PrintAt(18, 15, r.keyword2.Text());
  PrintAt(19, 15, r.keyword3.Text());
  if (isPublic) {
    PrintAt(21, 5, "this is a PUBLIC record");
  } else if (IsPersonal(category)) {
    PrintAt(21, 5, "this is a PERSONAL record");
  }
}

void ShowRecord(long& recordNumber) {
  const ColourSchemeItems& c = ColourScheme;
  for (;;) {
    FileNumber file = 0;
    long count = 0;
    Trapped([&] {
      file = OpenRandom(ContactFileName(), kContactLength);
      count = RecordCount(file);
    });
    // The main list lets Enter fall on the empty rows below its last contact.
    if (recordNumber > count || recordNumber < 1) {
      // An empty file has a count of 0, which puts every number out of range, so the view ends
      // here before anything is drawn.
      CloseFile(file);
      return;
    }
    DrawBars(kBarMode, c.mainBarFg, c.mainBarBg);
    GetRecord(file, recordNumber, CurrentContact);
    // CurrentContact is shared, so this local copy keeps the bytes that were on the screen for
    // DeleteQuestion to pass on.
    const ContactRecord shown = CurrentContact;
    DrawBox(2, 1, 23, 80, 0, 1, c.mainScreenFg, c.mainScreenBg, 0);
    ShowRecordCard();
    CloseFile(file);

    // Both colours are the bar background, so the pointer does not stand out; a key without a case
    // below reads and draws the same record again.
    switch (PointerSelect(1, 1, 1, c.mainBarBg, c.mainBarBg)) {
      case action::kEsc:
        return;
      case action::kF3:
        EditStoredRecord(recordNumber);
        return;
      case action::kDel:
      case action::kF10:
        DeleteQuestion(recordNumber, shown);
        return;
      case action::kPgDn:
        // Paging wraps round: with 12 records, PgDn on 12 goes to 1 and PgUp on 1 goes to 12.
        recordNumber = recordNumber >= count ? 1 : recordNumber + 1;
        break;
      case action::kPgUp:
        recordNumber = recordNumber <= 1 ? count : recordNumber - 1;
        break;
      default:
        break;
    }
  }
}
