// rolvane's command-line verbs for contacts in and out, run without the screen.
#pragma once

#include <optional>

// The exit status of the verb the command line names (0, or 1 after a message on
// standard error), or nothing when it names none.
std::optional<int> RunExchangeVerb(int argc, char** argv);
