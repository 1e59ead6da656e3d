// The factory game's pictures that are composed rather than drawn pixel by
// pixel: the HUD emblem "tntlogo.png", the HUD value box "box.png", the title
// "logo.png", the badge strip "badges.png" and the desktop icon "icon.png".
// They are lettered with the common fonts and reuse the sprite sheets' art.
#pragma once

#include <string>

#include "tools/canvas.h"
#include "tools/logos.h"

namespace wf::tools {

// The HUD draws the emblem's top-left corner at (VirtualWidth / 2 - 384, 320),
// under the lowest belt (y 384 to 416) and above the labels at y 640: the
// picture is 768 wide and its ink sits in the band below the belt.
constexpr int kTntLogoWidth = 768;
constexpr int kTntLogoHeight = 300;
constexpr int kTntLogoInkTop = 104;
// Value boxes: top-left at (x - 64, 672); the value is centred on y 704.
constexpr int kBoxWidth = 128;
constexpr int kBoxHeight = 64;
// The front end centres the title above its start prompt: the lowest 40 rows
// stay clear so the prompt (centred on the title's bottom edge) never touches it.
constexpr int kTitleWidth = 720;
constexpr int kTitleHeight = 320;
constexpr int kTitleClearBottom = 40;
constexpr int kBadgeSize = 64;
constexpr int kBadgeCount = 16;
constexpr int kBadgeColumns = 4;
constexpr int kIconSize = 256;

// The painted sheets the pictures borrow from.
struct GameSheets {
    Image game;  // gfx.png: 32x32 cells, 16 to a row
    Image hero;  // quillan.png: 32x32 cells, 8 to a row
};

bool DrawTntLogo(const LogoFonts& fonts, const GameSheets& sheets, Image& out, std::string& error);
Image DrawValueBox();
bool DrawTitle(const LogoFonts& fonts, const GameSheets& sheets, Image& out, std::string& error);
Image DrawBadges(const GameSheets& sheets);
bool DrawGameIcon(const LogoFonts& fonts, const GameSheets& sheets, Image& out, std::string& error);

}  // namespace wf::tools
