// What tests share to get a clean framework: a fresh headless machine with
// every table back to its initial state (ResetAll), a scratch copy of the game's
// folder layout, and PNG snapshots of what a real back end drew.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/common_assets.h"
#include "app/display_mode.h"
#include "app/frame.h"
#include "app/state.h"
#include "app/loading.h"
#include "app/paths.h"
#include "app/setup.h"
#include "audio/effects.h"
#include "platform/testing.h"
#include "render/controls.h"
#include "render/draw_layer.h"
#include "render/draw_record.h"
#include "render/services.h"
#include "render/widgets.h"
#include "scores/score_state.h"

namespace wf::test {

// A fresh headless machine that replays `script`; by default no close
// request comes during a test, and the local date starts at the headless
// epoch unless `dateEpoch` ("YYYY-MM-DD HH:MM:SS") says otherwise.
inline ::testing::AssertionResult StartHeadless(const std::string& script = "", int64_t maxMs = 1 << 30,
                                                const std::string& dateEpoch = "") {
    plat::StartOptions o;
    o.backend = plat::Backend::Headless;
    o.inputText = script;
    o.maxMs = maxMs;
    o.dateEpoch = dateEpoch;
    if (!plat::Start(o)) return ::testing::AssertionFailure() << plat::LastError();
    ResetAll();
    return ::testing::AssertionSuccess();
}

// A score record with the fields score tests vary; the rest as a new record.
inline Scores ScoreRecord(int64_t score, int64_t timestamp, const std::string& name, int mode = 0) {
    Scores r;
    r.Score = score;
    r.Timestamp = timestamp;
    r.Name = name;
    r.GameMode = mode;
    return r;
}

// A headless screen for tests that draw or run frames: a fresh machine that
// replays a script, a window drawn at a logical size (the display and
// virtual sizes set to match), and a way to move the
// virtual clock to a frame's time with the pointer sampled as EndFrame does.
class HeadlessScreen : public ::testing::Test {
protected:
    void TearDown() override {
        ResetCommonAssets();
        CloseDisplay();
        plat::Stop();
        // A script's "term" must not end the waits of the tests after it.
        plat::ResetTermination();
    }
    // Use with ASSERT_TRUE: a failure leaves no screen to draw on.
    ::testing::AssertionResult OpenScreen(const std::string& script = "", int width = 1280, int height = 960,
                                          float logicalWidth = 1280, float logicalHeight = 960) {
        if (auto started = StartHeadless(script); !started) return started;
        if (!OpenDisplay(width, height, 0, 60, 0))
            return ::testing::AssertionFailure() << "no " << width << "x" << height << " display";
        SetLogicalSize(logicalWidth, logicalHeight);
        // The framework's size tables say what was opened, as ApplyDisplayMode
        // would leave them.
        DisplayWidth = width;
        DisplayHeight = height;
        VirtualWidth = int(logicalWidth);
        VirtualHeight = int(logicalHeight);
        LastFrameTime = int(ClockMs());
        return ::testing::AssertionSuccess();
    }
    // One frame: the clock reaches `ms` (never goes back), the pointer is
    // sampled, and the draw record starts empty.
    void RunTo(int ms) {
        const int now = int(ClockMs());
        if (ms > now) SleepMs(ms - now);
        PumpInput();
        MouseX = int(PointerX());
        MouseY = int(PointerY());
        MouseHitLeft = MouseClicks(1);
        MouseHitRight = MouseClicks(2);
        Flip(0);
    }
};

// A folder laid out as the game expects (Files/262 and Files/Common), made
// the working directory and the program's known folders for the object's
// lifetime. With `linkCommon` the
// shared assets of build/dist are linked in file by file, so that "../" out
// of Common/ leads back here and not into the build tree.
class ScratchGame {
public:
    explicit ScratchGame(const std::string& name, bool linkCommon = false) {
        namespace fs = std::filesystem;
        oldDir_ = fs::current_path();
        root_ = fs::temp_directory_path() / ("zandrop-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Files" / "262");
        fs::create_directories(root_ / "Files" / "Common");
        fs::path common = fs::path(WF_DIST_DIR) / "Files" / "Common";
        if (linkCommon && fs::exists(common))
            for (const auto& entry : fs::directory_iterator(common))
                fs::create_symlink(entry.path(), root_ / "Files" / "Common" / entry.path().filename());
        fs::current_path(root_ / "Files" / "262");
        ResolvePaths(root_.string());
    }
    ~ScratchGame() {
        ResetPaths();
        std::filesystem::current_path(oldDir_);
        std::filesystem::remove_all(root_);
    }
    ScratchGame(const ScratchGame&) = delete;
    ScratchGame& operator=(const ScratchGame&) = delete;
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path files() const { return root_ / "Files"; }

private:
    std::filesystem::path root_, oldDir_;
};

// The recorded drawing calls of one kind, by default those since the last
// Present.
inline std::vector<DrawRecord> Recorded(DrawOp op,
                                              const std::vector<DrawRecord>& from = CurrentDraws()) {
    std::vector<DrawRecord> out;
    for (const DrawRecord& r : from)
        if (r.op == op) out.push_back(r);
    return out;
}

// A centre-handled strip of 64 frames of size x size that draws without
// pixels: on the headless back end only its records matter.
inline TImage FakeStrip(int size = 16) {
    TImage image;
    image.width = image.height = size;
    image.handle_x = image.handle_y = size / 2.0f;
    image.frames.assign(64, FrameRect{0, 0, 1, 1});
    return image;
}

// Saves a grabbed screen as zandrop-NAME.png in $WF_SHOT_DIR (default: the
// temp folder) for a person to look at; returns the path.
inline std::string SaveShot(const TPixmap* p, const std::string& name) {
    const char* dir = std::getenv("WF_SHOT_DIR");
    std::string path =
        ((dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path()) / ("zandrop-" + name + ".png"))
            .string();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(p->width);
    image.height = png_uint_32(p->height);
    image.format = PNG_FORMAT_RGBA;
    EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, p->pixels.data(), 0, nullptr)) << path;
    return path;
}

}  // namespace wf::test
