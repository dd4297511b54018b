// A save from a form that fails (a full disk, a read-only directory, another copy
// holding the file past Esc) loses nothing: the form comes back with what was typed.
#pragma once

#include <functional>

// Runs `save`; when it fails with a DosError, the files it had open are dropped, the
// error is shown in the Warning Box until a key is pressed, and the result is false so
// that the caller shows the form again with what was typed (the edit form, on
// CurrentContact as it is; setup, on the settings as they were changed).
bool SavedOrShown(const std::function<void()>& save);
