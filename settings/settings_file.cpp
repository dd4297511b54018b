/*
 * Moves the settings as one record, the file opened and closed within each call, and copies the
 * colours between that record and ColourScheme.
 */
#include "settings/settings_file.h"

#include "platform/files.h"
#include "screen/colours.h"
#include "session/error_trap.h"

PersonalSettings ReadSettings() {
  PersonalSettings settings;
  Trapped([&] {
    const FileNumber file = OpenRandom(kPersonalFileName, kPersonalSettingsLength);
    GetRecord(file, 1, settings);
    CloseFile(file);
  });
  return settings;
}

void WriteSettings(const PersonalSettings& settings) {
  Trapped([&] {
    const FileNumber file = OpenRandom(kPersonalFileName, kPersonalSettingsLength);
    PutRecord(file, 1, settings);
    CloseFile(file);
  });
}

void StoreColours(PersonalSettings& settings) {
  for (int n = 1; n <= 16; ++n) settings.colours[n - 1].Set(ColourItem(n));
}

void LoadColours(const PersonalSettings& settings) {
  // A single 0 is a valid colour and loads; only zeros in every item count as nothing stored.
  bool allZero = true;
  for (const Int16Field& item : settings.colours) allZero = allZero && item.Value() == 0;
  // Set first, so an item out of range, skipped below, keeps its default.
  SetDefaultColours();
  if (allZero) return;
  for (int n = 1; n <= 16; ++n) {
    const int value = settings.colours[n - 1].Value();
    if (value >= 0 && value <= ColourItemMaximum(n)) ColourItem(n) = value;
  }
}
