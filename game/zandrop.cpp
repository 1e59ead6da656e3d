#include "game/zandrop.h"

#include "game/identity.h"

#include <string>

#include "app/frame.h"
#include "app/game_state.h"
#include "core/display_size.h"
#include "render/common_assets.h"
#include "render/draw_layer.h"
#include "render/services.h"
#include "render/text.h"
#include "scores/stored_scores.h"

namespace zandrop {

namespace {
// Not built yet: the game has no images of its own; the shared assets are
// all a display needs so far.
void LoadGameImages() {}

// PLACEHOLDER until the factory game lands: a game that only lasts. It counts
// down PlaceholderPlayMs of play time (the pause menu's time is not play time),
// scores one point per frame played and records the score.
void PlayPlaceholderGame() {
    using namespace wf;
    GameState = 1;
    Scores result;
    result.GameMode = Difficulty;
    while (true) {
        const int played = int(ClockMs()) - GameStartTime;
        if (played >= PlaceholderPlayMs) break;
        BeginFrame(1);
        ResetDrawState();
        DrawBackdrop();
        SelectFont(1, 6);
        DrawTextFitted(VirtualWidth / 2, VirtualHeight / 2 - 60, "Placeholder game", ALIGN_CENTRE, ALIGN_CENTRE,
                       VirtualWidth - 40);
        SelectFont(2, 4);
        DrawTextFitted(VirtualWidth / 2, VirtualHeight / 2 + 20,
                       "Ends by itself in " + std::to_string((PlaceholderPlayMs - played + 999) / 1000) +
                           " s  -  Escape pauses",
                       ALIGN_CENTRE, ALIGN_CENTRE, VirtualWidth - 40);
        ++result.Score;
        if (EndFrame(0) == 99) {
            result.Quit = 1;
            break;
        }
    }
    RecordScore(result);
}
}  // namespace

wf::GameDescription Description() {
    wf::GameDescription game;
    game.week = Week;
    game.title1 = Title1;
    game.title2 = Title2;
    game.tagline = Tagline;
    game.loadImages = &LoadGameImages;
    game.playOneGame = &PlayPlaceholderGame;
    return game;
}

}  // namespace zandrop
