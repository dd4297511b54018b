// A save from the edit form that fails (a full disk, a read-only directory, another
// copy holding the file past Esc) loses nothing: the form comes back with what was typed.
#pragma once

#include <functional>

// Runs `save`; when it fails with a DosError, the files it had open are dropped, the
// error is shown in the Warning Box until a key is pressed, and the result is false so
// that the caller opens the form again on CurrentContact as it is.
bool SavedOrShown(const std::function<void()>& save);
