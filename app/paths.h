// The folders the program reads from and writes to, as absolute paths fixed
// at start-up from the folder it runs in. Every write (settings, log, crash
// marker, scores, screenshots) builds its path from these, so no change of
// working directory can send a file somewhere else.
#pragma once

#include <string>

namespace wf {

// Fixes the paths below `runDir` (absolute) and creates "Files/" and the game
// folder when they are missing. False when `runDir` is not absolute or a
// folder could not be created (the paths are still set; writes then fail
// and say so).
bool ResolvePaths(const std::string& runDir);
// Empty until ResolvePaths; each ends with "/".
const std::string& FilesPath();   // <run>/Files/
const std::string& CommonPath();  // <run>/Files/Common/
const std::string& GamePath();    // <run>/Files/262/
bool PathsKnown();
void ResetPaths();

}  // namespace wf
