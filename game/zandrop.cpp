#include "game/zandrop.h"

namespace zandrop {

namespace {
// Not built yet: the game has no images of its own; the shared assets are
// all a display needs so far.
void LoadGameImages() {}
}  // namespace

wf::GameDescription Description() {
    wf::GameDescription game;
    game.week = 262;
    game.title1 = "Quillan's";
    game.title2 = "Zandrop";
    game.tagline = "Hammer the crates, free the pets, ship all the TNT!";
    game.loadImages = &LoadGameImages;
    // No play function yet: the front end offers no game to start.
    game.playOneGame = nullptr;
    return game;
}

}  // namespace zandrop
