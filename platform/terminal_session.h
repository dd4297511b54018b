// Starting and ending the terminal, and leaving it as it was found on every way out:
// normal end, a fatal error, SIGTERM, SIGHUP and SIGINT.
#pragma once

// Installs the real terminal as the program's Terminal and KeySource (and the guard).
// Throws std::runtime_error when standard input and output are not a usable terminal.
void StartTerminal();
// Gives the terminal back and leaves the model with nothing to show it on.
void StopTerminal();
// Gives the terminal back now, before a message on standard error; safe at any time.
void RestoreTerminal();

// Signal handlers that only note the signal, and a restore at exit and on terminate.
void InstallTerminalGuard();
// Called by the key wait: when a signal has been noted, restores the terminal and ends
// the program with 128 + the signal number.
void ExitOnPendingSignal();
// Notes a signal as the handlers do (the key wait uses it when the terminal is gone).
void NoteSignal(int signal);
// Forgets a pending SIGINT: one that came while an external program had the terminal
// was typed for that program.
void ForgetPendingInterrupt();
