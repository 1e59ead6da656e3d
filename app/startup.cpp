// Start-up in its fixed order, the front-end loop, and the command line.
#include <cstdio>
#include <cstdlib>

#include "app/display_mode.h"
#include "app/frame.h"
#include "app/state.h"
#include "core/log.h"
#include "app/paths.h"
#include "app/screens.h"
#include "wf_build_info.h"
#include "app/setup.h"
#include "app/title_music.h"
#include "render/controls.h"
#include "render/services.h"
#include "audio/effects.h"
#include "scores/online_service.h"
#include "scores/scramble.h"
#include "words/word_bank.h"

namespace wf {

namespace {
const char* const kDashes = "----------------------------";

void WriteBanner() {
    WriteLog("Orlund's Weekforge Engine");
    WriteLog(kDashes);
    WriteLog("Week #" + std::to_string(Game().week));
    WriteLog(kDashes);
    WriteLog(WindowTitle());
    WriteLog(kDashes);
    WriteLog("");
    WriteLog("Loading");
}

LaunchOptions g_launch;

#ifndef WF_SCORE_SERVER
#define WF_SCORE_SERVER ""
#endif

void PlayOnlineEffect(int index, float rate) { PlayEffect(index, rate); }

// The built-in server unless the command line names one; the Online tab
// exists only when there is one.
void SetUpOnline(const LaunchOptions& options, int week) {
    ScoreServer = options.scoreServer.empty() ? std::string(WF_SCORE_SERVER) : options.scoreServer;
    OnlineEnabled = ScoreServer.empty() ? 0 : 1;
    OnlineWeek = week;
    OnlineEffect = &PlayOnlineEffect;
    OnlineContacting = &DrawContactingFrame;
}

// An installed game whose user folder cannot be made still plays: it says so
// once and keeps the settings, scores and log to itself for this run.
void ResolveStartupPaths() {
    PathInputs in;
    in.workingDir = plat::CurrentDir();
    in.executableDir = plat::ExecutableDir();
    in.dataFromExecutable = WF_DATA_FROM_BIN;
    in.userFolderName = WF_USER_FOLDER;
    in.xdgDataHome = std::getenv("XDG_DATA_HOME");
    in.home = std::getenv("HOME");
    const PathPlan plan = ChoosePaths(in);
    std::string why;
    if (!ResolvePaths(plan, &why) && plan.installed)
        std::fprintf(stderr,
                     "zandrop: cannot keep settings and scores in \"%s\" (%s): this run keeps them in memory "
                     "and writes no files\n",
                     plan.userFiles.empty() ? "$XDG_DATA_HOME/" WF_USER_FOLDER "/Files/" : plan.userFiles.c_str(),
                     why.c_str());
}
}  // namespace

const LaunchOptions& CurrentLaunchOptions() { return g_launch; }

const char* const LaunchUsage =
    "usage: zandrop [--record FILE] [--frame-log FILE] [--debug-channel] [--score-server HOST[:PORT]]\n"
    "       zandrop --headless --input FILE [--max-ms N] [--clock-start MS] [--net FILE | --net-loopback]\n"
    "               [--date \"YYYY-MM-DD HH:MM:SS\"] [--mix-audio FILE] [--frame-log FILE] [--debug-channel]\n"
    "               [--score-server HOST[:PORT]]\n"
    "  --record FILE       write the session's input as a script (real window only)\n"
    "  --frame-log FILE    the exit screen writes the frames' timing to FILE\n"
    "  --debug-channel     print the developers' debug lines on stderr\n"
    "  --headless          run without a window, sound card or network\n"
    "  --input FILE        headless: the input script to replay\n"
    "  --max-ms N          headless: a close request at virtual time N ms\n"
    "  --clock-start MS    headless: the virtual clock's first reading, 0 to 4294967295\n"
    "  --net FILE          headless: canned TCP exchanges to answer from\n"
    "  --net-loopback      headless: real TCP, to servers on loopback addresses only\n"
    "  --date DATE         headless: the local date and time at start\n"
    "  --score-server HOST[:PORT]  the online score server (port 80 when none is given);\n"
    "                      shows the Online tab\n"
    "  --mix-audio FILE    headless: mix what plays into a 44.1 kHz stereo WAV file\n"
    "  --version           print the version and leave\n"
    "  --help              print this and leave\n";

const char* const LaunchVersion = "zandrop " WF_VERSION "\n";

bool ParseLaunchOptions(int argc, char** argv, LaunchOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--debug-channel") o.debugChannel = true;
        else if (a == "--net-loopback") o.loopbackNet = true;
        else if (a == "--input") {
            if (!value(o.inputScript)) return false;
        } else if (a == "--net") {
            if (!value(o.netFile)) return false;
        } else if (a == "--date") {
            if (!value(o.date)) return false;
            plat::LocalTime unused;
            if (!plat::ParseLocalTime(o.date, unused)) {
                error = "--date needs a real date written \"YYYY-MM-DD HH:MM:SS\", not \"" + o.date + "\"";
                return false;
            }
        } else if (a == "--score-server") {
            if (!value(o.scoreServer)) return false;
            std::string host;
            int port = 0;
            if (!ParseScoreServer(o.scoreServer, host, port)) {
                error = "--score-server needs HOST or HOST:PORT with a port from 1 to 65535, not \"" +
                        o.scoreServer + "\"";
                return false;
            }
        } else if (a == "--mix-audio") {
            if (!value(o.mixAudio)) return false;
            // The program changes folder while it runs; the file stays where it was asked for.
            if (!o.mixAudio.empty() && o.mixAudio.front() != '/') o.mixAudio = plat::CurrentDir() + "/" + o.mixAudio;
        } else if (a == "--record") {
            if (!value(o.recordFile)) return false;
        } else if (a == "--frame-log") {
            if (!value(o.frameLog)) return false;
        } else if (a == "--clock-start") {
            if (!value(v)) return false;
            char* end = nullptr;
            const unsigned long long ms = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || v[0] == '-' || *end != '\0' || ms > 0xFFFFFFFFull) {
                error = "--clock-start needs a clock reading from 0 to 4294967295, not \"" + v + "\"";
                return false;
            }
            o.clockStartMs = uint32_t(ms);
        } else if (a == "--max-ms") {
            if (!value(v)) return false;
            char* end = nullptr;
            o.maxMs = std::strtoll(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || o.maxMs < 0) {
                error = "--max-ms needs a number of milliseconds, not \"" + v + "\"";
                return false;
            }
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    if (o.help || o.version) return true;
    if (o.headless && !o.recordFile.empty()) {
        error = "--record needs the real window, not --headless";
        return false;
    }
    if (!o.headless && (!o.inputScript.empty() || o.maxMs >= 0 || o.clockStartMs != 0)) {
        error = "--input, --max-ms and --clock-start need --headless";
        return false;
    }
    if (!o.headless && (!o.netFile.empty() || !o.date.empty() || !o.mixAudio.empty() || o.loopbackNet)) {
        error = "--net, --net-loopback, --date and --mix-audio need --headless";
        return false;
    }
    if (o.loopbackNet && !o.netFile.empty()) {
        error = "--net and --net-loopback exclude each other";
        return false;
    }
    return true;
}

int Main(const GameDescription& game, const LaunchOptions& options) {
    // Before anything opens or writes: packagers and players ask this of an
    // installed copy with no display and no user folder.
    if (options.version) {
        std::fputs(LaunchVersion, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    SetGame(game);
    g_launch = options;
    // The program changes directory as it loads; files named on the command
    // line stay where the user meant them.
    if (!g_launch.frameLog.empty() && g_launch.frameLog[0] != '/')
        g_launch.frameLog = plat::CurrentDir() + "/" + g_launch.frameLog;
    plat::StartOptions start;
    start.backend = options.headless ? plat::Backend::Headless : plat::Backend::Real;
    start.inputScript = options.inputScript;
    start.maxMs = options.maxMs;
    start.recordFile = options.recordFile;
    start.clockStartMs = options.clockStartMs;
    start.netFile = options.netFile;
    start.loopbackNet = options.loopbackNet;
    start.dateEpoch = options.date;
    start.mixAudioFile = options.mixAudio;
    if (!plat::Start(start)) {
        if (options.headless)
            std::fprintf(stderr, "zandrop: %s\n", plat::LastError().c_str());
        else
            std::fprintf(stderr,
                         "zandrop: cannot open the game window: %s. Run it inside a desktop session, "
                         "or without a display use: zandrop --headless --input FILE\n",
                         plat::LastError().c_str());
        return 2;
    }

    plat::InstallTerminationHandler();

    // 1-2: title, tables with their initial values, hidden system pointer.
    plat::SetWindowTitle(WindowTitle());
    ResetProcessState();
    ResetDisplayState();
    ResetGameState();
    ResetFrameState();
    SetUpOnline(options, Game().week);
    HidePointer();
    // The schedule starts from the clock: a clock that reads past 2^31 (a
    // machine up for 25 days) would otherwise put the first frame's due time
    // half a wrap away.
    LastFrameTime = int(ClockMs());
    FrameDue = double(uint32_t(LastFrameTime));
    // 3-4: joysticks, then the default controls and settings.
    DiscoverJoysticks();
    SetDefaultControls();
    SetDefaultSettings();
    // 5: the scrambling key, before anything that could load scores.
    g_debugToStderr = options.debugChannel;
    BuildDefaultKey(Game().title1 + " " + Game().title2, Game().tagline, Game().week);
    // 6-7: the log, next to the settings in "Files/". Every folder is known
    // by its absolute path from here on, and missing ones are created, so
    // nothing is ever written outside the player's "Files/".
    ResolveStartupPaths();
    plat::ChangeDir(DataFilesPath());
    if (!FilesPath().empty()) OpenLog(FilesPath() + "Debug.txt");
    WriteBanner();
    // 8-10: audio drivers, settings file, driver choice.
    AudioDriverNames = plat::AudioDrivers();
    if (AudioDriverNames.size() > 100) AudioDriverNames.resize(100);
    ReadSetup();
    ChooseAudioDriver();
    // 11-12
    WriteLog("\tRequested Resolution : " + std::to_string(Settings[SET_WIDTH]) + "x" +
             std::to_string(Settings[SET_HEIGHT]));
    WriteLog("\tSetup Loaded");
    WriteLog("");
    WriteLog("Grabbing Previous Scores");
    WriteLog("");
    plat::ChangeDir(GamePath());
    // 13: headless runs inflate it here, in line: their clock advances per
    // reading, and a reading on a worker would move every later frame of a
    // recorded run. A real display inflates it on a worker during the
    // splash's hold below, where it takes nothing from the window's opening
    // and the loading, and collects it before the front end, its first user.
    const bool inflateInHold = plat::Active() != plat::Backend::Headless;
    if (!inflateInHold) LoadWordBankAtStartup();
    // 14-15
    uint32_t splashStart = ClockMs();
    if (!ApplyDisplayMode()) {
        std::fprintf(stderr, "zandrop: cannot open a %dx%d display: %s\n", DisplayWidth, DisplayHeight,
                     plat::LastError().c_str());
        CloseLog();
        plat::Stop();
        return 3;
    }
    if (inflateInHold) StartWordBankLoad();
    // Loading's scratch (decoded files, the driver's compiler) is freed by
    // now; hand the pages back rather than carry them through the run.
    plat::TrimHeap();
    // 16-19
    StartMode = 0;
    GameState = 0;
    WriteLog("Finished Loading");
    // The splash stays up at least 2.5 s. Unsigned difference: the hold
    // works across the clock wrapping. A close request waits in the input
    // tables for the front end's first frame; a termination cuts it short.
    while (ClockMs() - splashStart < 2500 && !plat::TerminationRequested()) {
        SleepMs(1);
        PumpInput();
    }
    FinishWordBankLoad();
    Difficulty = 1;

    ResetFrontEnd();
    StartTitleMusic();
    g_frameStats = FrameStats{};  // the pacing figures cover the front end only
    while (!FrontEndDone) FrontEndFrame();
    ExitScreen();
}

}  // namespace wf
