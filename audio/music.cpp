#include "audio/music.h"

namespace wf {

// Not built yet: there are no music samples to load.
void LoadMusicSamples() {}
// Not built yet: no music plays, so there is nothing to advance.
void MusicTick() {}

}  // namespace wf
