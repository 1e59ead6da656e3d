// Builds the game's numbered sound effects from their recipes.
// Usage: make_sounds <sounds.txt> <output folder>

#include <cstdio>
#include <string>

#include "tools/canvas.h"
#include "tools/sound_recipes.h"

int main(int argc, char** argv) {
    using namespace wf::tools;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <sounds.txt> <output folder>\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> text;
    // Reading is capped at kMaxRecipeBytes, so a file that is too large fails the same way as a
    // missing one, and the message covers both cases.
    if (!ReadFileBytes(argv[1], text, kMaxRecipeBytes)) {
        std::fprintf(stderr, "make_sounds: cannot read %s (missing, or larger than 1 MiB)\n", argv[1]);
        return 1;
    }
    std::vector<EffectRecipe> recipes;
    std::string error;
    if (!ParseEffectRecipes(std::string(text.begin(), text.end()), recipes, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Each recipe becomes one file named from its number and sampled at kEffectRate. Recipes are
    // written in parse order, and the first failed write ends the run with earlier files kept.
    for (const EffectRecipe& recipe : recipes) {
        const std::string path = std::string(argv[2]) + "/" + EffectFileName(recipe.number);
        if (!WriteFileBytes(path, EncodeWav16(SynthesiseEffect(recipe), kEffectRate))) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
