// The sound effect recipes: any text is accepted or refused with a reason, and
// an accepted recipe synthesises within its five-second bound and its peak.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tools/sound_recipes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<wf::tools::EffectRecipe> recipes;
    std::string error;
    if (!wf::tools::ParseEffectRecipes(text, recipes, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    // Synthesis is slow by design (additive waves): a few effects of modest
    // total length tell enough, and keep each input well inside the time-out.
    for (size_t i = 0; i < recipes.size() && i < 3; ++i) {
        long layerMs = 0;
        for (const auto& t : recipes[i].tones) layerMs += t.lengthMs;
        for (const auto& n : recipes[i].noises) layerMs += n.lengthMs;
        if (layerMs > 20000) continue;
        const std::vector<float> samples = wf::tools::SynthesiseEffect(recipes[i]);
        FUZZ_CHECK(samples.size() <= size_t(wf::tools::kMaxEffectMs) * wf::tools::kEffectRate / 1000 + 1);
        const float limit = float(std::pow(10.0, wf::tools::kLoudestPeakDb / 20.0)) + 1e-4f;
        for (float s : samples) FUZZ_CHECK(std::isfinite(s) && std::fabs(s) <= limit);
    }
    return 0;
}
