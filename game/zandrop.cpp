// One game of Quillan's Zandrop from set-up to the score record, its media
// loader, and the description the game's main hands to the framework.
#include "game/zandrop.h"

#include <initializer_list>
#include <string>

#include "app/display_mode.h"
#include "app/frame.h"
#include "app/game_state.h"
#include "app/paths.h"
#include "audio/effects.h"
#include "audio/music.h"
#include "core/display_size.h"
#include "core/log.h"
#include "core/text.h"
#include "game/identity.h"
#include "platform/platform.h"
#include "render/controls.h"
#include "render/draw_layer.h"
#include "render/services.h"
#include "render/text.h"
#include "scores/name_entry.h"
#include "scores/stored_scores.h"

namespace zandrop {

namespace {

// The score record's level and flags: this game has neither.
constexpr int GameLevel = 0;
constexpr int GameFlagBits = 0;
constexpr int GameOverPauseMs = 1500;
constexpr int TestNoticeKey = 49;  // the digit 1

// Every effect a game can play: crane loads, landing, smash, shipping,
// push, swing, break, and the rescue of each kind.
constexpr int kGameEffects[] = {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34};

std::string GameFile(const std::string& name) { return wf::PathsKnown() ? wf::GamePath() + name : name; }

// A missing picture is silent in the image loader; a game that is playable
// without one still says once which one it lacks. Named with the game
// folder: the shared assets have a "logo.png" of their own.
wf::TImage* LoadLogged(wf::TImage* image, const std::string& name) {
    if (!image) {
        const bool there = wf::plat::Exists(GameFile(name));
        wf::WriteLog("\t" + wf::GameFolderName() + name +
                     (there ? " could not be loaded (damaged or too large)" : " is missing"));
    }
    return image;
}

void ReplaceImage(wf::TImage*& slot, wf::TImage* image) {
    wf::FreeImage(slot);
    slot = image;
}

const wf::TImage* TitleImage() { return GameLogo; }

}  // namespace

// Sleeps a millisecond a round and pumps the window's events, so a close or
// a termination is seen while it lasts.
void PauseAfterGame() {
    const uint32_t start = wf::ClockMs();
    while (!wf::plat::TerminationRequested() && wf::ClockMs() - start < uint32_t(GameOverPauseMs)) {
        wf::SleepMs(1);
        wf::PumpInput();
    }
}

namespace {

void HudLabels(int y) {
    using wf::VirtualWidth;
    const std::pair<float, const char*> labels[] = {
        {0.2f, "TNT Shipped"}, {0.6f, "Pets Shipped"}, {0.4f, "Pets Rescued"}, {0.8f, "Score"}};
    // Where the fonts are large for the virtual width (4:3 displays) the
    // labels would run into each other: each keeps to its fifth of the width.
    const int room = VirtualWidth / 5 - 16;
    for (const auto& [f, text] : labels)
        wf::DrawTextFitted(int(float(VirtualWidth) * f), y, text, wf::ALIGN_CENTRE, wf::ALIGN_CENTRE, room);
}

void HudValue(float f, int value, int r, int g, int b) {
    wf::SetTint(float(r), float(g), float(b));
    wf::DrawTextAligned(int(float(wf::VirtualWidth) * f), 704, std::to_string(value), wf::ALIGN_CENTRE,
                        wf::ALIGN_CENTRE);
}

void GameOverText(int spread, int r, int g, int b) {
    const int cx = wf::VirtualWidth / 2, cy = wf::VirtualHeight / 2;
    for (int dx = -spread; dx <= spread; ++dx) {
        for (int dy = -spread; dy <= spread; ++dy) {
            wf::ResetDrawState();
            wf::SelectFixedFont(5);
            wf::SetTint(float(r), float(g), float(b), 1.0f);
            wf::DrawTextAligned(cx + dx, cy + dy, "Game Over", wf::ALIGN_CENTRE, wf::ALIGN_CENTRE);
        }
    }
}

PlayerInput ReadPlayerInput() {
    PlayerInput input;
    input.left = wf::PlayerControlHeld(3, 1) != 0;
    input.right = wf::PlayerControlHeld(5, 1) != 0;
    input.action = wf::PlayerControlHeld(10, 1) != 0;
    return input;
}

}  // namespace

void LoadGameImages() {
    wf::RunEngineTest(60, 2);
    wf::LoadMusicSamples();
    ReplaceImage(GameLogo, LoadLogged(wf::LoadImageFile(GameFile("logo.png"), 3), "logo.png"));
    ReplaceImage(GameSheet, LoadLogged(wf::LoadImageStrip(GameFile("gfx.png"), 32, 32, 0, 256, 3), "gfx.png"));
    ReplaceImage(HeroSheet,
                 LoadLogged(wf::LoadImageStrip(GameFile("quillan.png"), 32, 32, 0, 32, 3), "quillan.png"));
    ReplaceImage(TntLogo, LoadLogged(wf::LoadImageFile(GameFile("tntlogo.png"), 3), "tntlogo.png"));
    ReplaceImage(BoxImage, LoadLogged(wf::LoadImageFile(GameFile("box.png"), 2), "box.png"));
    // A damaged sound is logged by the sound loader itself; one that is not
    // there at all only here.
    for (int n : kGameEffects) {
        const std::string name = wf::ThreeDigits(n) + ".wav";
        if (wf::EffectBank[n] == 0 && !wf::plat::Exists(GameFile(name)))
            wf::WriteLog("\t" + wf::GameFolderName() + name + " is missing");
    }
}

void StartGame() {
    wf::SeedRandom(wf::ClockMs());
    ResetObjects();
}

void DrawHud() {
    using wf::VirtualWidth;
    DrawSprite(TntLogo, VirtualWidth / 2 - 384, 320, 0, SpriteCounter);
    wf::SelectFont(2, 4);
    for (float f : {0.2f, 0.4f, 0.6f, 0.8f}) DrawSprite(BoxImage, int(float(VirtualWidth) * f) - 64, 672, 0, SpriteCounter);
    wf::SetTint(0, 0, 0);
    HudLabels(642);
    wf::SetTint(200, 0, 0);
    HudLabels(640);
    HudValue(0.2f, TntShipped, 0, 255, 0);
    HudValue(0.8f, GameScore, 0, 255, 0);
    HudValue(0.4f, PetsRescued, 255, 255, 0);
    HudValue(0.6f, PetsShipped, 255, 0, 0);
}

void GameFrame(const PlayerInput& input) {
    using wf::ResetDrawState;
    wf::BeginFrame(1);
    CraneStep();

    ResetDrawState();
    wf::SetBackdropTarget(0.1f, 0.3f, 0.6f);
    wf::DrawBackdrop();
    ResetDrawState();

    DrawHud();

    ResetDrawState();
    if (++AnimCounter >= 16) AnimCounter = 0;
    ResetDrawState();
    DrawBelts();

    MoveAndDrawCrane();
    SpawnCrates();
    CrateStep();
    RelayBelts();

    for (int k = 0; k <= 120; k += 10) {
        wf::SetTint(float(200 - k), float(200 - k), float(200 - k));
        wf::DrawRect(0, float(832 + k), float(wf::VirtualWidth), 10);
    }
    ResetDrawState();

    PlayerStep(input);
    HammerAndPush();

    GameScore = TntShipped + PetsRescued - PetsShipped;
    ResetDrawState();

    FreedPetStep();
    DebrisStep();
    ResetDrawState();

    if (TntHit) {
        wf::SetTint(255, 255, 255, 0.8f);
        wf::DrawRect(0, 0, float(wf::VirtualWidth), float(wf::VirtualHeight));
        ResetDrawState();
        GameOver = 1;
    }
    // Two pet crates can leave in one frame: from 2 straight to 4 still ends it.
    if (PetsShipped >= 3) GameOver = 1;
    if (wf::KeyPresses(TestNoticeKey) > 0) wf::ShowNotice("This is a Test Comment", 1);
}

void DrawGameOver() {
    wf::Flip(0);
    GameOverText(3, 255, 255, 255);
    GameOverText(2, 8, 8, 8);
    GameOverText(0, 255, 255, 0);
    wf::Flip(0);
}

void PlayGame() {
    StartGame();
    while (GameOver == 0) {
        GameFrame(ReadPlayerInput());
        if (wf::EndFrame(0) == 99) GameOver = 99;
        if (GameOver != 0) DrawGameOver();
    }

    // For whoever replays a run: how this game ended, on the debug channel.
    wf::DebugLine("game over " + std::to_string(GameOver) + (TntHit ? " tnt-hammered" : "") + " tnt-shipped " +
                  std::to_string(TntShipped) + " pets-rescued " + std::to_string(PetsRescued) + " pets-shipped " +
                  std::to_string(PetsShipped));
    PauseAfterGame();
    wf::GameState = 0;
    wf::EnterName(&wf::EndFrame);

    wf::Scores record;
    record.Score = GameScore;
    record.Badges = BadgeBits;
    for (int i = 1; i <= 30; ++i) record.Best[size_t(i)] = GameStats[i];
    record.Level = GameLevel;
    record.GameMode = wf::Difficulty;
    record.GameFlags = GameFlagBits;
    record.Quit = GameOver == 99 ? 1 : 0;
    wf::RecordScore(record);
}

wf::GameDescription Description() {
    wf::GameDescription game;
    game.week = Week;
    game.title1 = Title1;
    game.title2 = Title2;
    game.tagline = Tagline;
    game.loadImages = &LoadGameImages;
    game.playOneGame = &PlayGame;
    game.titleImage = &TitleImage;
    return game;
}

}  // namespace zandrop
