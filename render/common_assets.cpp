/*
 * Defines the shared asset handles, each starting null and the jingle id at 0, and
 * ResetCommonAssets, which returns every one of them, the jingle included, to that state without
 * releasing anything.
 */
#include "render/common_assets.h"

#include <algorithm>

namespace wf {

TImageFont* FixedFonts[FixedFontSlots] = {};
TImageFont* FontFamilies[FontFamilySlots] = {};
TImage* IconStrip = nullptr;
TImage* IconStripSharp = nullptr;
TImage* LogoImage = nullptr;
TImage* SiteLogoImage = nullptr;
TImage* BadgeStrip = nullptr;
plat::SoundId JingleSound = 0;

void ResetCommonAssets() {
    std::fill(std::begin(FixedFonts), std::end(FixedFonts), nullptr);
    std::fill(std::begin(FontFamilies), std::end(FontFamilies), nullptr);
    IconStrip = nullptr;
    IconStripSharp = nullptr;
    LogoImage = nullptr;
    SiteLogoImage = nullptr;
    BadgeStrip = nullptr;
    JingleSound = 0;
}

}  // namespace wf
