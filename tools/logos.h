// The framework's two logos, composed from shapes and from the common fonts:
// "logo.png", the engine's anvil mark with its name, and "Brassline.png", the
// studio site's wordmark. Both are 256x128 with a see-through background.
#pragma once

#include <string>

#include "tools/canvas.h"

namespace wf::tools {

constexpr int kLogoWidth = 256;
constexpr int kLogoHeight = 128;

// Paths of the common fonts the logos are lettered with.
struct LogoFonts {
    std::string display;  // "Acknowledge TT BRK.ttf"
    std::string main;     // "November.ttf"
    std::string second;   // "Blue Highway.ttf"
};

LogoFonts LogoFontsIn(const std::string& folder);

// Text rendered with FreeType: `mask` is just large enough for the ink.
struct TextRun {
    Mask mask;
    int ascent = 0;  // rows of the mask above the baseline
};

// `tracking` adds pixels between letters. False (with a reason) when the font
// cannot be read.
bool RenderText(const std::string& fontPath, int pixelSize, const std::string& text, int tracking,
                TextRun& out, std::string& error);
// The largest size up to `maxSize` whose ink is at most `maxWidth` wide.
bool RenderTextToFit(const std::string& fontPath, int maxSize, int maxWidth, const std::string& text,
                     int tracking, TextRun& out, std::string& error);

bool DrawEngineLogo(const LogoFonts& fonts, Image& out, std::string& error);
bool DrawSiteLogo(const LogoFonts& fonts, Image& out, std::string& error);

}  // namespace wf::tools
