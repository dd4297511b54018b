// The printer channel: the one output for printed lines, with a destination that stays
// set until it is changed. LPT1, LPT2 and LPT3 are what ROLVANE_LPT1 (_LPT2, _LPT3)
// names: a file to append to, or "|command" to pipe each job into (for example
// "|lp -d office"; the command runs without a shell). Unset, LPT1 is "|lp" when lp is on
// PATH. Any other destination is a file, appended to.
//
// (The line output is not called PrintLine: that is the screen's, and a second
// PrintLine taking a string would quietly catch calls meant for the screen.)
#pragma once

#include <string>

// How the lines reach the destination. The program's text is PC bytes; a file or a
// command gets it in the host's character set (UTF-8, each line ending in LF, under a
// UTF-8 locale), while a device such as a printer (/dev/usb/lp0 behind a port) gets the
// PC's bytes and CR LF as it expects. ROLVANE_PRINT_CHARSET=cp437 or utf-8 decides
// for every destination instead. kAsWritten keeps the PC bytes and CR LF whatever the
// destination (a page whose text is already escaped, an HTML page).
enum class PrintedText { kHostCharset, kAsWritten };

// "LPT1", "LPT2" or "LPT3" (either case, a colon allowed; "PRN" is LPT1), an empty text
// (LPT1), or a DOS file name. Closes the channel first when it is open.
void SetPrinterDestination(const std::string& destination, PrintedText text = PrintedText::kHostCharset);
const std::string& PrinterDestination();
// Whether a destination names a port (LPT1-3, PRN, or the empty text) rather than a file.
bool IsPrinterPort(const std::string& destination);
// A scratch file as the destination (the report shown on the screen), in a directory
// others may write to: it is opened without following links and must be a plain file
// with no other name, so a link or FIFO planted at the name fails the first line instead
// of receiving the report. (Clear the name first with RemovePlantedEntry.) It gets the
// PC's bytes, as the viewer reads them back.
void SetScratchPrinterDestination(const std::string& scratchFile);

// Writes `line` whole and its line end (above). The first line after the destination was set opens it.
// A port with nothing behind it, or whose file cannot be written, fails with DOS error 25
// ("Device fault"); a file destination fails with the file's own error.
void WritePrinterLine(const std::string& line);

// Completes the job: a file has every line, a command has been given the job and has
// ended. A command that cannot start or ends with a non-zero status is error 25. The
// channel is closed afterwards whatever happened; closing a closed channel does nothing.
// CloseAllFiles calls it.
void ClosePrinterChannel();

// Closes the channel after a failure: lines already written to a file stay written, a
// job not yet given to its command is dropped. Never throws. AbandonAllFiles calls it.
void AbandonPrinterChannel();
