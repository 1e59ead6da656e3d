// Renders a piece of music offline: the sequencer runs on the headless
// back end's virtual clock at 60 frames a second, its channels mixed in
// software into a 44.1 kHz 16-bit stereo WAV file. The same job always gives
// the same bytes.
#pragma once

#include <string>

namespace wf {

// What the title screen asks for: a step of 130 ms.
constexpr int TitleMusicPeriod = 260;
constexpr int MusicRenderMaxSeconds = 600;

struct MusicRenderJob {
    std::string gameFolder;  // absolute; holds music/
    std::string name;        // music/NAME.ini
    int seed = 0;
    int seconds = 0;         // 1..MusicRenderMaxSeconds
    int period = TitleMusicPeriod;
    std::string out;         // absolute path of the WAV file
};

// False with the reason when the folder or pattern file is missing, the
// length is out of range or the file cannot be written.
bool RenderMusic(const MusicRenderJob& job, std::string& why);

}  // namespace wf
