// Drawing a frame must not allocate: every operator new of the program is
// counted while a frame of sprites, rectangles, lines and text is submitted
// and presented. (The GL driver and SDL allocate with malloc on their own;
// only our C++ code goes through operator new.)
#include <cstdlib>
#include <new>

#include "tests/render_x11/window_fixture.h"

namespace {

bool g_counting = false;
long g_allocations = 0;

void* Allocate(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (g_counting) ++g_allocations;
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (g_counting) ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (g_counting) ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

using namespace wf;
using namespace wf::test;

namespace {

class NoAllocation : public Window {};

// Longer than std::string keeps inline, so building it in the loop would count.
const std::string kScore = "Score 123456 - Hi!";

void DrawFrame(const TImage* quad, const TImage* strip, const TImageFont* font, int sprites) {
    Cls();
    for (int i = 0; i < sprites; ++i) {
        SetDrawRotation(float(i % 360));
        SetDrawScale(1.0f + float(i % 7) * 0.25f, 1.5f);
        SetColor(i & 255, 255 - (i & 255), 128);
        SetAlpha(float(i % 10) / 10.0f);
        SetBlend(i % 500 == 0 ? BLEND_LIGHT : BLEND_ALPHA);
        DrawImageFrame(i % 3 ? quad : strip, float(i % kWidth), float(i % kHeight), i % 3);
    }
    ResetRenderState();
    for (int i = 0; i < 100; ++i) DrawRect(float(i), float(i), 5, 5);
    for (int i = 0; i < 50; ++i) DrawLine(0, float(i), 100, float(i * 2));
    for (int i = 0; i < 20; ++i) {
        SetFont(i % 2 ? font : nullptr);
        DrawString(kScore, 10, float(i * 10));
        (void)MeasureText(kScore);
        (void)Height();
    }
    SetFont(nullptr);
    Flip(0);
}

}  // namespace

TEST_F(NoAllocation, SubmittingAFrameAllocatesNothing) {
    TImage* quad = LoadImageFile(Path("quad.png"), IMG_FILTERED);
    TImage* strip = LoadImageStrip(Path("strip.png"), 4, 4, 0, 3, 0);
    std::string bytes(DefaultFontFile());
    TImageFont* font = LoadFontFromMemory(bytes, 14, 4);
    ASSERT_TRUE(quad && strip && font);
    // The first frame may build the default font's atlas; later ones must not allocate.
    DrawFrame(quad, strip, font, 100);
    g_allocations = 0;
    g_counting = true;
    DrawFrame(quad, strip, font, 20000);
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
    // The counter itself sees allocations.
    g_counting = true;
    void* volatile probe = ::operator new(64);
    g_counting = false;
    ::operator delete(probe);
    EXPECT_EQ(g_allocations, 1);
    FreeImage(quad);
    FreeImage(strip);
    FreeFont(font);
}
