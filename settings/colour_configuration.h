// The colour screen of the setup: the sixteen colours stepped in place over samples of
// every screen element.
#pragma once

// Each change is in effect at once; " Save Colors and EXIT" stores them in PERSONAL.DAT,
// Esc keeps them for this run only.
void ConfigureColours();
