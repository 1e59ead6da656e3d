#include "render/text.h"

#include "render/common_assets.h"
#include "render/services.h"

namespace wf {

void DrawTextAligned(int x, int y, const std::string& text, int horizontal, int vertical) {
    if (horizontal == ALIGN_CENTRE) x -= MeasureText(text) / 2;
    if (horizontal == ALIGN_END) x -= MeasureText(text);
    if (vertical == ALIGN_CENTRE) y -= Height() / 2;
    if (vertical == ALIGN_END) y -= Height();
    DrawString(text, static_cast<float>(x), static_cast<float>(y));
}

void SelectFont(int family, int size) {
    if (family < 1 || family > 3) family = 1;
    if (size < 0 || size > 8) size = 0;
    SetFont(FontFamilies[(family - 1) * 10 + size]);
}

void SelectFixedFont(int slot) {
    SetFont(slot >= 0 && slot < FixedFontSlots ? FixedFonts[slot] : nullptr);
}

}  // namespace wf
