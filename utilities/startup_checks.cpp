#include "utilities/startup_checks.h"

#include "records/globals.h"
#include "screen/colours.h"

// Not built yet: PERSONAL.DAT is neither read nor created, no passcode is asked for and
// no reminder is shown. The program starts as it would with no settings at all.
void StartupCheck() {
  DataPath.clear();
  ScratchPath.clear();
  SetDefaultColours();
}
