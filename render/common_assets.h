// Handles of the framework's shared assets that belong to the open display:
// the fixed font table, the three font families, the icon strips, the logos
// and the badge strip. The common-asset loader fills them whenever a display
// opens; until then every handle is null. An empty font slot draws with the
// default font and a null image draws nothing.
#pragma once

#include "render/services.h"

namespace wf {

constexpr int FixedFontSlots = 20;    // slots 1 to 13 are used
constexpr int FontFamilySlots = 100;  // family f, size step s at (f - 1) * 10 + s
extern TImageFont* FixedFonts[FixedFontSlots];
extern TImageFont* FontFamilies[FontFamilySlots];

extern TImage* IconStrip;       // 64 frames of 16x16, masked and filtered (glow, pointer)
extern TImage* IconStripSharp;  // the same frames, masked only (widget bodies)
extern TImage* LogoImage;
extern TImage* SiteLogoImage;
extern TImage* BadgeStrip;      // 16 frames of 64x64
// The start-up jingle: loaded once and kept across display changes, since it
// plays only once per run.
extern plat::SoundId JingleSound;

// Forgets every handle (sets them to null). Releasing what they point at is
// the loader's job, which replaces the whole set on a display change.
void ResetCommonAssets();

}  // namespace wf
