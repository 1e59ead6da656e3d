/*
 * Draws the options-menu widgets each frame from the icon strip and writes the player's choices
 * straight into the Controls and Settings tables. Each call reads the pointer state as sampled
 * (MouseX, MouseY, MouseHitLeft), so the result depends only on that frame. The one state kept
 * between calls is OptionsOffset, which ResetWidgets puts back to hidden. Stored values go through
 * 64-bit sums that ToInt clamps back into int range.
 */
#include "render/widgets.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "render/common_assets.h"
#include "core/display_size.h"
#include "core/settings.h"
#include "core/text.h"
#include "render/controls.h"
#include "render/draw_layer.h"
#include "render/services.h"
#include "render/text.h"

namespace wf {

int OptionsOffset = OptionsOffsetHidden;

void ResetWidgets() { OptionsOffset = OptionsOffsetHidden; }

namespace {

// Widget arithmetic on stored values runs in 64 bits and lands back in int
// range, so a setting or code at the edge of int cannot overflow it.
int ToInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

}  // namespace

int PointerIn(int x, int y, int w, int h) {
    const int64_t mx = MouseX, my = MouseY;
    // Compared in 64 bits so x + w cannot wrap; with x = 10 and w = 5 only MouseX 11 to 14 hits.
    return mx > x && mx < int64_t{x} + w && my > y && my < int64_t{y} + h ? 1 : 0;
}

int OptionSlider(int value, int x, int y, const std::string& label) {
    // The knob sits 9 pixels left of x + value: value 50 draws it at x + 41.
    const int knob = ToInt(int64_t{value} - 9);

    SetTint(80, 255, 80);
    SetZoom(3.1f, 1.5f);
    DrawSprite(IconStripSharp, x - 2, y, 21, COUNT_IMAGES);
    DrawSprite(IconStripSharp, x + 48, y, 22, COUNT_IMAGES);

    SetTint(255, 80, 80);
    SetZoom(1, 1.5f);
    DrawSprite(IconStripSharp, ToInt(int64_t{x} + knob), y, 23, COUNT_IMAGES);

    SetTint(80, 180, 255);
    // The hit box runs from x - 2 to x + 98 exclusive, so dragging can give values from 1 to 99
    // only.
    if (PointerIn(x - 2, y - 4, 100, 24) && MouseHeld(1)) value = ToInt(int64_t{MouseX} - x + 2);

    SetZoom(1, 1);
    DrawTextAligned(x, y + 20, label + " : " + std::to_string(value), ALIGN_START, ALIGN_START);
    return value;
}

void KeyBindButton(int slot, int x, int y) {
    if (slot < 0 || slot >= ControlsSize) return;
    const int32_t v = Controls[slot];
    float lit = 0;

    if (PointerIn(x, y, 48, 48) && OptionsOffset >= 0) {
        lit = 1;
        // Code 8 unbinds and codes above 8 bind; 0 to 7 leave the binding as it is.
        const int code = ReadAnyInput();
        if (code > 8) Controls[slot] = code;
        if (code == 8) Controls[slot] = 0;
    }
    if (ControlHeld(Controls[slot])) lit = 1;

    // The icon follows the binding the frame began with, the label the
    // binding as it is now.
    const std::string name = KeyName(Controls[slot]);
    auto icon = [&](int frame) {
        SetZoom(3);
        DrawGlowSprite(IconStripSharp, x, y, frame, IconStrip, 1.1f, lit);
        SetZoom(1);
    };
    // Bindings 1 to 8, 255 to 299, and codes of 300 or more whose remainder by 50 falls in 12 to
    // 19 draw neither icon nor label.
    if (v == 0) {
        icon(3);
        DrawTextAligned(x + 24, y + 24, "?!", ALIGN_CENTRE, ALIGN_CENTRE);
    } else if (v > 8 && v < 255) {
        icon(3);
        DrawTextAligned(x + 24, y + 24, name, ALIGN_CENTRE, ALIGN_CENTRE);
    } else if (v >= 300) {
        const int m = v % 50;
        if (m < 12) {
            icon(9);
            DrawTextAligned(x, y, name, ALIGN_CENTRE, ALIGN_CENTRE);
        } else if (m >= 20 && m < 30) {
            icon(8);
            DrawTextAligned(x, y, name, ALIGN_CENTRE, ALIGN_CENTRE);
        } else if (m >= 30) {
            icon(10);
            DrawTextAligned(x + 24, y + 24, name, ALIGN_CENTRE, ALIGN_CENTRE);
        }
    }
}

int OptionSelector(int slot, int x, int y, int baseFrame, const std::string& label1,
                   const std::string& label2, const std::string& label3, const std::string& label4,
                   const std::string& label5, const std::string& label6) {
    if (slot < 0 || slot >= SettingsSize) return 0;
    std::string labels[7] = {"", label1, label2, label3, label4, label5, label6};
    // The driver names fill labels 1 to 6 as two-line "Audio Driver|name" texts, so the list
    // cycles through at most six drivers.
    if (label1 == "AUDIO") {
        const int drivers = static_cast<int>(std::min<size_t>(AudioDriverNames.size(), 6));
        for (int k = 1; k <= drivers; ++k) labels[k] = "Audio Driver|" + AudioDriverNames[static_cast<size_t>(k - 1)];
    }

    std::string label = labels[1];
    int count = 1;
    const int32_t value = Settings[slot];
    // count is the highest non-empty label, gaps included, and value v shows labels[v + 1]; with
    // three labels, values cycle 0, 1, 2, and any other value shows label1.
    for (int k = 2; k <= 6; ++k) {
        if (!labels[k].empty()) {
            count = k;
            if (value == k - 1) label = labels[k];
        }
    }

    const int top = ToInt(int64_t{y} + OptionsOffset);
    SetZoom(1);
    SelectFixedFont(2);
    std::string measured = label;
    if (label.find('|') == std::string::npos) {
        DrawTextAligned(x + 38, top + 16, label, ALIGN_START, ALIGN_CENTRE);
    } else {
        // For a split label only the first field is measured, and that width sets the hover area.
        measured = Field(label, "|", 1, 0);
        DrawTextAligned(x + 38, top + 8, measured, ALIGN_START, ALIGN_CENTRE);
        DrawTextAligned(x + 38, top + 24, Field(label, "|", 2, 0), ALIGN_START, ALIGN_CENTRE);
    }

    SetZoom(2);
    const int w = MeasureText(measured);
    const int frame = ToInt(int64_t{baseFrame} + value);
    if (!PointerIn(x, top, w, 32)) DrawSprite(IconStripSharp, x, top, frame, COUNT_IMAGES);

    int result = 0;
    if (PointerIn(x, top, w + 38, 32)) {
        DrawGlowSprite(IconStripSharp, x, top, frame, IconStrip, 1.1f, 0.8f);
        // The value wraps to 0 after count - 1: with three labels, 2 becomes 0.
        if (MouseHitLeft != 0) Settings[slot] = static_cast<int32_t>((int64_t{value} + 1) % count);
        result = 1;
    }
    return result;
}

}  // namespace wf
