// The data directory: completing it, probing it, and changing it for this run (F9).
#pragma once

#include <string>

// A typed path as the program takes it: a to z upper-cased, every other byte as typed.
std::string UpperAscii(std::string text);
// `path` with one "\" at its end (none added when it has one already).
std::string WithBackslash(std::string path);
// The current directory as DataPath holds a directory: C:\WORK\, or C:\ for the root.
std::string CurrentDirectoryPath();
// The full name of CONTACT.DAT in DataPath, worked out afresh each time (F9 and the
// error trap move DataPath).
std::string ContactFileName();
// The same for KEYWORD.DAT.
std::string KeywordFileName();
// A stored data path made usable: empty gives the current directory; a "\" is appended
// when missing.
std::string CompleteDataPath(const std::string& path);

// Creates, closes and deletes deleteme.$$$ in `path`; throws the DosError of the step
// that failed.
void ProbePath(const std::string& path);

// Tests whether files can be made in DataPath; when not, explains on a cleared screen,
// waits for a key and falls back to the current directory.
void CheckDataPath();
// The F9 screen: shows DataPath and, on Y, asks for a new one until a usable one is
// typed. The change lasts for this run only.
void ChangeDataPath();
