// Reading and writing PERSONAL.DAT, always whole and always in the current directory.
#pragma once

#include "records/personal_settings.h"

// Record 1 of PERSONAL.DAT (all zero bytes when the file holds less than a record).
PersonalSettings ReadSettings();
// Writes the record as record 1, the file then closed.
void WriteSettings(const PersonalSettings& settings);

// ColourScheme into `colours`, and back. Taking colours back from a damaged file, an
// item out of its range, or a field of zero bytes throughout (a short file), gives the
// defaults, so that the screen stays readable.
void StoreColours(PersonalSettings& settings);
void LoadColours(const PersonalSettings& settings);
