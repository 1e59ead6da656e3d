// The music: its samples, loaded with each display, and the tick EndFrame
// gives it once per frame.
#pragma once

namespace wf {

void LoadMusicSamples();
void MusicTick();

}  // namespace wf
