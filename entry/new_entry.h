#pragma once

// Adds one contact: asks its kind and scope, opens the form on an otherwise empty record
// and puts the saved contact in its place in CONTACT.DAT.
void NewEntry();
