// Text placed by alignment, and the choice of the current font from the
// shared font tables (FixedFonts, FontFamilies of app/common_assets.h).
#pragma once

#include <string>

namespace wf {

enum TextAlign : int { ALIGN_START = 0, ALIGN_CENTRE = 1, ALIGN_END = 2 };

// Draws text in the current font and state; horizontal and vertical
// alignment 0 start, 1 centre, 2 end (any other code means start).
void DrawTextAligned(int x, int y, const std::string& text, int horizontal, int vertical);

// DrawTextAligned, shrunk evenly (never enlarged) so that it is at most
// maxWidth wide; the draw scale is back at (1, 1) afterwards.
void DrawTextFitted(int x, int y, const std::string& text, int horizontal, int vertical, int maxWidth);

// Family 1-3 (outside: 1) and size step 0-8 (outside: 0) of FontFamilies.
void SelectFont(int family, int size);
// A slot of FixedFonts; an empty or out-of-range slot selects the default font.
void SelectFixedFont(int slot);

}  // namespace wf
