/*
 * Renders one job offline: the job is checked first, then the headless platform starts with its
 * mix going to the job's file, settings, effects and music are reset, and the pattern plays frame
 * by frame. Every path after Start resets music and effects and stops the platform.
 */
#include "audio/music_render.h"

#include "audio/effects.h"
#include "audio/music.h"
#include "core/settings.h"
#include "platform/platform.h"

namespace wf {

bool RenderMusic(const MusicRenderJob& job, std::string& why) {
    if (job.seconds < 1 || job.seconds > MusicRenderMaxSeconds) {
        why = "the length must be 1 to " + std::to_string(MusicRenderMaxSeconds) + " seconds";
        return false;
    }
    if (job.gameFolder.empty() || job.gameFolder.front() != '/' || job.out.empty() || job.out.front() != '/') {
        why = "the game folder and the output need absolute paths";
        return false;
    }
    plat::StartOptions options;
    options.backend = plat::Backend::Headless;
    options.mixAudioFile = job.out;
    if (!plat::Start(options)) {
        why = plat::LastError();
        return false;
    }
    SetDefaultSettings();
    ResetEffects();
    ResetMusic();
    bool ok = false;
    if (!plat::ChangeDir(job.gameFolder)) {
        why = "no game folder " + job.gameFolder;
    } else {
        LoadMusicSamples();
        StartMusic(job.name, job.seed, job.period);
        // A MusicPlaying still 0 after StartMusic is taken as a missing pattern file.
        if (Music.MusicPlaying == 0) {
            why = "no music/" + job.name + ".ini in " + job.gameFolder;
        } else {
            // Frames fall every 1000/60 ms of virtual time from the start.
            const uint32_t start = plat::ClockMs();
            const int frames = job.seconds * 60;
            for (int f = 1; f <= frames; ++f) {
                // Each due time counts from the start, not the previous frame, so rounding never
                // adds up: frame 1 is due at start+16, frame 3 at start+50, frame 60 at
                // start+1000.
                const uint32_t due = start + uint32_t(int64_t(f) * 1000 / 60);
                const uint32_t now = plat::ClockMs();
                // The signed difference stays right across clock wraparound; a late frame does not
                // sleep.
                if (int32_t(due - now) > 0) plat::SleepMs(int(due - now));
                UpdateMusic();
            }
            // The mix length is given in ms: 10 seconds gives 10000.
            ok = plat::FinishAudioMix(int64_t(job.seconds) * 1000, &why);
        }
    }
    if (!ok) plat::CancelAudioMix();  // a failed render leaves no file behind
    ResetMusic();
    ResetEffects();
    plat::Stop();
    return ok;
}

}  // namespace wf
