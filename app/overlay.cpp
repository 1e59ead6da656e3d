// The debug overlay EndFrame draws while OverlayVisible is 1: frame rate,
// the allocator's figures and the draw counts against their budgets.
#include <algorithm>
#include <string>
#include <utility>

#include "app/frame.h"
#include "app/screens.h"
#include "core/display_size.h"
#include "core/frame_counters.h"
#include "render/common_assets.h"
#include "render/draw_layer.h"
#include "render/services.h"
#include "render/text.h"

namespace wf {

namespace {
std::string Budget(int counter) {
    return std::to_string(DrawCounters[counter]) + "/" + std::to_string(DrawLimits[counter]);
}
}  // namespace

namespace {
// Scale 1.5 as EndFrame sets it, less where the font is too tall for the
// rows' fixed spacing (the fonts grow on small displays): rows never overlap.
void ScaleToRow(int spacing) {
    const int height = Height();
    const float scale = height > 0 ? std::min(1.5f, float(spacing - 1) / float(height)) : 1.5f;
    SetDrawScale(scale, scale);
}
}  // namespace

void DrawOverlay() {
    SelectFixedFont(1);
    ScaleToRow(38);
    DrawTextAligned(2, 2, std::to_string(SmoothedFps), ALIGN_START, ALIGN_START);
    SelectFixedFont(2);
    ScaleToRow(20);
    const std::pair<int, std::string> rows[] = {
        {40, "Collection : " + std::to_string(LastCollectionBytes)},
        {60, "Used Memory : " + std::to_string(UsedMemoryBytes)},
        {80, "Drawn Images : " + Budget(1)},
        {100, "Drawn Glow : " + Budget(2)},
        {120, "Drawn Particles : " + Budget(3)},
        {150, "Hit F12 to remove this"},
    };
    for (const auto& [y, text] : rows) DrawTextAligned(2, y, text, ALIGN_START, ALIGN_START);
    SetDrawScale(1.5f, 1.5f);
}

}  // namespace wf
