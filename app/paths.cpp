#include "app/paths.h"

#include "app/state.h"
#include "platform/platform.h"

namespace wf {

namespace {

struct Paths {
    std::string files, common, game;
};
Paths g_paths;

}  // namespace

bool ResolvePaths(const std::string& runDir) {
    g_paths = Paths{};
    if (runDir.empty() || runDir[0] != '/') return false;
    std::string base = runDir;
    if (base.back() != '/') base += '/';
    g_paths.files = base + "Files/";
    g_paths.common = g_paths.files + "Common/";
    g_paths.game = g_paths.files + GameFolderName();
    // The game folder ships empty, and archive tools drop empty folders.
    const bool files = plat::MakeDir(g_paths.files);
    const bool game = files && plat::MakeDir(g_paths.game);
    return files && game;
}

const std::string& FilesPath() { return g_paths.files; }
const std::string& CommonPath() { return g_paths.common; }
const std::string& GamePath() { return g_paths.game; }
bool PathsKnown() { return !g_paths.files.empty(); }
void ResetPaths() { g_paths = Paths{}; }

}  // namespace wf
