// Text placement, font choice and the menu widgets, driven by scripted
// pointer and key input on the headless back end and checked through the
// draw record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/framework.h"
#include "render/common_assets.h"
#include "app/state.h"
#include "platform/platform.h"
#include "render/controls.h"
#include "render/draw_layer.h"
#include "render/services.h"
#include "render/text.h"
#include "render/widgets.h"

namespace wf {
namespace {

using test::FakeStrip;
using test::Recorded;

// Collects the string of every recorded Text draw, in the order Recorded returns them, so a test
// can compare a whole frame's labels at once.
std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const DrawRecord& r : Recorded(DrawOp::Text)) out.push_back(r.text);
    return out;
}

// Each test opens a headless screen with no input script, and tests that need input open it again
// through Start. The icon strip pointers are aimed at strips owned by the fixture, so image
// records can be matched by address: sharp_ for icons and bodies, soft_ for glows.
class Widgets : public test::HeadlessScreen {
protected:
    void SetUp() override { Start(""); }
    void Start(const std::string& script) {
        ASSERT_TRUE(OpenScreen(script));
        IconStripSharp = &sharp_;
        IconStrip = &soft_;
    }
    // Advances the scripted virtual clock to ms. Frame(101) therefore sees every event stamped 100
    // or earlier.
    void Frame(int ms) { RunTo(ms); }
    // Where DrawTextAligned puts text centred on (x, y) in the current font.
    std::pair<float, float> Centred(int x, int y, const std::string& text) {
        // Both halves are integer divisions done before the conversion to float, the same as the
        // expected aligned-text offsets. A text 45 pixels wide moves 22 to the left, not 22.5.
        return {static_cast<float>(x - MeasureText(text) / 2), static_cast<float>(y - Height() / 2)};
    }

    TImage sharp_ = FakeStrip();
    TImage soft_ = FakeStrip();
};

// The expected results treat the box as strictly open. The point counts only when x < mx < x+w and
// y < my < y+h, so all four edges, empty boxes and negative sizes count as outside. The case with
// a width and height of 2147483647 is still expected to count as inside.
TEST_F(Widgets, PointerInExcludesTheBorder) {
    struct Case {
        int mx, my;
        int x, y, w, h;
        int inside;
    };
    const Case cases[] = {
        {11, 21, 10, 20, 30, 40, 1}, {39, 59, 10, 20, 30, 40, 1}, {10, 30, 10, 20, 30, 40, 0},
        {40, 30, 10, 20, 30, 40, 0}, {25, 20, 10, 20, 30, 40, 0}, {25, 60, 10, 20, 30, 40, 0},
        {10, 20, 10, 20, 0, 0, 0},   {5, 5, 10, 10, -20, -20, 0}, {20, 20, 10, 10, 2147483647, 2147483647, 1},
    };
    for (const Case& c : cases) {
        MouseX = c.mx;
        MouseY = c.my;
        EXPECT_EQ(PointerIn(c.x, c.y, c.w, c.h), c.inside)
            << "pointer " << c.mx << "," << c.my << " box " << c.x << "," << c.y << "," << c.w << "," << c.h;
    }
}

TEST_F(Widgets, SelectFontFallsBackToFamilyOneSizeZero) {
    TImageFont fonts[FontFamilySlots];
    for (int i = 0; i < FontFamilySlots; ++i) FontFamilies[i] = &fonts[i];
    // Each row is {family, size, expected slot}, and the valid cases use slot (family−1)×10+size:
    // family 3 size 8 gives 28, family 2 size 8 gives 18. Families 0 and 4 land on family one's
    // slots with their size kept. Sizes −1 and 9 land on size 0.
    const int cases[][3] = {{7, 9, 0}, {1, 0, 0}, {3, 8, 28}, {2, -1, 10}, {0, 4, 4}, {2, 8, 18}, {4, 3, 3}};
    for (const auto& c : cases) {
        SelectFont(c[0], c[1]);
        EXPECT_EQ(CurrentFont(), &fonts[c[2]]) << "family " << c[0] << " size " << c[1];
    }
    // After the common assets are reset and the font is cleared, CurrentFont still returns a
    // fallback. Neither SelectFont nor SelectFixedFont moves away from that fallback.
    ResetCommonAssets();
    SetFont(nullptr);
    const TImageFont* fallback = CurrentFont();
    SelectFont(2, 3);
    EXPECT_EQ(CurrentFont(), fallback);
    SelectFixedFont(2);
    EXPECT_EQ(CurrentFont(), fallback);
}

TEST_F(Widgets, AlignedTextMovesByItsMeasure) {
    const std::string text = "Aligned text";
    const int w = MeasureText(text);
    const int h = Height();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    struct Case {
        int horizontal, vertical;
        int x, y;
    };
    // Alignment code 0 leaves the coordinate as given, 1 subtracts half the measure and 2
    // subtracts all of it. The unknown codes 7 and −1 behave like 0.
    const Case cases[] = {
        {0, 0, 200, 100},          {1, 0, 200 - w / 2, 100}, {2, 0, 200 - w, 100},     {0, 1, 200, 100 - h / 2},
        {0, 2, 200, 100 - h},      {1, 1, 200 - w / 2, 100 - h / 2}, {2, 2, 200 - w, 100 - h},
        {7, -1, 200, 100},
    };
    for (const Case& c : cases) {
        // Starting a new frame empties the draw record, so Recorded sees only this iteration's
        // text.
        Flip(0);
        DrawTextAligned(200, 100, text, c.horizontal, c.vertical);
        const auto texts = Recorded(DrawOp::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, text);
        EXPECT_FLOAT_EQ(texts[0].x, c.x) << c.horizontal << "," << c.vertical;
        EXPECT_FLOAT_EQ(texts[0].y, c.y) << c.horizontal << "," << c.vertical;
    }
}

TEST_F(Widgets, SliderFollowsTheHeldPointerInsideItsBox) {
    Start("100 mouse 150 205\n200 mousedown 1\n300 mouse 180 205\n400 mouseup 1\n"
          "500 mouse 150 240\n600 mousedown 1\n700 mouse 98 205\n");
    int value = 50;
    Frame(101);
    value = OptionSlider(value, 100, 200, "Master Volume");
    EXPECT_EQ(value, 50);  // hovered but not held
    // The slider draws three images: two track halves scaled 3.1 by 1.5 that start at x 98 and
    // 148, then the knob. Each image is recorded at its left position plus half its scaled
    // 16-pixel width.
    const auto images = Recorded(DrawOp::Image);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].frame, 21);
    EXPECT_FLOAT_EQ(images[0].x, 98 + 16 * 3.1f / 2);
    EXPECT_FLOAT_EQ(images[0].state.sx, 3.1f);
    EXPECT_FLOAT_EQ(images[0].state.sy, 1.5f);
    EXPECT_EQ(images[0].state.g, 255);
    EXPECT_EQ(images[1].frame, 22);
    EXPECT_FLOAT_EQ(images[1].x, 148 + 16 * 3.1f / 2);
    EXPECT_EQ(images[2].frame, 23);
    // The knob sits at 100 + 50 − 9 = 141, plus half its 16-pixel width.
    EXPECT_FLOAT_EQ(images[2].x, 100 + 41 + 8);  // knob at x + value - 9
    EXPECT_EQ(images[2].state.r, 255);
    EXPECT_EQ(images[2].state.g, 80);
    const auto label = Recorded(DrawOp::Text);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].text, "Master Volume : 50");
    EXPECT_FLOAT_EQ(label[0].x, 100);
    EXPECT_FLOAT_EQ(label[0].y, 220);
    EXPECT_EQ(label[0].state.b, 255);

    struct Step {
        int ms;
        int expected;
    };
    const Step steps[] = {
        {201, 52},  // pressed: the value jumps to the pointer
        {301, 82},  // dragged
        {401, 82},  // released
        {501, 82},  // below the box
        {601, 82},  // held below the box
        {701, 82},  // held on the box's left border
    };
    // The label drawn in each frame already carries the value returned in that same frame.
    for (const Step& s : steps) {
        Frame(s.ms);
        value = OptionSlider(value, 100, 200, "Master Volume");
        EXPECT_EQ(value, s.expected) << "at " << s.ms;
        EXPECT_EQ(Texts().back(), "Master Volume : " + std::to_string(s.expected)) << "at " << s.ms;
    }
}

TEST_F(Widgets, SliderSpansOneToNinetyNineAcrossItsBox) {
    Start("100 mouse 99 205\n100 mousedown 1\n200 mouse 197 219\n");
    Frame(101);
    // In these cases the value is the pointer x minus 98. Pointer 99 gives the minimum of 1,
    // pointer 197 gives the maximum of 99, and in the previous test 150 gave 52 and 180 gave 82.
    EXPECT_EQ(OptionSlider(50, 100, 200, "Sounds"), 1);
    Frame(201);
    EXPECT_EQ(OptionSlider(50, 100, 200, "Sounds"), 99);
}

TEST_F(Widgets, SelectorWithTwoLabelsAndValueFiveShowsTheFirstAndOneClickStoresZero) {
    Start("100 mouse 30 60\n200 mousedown 1\n210 mouseup 1\n");
    // The panel offset is added to the selector's y, so its box starts at 50 and the pointer at
    // (30, 60) is over it.
    OptionsOffset = 20;
    Settings[SET_FULLSCREEN] = 5;
    Frame(101);
    // The return value is 1 because the pointer hovers. An out-of-range value of 5 still displays
    // the first label.
    EXPECT_EQ(OptionSelector(SET_FULLSCREEN, 20, 30, 13, "Windowed", "Fullscreen"), 1);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Windowed"});
    EXPECT_EQ(Settings[SET_FULLSCREEN], 5);
    // The press at 200 and the release at 210 both fall before this frame. The click stores 0 and
    // not 6.
    Frame(211);
    EXPECT_EQ(OptionSelector(SET_FULLSCREEN, 20, 30, 13, "Windowed", "Fullscreen"), 1);
    EXPECT_EQ(Settings[SET_FULLSCREEN], 0);
}

TEST_F(Widgets, SelectorWithThreeLabelsCyclesOnEachClick) {
    Start("100 mouse 30 60\n200 mousedown 1\n210 mouseup 1\n300 mousedown 1\n310 mouseup 1\n"
          "400 mousedown 1\n410 mouseup 1\n");
    OptionsOffset = 20;
    const int frames[] = {101, 211, 311, 411, 501};
    // With three labels each click advances the setting: 0, 1, 2, then back to 0. The frame at 501
    // has no new click, so it stays 0.
    const int expected[] = {0, 1, 2, 0, 0};
    for (int i = 0; i < 5; ++i) {
        Frame(frames[i]);
        EXPECT_EQ(OptionSelector(SET_GFX_ENGINE, 20, 30, 18, "OpenGL|Optimum", "DirectX 9|Alternative",
                                 "DirectX 7|Backup"),
                  1);
        EXPECT_EQ(Settings[SET_GFX_ENGINE], expected[i]) << "frame at " << frames[i];
    }
}

TEST_F(Widgets, SelectorDrawsItsLabelAndIconWhereItSits) {
    OptionsOffset = 20;
    Settings[SET_GFX_ENGINE] = 1;
    MouseX = 500;  // far away
    MouseY = 500;
    MouseHitLeft = 1;
    EXPECT_EQ(OptionSelector(SET_GFX_ENGINE, 20, 30, 18, "OpenGL|Optimum", "DirectX 9|Alternative"), 0);
    EXPECT_EQ(Settings[SET_GFX_ENGINE], 1);  // a click elsewhere changes nothing

    // Calling this after the selector gives Height() the font the label positions are checked
    // against.
    SelectFixedFont(2);
    const auto texts = Recorded(DrawOp::Text);
    ASSERT_EQ(texts.size(), 2u);
    // A label is split at '|' into two lines. The lines are drawn at x 20 + 38 and centred
    // vertically on 8 and 24 below the box top at 50.
    EXPECT_EQ(texts[0].text, "DirectX 9");
    EXPECT_EQ(texts[1].text, "Alternative");
    EXPECT_FLOAT_EQ(texts[0].x, 58);
    EXPECT_FLOAT_EQ(texts[0].y, 30 + 20 + 8 - Height() / 2);
    EXPECT_FLOAT_EQ(texts[1].y, 30 + 20 + 24 - Height() / 2);
    EXPECT_EQ(texts[0].state.sx, 1.0f);
    const auto images = Recorded(DrawOp::Image);
    ASSERT_EQ(images.size(), 1u);  // the plain icon, no glow
    EXPECT_EQ(images[0].image, &sharp_);
    // The icon frame is one more than the icon argument: 18 gives 19 here, and 24 gives 25 in the
    // audio test.
    EXPECT_EQ(images[0].frame, 19);
    EXPECT_FLOAT_EQ(images[0].x, 20 + 16);  // 16x16 at zoom 2
    EXPECT_FLOAT_EQ(images[0].y, 50 + 16);
    EXPECT_EQ(images[0].state.sx, 2.0f);
}

TEST_F(Widgets, SelectorHoverReachesPastTheLabelWidthWhereThePlainIconStays) {
    SelectFixedFont(2);
    const int w = MeasureText("Windowed");
    ASSERT_GT(w, 0);
    OptionsOffset = 0;
    // The hover area runs from the left edge to the label's width plus 38, with the far edge
    // excluded.
    MouseX = 20 + w + 10;  // beyond the label's width, inside its 38 pixel margin
    MouseY = 40;
    EXPECT_EQ(OptionSelector(SET_FULLSCREEN, 20, 30, 13, "Windowed", "Fullscreen"), 1);
    const auto images = Recorded(DrawOp::Image);
    // With the pointer past the label, the plain icon stays. The hovered body and the soft glow
    // follow it, so the glow is the last image drawn.
    ASSERT_EQ(images.size(), 3u);  // the plain icon, then body and glow
    EXPECT_EQ(images[0].image, &sharp_);
    EXPECT_EQ(images[0].state.blend, BLEND_ALPHA);
    EXPECT_EQ(images[2].image, &soft_);

    Flip(0);
    MouseX = 20 + w + 38;  // on the border
    EXPECT_EQ(OptionSelector(SET_FULLSCREEN, 20, 30, 13, "Windowed", "Fullscreen"), 0);
    EXPECT_EQ(Recorded(DrawOp::Image).size(), 1u);
}

TEST_F(Widgets, SelectorGlowsWhileHoveredAndAudioStandsForTheDriverList) {
    AudioDriverNames = {"FreeAudio", "OpenAL"};
    Settings[SET_AUDIO_DRIVER] = 1;
    OptionsOffset = 0;
    MouseX = 25;
    MouseY = 30;
    MouseHitLeft = 1;
    // The label "AUDIO" makes the selector title itself "Audio Driver" and list the driver names.
    // The name shown is read before the click: value 1 shows "OpenAL", then the click wraps the
    // value to 0.
    EXPECT_EQ(OptionSelector(SET_AUDIO_DRIVER, 20, 20, 24, "AUDIO"), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Audio Driver", "OpenAL"}));
    EXPECT_EQ(Settings[SET_AUDIO_DRIVER], 0);
    const auto images = Recorded(DrawOp::Image);
    ASSERT_EQ(images.size(), 2u);  // body and glow, no plain icon
    EXPECT_EQ(images[0].image, &sharp_);
    EXPECT_EQ(images[0].frame, 25);
    EXPECT_EQ(images[1].image, &soft_);
    EXPECT_EQ(images[1].state.blend, BLEND_LIGHT);
    EXPECT_FLOAT_EQ(images[1].state.sx, 2.2f);
    EXPECT_FLOAT_EQ(images[1].state.alpha, 0.8f);
}

TEST_F(Widgets, BindingButtonBindsTheHeldKeyAndBackspaceClears) {
    // Each hovered frame scans every key (about 260 ms of virtual clock).
    Start("100 mouse 120 120\n1000 down 65\n2000 up 65\n3000 down 8\n4000 up 8\n"
          "5000 down 123\n5000 down 66\n6000 up 123\n6000 up 66\n7000 down 4\n");
    OptionsOffset = 20;
    struct Step {
        int ms;
        int32_t bound;
        const char* label;
        float glowAlpha;
    };
    const Step steps[] = {
        {101, 38, "Up", 1},   // hovered: lit, nothing pressed
        {1001, 65, "A", 1},   // A held: bound
        {2001, 65, "A", 1},
        {3001, 0, nullptr, 1},  // Backspace: cleared
        {4001, 0, "?!", 1},
        {5001, 0, "?!", 1},   // F12 held: nothing binds
        {7001, 0, "?!", 1},   // codes up to 7 (mouse buttons) bind nothing
    };
    for (const Step& s : steps) {
        Frame(s.ms);
        KeyBindButton(0, 100, 100);
        EXPECT_EQ(Controls[0], s.bound) << "at " << s.ms;
        const auto images = Recorded(DrawOp::Image);
        ASSERT_EQ(images.size(), 2u) << "at " << s.ms;
        EXPECT_EQ(images[0].frame, 3);
        // The 16-pixel icon is drawn at zoom 3, so its centre lies 24 pixels right of x 100.
        EXPECT_FLOAT_EQ(images[0].x, 124);
        EXPECT_EQ(images[0].state.sx, 3.0f);
        EXPECT_FLOAT_EQ(images[1].state.alpha, s.glowAlpha);
        if (s.label) {
            const auto texts = Recorded(DrawOp::Text);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].text, s.label) << "at " << s.ms;
            EXPECT_EQ(std::make_pair(texts[0].x, texts[0].y), Centred(124, 124, s.label));
            EXPECT_EQ(texts[0].state.sx, 1.0f);
        }
    }
}

TEST_F(Widgets, BindingButtonListensOnlyOnAnOpenPanelUnderThePointer) {
    Start("100 mouse 120 120\n100 down 65\n1000 mouse 300 300\n");
    // A negative panel offset makes the button ignore the pointer. A held at 100 is not bound, and
    // the glow stays at alpha 0.
    OptionsOffset = -10;
    Frame(101);
    KeyBindButton(0, 100, 100);
    EXPECT_EQ(Controls[0], 38);
    // Not hovered and its own key (Up) is not held: unlit.
    EXPECT_FLOAT_EQ(Recorded(DrawOp::Image)[1].state.alpha, 0.0f);

    // Once the panel is open the pointer has moved away by 1000, so A is still not bound.
    OptionsOffset = 0;
    Frame(1001);
    KeyBindButton(0, 100, 100);
    EXPECT_EQ(Controls[0], 38);

    // The control held lights the button even when it is not hovered.
    Controls[0] = 65;
    Frame(1002);
    KeyBindButton(0, 100, 100);
    EXPECT_FLOAT_EQ(Recorded(DrawOp::Image)[1].state.alpha, 1.0f);
}

TEST_F(Widgets, BindingButtonIconFollowsTheKindOfBinding) {
    struct Case {
        int32_t code;
        int frame;  // -1: nothing drawn
        int labelX, labelY;
        const char* label;
    };
    // Codes 301 and 320 use icon frames 9 and 8 and centre their label on (100, 100). Codes 0, 13
    // and 330 centre on (124, 124). Codes 5, 260 and 315 draw nothing at all.
    const Case cases[] = {
        {0, 3, 124, 124, "?!"},  {13, 3, 124, 124, "Return"}, {301, 9, 100, 100, "Y+"},
        {320, 8, 100, 100, "Up"}, {330, 10, 124, 124, "0"},    {315, -1, 0, 0, nullptr},
        {5, -1, 0, 0, nullptr},  {260, -1, 0, 0, nullptr},
    };
    // Keeping the pointer at the origin leaves the button unhovered, so only the binding code
    // decides what is drawn.
    MouseX = MouseY = 0;
    for (const Case& c : cases) {
        Controls[7] = c.code;
        Flip(0);
        KeyBindButton(7, 100, 100);
        const auto images = Recorded(DrawOp::Image);
        const auto texts = Recorded(DrawOp::Text);
        if (c.frame < 0) {
            EXPECT_TRUE(images.empty()) << c.code;
            EXPECT_TRUE(texts.empty()) << c.code;
            continue;
        }
        ASSERT_EQ(images.size(), 2u) << c.code;
        EXPECT_EQ(images[0].frame, c.frame) << c.code;
        EXPECT_EQ(images[1].frame, c.frame) << c.code;
        EXPECT_EQ(images[1].image, &soft_) << c.code;
        ASSERT_EQ(texts.size(), 1u) << c.code;
        EXPECT_EQ(texts[0].text, c.label) << c.code;
        EXPECT_EQ(std::make_pair(texts[0].x, texts[0].y), Centred(c.labelX, c.labelY, c.label)) << c.code;
    }
}

}  // namespace
}  // namespace wf
