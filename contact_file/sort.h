#pragma once

// Re-sorts CONTACT.DAT by filing name, pass by pass, Esc stopping it between passes.
void SortContacts();
// Adds CurrentContact to CONTACT.DAT in front of the first contact whose filing name is
// not smaller.
void InsertInOrder();
