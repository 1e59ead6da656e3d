// Where the program reads its assets and writes the player's files: a
// portable tree beside the program, an installed copy with its data under
// share/ and the player's files under the XDG data home, and an XDG folder
// that cannot be used.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/paths.h"
#include "app/setup.h"
#include "app/state.h"
#include "platform/platform.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

// A scratch folder holding an installed prefix (prefix/bin and
// prefix/share/zandrop/Files), a portable tree (dist/Files), a home and a
// working folder.
class InstallPaths : public ::testing::Test {
protected:
    // Clears what earlier tests left behind before the scratch tree is built, so no chosen folders
    // carry over from one test into the next.
    void SetUp() override {
        ResetAll();
        ResetPaths();
        // mkdtemp fills in the trailing XXXXXX in place and returns null on failure; the assertion
        // then ends SetUp before root_ is set.
        char pattern[] = "/tmp/wf_install_paths_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Only the installed prefix has a 262 folder. dist/Files has just Common, and work, home
        // and bare start empty, so a folder that later appears in them was made by the code under
        // test.
        for (const char* dir : {"prefix/bin", "prefix/share/zandrop/Files/Common", "prefix/share/zandrop/Files/262",
                                "dist/Files/Common", "home", "work", "bare"})
            fs::create_directories(root_ / dir);
        // Gives the installed tree a file with a size, so Listing of prefix changes if anything
        // writes into the shipped data.
        std::ofstream(root_ / "prefix/share/zandrop/Files/Common/logo.png") << "png";
        // A plain file where a folder could be: any folder path below it cannot be created,
        // whatever the permissions.
        std::ofstream(root_ / "a-file") << "not a folder";
    }
    void TearDown() override {
        ResetPaths();
        // remove_all needs write and search rights on each folder it empties, so the root gets
        // owner rights back even if a test changed them.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }
    std::string At(const std::string& rel) const { return (root_ / rel).string(); }
    // An empty name becomes an empty path rather than the scratch root, standing for a folder the
    // program could not find.
    PathInputs Inputs(const std::string& work, const std::string& exe) const {
        PathInputs in;
        in.workingDir = work.empty() ? std::string() : At(work);
        in.executableDir = exe.empty() ? std::string() : At(exe);
        // Read from the program's folder, prefix/bin/../share/zandrop is prefix/share/zandrop,
        // where SetUp made Files/. From dist or bare it leads nowhere.
        in.dataFromExecutable = "../share/zandrop";
        in.userFolderName = "zandrop";
        return in;
    }
    // Every entry below `dir` with its size, to see that nothing changed.
    std::string Listing(const fs::path& dir) const {
        std::string out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            out += e.path().string() + (e.is_regular_file() ? " " + std::to_string(e.file_size()) : "/") + "\n";
        return out;
    }
    fs::path root_;
};

TEST_F(InstallPaths, TheLayoutFollowsWhereTheProgramAndItsFilesAre) {
    const std::string home = At("home"), xdg = At("xdg");
    struct Case {
        const char* name;
        const char* work;
        const char* exe;
        const char* xdgDataHome;  // "=HOME" / "=XDG": the scratch folders
        const char* home;
        bool installed;
        std::string data, user;  // expected, relative to the scratch root ("" = empty)
    };
    // The installed layout is chosen only when data exists under ../share beside the program.
    // Otherwise both paths fall back to Files/ in the working folder, even when that folder holds
    // none, as with bare or work.
    const Case cases[] = {
        {"portable in its own folder", "dist", "dist", nullptr, "=HOME", false, "dist/Files/", "dist/Files/"},
        {"portable, started elsewhere: the working folder", "bare", "dist", nullptr, "=HOME", false,
         "bare/Files/", "bare/Files/"},
        {"installed, XDG_DATA_HOME set", "bare", "prefix/bin", "=XDG", "=HOME", true,
         "prefix/share/zandrop/Files/", "xdg/zandrop/Files/"},
        {"installed, XDG_DATA_HOME unset: ~/.local/share", "bare", "prefix/bin", nullptr, "=HOME", true,
         "prefix/share/zandrop/Files/", "home/.local/share/zandrop/Files/"},
        {"installed, a relative XDG_DATA_HOME is ignored", "bare", "prefix/bin", "rel/data", "=HOME", true,
         "prefix/share/zandrop/Files/", "home/.local/share/zandrop/Files/"},
        {"installed, an empty XDG_DATA_HOME is ignored", "bare", "prefix/bin", "", "=HOME", true,
         "prefix/share/zandrop/Files/", "home/.local/share/zandrop/Files/"},
        {"installed, a Files/ in the working folder is not used", "dist", "prefix/bin", nullptr, "=HOME", true,
         "prefix/share/zandrop/Files/", "home/.local/share/zandrop/Files/"},
        {"installed with no home at all", "bare", "prefix/bin", nullptr, nullptr, true,
         "prefix/share/zandrop/Files/", ""},
        {"installed with a relative home", "bare", "prefix/bin", nullptr, "home", true,
         "prefix/share/zandrop/Files/", ""},
        {"no data beside the program: the working folder", "work", "bare", nullptr, "=HOME", false,
         "work/Files/", "work/Files/"},
        {"program's folder unknown: the working folder", "dist", "", nullptr, "=HOME", false, "dist/Files/",
         "dist/Files/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathInputs in = Inputs(c.work, c.exe);
        // Maps the markers to this test's folders and passes any other text through unchanged, so
        // "rel/data" and "" reach ChoosePaths as written. A null pointer stays null, meaning the
        // variable is unset.
        auto env = [&](const char* v) -> const char* {
            if (!v) return nullptr;
            if (std::string(v) == "=HOME") return home.c_str();
            if (std::string(v) == "=XDG") return xdg.c_str();
            return v;
        };
        in.xdgDataHome = env(c.xdgDataHome);
        in.home = env(c.home);
        // Only chooses: nothing is created here, so the expected paths need not exist yet.
        const PathPlan plan = ChoosePaths(in);
        EXPECT_EQ(plan.installed, c.installed);
        EXPECT_EQ(plan.dataFiles, At(c.data));
        EXPECT_EQ(plan.userFiles, c.user.empty() ? std::string() : At(c.user));
    }
}

TEST_F(InstallPaths, InstalledReadsTheDataAndWritesOnlyUnderTheDataHome) {
    PathInputs in = Inputs("work", "prefix/bin");
    const std::string xdg = At("xdg");
    in.xdgDataHome = xdg.c_str();
    // Taken before resolving and compared at the end, to show the shipped tree was not written to.
    const std::string before = Listing(root_ / "prefix");
    std::string why;
    // Resolving creates the player's folders, including the 262 save folder checked below, under
    // the XDG data home.
    ASSERT_TRUE(ResolvePaths(ChoosePaths(in), &why)) << why;
    EXPECT_TRUE(InstalledLayout());
    EXPECT_EQ(CommonPath(), At("prefix/share/zandrop/Files/Common/"));
    EXPECT_EQ(GamePath(), At("prefix/share/zandrop/Files/262/"));
    EXPECT_EQ(DataFilesPath(), At("prefix/share/zandrop/Files/"));
    EXPECT_EQ(FilesPath(), At("xdg/zandrop/Files/"));
    EXPECT_EQ(SaveGamePath(), At("xdg/zandrop/Files/262/"));
    EXPECT_TRUE(fs::is_directory(SaveGamePath()));
    // The settings go to the player's folder; the shipped tree is left as it was.
    EXPECT_EQ(SetupFilePath(), At("xdg/zandrop/Files/Setup.ini"));
    EXPECT_TRUE(WriteSetup());
    EXPECT_TRUE(fs::exists(At("xdg/zandrop/Files/Setup.ini")));
    EXPECT_EQ(Listing(root_ / "prefix"), before);
    // Even though the working folder exists, an installed run makes no Files/ in it.
    EXPECT_FALSE(fs::exists(At("work/Files")));
}

TEST_F(InstallPaths, AnUnusableDataHomeLeavesNothingToWriteTo) {
    const std::string underFile = At("a-file/sub");
    const std::string home = At("home");
    struct Case {
        const char* name;
        const char* xdg;
        const char* home;
    };
    // A folder below a plain file cannot be made, even by root.
    const Case cases[] = {{"XDG_DATA_HOME below a file", underFile.c_str(), home.c_str()},
                          {"no XDG_DATA_HOME and no HOME", nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathInputs in = Inputs("work", "prefix/bin");
        in.xdgDataHome = c.xdg;
        in.home = c.home;
        // The listing covers the whole scratch root, so a folder made anywhere, for example under
        // home/.local/share, would show.
        const std::string before = Listing(root_);
        std::string why;
        EXPECT_FALSE(ResolvePaths(ChoosePaths(in), &why));
        EXPECT_FALSE(why.empty());
        // Assets are still found; every write has no path and is skipped.
        EXPECT_TRUE(PathsKnown());
        EXPECT_EQ(CommonPath(), At("prefix/share/zandrop/Files/Common/"));
        EXPECT_EQ(FilesPath(), "");
        EXPECT_EQ(SaveGamePath(), "");
        EXPECT_EQ(SetupFilePath(), "");
        EXPECT_FALSE(WriteSetup());
        EXPECT_EQ(Listing(root_), before);
    }
}

TEST_F(InstallPaths, AReadOnlyDataHomeIsRefused) {
    // Permission bits do not stop root, so the refusal below could not happen under root.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes through any folder's permissions";
    fs::create_directories(root_ / "locked");
    // Read and search without write: the folder can be listed, but nothing can be created in it.
    fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    PathInputs in = Inputs("work", "prefix/bin");
    const std::string locked = At("locked");
    in.xdgDataHome = locked.c_str();
    std::string why;
    EXPECT_FALSE(ResolvePaths(ChoosePaths(in), &why));
    EXPECT_EQ(FilesPath(), "");
    fs::permissions(root_ / "locked", fs::perms::owner_all);
}

// The program's folder dist holds Files/, so the layout is portable; but as in the choice table,
// the working folder work gets Files/, created here with its 262 folder.
TEST_F(InstallPaths, PortableCreatesItsFoldersAndWritesBesideTheAssets) {
    ASSERT_TRUE(ResolvePaths(ChoosePaths(Inputs("work", "dist"))));
    EXPECT_FALSE(InstalledLayout());
    EXPECT_EQ(FilesPath(), At("work/Files/"));
    EXPECT_EQ(SaveGamePath(), At("work/Files/262/"));
    // In a portable tree the game's own data and its saves share one folder.
    EXPECT_EQ(GamePath(), SaveGamePath());
    EXPECT_EQ(CommonPath(), At("work/Files/Common/"));
    EXPECT_TRUE(fs::is_directory(At("work/Files/262")));
}

TEST(MakeDirs, MakesEveryMissingStepOrSaysWhy) {
    char pattern[] = "/tmp/wf_makedirs_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    std::string why;
    // A trailing separator is accepted, and every missing level from a to c is made.
    EXPECT_TRUE(plat::MakeDirs(root + "/a/b/c/", &why)) << why;
    EXPECT_TRUE(fs::is_directory(root + "/a/b/c"));
    EXPECT_TRUE(plat::MakeDirs(root + "/a/b/c", &why));  // already there
    std::ofstream(root + "/plain") << "x";
    // Fails because plain is a file, and says why in the string.
    EXPECT_FALSE(plat::MakeDirs(root + "/plain/sub", &why));
    EXPECT_FALSE(why.empty());
    // A relative path is refused rather than being made relative to the current folder.
    EXPECT_FALSE(plat::MakeDirs("relative/path", &why));
    fs::remove_all(root);
}

}  // namespace
}  // namespace wf
