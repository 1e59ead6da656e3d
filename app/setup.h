// The player's settings file "Setup.ini": its reader and writer (as text, with
// the file handling around them), the audio driver choice that follows the
// reading. The text helpers it parses with are in core/text.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/text.h"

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

}  // namespace wf
