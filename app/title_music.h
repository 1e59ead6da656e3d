// The front end's music: the "title" piece from a clock seed while the
// front end shows, silent during a game. Built in with WF_TITLE_MUSIC (on by
// default); without it both calls do nothing.
#pragma once

namespace wf {

void StartTitleMusic();
void StopTitleMusic();

}  // namespace wf
