// The factory's rules: the belt grid, the crates, the crane that loads them,
// the player with the hammer, freed pets and debris. Game lifetime: every
// table here is reset by ResetObjects when a game starts, except `Facing`,
// which is kept from game to game. The steps draw as they go (counter 1) and
// run without a window on the headless back end.
#pragma once

#include <vector>

#include "render/services.h"

namespace zandrop {

// ---- chance: integers a..b inclusive and floats a..b, on the framework's
// generator that PlayGame seeds from the clock.
int Rand(int a, int b);
float Rnd(float a, float b);

// ---- game sheets (owned by the open display; null draws nothing)
extern wf::TImage* GameLogo;   // "logo.png", the front end's title
extern wf::TImage* GameSheet;  // "gfx.png", 256 frames of 32x32
extern wf::TImage* HeroSheet;  // "quillan.png", 32 frames of 32x32
extern wf::TImage* TntLogo;    // "tntlogo.png"
extern wf::TImage* BoxImage;   // "box.png"

// ---- the grid
constexpr int GridRows = 101, GridCols = 100;
enum CellKind : int { CELL_EMPTY = 0, CELL_LEFT = 1, CELL_RIGHT = 2, CELL_FLOOR = 4, CELL_LEFT_HATCH = 11,
                      CELL_RIGHT_HATCH = 12 };
extern int Grid[GridRows][GridCols];
constexpr int FloorY = 800;  // where crates rest and the player walks
constexpr int SpriteCounter = 1;

// The game sheet's frame for a belt cell at animation step `a` (0 to 7);
// -1 for a cell that is not a belt.
int BeltFrame(int kind, int a);
void LayGrid();

// ---- records (fields in the layout's order)
struct Crate {
    int x = 0, y = 0;  // x is the centre
    int oy = 0;        // fall speed: 8 falling, 0 resting
    int ox = 0;        // kept for the layout; no rule reads it
    int has = 0;       // 0 empty, 1-3 pet kind, 4 TNT
    int icon = 0;      // game-sheet frame 0-15
};
struct FreedPet {
    int x = 0, y = 0, n = 0;
    int xs = 0;  // the pet moves by -xs each frame
    int ns = 0;  // animation tick 0-15
};
struct Debris {
    int x = 0, y = 0, n = 0;
    int r = 0, rs = 0;  // angle and turn, degrees
    int xs = 0, ys = 0;
};
extern std::vector<Crate> CrateList;
extern std::vector<FreedPet> PetList;
extern std::vector<Debris> DebrisList;

// ---- game counters and timers
extern int TntShipped, PetsShipped, PetsRescued, GameScore, BadgeBits;
extern int GameStats[31];  // elements 1-30
extern int GameOver;       // 0 running, 1 lost, 99 quit from the pause menu
extern int SpawnTimer, SpawnInterval;
extern bool FirstCrate;
extern int AnimCounter;
extern bool TntHit;  // a TNT crate was hammered this frame

// ---- crane
extern int CraneX, CraneTargetX, CraneY, CraneLoad, DropNow;
extern bool CraneBusy;

// ---- player
extern int PlayerX, Facing, Swing, WalkFrame, FrameBase, MoveFrom, MoveTo;

// Player 1's left, right and action controls as held this frame.
struct PlayerInput {
    bool left = false, right = false, action = false;
};

// A new game: counters, crane, lists, timers (by wf::Difficulty), grid and
// player; `Facing` stays.
void ResetObjects();
int StartInterval(int difficulty);

// ---- steps, in the order a frame runs them
void CraneStep();
void MoveAndDrawCrane();
void DrawBelts();
// Counts the spawn timer down and spawns when due (or at once when every
// crate is gone); then moves, lands, loads, ships and draws each crate.
void SpawnCrates();
void CrateStep();
void RelayBelts();
void PlayerStep(const PlayerInput& input);
// Hammer and push against the crates on the floor; sets TntHit.
void HammerAndPush();
void FreedPetStep();
void DebrisStep();
void AddDebris(int x, int y);

}  // namespace zandrop
