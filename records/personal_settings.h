// PERSONAL.DAT: one user's settings, the only record of the file, 640 bytes. It is kept
// in the current directory, never in DataPath. Integers are 16-bit two's complement, low
// byte first; text fields are padded with blanks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "records/field.h"

constexpr std::size_t kPersonalSettingsLength = 640;
constexpr const char* kPersonalFileName = "PERSONAL.DAT";

// A 16-bit integer as the file stores it, at any offset.
struct Int16Field {
  std::array<std::uint8_t, 2> bytes;

  int Value() const { return static_cast<std::int16_t>(bytes[0] | bytes[1] << 8); }
  void Set(int value) {
    const auto v = static_cast<std::uint16_t>(value);
    bytes = {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)};
  }
};

// When the reminder screen shows at start-up.
namespace reminder_option {
constexpr int kAlways = 0;
constexpr int kNever = 1;
constexpr int kOnNewMonth = 2;
}  // namespace reminder_option

struct ReminderEntry {
  Field<10> reminderDate;  // meant as MM-DD-YYYY; only the month is ever compared
  Field<40> reminderText;
};

struct PersonalSettings {
  Field<28> userName;                // kept with the record, shown nowhere
  std::array<char, 3> reserved1;
  Int16Field passcode;               // 0: none
  Field<30> dataPath;
  Field<30> scratchPath;
  std::array<char, 3> reserved2;
  std::array<Int16Field, 16> colours;  // the ColourScheme items in their stored order
  std::array<ReminderEntry, 10> reminders;
  Int16Field reminderOption;         // a reminder_option value
  Field<10> lastStartDate;           // "MM-DD-YYYY" of the latest start
};
static_assert(sizeof(PersonalSettings) == kPersonalSettingsLength);
static_assert(offsetof(PersonalSettings, passcode) == 31);
static_assert(offsetof(PersonalSettings, dataPath) == 33);
static_assert(offsetof(PersonalSettings, scratchPath) == 63);
static_assert(offsetof(PersonalSettings, reserved2) == 93);
static_assert(offsetof(PersonalSettings, colours) == 96);
static_assert(offsetof(PersonalSettings, reminders) == 128);
static_assert(offsetof(PersonalSettings, reminderOption) == 628);
static_assert(offsetof(PersonalSettings, lastStartDate) == 630);

// The record a new PERSONAL.DAT holds, all but its colours (left zero for the caller).
PersonalSettings NewPersonalSettings();
