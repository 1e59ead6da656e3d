// Loading the framework's shared assets whenever a display opens: fonts by
// display width, icon strips, logos, the jingle with the first-time splash,
// the badge strip and the numbered sound effects.
#include <string>

#include "render/common_assets.h"
#include "app/display_mode.h"
#include "app/state.h"
#include "core/log.h"
#include "scores/stored_scores.h"
#include "app/loading.h"
#include "app/paths.h"
#include "audio/effects.h"
#include "render/draw_layer.h"
#include "render/services.h"

namespace wf {

FontFactors FontFactorsFor(int displayWidth) {
    if (displayWidth >= 900) return {1.0f, 1.0f};
    if (displayWidth >= 600) return {1.2f, 1.4f};
    return {1.5f, 2.0f};
}

std::string MainFaceFor(int displayWidth) { return displayWidth <= 800 ? "SVBasicManual" : "November"; }

int ScaledFontSize(float size, float factor) {
    // Single precision, so that 40 x 1.2 is 48 and not 47.999...
    return int(size * factor);
}

namespace {

enum Face { MAIN, SECOND, DISPLAY };

struct FixedFontSpec {
    Face face;
    float size;
    int factor;  // 0 none, 1 factor A, 2 factor B
};

// Slots 1 to 13 of the fixed font table.
const FixedFontSpec kFixedFonts[] = {
    {MAIN, 24, 1},    {MAIN, 16, 2},    {MAIN, 16, 2},   {MAIN, 20, 1},    {SECOND, 96, 1},
    {SECOND, 72, 1},  {SECOND, 32, 1},  {MAIN, 32, 1},   {MAIN, 14, 1},    {DISPLAY, 112, 0},
    {DISPLAY, 96, 0}, {DISPLAY, 32, 0}, {DISPLAY, 20, 0},
};
const float kFamilySteps[9] = {8, 12, 18, 24, 32, 40, 52, 64, 96};

void ReleaseCommonObjects() {
    for (TImageFont*& f : FixedFonts) FreeFont(f), f = nullptr;
    for (TImageFont*& f : FontFamilies) FreeFont(f), f = nullptr;
    for (TImage** image : {&IconStrip, &IconStripSharp, &LogoImage, &SiteLogoImage, &BadgeStrip}) {
        FreeImage(*image);
        *image = nullptr;
    }
    SetFont(nullptr);
}

// One line per file that left its slots empty, whatever the reason: the
// screens still run (default font, no picture), so without it nobody knows.
void LogNotLoaded(const std::string& file) {
    WriteLog("\t" + file + (plat::Exists(file) ? " could not be loaded (damaged or too large)" : " is missing"));
}

void LoadFonts() {
    FontFactors f = FontFactorsFor(DisplayWidth);
    const std::string files[3] = {MainFaceFor(DisplayWidth) + ".ttf", "Blue Highway.ttf", "Acknowledge TT BRK.ttf"};
    bool failed[3] = {false, false, false};
    for (int slot = 1; slot <= 13; ++slot) {
        const FixedFontSpec& s = kFixedFonts[slot - 1];
        float factor = s.factor == 1 ? f.a : s.factor == 2 ? f.b : 1.0f;
        FixedFonts[slot] = LoadFont(files[s.face], ScaledFontSize(s.size, factor), 4);
        failed[s.face] = failed[s.face] || !FixedFonts[slot];
    }
    for (int family = 1; family <= 3; ++family)
        for (int step = 0; step <= 8; ++step) {
            TImageFont*& font = FontFamilies[(family - 1) * 10 + step];
            font = LoadFont(files[family - 1], ScaledFontSize(kFamilySteps[step], f.a), 4);
            failed[family - 1] = failed[family - 1] || !font;
        }
    for (int face = 0; face < 3; ++face)
        if (failed[face]) LogNotLoaded(files[face]);
}

void ShowSplash() {
    BeginFrame(1);
    ResetDrawState();
    DrawBackdrop();
    PlayJingle(JingleSound);
    Flip(-1);
}

}  // namespace

void LoadCommonObjects() {
    ReleaseCommonObjects();
    SetAutoMidHandle(true);
    WriteLog("");
    WriteLog("Loading : Common Objects");
    WriteLog("");
    WriteLog("Switching to Default Folder");
    WriteLog("");
    // By absolute path: a relative step that fails would leave the working
    // directory somewhere nobody checks.
    if (PathsKnown()) plat::ChangeDir(CommonPath());

    WriteLog("\tDefault Fonts");
    LoadFonts();
    WriteLog("\tDefault Icons");
    IconStrip = LoadImageStrip("icons.png", 16, 16, 0, 64, IMG_MASKED | IMG_FILTERED);
    IconStripSharp = LoadImageStrip("icons.png", 16, 16, 0, 64, IMG_MASKED);
    if (!IconStrip || !IconStripSharp) LogNotLoaded("icons.png");
    WriteLog("\tLogos");
    LogoImage = LoadImageFile("logo.png", IMG_MASKED | IMG_FILTERED);
    if (!LogoImage) LogNotLoaded("logo.png");
    SiteLogoImage = LoadImageFile("Brassline.png", IMG_MASKED | IMG_FILTERED);
    if (!SiteLogoImage) LogNotLoaded("Brassline.png");
    WriteLog("\tBadgeGet");
    // The jingle plays once per run, so its sound is kept across display changes.
    // A damaged jingle is logged by the sound loader; a missing one here.
    if (!JingleSound) {
        JingleSound = plat::LoadSound("open.ogg", 0);
        if (!JingleSound && !plat::Exists("open.ogg")) LogNotLoaded("open.ogg");
    }

    if (GraphicsOpen == 0) {
        ShowSplash();
        GraphicsOpen = 1;
    }

    WriteLog("");
    WriteLog("Switching to Game Folder");
    if (PathsKnown()) plat::ChangeDir(GamePath());
    BadgeStrip = LoadImageStrip("badges.png", 64, 64, 0, 16, IMG_MASKED | IMG_FILTERED);
    if (!BadgeStrip) LogNotLoaded("badges.png");

    WriteLog("");
    WriteLog("Loading Sound effects");
    LoadEffects();
    WriteLog("");
    // Scores belong to the player's folder, not to the shipped assets; with
    // no place to write they are kept for this run only.
    if (PathsKnown()) LoadScores(SaveGamePath().empty() ? std::string() : SaveGamePath() + ScoreFileName);
}

}  // namespace wf
