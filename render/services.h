// Render services: the one display with its 2D drawing state, images and
// image strips, fonts, keyboard/mouse/joystick queries, clock and random
// numbers. Everything the framework draws or reads goes through here; this
// layer is the only user of the platform's drawing and input calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace wf {

using plat::BLEND_ALPHA;
using plat::BLEND_LIGHT;
using plat::BLEND_MASK;
using plat::BLEND_SHADE;
using plat::BLEND_SOLID;

enum ImageFlags : int { IMG_MASKED = 1, IMG_FILTERED = 2, IMG_MIPMAPPED = 4, IMG_DYNAMIC = 8 };

// Texture-space rectangle of one frame inside its image's shared texture.
struct FrameRect {
    float u0, v0, u1, v1;
};

struct TImage {
    int width = 0, height = 0;  // pixels of one frame
    int flags = 0;
    float handle_x = 0, handle_y = 0;
    std::vector<FrameRect> frames;  // all frames live in one texture
    plat::TextureId texture = 0;
    int textureWidth = 0, textureHeight = 0;
};

struct Glyph {
    float advance = 0;           // pen advance in pixels
    int x0 = 0, y0 = 0;          // bitmap offset from the pen at the line's top
    int w = 0, h = 0;            // bitmap size; 0 for blank glyphs
    FrameRect uv{0, 0, 0, 0};
};

struct LazyFontSource;

struct TImageFont {
    int Height = 0;  // line height in pixels
    int ascent = 0;
    Glyph glyphs[256];
    bool present[256] = {};
    plat::TextureId atlas = 0;
    // A font loaded from a file renders its glyphs and makes its atlas on
    // first measure or draw (most of the table is never drawn on a given
    // screen); `lazy` says where from. Loads of the same file at the same size
    // and style share one font, counted in `shares`.
    std::shared_ptr<LazyFontSource> lazy;
    int shares = 1;
};

struct TPixmap {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // rgba, red in the lowest byte, top row first
};

// ---- display and frame
void SelectBackEnd(int code);
int SelectedBackEnd();
int CountDisplayModes();
plat::DisplayMode GetDisplayMode(int index);  // 0-based
bool DisplayModeExists(int width, int height, int depth, int hertz);
bool OpenDisplay(int width, int height, int depth, int hertz, int flags);
void CloseDisplay();
bool DisplayIsOpen();
void SetLogicalSize(float width, float height);
float LogicalWidth();
float LogicalHeight();
void Cls();
void Flip(int sync);
void HidePointer();
void ShowPointer();

// ---- drawing state and primitives
void SetColor(int r, int g, int b);
void GetColor(int& r, int& g, int& b);
void SetAlpha(float alpha);
float GetDrawAlpha();
void SetBlend(int mode);
int GetBlend();
void SetDrawScale(float sx, float sy);
void GetDrawScale(float& sx, float& sy);
void SetDrawRotation(float degrees);
float GetDrawRotation();
void ResetRenderState();  // colour white, alpha 1, alpha blend, scale 1, rotation 0
void DrawRect(float x, float y, float w, float h);
void DrawLine(float x1, float y1, float x2, float y2);
// Sends queued sprites to the platform; drawing calls flush on their own when
// the texture or blend changes, Flip and pixel reads flush first.
void FlushDrawing();

// ---- images and fonts
void SetAutoMidHandle(bool on);
TImage* LoadImageFile(const std::string& path, int flags);
TImage* LoadImageStrip(const std::string& path, int cellWidth, int cellHeight, int first, int count, int flags);
// Decodes a PNG held in memory (the loaders above read the file, then call this).
TImage* LoadImageStripFromMemory(const std::string& bytes, int cellWidth, int cellHeight, int first, int count, int flags);
TImage* CreateBlankImage(int width, int height, int frames, int flags);
// Both work in window pixels of the back buffer (not logical ones): the whole
// window is (0, 0, DisplayWidth, DisplayHeight). Capturing needs a dynamic image.
void CaptureToImage(TImage* image, int x, int y);
TPixmap* GrabPixmap(int x, int y, int w, int h);
void FreeImage(TImage* image);
void FreePixmap(TPixmap* pixmap);
// The pixmap as PNG bytes (8-bit RGBA) at zlib compression `level` (0-9,
// clamped); false and `out` empty for an empty or inconsistent pixmap.
bool EncodePng(const TPixmap& pixmap, int level, std::string& out);
void DrawImageFrame(const TImage* image, float x, float y, int frame);

// Glyphs are rendered on the font's first use; a file that opens as a face
// but then renders nothing measures and draws as the default font.
TImageFont* LoadFont(const std::string& path, int size, int style);
// The built-in default font's file, as carried inside the program.
std::string_view DefaultFontFile();
// Renders a TrueType font held in memory (LoadFont reads the file, then calls this).
TImageFont* LoadFontFromMemory(const std::string& bytes, int size, int style);
void FreeFont(TImageFont* font);
void SetFont(const TImageFont* font);  // nullptr selects the built-in default font
const TImageFont* CurrentFont();
int MeasureText(const std::string& text);
int Height();
void DrawString(const std::string& text, float x, float y);

// ---- input (every query pumps the platform's event queue)
int KeyPresses(int key);
// Times F4 and an Alt key came down together (in either order) since the last
// call; cleared by the call. Counted per event, so a tap within a frame counts.
int AltF4Presses();
int KeyHeld(int key);
int NextTypedChar();
// Drops the typed characters not read yet; keys stay as they are.
void ForgetTyped();
void ClearKeys();
int MouseClicks(int button);
int MouseHeld(int button);
float PointerX();
float PointerY();
void MovePointer(float x, float y);
int CloseRequested();
// Fresh presses of any key and of mouse buttons 1 and 2 since the last call,
// after a single pump (cheap enough for a wait that polls every millisecond);
// clears those counts.
int TakeAllPresses();
int JoystickCount();
std::string JoystickName(int port);
uint32_t JoystickButtonMask(int port);
int JoystickButtonHeld(int button, int port);
float JoystickAxis(int port, int axis);
float JoystickHat(int port);
void PumpInput();
// Pumps once, then lets every query in its lifetime read the tables as that
// pump left them: one consistent picture of the input for a screen that asks
// about dozens of keys in one frame (on the headless machine each pump is a
// millisecond of virtual time). Waits must not sit inside one.
struct OnePumpScope {
    OnePumpScope();
    ~OnePumpScope();
    OnePumpScope(const OnePumpScope&) = delete;
    OnePumpScope& operator=(const OnePumpScope&) = delete;
};

// ---- time and chance
uint32_t ClockMs();
void SleepMs(int ms);
int RandomInt(int lo, int hi);
float RandomFloat(float lo, float hi);
void SeedRandom(uint32_t seed);

// Clears every table of this layer (drawing state, input, queued sprites); tests call it.
void ResetRenderServices();

}  // namespace wf
