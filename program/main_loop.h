// The main screen: a page of 20 contacts, the keyword panel and the function bar, and
// the keys that page through the contacts or start the other activities.
#pragma once

// Runs until the quit question is answered with anything but N; all files are closed
// on return.
void MainLoop();
