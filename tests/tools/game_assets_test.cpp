// The built Files/262: every picture and sound the game loads is there with
// the geometry its loader and the game's drawing rely on, reads at a glance
// where it must (pets against TNT, belts that move), and comes out
// byte-identical when the generators run again.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/sound_decode.h"
#include "tools/canvas.h"
#include "tools/game_art.h"
#include "tools/sound_recipes.h"
#include "tools/sprite_sheet.h"

namespace {

using namespace wf::tools;

const std::string kBuilt = std::string(WF_DIST_DIR) + "/Files/262";
const std::string kCommon = std::string(WF_DIST_DIR) + "/Files/Common";
const std::string kSources = std::string(WF_SOURCE_DIR) + "/assets/262";

std::vector<uint8_t> Bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes, size_t(64) << 20)) << "cannot read " << path;
    return bytes;
}

Image Png(const std::string& path) {
    Image image;
    EXPECT_TRUE(DecodePng(Bytes(path), image)) << path << " is not a readable PNG";
    return image;
}

Image SheetFromSource(const std::string& name) {
    SpriteSource source;
    std::string error;
    EXPECT_TRUE(LoadSpriteSource(kSources + "/" + name, source, error)) << error;
    return PaintSpriteSheet(source);
}

GameSheets Sheets() { return GameSheets{SheetFromSource("gfx.txt"), SheetFromSource("quillan.txt")}; }

// What the masked loader keeps: a pixel that is not pure black and not clear.
bool Visible(const uint8_t* p) { return p[3] > 0 && (p[0] | p[1] | p[2]) != 0; }

// One 32x32 cell of a sheet, as visible flags and colours.
struct Cell {
    std::vector<bool> on;
    std::vector<std::array<int, 3>> rgb;
    int Count() const { return int(std::count(on.begin(), on.end(), true)); }
};

Cell CellOf(const Image& sheet, int columns, int frame) {
    Cell cell;
    const int x0 = (frame % columns) * 32, y0 = (frame / columns) * 32;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const uint8_t* p = PixelAt(sheet, x0 + x, y0 + y);
            cell.on.push_back(Visible(p));
            cell.rgb.push_back({p[0], p[1], p[2]});
        }
    }
    return cell;
}

// Share of the two silhouettes' union that only one of them covers.
double ShapeDifference(const Cell& a, const Cell& b) {
    int either = 0, one = 0;
    for (size_t i = 0; i < a.on.size(); ++i) {
        either += a.on[i] || b.on[i];
        one += a.on[i] != b.on[i];
    }
    return either ? double(one) / either : 0.0;
}

std::array<double, 3> MeanColor(const Cell& c) {
    std::array<double, 3> sum{0, 0, 0};
    int n = 0;
    for (size_t i = 0; i < c.on.size(); ++i) {
        if (!c.on[i]) continue;
        for (int k = 0; k < 3; ++k) sum[k] += c.rgb[i][k];
        ++n;
    }
    for (double& v : sum) v /= std::max(1, n);
    return sum;
}

double ColorDistance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(GameAssets, EveryGeneratorGivesTheSameBytesTwiceAndAsTheBuild) {
    const LogoFonts fonts = LogoFontsIn(kCommon);
    auto picture = [&](std::function<bool(const GameSheets&, Image&, std::string&)> draw) {
        return [=] {
            Image image;
            std::string error;
            EXPECT_TRUE(draw(Sheets(), image, error)) << error;
            return EncodePng(image);
        };
    };
    struct Case {
        const char* file;
        std::function<std::vector<uint8_t>()> make;
    };
    const std::vector<Case> cases = {
        {"gfx.png", [] { return EncodePng(SheetFromSource("gfx.txt")); }},
        {"quillan.png", [] { return EncodePng(SheetFromSource("quillan.txt")); }},
        {"tntlogo.png", picture([&](const GameSheets& s, Image& i, std::string& e) { return DrawTntLogo(fonts, s, i, e); })},
        {"box.png", [] { return EncodePng(DrawValueBox()); }},
        {"logo.png", picture([&](const GameSheets& s, Image& i, std::string& e) { return DrawTitle(fonts, s, i, e); })},
        {"badges.png", [] { return EncodePng(DrawBadges(Sheets())); }},
        {"icon.png", picture([&](const GameSheets& s, Image& i, std::string& e) { return DrawGameIcon(fonts, s, i, e); })},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> first = c.make();
        ASSERT_FALSE(first.empty()) << c.file;
        EXPECT_EQ(first, c.make()) << c.file << " differs between two runs";
        EXPECT_EQ(first, Bytes(kBuilt + "/" + c.file)) << c.file << " differs from the built one";
    }
}

TEST(GameAssets, EverySoundGivesTheSameBytesTwiceAndAsTheBuild) {
    const std::vector<uint8_t> text = Bytes(kSources + "/sounds.txt");
    std::vector<EffectRecipe> recipes;
    std::string error;
    ASSERT_TRUE(ParseEffectRecipes(std::string(text.begin(), text.end()), recipes, error)) << error;
    for (const EffectRecipe& recipe : recipes) {
        const std::vector<uint8_t> first = EncodeWav16(SynthesiseEffect(recipe), kEffectRate);
        EXPECT_EQ(first, EncodeWav16(SynthesiseEffect(recipe), kEffectRate)) << recipe.number;
        EXPECT_EQ(first, Bytes(kBuilt + "/" + EffectFileName(recipe.number))) << recipe.number;
    }
}

TEST(GameAssets, PicturesHaveTheSizesTheLoadersAndTheHudExpect) {
    struct Case {
        const char* file;
        int width, height;
    };
    // gfx: 256 cells of 32, 16 a row; quillan: 32 cells of 32, 8 a row;
    // badges: 16 cells of 64, 4 a row; the HUD box is 128 wide.
    for (const Case& c : {Case{"gfx.png", 512, 512}, Case{"quillan.png", 256, 128}, Case{"tntlogo.png", 768, 300},
                          Case{"box.png", 128, 64}, Case{"logo.png", 720, 320}, Case{"badges.png", 256, 256},
                          Case{"icon.png", 256, 256}}) {
        const Image image = Png(kBuilt + "/" + c.file);
        EXPECT_EQ(image.width, c.width) << c.file;
        EXPECT_EQ(image.height, c.height) << c.file;
    }
}

TEST(GameAssets, MaskedPicturesNeverUseTheMaskColourForInk) {
    // These load masked: an inked pixel of pure black would turn see-through.
    for (const char* file : {"gfx.png", "quillan.png", "tntlogo.png", "logo.png", "badges.png"}) {
        const Image image = Png(kBuilt + "/" + file);
        int holes = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const uint8_t* p = PixelAt(image, x, y);
                holes += p[3] > 0 && (p[0] | p[1] | p[2]) == 0;
            }
        }
        EXPECT_EQ(holes, 0) << file;
    }
}

TEST(GameAssets, EveryFrameTheGameDrawsHasInk) {
    const Image game = Png(kBuilt + "/gfx.png");
    for (int frame = 0; frame < 64; ++frame) EXPECT_GT(CellOf(game, 16, frame).Count(), 40) << "game frame " << frame;
    const Image hero = Png(kBuilt + "/quillan.png");
    for (int frame = 0; frame < 32; ++frame) {
        if (frame == 24) continue;  // no use is given to it
        EXPECT_GT(CellOf(hero, 8, frame).Count(), 20) << "hero frame " << frame;
    }
    const Image badges = Png(kBuilt + "/badges.png");
    for (int i = 0; i < 16; ++i) {
        const uint8_t* centre = PixelAt(badges, (i % 4) * 64 + 32, (i / 4) * 64 + 32 - 12);
        EXPECT_TRUE(Visible(centre)) << "badge " << i;
    }
}

TEST(GameAssets, CratesRestOnTheirBottomRowAndAllSixteenDiffer) {
    // A crate's y is the belt's top: a crate whose last row is empty floats.
    const Image game = Png(kBuilt + "/gfx.png");
    std::set<std::vector<std::array<int, 3>>> looks;
    for (int frame = 0; frame < 16; ++frame) {
        const Cell cell = CellOf(game, 16, frame);
        const bool bottom = std::any_of(cell.on.end() - 32, cell.on.end(), [](bool b) { return b; });
        EXPECT_TRUE(bottom) << "crate icon " << frame << " does not reach the belt";
        looks.insert(cell.rgb);
    }
    EXPECT_EQ(looks.size(), 16u);
}

TEST(GameAssets, PetKindsAndTntAreToldApartByShapeAndColour) {
    const Image game = Png(kBuilt + "/gfx.png");
    // Crane frames 16, 20, 24, 28; then each running frame of one kind
    // against the same step of the others.
    struct Pair {
        int a, b;
    };
    std::vector<Pair> pairs;
    const int crane[] = {16, 20, 24, 28};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) pairs.push_back({crane[i], crane[j]});
    for (int step = 1; step < 4; ++step) {
        pairs.push_back({16 + step, 20 + step});
        pairs.push_back({16 + step, 24 + step});
        pairs.push_back({20 + step, 24 + step});
    }
    for (const Pair& p : pairs) {
        const Cell a = CellOf(game, 16, p.a), b = CellOf(game, 16, p.b);
        // At a glance means a strong difference in outline or in colour,
        // and never a mere recolour or a reshaped twin.
        const double shape = ShapeDifference(a, b), colour = ColorDistance(MeanColor(a), MeanColor(b));
        EXPECT_TRUE(shape > 0.3 || colour > 80.0) << p.a << " and " << p.b << ": outline " << shape << ", colour " << colour;
        EXPECT_GT(shape, 0.1) << p.a << " and " << p.b << " have nearly the same outline";
        EXPECT_GT(colour, 40.0) << p.a << " and " << p.b << " look alike in colour";
    }
}

TEST(GameAssets, RunCyclesMoveAndKeepTheirColours) {
    const Image game = Png(kBuilt + "/gfx.png");
    for (int kind = 0; kind < 4; ++kind) {
        for (int step = 0; step < 4; ++step) {
            const int a = 12 + 4 * kind + step, b = 12 + 4 * kind + (step + 1) % 4;
            const Cell ca = CellOf(game, 16, a), cb = CellOf(game, 16, b);
            EXPECT_NE(ca.on, cb.on) << "frames " << a << " and " << b << " show the same pose";
            // Same animal all the way round: the colour does not jump.
            EXPECT_LT(ColorDistance(MeanColor(ca), MeanColor(cb)), 40.0) << a << " and " << b;
        }
    }
}

TEST(GameAssets, BeltTreadsStepFourPixelsAFrameTheWayTheBeltRuns) {
    // Crates ride at 2 pixels a frame and the belt picture changes every
    // second frame, so each step moves the tread (its top six rows) 4 pixels.
    const Image game = Png(kBuilt + "/gfx.png");
    struct Strip {
        int first;
        int direction;  // -1 left, +1 right
    };
    for (const Strip& s : {Strip{32, -1}, Strip{40, -1}, Strip{48, +1}, Strip{56, +1}}) {
        for (int a = 0; a < 8; ++a) {
            const int now = s.first + a, next = s.first + (a + 1) % 8;
            const Cell cn = CellOf(game, 16, now), cx = CellOf(game, 16, next);
            EXPECT_NE(cn.rgb, cx.rgb) << "belt frames " << now << " and " << next << " are the same";
            if (s.first == 40 || s.first == 56) continue;  // the hatch hides the middle of the tread
            int mismatches = 0;
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 32; ++x) {
                    const int from = ((x - 4 * s.direction) % 32 + 32) % 32;
                    mismatches += cx.rgb[y * 32 + x] != cn.rgb[y * 32 + from];
                }
            }
            EXPECT_EQ(mismatches, 0) << "belt frame " << next << " is not frame " << now << " moved 4 pixels";
        }
    }
}

TEST(GameAssets, HudAndTitlePicturesLeaveRoomForWhatIsDrawnNearThem) {
    auto rowHasInk = [](const Image& image, int y) {
        for (int x = 0; x < image.width; ++x)
            if (PixelAt(image, x, y)[3] > 0) return true;
        return false;
    };
    // The emblem's top rows lie under the lowest belt (y 384-416 on screen).
    const Image tnt = Png(kBuilt + "/tntlogo.png");
    for (int y = 0; y < kTntLogoInkTop; ++y) ASSERT_FALSE(rowHasInk(tnt, y)) << "tntlogo row " << y;
    EXPECT_TRUE(rowHasInk(tnt, kTntLogoInkTop + 20));
    // The start prompt is centred on the title's bottom edge.
    const Image title = Png(kBuilt + "/logo.png");
    for (int y = title.height - kTitleClearBottom; y < title.height; ++y) ASSERT_FALSE(rowHasInk(title, y)) << "logo row " << y;
    // The value box is solid where the HUD writes, see-through at its corners.
    const Image box = Png(kBuilt + "/box.png");
    EXPECT_EQ(PixelAt(box, 64, 32)[3], 255);
    EXPECT_EQ(PixelAt(box, 0, 0)[3], 0);
    // The icon is a rounded tile: clear corners, solid middle.
    const Image icon = Png(kBuilt + "/icon.png");
    EXPECT_EQ(PixelAt(icon, 0, 0)[3], 0);
    EXPECT_EQ(PixelAt(icon, 128, 128)[3], 255);
}

TEST(GameAssets, EffectsAreAllThereShortAudibleAndUnclipped) {
    const std::vector<int> numbers = {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34, 98, 99};
    const double ceiling = 32767.0 * std::pow(10.0, -1.0 / 20.0);  // -1 dBFS
    for (int n : numbers) {
        const std::vector<uint8_t> bytes = Bytes(kBuilt + "/" + EffectFileName(n));
        wf::plat::PcmSound sound;
        std::string why;
        ASSERT_TRUE(wf::plat::DecodeWav(bytes.data(), bytes.size(), sound, why)) << n << ": " << why;
        EXPECT_EQ(sound.channels, 1) << n;
        EXPECT_EQ(sound.sampleRate, kEffectRate) << n;
        EXPECT_GE(sound.LengthMs(), 40.0) << n;
        EXPECT_LE(sound.LengthMs(), 1500.0) << n;
        int peak = 0;
        double energy = 0;
        for (int16_t s : sound.samples) {
            peak = std::max(peak, std::abs(int(s)));
            energy += double(s) * s;
        }
        const double rmsDb = 10 * std::log10(energy / sound.samples.size() / (32768.0 * 32768.0));
        EXPECT_LE(peak, ceiling) << n << " peaks above -1 dBFS";
        EXPECT_GT(peak, 32767 / 8) << n << " is nearly silent";
        EXPECT_GT(rmsDb, -30.0) << n << " is too quiet to hear over the game";
        // Starting and ending at rest: no click when the sound begins or ends.
        EXPECT_LT(std::abs(int(sound.samples.front())), 330) << n;
        EXPECT_LT(std::abs(int(sound.samples.back())), 330) << n;
    }
}

TEST(GameAssets, PetVoicesDifferWithinAKind) {
    // The crane picks one of three at random: three copies would not do.
    for (int kind : {10, 20, 30}) {
        std::set<std::vector<uint8_t>> voices;
        for (int v = 1; v <= 3; ++v) voices.insert(Bytes(kBuilt + "/" + EffectFileName(kind + v)));
        EXPECT_EQ(voices.size(), 3u) << "kind " << kind / 10;
    }
}

}  // namespace
