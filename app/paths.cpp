#include "app/paths.h"

#include <filesystem>

#include "app/state.h"
#include "platform/platform.h"

namespace wf {

namespace {

struct Paths {
    bool installed = false;
    std::string files, saveGame, dataFiles, common, game;
};
Paths g_paths;

std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool Absolute(const char* path) { return path && path[0] == '/'; }

}  // namespace

PathPlan ChoosePaths(const PathInputs& in) {
    PathPlan plan;
    const std::string work = WithSlash(in.workingDir);
    const std::string exe = WithSlash(in.executableDir);
    // The executable's folder is the real one (links followed), so the
    // lexical ".." step cannot lead astray.
    const std::string installedData =
        exe.empty() || in.dataFromExecutable.empty()
            ? std::string()
            : WithSlash(std::filesystem::path(exe + in.dataFromExecutable).lexically_normal().string()) + "Files/";
    if (installedData.empty() || plat::Exists(exe + "Files") || !plat::Exists(installedData)) {
        // Portable copies have always run in the working folder; scripts
        // and tests start the built program inside copies of its tree.
        const std::string run = work.empty() ? exe : work;
        plan.dataFiles = plan.userFiles = run.empty() ? std::string() : run + "Files/";
        return plan;
    }
    plan.installed = true;
    plan.dataFiles = installedData;
    // Relative values are to be ignored, says the XDG base directory rule.
    std::string dataHome;
    if (Absolute(in.xdgDataHome))
        dataHome = WithSlash(in.xdgDataHome);
    else if (Absolute(in.home))
        dataHome = WithSlash(in.home) + ".local/share/";
    if (!dataHome.empty()) plan.userFiles = dataHome + in.userFolderName + "/Files/";
    return plan;
}

bool ResolvePaths(const PathPlan& plan, std::string* why) {
    g_paths = Paths{};
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        g_paths.files.clear();
        g_paths.saveGame.clear();
        return false;
    };
    if (plan.dataFiles.empty() || plan.dataFiles[0] != '/') return fail("no absolute folder to run in");
    g_paths.installed = plan.installed;
    g_paths.dataFiles = WithSlash(plan.dataFiles);
    g_paths.common = g_paths.dataFiles + "Common/";
    g_paths.game = g_paths.dataFiles + GameFolderName();
    g_paths.files = WithSlash(plan.userFiles);
    g_paths.saveGame = g_paths.files + GameFolderName();
    if (!plan.installed) {
        // The game folder ships empty, and archive tools drop empty folders.
        // A read-only portable copy keeps its paths: its writes fail and say so.
        const bool made = plat::MakeDir(g_paths.files) && plat::MakeDir(g_paths.saveGame);
        if (!made && why) *why = "cannot create " + g_paths.saveGame;
        return made;
    }
    if (g_paths.files.empty() || g_paths.files[0] != '/')
        return fail("neither XDG_DATA_HOME nor HOME names an absolute folder");
    std::string reason;
    if (!plat::MakeDirs(g_paths.saveGame, &reason)) return fail(reason);
    if (!plat::CanWriteIn(g_paths.files) || !plat::CanWriteIn(g_paths.saveGame))
        return fail("the folder is not writable");
    return true;
}

bool ResolvePaths(const std::string& runDir) {
    if (runDir.empty() || runDir[0] != '/') {
        g_paths = Paths{};
        return false;
    }
    PathPlan plan;
    plan.dataFiles = plan.userFiles = WithSlash(runDir) + "Files/";
    return ResolvePaths(plan);
}

const std::string& FilesPath() { return g_paths.files; }
const std::string& SaveGamePath() { return g_paths.saveGame; }
const std::string& DataFilesPath() { return g_paths.dataFiles; }
const std::string& CommonPath() { return g_paths.common; }
const std::string& GamePath() { return g_paths.game; }
bool PathsKnown() { return !g_paths.common.empty(); }
bool InstalledLayout() { return g_paths.installed; }
void ResetPaths() { g_paths = Paths{}; }

}  // namespace wf
