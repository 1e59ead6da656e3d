// The folders the program reads from and writes to, as absolute paths fixed
// at start-up. Every write (settings, log, crash marker, scores, screenshots)
// builds its path from these, so no change of working directory can send a
// file somewhere else.
//
// Two layouts: portable, where one "Files/" folder beside the program holds
// both the shipped assets and the player's files; and installed, where the
// assets sit read-only under <prefix>/share/<name>/Files/ and the player's
// files go to $XDG_DATA_HOME/<name>/Files/ (the same "Files/" and game
// folder layout), and nowhere else.
#pragma once

#include <string>

namespace wf {

// What the choice of layout looks at, gathered by the caller so that the
// choice itself can be tried on any folders.
struct PathInputs {
    std::string workingDir;     // absolute
    std::string executableDir;  // absolute, or empty when unknown
    // From the executable's folder to the installed data ("../share/zandrop").
    std::string dataFromExecutable;
    std::string userFolderName;  // "zandrop": the folder under the XDG data home
    const char* xdgDataHome = nullptr;  // the environment, null when unset
    const char* home = nullptr;
};

struct PathPlan {
    bool installed = false;
    std::string dataFiles;  // "Files/" holding Common/ and the game folder to read
    std::string userFiles;  // "Files/" the player's files are written to
};

// Installed when the executable's folder has no "Files/" and the data
// folder beside it does: the working folder plays no part, so a "Files/"
// wherever the player starts it is never written to. Otherwise portable in
// the working folder (the executable's when that is unknown), whose "Files/"
// is created when missing: `cd build/dist && ./zandrop`, and scripts and
// tests that run the built program inside a copy of its tree.
// Installed, the user folder follows the XDG rules: $XDG_DATA_HOME when it
// is absolute, else $HOME/.local/share; with neither, `userFiles` is empty.
PathPlan ChoosePaths(const PathInputs& in);

// Fixes the paths of `plan` and creates the player's folders ("Files/" and
// the game folder) when they are missing. False, with the reason in `why`
// (when given), when they cannot be created or written: the paths for the
// player's files are then left empty, so nothing is written this run, while
// the data paths are still set.
bool ResolvePaths(const PathPlan& plan, std::string* why = nullptr);
// The portable layout below `runDir` (absolute).
bool ResolvePaths(const std::string& runDir);

// Empty until ResolvePaths; each ends with "/".
const std::string& FilesPath();     // the player's "Files/": settings, log, screenshots
const std::string& SaveGamePath();  // the player's game folder: scores, crash marker
const std::string& DataFilesPath(); // shipped "Files/": the working folder at start-up
const std::string& CommonPath();    // shipped shared assets (read only when installed)
const std::string& GamePath();      // shipped game assets (read only when installed)
bool PathsKnown();                  // the data paths are set
bool InstalledLayout();
void ResetPaths();

}  // namespace wf
