// The screens that own the display in turn, and the hooks EndFrame calls on
// the way: front end, pause menu, exit screen, options panel, overlay,
// screenshots and the music tick.
#pragma once

#include <cstdint>
#include <string>

#include "app/process_state.h"

namespace wf {

// ---- start-up and the main loop
struct LaunchOptions {
    bool headless = false;
    std::string inputScript;
    long long maxMs = -1;
    std::string recordFile;
    std::string frameLog;  // when set, the exit screen writes frame timing here
    uint32_t clockStartMs = 0;  // headless: the virtual clock's first reading
    std::string netFile;   // headless: canned TCP exchanges
    bool loopbackNet = false;  // headless: real servers on loopback addresses instead
    std::string date;      // headless: local date at start, "YYYY-MM-DD HH:MM:SS"
    std::string mixAudio;  // headless: mix what plays into this WAV file
    bool debugChannel = false;  // debug lines go to stderr instead of nowhere
    std::string scoreServer;   // "host[:port]": replaces the built-in score server, shows the Online tab
    bool help = false;     // print LaunchUsage and leave
    bool version = false;  // print LaunchVersion and leave
};
// Parses the command line; false (and a message in `error`) on a bad one.
bool ParseLaunchOptions(int argc, char** argv, LaunchOptions& options, std::string& error);
// Every option of the command line, one per line, for --help and errors.
extern const char* const LaunchUsage;
// "zandrop X.Y.Z", the build's version, with its line end.
extern const char* const LaunchVersion;
// The whole program: start-up, the front-end loop and the exit screen.
// With `version` set it only prints LaunchVersion.
int Main(const GameDescription& game, const LaunchOptions& options);
const LaunchOptions& CurrentLaunchOptions();

// ---- front end
void FrontEndFrame();
void ResetFrontEnd();
// 1 once Escape has asked to leave the front end.
extern int FrontEndDone;
// 0 Hiscore, 1 Online (absent in this game), 2 About; survives games.
extern int ActiveTab;
// 1 when a score server is known (built in or from --score-server): the
// Online tab is shown and selectable. Set once at start-up.
extern int OnlineEnabled;
// 0 to 32: how far the panel, prompt and difficulty list have slid in.
extern int SlideStep;
// Latches: each blocks its input from acting again until it is seen up.
extern int ClickLatch, StartLatch, StartHeld, EscapeLatch;
constexpr int AboutLineCount = 29;
extern const char* const AboutLines[AboutLineCount];
// 335 on displays wider than 899 pixels, else 415 (larger fonts there).
int FrontPanelWidth();

// ---- pause menu and exit screen
int PauseMenu();
[[noreturn]] void ExitScreen();
// The exit screen's picture: backdrop, both logos, the thanks and the farewell text.
void DrawFarewell();

// ---- screens EndFrame calls on the way (screenshot.cpp, options_screen.cpp,
// overlay.cpp)
void TakeScreenshot();
void DrawOptions();
void DrawOverlay();
// The text with # ' , ` . \ / : | * ? and " removed.
std::string SafeFileName(const std::string& text);
// "Quillans Zandrop (Screenshot_07 Dec 2026_140533).png" for the given date
// ("07 Dec 2026") and time ("14:05:33") texts.
std::string ScreenshotName(const std::string& date, const std::string& time);

}  // namespace wf
