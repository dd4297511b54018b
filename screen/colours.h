#pragma once

#include "records/globals.h"

// The sixteen items of ColourScheme set to their defaults.
void SetDefaultColours();
// Item n (1 to 16) of ColourScheme, in the order PERSONAL.DAT stores them.
int& ColourItem(int n);
// The largest value item n takes: 7 for the six backgrounds, 15 for the rest.
int ColourItemMaximum(int n);
