/*
 * Passes seed -1 and TitleMusicPeriod to StartMusic, so each step lasts half that period.
 */
#include "app/title_music.h"

#include "audio/music.h"
#include "audio/music_render.h"

namespace wf {

void StartTitleMusic() {
#if WF_TITLE_MUSIC
    StartMusic("title", -1, TitleMusicPeriod);
#endif
}

void StopTitleMusic() {
#if WF_TITLE_MUSIC
    StopMusic();
#endif
}

}  // namespace wf
