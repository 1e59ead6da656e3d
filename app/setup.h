// The player's settings file "Setup.ini": its reader and writer (as text, with
// the file handling around them), the audio driver choice that follows the
// reading, and the small text helpers `Field`, `HexToInt` and `TextToInt`.
#pragma once

#include <cstdint>
#include <string>

namespace wf {

// 1 once the file named an audio driver: the automatic choice is then off.
// Set by the reader, read by ChooseAudioDriver; ResetSetupState clears it.
extern int SetupNamedDriver;
// The value of the last "AudioDriver" line as read; a headless run writes it
// back unchanged instead of its own silent driver.
extern std::string SetupDriverAsRead;
// 1 when "Setup.ini" exists but could not be read: this run keeps defaults and
// never writes over the file.
extern int SetupKeptAsFound;
void ResetSetupState();

// Applies the content of a settings file to Settings, Controls and
// SetupNamedDriver, logging the recognised switches.
void ApplySetupText(const std::string& text);
// "Setup.ini" in FilesPath(); empty while the paths are not known.
std::string SetupFilePath();
// Reads "Setup.ini" when it exists; one that cannot be read (too large, a
// folder, a FIFO, a device) is logged and left alone.
void ReadSetup();
// Picks SET_AUDIO_DRIVER among AudioDriverNames when the file named none,
// then asks the platform to use it.
void ChooseAudioDriver();

// The whole canonical file for the current settings and controls (CR LF lines).
std::string SetupFileText();
// Writes "Setup.ini" in FilesPath(), replacing the old file only once the new
// one is complete. False when nothing was written: one log line per attempt,
// and the first failure of the run also on stderr with its reason.
bool WriteSetup();

// The n-th field (1-based) of the trimmed text; "-+-" past the last field.
std::string Field(const std::string& text, const std::string& delimiter, int n, int spaceSplits);
// Hexadecimal digits, most significant first; "A"-"F" upper case only, any
// other character counts as its own integer conversion. Accumulates modulo
// 2^32, so eight digits give the 32-bit pattern they spell.
int32_t HexToInt(const std::string& text);
// Leading white space, optional sign, then decimal digits, "$" hexadecimal or
// "%" binary; stops at the first misfit; no digits give 0. Values beyond the
// int range saturate at INT32_MIN / INT32_MAX.
int32_t TextToInt(const std::string& text);
// Absolute value that saturates: the most negative int gives INT32_MAX.
int32_t AbsInt(int32_t value);

// Copy of the text without leading and trailing characters of code 32 or less.
std::string TrimText(const std::string& text);
std::string UpperText(const std::string& text);

}  // namespace wf
