// Leaving the terminal as it was found on every way out: normal end, a fatal error, a
// termination signal and a crash.
#pragma once

#include <cstddef>
#include <string_view>

// Gives the terminal back now, before a message on standard error; safe at any time.
void RestoreTerminal();

// Termination signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM) only note
// themselves; crashes (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL and the like) give the
// terminal back at once and then take their default course; SIGPIPE is ignored, so a
// broken pipe is an error where it happens. Also a restore at exit and on terminate.
void InstallTerminalGuard();
// Called by the key wait and by long work: when a termination signal has been noted,
// restores the terminal and ends the program with 128 + the signal number, dropping
// changes not yet written.
void ExitOnPendingSignal();
// Notes a signal as the handlers do (the key wait uses it when the terminal is gone).
void NoteSignal(int signal);
// Forgets a pending SIGINT: one that came while an external program had the terminal
// was typed for that program.
void ForgetPendingInterrupt();

// What a crash handler needs to give the terminal back, prepared while all is well: the
// terminal's modes as found (saved from standard input now) and the bytes that end the
// program's screen. ScreenTaken says whether the program's screen is showing.
void SaveTerminalModes();
// Writes all of `bytes` to standard output with write(2) alone, past any stdio buffer;
// safe in a signal handler.
void WriteBytesToTerminal(const char* bytes, std::size_t length);
void SetScreenRestoreBytes(std::string_view bytes);
void SetScreenTaken(bool taken);
