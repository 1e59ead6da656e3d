// Whole-file reads with a size limit, against every kind of file a reader can
// meet: plain ones at and past the limit, a folder, a FIFO with no writer,
// an endless device, a missing name. None may block or read without end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

class ReadFileTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("wf-files-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const char* name) { return (dir / name).string(); }
};

TEST_F(ReadFileTest, PlainFilesUpToTheLimitOthersRefusedWithAReason) {
    std::ofstream(Path("ten")) << "0123456789";
    std::ofstream(Path("empty")) << "";
    fs::create_directory(Path("folder"));
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", Path("zero"));
    struct Case {
        const char* name;
        size_t limit;
        bool ok;
        const char* why;  // part of the reason when refused
    };
    const Case cases[] = {
        {"ten", 10, true, ""},
        {"ten", 9, false, "larger than 9 bytes"},
        {"empty", 0, true, ""},
        {"folder", 1 << 20, false, "folder"},
        {"fifo", 1 << 20, false, "not a plain file"},
        {"zero", 1 << 20, false, "not a plain file"},
        {"missing", 1 << 20, false, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
        std::string bytes = "left over", why;
        EXPECT_EQ(wf::plat::ReadFile(Path(c.name), bytes, c.limit, &why), c.ok);
        if (c.ok) {
            EXPECT_EQ(bytes.size(), c.limit);
        } else {
            EXPECT_TRUE(bytes.empty());
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
}

TEST_F(ReadFileTest, AtomicWriteReplacesWholeAndReportsWhyItFailed) {
    const std::string path = Path("Setup.ini");
    ASSERT_TRUE(wf::plat::WriteFileAtomic(path, "old"));
    ASSERT_TRUE(wf::plat::WriteFileAtomic(path, "new text"));
    std::string bytes;
    ASSERT_TRUE(wf::plat::ReadFile(path, bytes, 100));
    EXPECT_EQ(bytes, "new text");
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    std::string why;
    EXPECT_FALSE(wf::plat::WriteFileAtomic(Path("no-such-folder/Setup.ini"), "x", &why));
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;
}

}  // namespace
