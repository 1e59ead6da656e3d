// The factory's objects and the steps that move, draw and retire them.
#include "game/objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/display_state.h"
#include "app/game_state.h"
#include "audio/effects.h"
#include "core/display_size.h"
#include "render/draw_layer.h"

namespace zandrop {

using wf::DrawSprite;
using wf::PlayEffect;
using wf::VirtualWidth;

int Rand(int a, int b) { return wf::RandomInt(a, b); }
float Rnd(float a, float b) { return wf::RandomFloat(a, b); }

wf::TImage* GameLogo = nullptr;
wf::TImage* GameSheet = nullptr;
wf::TImage* HeroSheet = nullptr;
wf::TImage* TntLogo = nullptr;
wf::TImage* BoxImage = nullptr;

int Grid[GridRows][GridCols];
std::vector<Crate> CrateList;
std::vector<FreedPet> PetList;
std::vector<Debris> DebrisList;

int TntShipped, PetsShipped, PetsRescued, GameScore, BadgeBits;
int GameStats[31];
int GameOver;
int SpawnTimer = 120, SpawnInterval = 600;
bool FirstCrate = true;
int AnimCounter;
bool TntHit;

int CraneX, CraneTargetX, CraneY = 64, CraneLoad, DropNow;
bool CraneBusy;

int PlayerX, Facing, Swing, WalkFrame, FrameBase, MoveFrom = -16, MoveTo = -16;

namespace {

constexpr float kRadians = 3.14159265358979f / 180.0f;

// Columns a belt row spans on screen, kept inside the grid whatever the
// virtual width.
int LastColumn() { return std::clamp(VirtualWidth / 32, 0, GridCols - 1); }

void FillRow(int row, int kind) {
    for (int c = 0; c < GridCols; ++c) Grid[row][c] = kind;
}

// Two hatches at random columns of a belt row (they may fall on one column).
void CutHatches(int row, int kind) {
    // Three columns short of the screen's last, capped at the grid and at least 2 so Rand(2, hi)
    // has a range: width 1280 gives 37, width 64 gives 2.
    const int hi = std::max(2, std::min(VirtualWidth / 32 - 3, GridCols - 1));
    for (int i = 0; i < 2; ++i) Grid[row][Rand(2, hi)] = kind;
}

// The crate a floor pass pushes: the player walked into it this frame.
bool Push(Crate& c) {
    // A left step from 400 to 394 catches a crate centred between 368 and 378 and sets it to 368.
    if (Facing == -1 && MoveFrom - 32 < c.x && c.x < MoveTo - 16) {
        c.x = MoveFrom - 32;
        return true;
    }
    // A right step from 400 to 406 catches a crate between 416 and 438 and puts it at 432.
    if (Facing != -1 && MoveFrom + 16 < c.x && c.x < MoveTo + 32) {
        c.x = MoveTo + 26;
        return true;
    }
    return false;
}

// Rate and volume drawn in this order, whatever order a compiler gives
// arguments: a replay must draw the same numbers.
void PlayPush(float rateLow) {
    const float rate = Rnd(rateLow, 1.2f);
    const float volume = Rnd(0.4f, 0.7f);
    PlayEffect(7, rate, volume, 0);
}

// AddDebris draws seven random numbers a piece, so one shatter takes 84 draws from the generator
// that spawns and relays share.
void Shatter(const Crate& c) {
    for (int i = 0; i < 12; ++i) AddDebris(c.x, c.y);
}

// Drops the records marked by `gone` from `list`, keeping the others in order.
template <class T>
void Sweep(std::vector<T>& list, const std::vector<char>& gone) {
    // Compacts in one pass; `gone` holds an entry for each record, sized from the list before the
    // caller's loop.
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (!gone[i]) list[kept++] = list[i];
    list.resize(kept);
}

}  // namespace

int BeltFrame(int kind, int a) {
    switch (kind) {
    case CELL_LEFT: return 32 + a;
    case CELL_LEFT_HATCH: return 40 + a;
    case CELL_RIGHT: return 48 + a;
    case CELL_RIGHT_HATCH: return 56 + a;
    default: return -1;
    }
}

void LayGrid() {
    for (auto& row : Grid)
        for (int& cell : row) cell = CELL_EMPTY;
    // Row 26 is the floor under FloorY (800 is row 25), so a crate in row 25 reads CELL_FLOOR
    // below it and rests.
    FillRow(6, CELL_LEFT);
    FillRow(12, CELL_LEFT);
    FillRow(9, CELL_RIGHT);
    FillRow(26, CELL_FLOOR);
    Grid[6][16] = CELL_LEFT_HATCH;
    Grid[9][24] = CELL_RIGHT_HATCH;
    Grid[12][3] = CELL_LEFT_HATCH;
}

int StartInterval(int difficulty) {
    switch (difficulty) {
    case 0: return 1000;
    case 2: return 400;
    default: return 600;
    }
}

void ResetObjects() {
    GameScore = BadgeBits = 0;
    std::fill(std::begin(GameStats), std::end(GameStats), 0);
    TntShipped = PetsShipped = PetsRescued = 0;
    GameOver = 0;
    TntHit = false;
    CraneX = CraneTargetX = VirtualWidth / 2;
    CraneY = 64;
    CraneLoad = DropNow = 0;
    CraneBusy = false;
    CrateList.clear();
    DebrisList.clear();
    PetList.clear();
    // With FirstCrate set, the first crate waits the full 120 frames even though the list is
    // empty.
    SpawnTimer = 120;
    SpawnInterval = StartInterval(wf::Difficulty);
    FirstCrate = true;
    AnimCounter = 0;
    LayGrid();
    PlayerX = VirtualWidth / 2;
    Swing = WalkFrame = FrameBase = 0;
    MoveFrom = MoveTo = -16;
}

void CraneStep() {
    // DropNow lasts one frame: unless CrateStep hands it to an empty crate in that frame, this
    // line clears it and the load is lost.
    DropNow = 0;
    // An empty busy crane rises 2 a frame; past -64 it loads from Rand(1, 5) with 5 folded into 4,
    // so TNT comes two times in five, each pet kind one in five.
    if (CraneLoad == 0 && CraneBusy) {
        CraneY -= 2;
        if (CraneY < -64) {
            CraneLoad = Rand(1, 5);
            if (CraneLoad == 5) CraneLoad = 4;
            if (CraneLoad == 4) {
                PlayEffect(2, 1, 1, 0);
            } else {
                const int effect = Rand(CraneLoad * 10 + 1, CraneLoad * 10 + 3);
                PlayEffect(effect, Rnd(0.8f, 1.2f), 1, 0);
            }
        }
    }
    // CraneY starts at 64 and only moves by 2, so it stays even and reaches 128 exactly, which the
    // equality test below needs.
    if (CraneLoad > 0 && CraneY < 128) CraneY += 2;
    // The load is held at 128 until the crane is within 12 of its target.
    if (CraneY == 128 && CraneBusy && std::abs(CraneTargetX - CraneX) < 12) {
        DropNow = CraneLoad;
        CraneLoad = 0;
    }
    if (!CraneBusy) {
        CraneTargetX = VirtualWidth / 2;
        if (CraneY < 64) CraneY += 2;
        if (CraneY > 68) CraneY -= 2;
    }
}

void MoveAndDrawCrane() {
    // At most 8 a frame and never past the target: from 400 toward 405 it stops at 405.
    if (CraneX < CraneTargetX) CraneX = std::min(CraneX + 8, CraneTargetX);
    else if (CraneX > CraneTargetX) CraneX = std::max(CraneX - 8, CraneTargetX);
    for (int j = -8; j <= 0; ++j) DrawSprite(GameSheet, CraneX, CraneY + 32 * j, 29, SpriteCounter);
    DrawSprite(GameSheet, CraneX, CraneY + 32, CraneLoad > 0 ? 30 : 31, SpriteCounter);
    switch (CraneLoad) {
    case 1: DrawSprite(GameSheet, CraneX, CraneY + 16, 16, SpriteCounter); break;
    case 2: DrawSprite(GameSheet, CraneX, CraneY + 18, 20, SpriteCounter); break;
    case 3: DrawSprite(GameSheet, CraneX, CraneY + 14, 24, SpriteCounter); break;
    case 4: DrawSprite(GameSheet, CraneX, CraneY + 32, 28, SpriteCounter); break;
    default: break;
    }
}

void DrawBelts() {
    const int a = AnimCounter / 2;
    for (int r : {6, 9, 12}) {
        for (int c = 0; c <= LastColumn(); ++c) {
            const int kind = c == 0 ? (r == 9 ? CELL_RIGHT : CELL_LEFT) : Grid[r][c];
            const int frame = BeltFrame(kind, a);
            if (frame >= 0) DrawSprite(GameSheet, c * 32, r * 32, frame, SpriteCounter);
        }
    }
}

void SpawnCrates() {
    if (SpawnTimer > 0) --SpawnTimer;
    // The timer stops at 0; a spawn comes when it gets there or, after the first crate, whenever
    // no crate is left.
    if (SpawnTimer != 0 && (FirstCrate || !CrateList.empty())) return;
    SpawnTimer = SpawnInterval;
    // Each spawn shortens the next wait by ten per difficulty step, never below 150: at difficulty
    // 2 the waits go 400, 380, 360.
    SpawnInterval = std::max(150, SpawnInterval - wf::Difficulty * 10);
    Crate c;
    c.x = Rand(100, VirtualWidth - 132);
    c.y = -32;
    c.oy = 8;
    c.icon = Rand(0, 15);
    CrateList.push_back(c);
    FirstCrate = false;
}

void CrateStep() {
    CraneTargetX = VirtualWidth / 2;
    CraneBusy = false;
    const int columns = VirtualWidth / 32;
    std::vector<char> gone(CrateList.size(), 0);
    for (size_t i = 0; i < CrateList.size(); ++i) {
        Crate& c = CrateList[i];
        c.y += c.oy;
        const int cx = c.x / 32, cy = c.y / 32;
        // Row 5 sits just above the top belt, row 6: falling stops there unless the checks below
        // find a loaded crate over a hatch.
        if (cy == 5) c.oy = 0;
        if (cy >= 0 && cy < GridRows - 1) {
            // Column 1 tells whether the row below is belt or floor (1 to 9) and which way it
            // runs; the cell under the crate only decides landing or falling through.
            const int k = Grid[cy + 1][1];
            if (k > 0 && k < 10) {
                if (cx >= 0 && cx < columns && cx < GridCols) {
                    const int below = Grid[cy + 1][cx];
                    // A loaded crate over a hatch (above 10) falls on; over plain belt or floor,
                    // or while empty, it lands and snaps to its row's top: y 168 becomes 160.
                    if (below > 10 && c.has > 0) c.oy = 8;
                    if (below < 10 || c.has == 0) {
                        if (c.oy > 0) PlayEffect(3);
                        c.oy = 0;
                        c.y = cy * 32;
                    }
                }
                // Past the grid's last column there is no cell to read: such
                // a crate rests like one off the screen's side.
                if (cx < 0 || cx > columns || cx >= GridCols) c.oy = 0;
            }
            if (k == CELL_LEFT || k == CELL_LEFT_HATCH) c.x -= 2;
            else if (k == CELL_RIGHT || k == CELL_RIGHT_HATCH) c.x += 2;
        }
        if (c.has == 0) {
            CraneTargetX = c.x - 16;
            CraneBusy = true;
            // One load fills one crate: two empty crates under the hook
            // would otherwise both take the same drop.
            if (std::abs(CraneX - c.x) < 16 && DropNow > 0) {
                c.has = DropNow;
                DropNow = 0;
            }
        }
        // A floor crate past either screen edge is shipped: pet crates count towards the three
        // that end the game, TNT towards the score, an empty crate vanishes uncounted.
        if (c.y == FloorY && (c.x < 0 || c.x > VirtualWidth)) {
            if (c.has >= 1 && c.has <= 3) {
                ++PetsShipped;
                PlayEffect(6);
            } else if (c.has == 4) {
                ++TntShipped;
                PlayEffect(5);
            }
            gone[i] = 1;
            continue;
        }
        if (c.x < -32) c.x += VirtualWidth + 64;
        else if (c.x > VirtualWidth + 32) c.x -= VirtualWidth + 64;
        DrawSprite(GameSheet, c.x - 16, c.y, c.icon, SpriteCounter);
    }
    Sweep(CrateList, gone);
}

void RelayBelts() {
    // Rand(0, 500) has 501 outcomes, so each belt row is relaid with fresh hatches in one frame
    // out of 501.
    const int n = Rand(0, 500);
    if (n == 6 || n == 12) {
        FillRow(n, CELL_LEFT);
        CutHatches(n, CELL_LEFT_HATCH);
    } else if (n == 9) {
        FillRow(9, CELL_RIGHT);
        CutHatches(9, CELL_RIGHT_HATCH);
    }
}

void PlayerStep(const PlayerInput& input) {
    // A swing lasts 14 frames, Swing counting up to 15 and resetting, and doubles as the body
    // frame from 16 on.
    if (Swing > 0) {
        ++Swing;
        WalkFrame = Swing;
        FrameBase = 16;
        if (Swing >= 15) Swing = 0;
    }
    wf::SetZoom(Facing == -1 ? -1.0f : 1.0f, 1.0f);
    // The hammer turns 20 degrees a swing frame and shows from swing 5 to 14, 100 to 280 degrees.
    const float a = float(Swing * 20);
    const float s = std::sin(a * kRadians), co = std::cos(a * kRadians);
    // FrameBase here was set by the previous frame's HammerAndPush (8 while pushing) or by the
    // swing above (16).
    const int body = WalkFrame / 2 + FrameBase;
    if (Facing != -1) {
        DrawSprite(HeroSheet, PlayerX - 16, FloorY, body, SpriteCounter);
        if (Swing > 4) {
            wf::SetAngle(a);
            DrawSprite(HeroSheet, int(float(PlayerX) - 16 - 16 * s), int(float(FloorY) + 20 * co), 25, SpriteCounter);
            wf::SetAngle(0);
        }
    } else {
        DrawSprite(HeroSheet, PlayerX + 16, FloorY, body, SpriteCounter);
        if (Swing > 4) {
            wf::SetAngle(-a);
            DrawSprite(HeroSheet, int(float(PlayerX) + 16 + 16 * s), int(float(FloorY) + 20 * co), 25, SpriteCounter);
            wf::SetAngle(0);
        }
    }

    MoveFrom = MoveTo = -16;
    // A swing starts only when none runs, and from its first frame the player cannot walk.
    if (input.action && Swing == 0) {
        Swing = 1;
        WalkFrame = 0;
        PlayEffect(8);
    }
    if (Swing != 0) return;
    // Both directions may apply: right runs second, so holding both returns the player to where it
    // began, facing right, with only the right step recorded.
    if (input.left && PlayerX > 16) {
        MoveFrom = PlayerX;
        MoveTo = PlayerX - 6;
        ++WalkFrame;
        Facing = -1;
        PlayerX = MoveTo;
    }
    if (input.right && PlayerX < VirtualWidth - 16) {
        MoveFrom = PlayerX;
        MoveTo = PlayerX + 6;
        ++WalkFrame;
        Facing = 1;
        PlayerX = MoveTo;
    }
    if (!input.left && !input.right) WalkFrame = 0;
    if (WalkFrame > 15) WalkFrame = 0;
}

void HammerAndPush() {
    FrameBase = 0;
    bool smashed = false;
    TntHit = false;
    std::vector<char> gone(CrateList.size(), 0);
    const bool striking = Swing > 6;
    for (size_t i = 0; i < CrateList.size(); ++i) {
        Crate& c = CrateList[i];
        // First pass: floor crates without TNT, each within 48 smashed by the same swing; TNT
        // waits for the second pass, which runs only if nothing broke here.
        if (c.y != FloorY || c.has >= 4) continue;
        if (std::abs(c.x - PlayerX) < 48 && striking) {
            FreedPet pet;
            pet.x = c.x;
            pet.y = c.y;
            pet.n = c.has;
            pet.xs = Rand(0, 1) == 0 ? -2 : 2;
            PetList.push_back(pet);
            PlayEffect(c.has * 10 + 4);
            ++PetsRescued;
            c.has = 0;
            PlayEffect(9);
            Shatter(c);
            gone[i] = 1;
            smashed = true;
            continue;
        }
        if (Push(c)) {
            FrameBase = 8;
            PlayPush(0.5f);
        }
    }
    if (!smashed) {
        for (size_t i = 0; i < CrateList.size(); ++i) {
            Crate& c = CrateList[i];
            if (c.y != FloorY || c.has != 4) continue;
            // smashed in the test lets one swing set off at most one TNT crate; later ones are
            // still pushed.
            if (std::abs(c.x - PlayerX) < 48 && striking && !smashed) {
                TntHit = true;
                smashed = true;
                c.has = 0;
                PlayEffect(9);
                PlayEffect(4);
                Shatter(c);
                gone[i] = 1;
                continue;
            }
            if (Push(c)) {
                FrameBase = 8;
                PlayPush(0.7f);
            }
        }
    }
    Sweep(CrateList, gone);
    // A hit ends the swing at once, so a swing breaks crates in one frame only.
    if (smashed) Swing = 0;
}

void AddDebris(int x, int y) {
    Debris d;
    d.x = x + Rand(-16, 16);
    d.y = y + Rand(-16, 16);
    // Speeds are multiples of 6; zero is forced to -6 on each axis, so every piece moves both
    // ways, ys from -36 to 6 sending most upward.
    d.xs = Rand(-6, 6) * 6;
    if (d.xs == 0) d.xs = -6;
    d.ys = Rand(-6, 1) * 6;
    if (d.ys == 0) d.ys = -6;
    d.n = Rand(26, 31);
    d.r = Rand(1, 360);
    d.rs = Rand(-8, 8);
    DebrisList.push_back(d);
}

void FreedPetStep() {
    std::vector<char> gone(PetList.size(), 0);
    for (size_t i = 0; i < PetList.size(); ++i) {
        FreedPet& p = PetList[i];
        // The tick wraps at 16, so ns/4 picks one of four frames per kind: kind 2 shows frames 20
        // to 23.
        if (++p.ns >= 16) p.ns = 0;
        p.x -= p.xs;
        const int frame = p.n * 4 + p.ns / 4 + 12;
        if (p.xs > 0) {
            wf::SetZoom(-1, 1);
            DrawSprite(GameSheet, p.x - 16, p.y, frame, SpriteCounter);
        } else {
            wf::SetZoom(1, 1);
            DrawSprite(GameSheet, p.x + 16, p.y, frame, SpriteCounter);
        }
        if (p.x < -32 || p.x > VirtualWidth + 32) gone[i] = 1;
    }
    wf::SetZoom(1, 1);
    Sweep(PetList, gone);
}

void DebrisStep() {
    std::vector<char> gone(DebrisList.size(), 0);
    for (size_t i = 0; i < DebrisList.size(); ++i) {
        Debris& d = DebrisList[i];
        d.x += d.xs;
        d.y += d.ys;
        d.r += d.rs;
        // Speeds never change, so each piece flies straight until 32 past a screen edge, where it
        // is dropped before drawing.
        if (d.x < -32 || d.y < -32 || d.x > VirtualWidth + 32 || d.y > wf::VirtualHeight + 32) {
            gone[i] = 1;
            continue;
        }
        wf::SetAngle(float(d.r));
        DrawSprite(HeroSheet, d.x, d.y, d.n, SpriteCounter);
    }
    wf::SetAngle(0);
    Sweep(DebrisList, gone);
}

}  // namespace zandrop
