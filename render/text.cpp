/*
 * Moves the start point back by the measured text width or the current font's line height before
 * drawing, so text can be anchored by its end or centre. Fitting draws under a temporary draw
 * scale, and the font pickers turn a family and size, or a slot number, into an entry of the
 * shared font tables.
 */
#include "render/text.h"

#include "render/common_assets.h"
#include "render/services.h"

namespace wf {

void DrawTextAligned(int x, int y, const std::string& text, int horizontal, int vertical) {
    // Integer halving drops the odd pixel: a width of 101 moves x back by 50.
    if (horizontal == ALIGN_CENTRE) x -= MeasureText(text) / 2;
    if (horizontal == ALIGN_END) x -= MeasureText(text);
    if (vertical == ALIGN_CENTRE) y -= Height() / 2;
    if (vertical == ALIGN_END) y -= Height();
    DrawString(text, static_cast<float>(x), static_cast<float>(y));
}

void DrawTextFitted(int x, int y, const std::string& text, int horizontal, int vertical, int maxWidth) {
    const int width = MeasureText(text);
    // A width or limit of zero or less skips the scaling, so a maxWidth of 0 draws the text at
    // full size.
    if (width <= maxWidth || width <= 0 || maxWidth <= 0) {
        DrawTextAligned(x, y, text, horizontal, vertical);
        return;
    }
    const float scale = float(maxWidth) / float(width);
    float left = float(x), top = float(y);
    // After scaling the text is exactly maxWidth wide, so the offsets use maxWidth rather than the
    // measured width.
    if (horizontal == ALIGN_CENTRE) left -= float(maxWidth) / 2;
    if (horizontal == ALIGN_END) left -= float(maxWidth);
    if (vertical == ALIGN_CENTRE) top -= float(Height()) * scale / 2;
    if (vertical == ALIGN_END) top -= float(Height()) * scale;
    SetDrawScale(scale, scale);
    DrawString(text, left, top);
    SetDrawScale(1.0f, 1.0f);
}

void SelectFont(int family, int size) {
    if (family < 1 || family > 3) family = 1;
    if (size < 0 || size > 8) size = 0;
    // Each family takes a block of ten entries: family 2 at size 3 reads entry 13.
    SetFont(FontFamilies[(family - 1) * 10 + size]);
}

void SelectFixedFont(int slot) {
    SetFont(slot >= 0 && slot < FixedFontSlots ? FixedFonts[slot] : nullptr);
}

}  // namespace wf
