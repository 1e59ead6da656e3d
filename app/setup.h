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
void ResetSetupState();

// Applies the content of a settings file to Settings, Controls and
// SetupNamedDriver, logging the recognised switches.
void ApplySetupText(const std::string& text);
// Reads "Setup.ini" from the working directory when it exists.
void ReadSetup();
// Picks SET_AUDIO_DRIVER among AudioDriverNames when the file named none,
// then asks the platform to use it.
void ChooseAudioDriver();

// The whole canonical file for the current settings and controls (CR LF lines).
std::string SetupFileText();
// Writes "Setup.ini" in the parent of the game folder, replacing the old file
// only once the new one is complete. Runs with the game folder as working
// directory and returns to it. False (and one log line) when nothing was written.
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
