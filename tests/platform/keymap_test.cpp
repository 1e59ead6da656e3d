// Scancodes to Windows virtual-key codes, and the real back end refusing to
// start where nothing can be shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"

using namespace wf;

// Each row pairs a scancode with the virtual-key code it must give, plus a key label that is
// printed when the row fails. Some scancodes share a code: both Return and keypad Enter give 13.
// Left and right Control, Shift and Alt each get their own code, so 164 and 165 stay apart for the
// Alt+F4 chord.
TEST(KeyMap, ScancodesGiveWindowsKeyCodes) {
    // Scancodes are the USB keyboard usage numbers SDL uses.
    const struct {
        int scancode, vk;
        const char* key;
    } cases[] = {
        {4, 65, "A"},         {29, 90, "Z"},          {30, 49, "1"},          {38, 57, "9"},
        {39, 48, "0"},        {40, 13, "Return"},     {41, 27, "Escape"},     {42, 8, "Backspace"},
        {43, 9, "Tab"},       {44, 32, "Space"},      {45, 189, "-"},         {46, 187, "="},
        {47, 219, "["},       {48, 221, "]"},         {49, 220, "\\"},        {50, 222, "# (ISO)"},
        {51, 186, ";"},       {52, 192, "'"},         {53, 223, "`"},         {54, 188, ","},
        {55, 190, "."},       {56, 191, "/"},         {57, 20, "CapsLock"},   {58, 112, "F1"},
        {69, 123, "F12"},     {70, 44, "Print"},      {71, 145, "ScrollLock"}, {72, 19, "Pause"},
        {73, 45, "Insert"},   {74, 36, "Home"},       {75, 33, "Page Up"},    {76, 46, "Delete"},
        {77, 35, "End"},      {78, 34, "Page Down"},  {79, 39, "Right"},      {80, 37, "Left"},
        {81, 40, "Down"},     {82, 38, "Up"},         {83, 144, "NumLock"},   {84, 111, "KP /"},
        {85, 106, "KP *"},    {86, 109, "KP -"},      {87, 107, "KP +"},      {88, 13, "KP Enter"},
        {89, 97, "KP 1"},     {97, 105, "KP 9"},      {98, 96, "KP 0"},       {99, 110, "KP ."},
        {100, 226, "\\ (ISO)"}, {127, 173, "Mute"},   {128, 175, "Volume Up"}, {129, 174, "Volume Down"},
        {224, 162, "LControl"}, {225, 160, "LShift"}, {226, 164, "LAlt"},     {227, 91, "Sys Left"},
        {228, 163, "RControl"}, {229, 161, "RShift"}, {230, 165, "RAlt"},     {231, 92, "Sys Right"},
    };
    // The label, not the scancode, goes into the failure message, so a failing row names its key.
    for (const auto& c : cases) EXPECT_EQ(plat::VirtualKeyOfSdl(c.scancode), c.vk) << c.key;
}

// Zero means no mapping. The list covers gaps below the letters (0, 1, 3), gaps above the table
// (300, 511), the first value past it (512), and negative and huge numbers. None of them may index
// past a table.
TEST(KeyMap, UnknownAndOutOfRangeScancodesGiveZero) {
    for (int scancode : {0, 1, 3, 300, 511, 512, -1, 100000}) EXPECT_EQ(plat::VirtualKeyOfSdl(scancode), 0) << scancode;
}

// Each case holds UTF-8 input and the UTF-16 text expected back. Characters above U+00FF are
// dropped. A broken or cut-short sequence costs only its own bytes, and the text after it still
// comes through.
TEST(TypedText, EachLatinOneCharacterBecomesOneTextEvent) {
    const struct {
        const char* utf8;
        std::u16string want;
    } cases[] = {
        {"", u""},
        {"aB 1~", u"aB 1~"},
        {"\xc3\xa9\xc2\xa3\xc3\xbf", u"\u00e9\u00a3\u00ff"},  // e acute, pound, y diaeresis
        {"\xe2\x82\xac=\xf0\x9f\x98\x80!", u"=!"},            // euro sign and an emoji are dropped
        {"x\xc3", u"x"},                                         // cut short at the end
        {"\xc3" "Ay\xa9z", u"Ayz"},                            // broken sequences skip only themselves
    };
    for (const auto& c : cases) {
        // The list starts with a Close event so the test can check that text events are added
        // after what is already there. The loop below therefore reads from index 1.
        std::vector<plat::Event> events = {plat::Event{plat::EventType::Close}};
        // The return value must equal the number of Text events added, checked against the
        // expected length two lines down.
        const int n = plat::AppendTextEvents(c.utf8, events);
        std::u16string got;
        for (size_t i = 1; i < events.size(); ++i) {
            EXPECT_EQ(events[i].type, plat::EventType::Text);
            got += char16_t(events[i].ch);
        }
        EXPECT_EQ(n, int(c.want.size())) << c.utf8;
        EXPECT_TRUE(got == c.want) << c.utf8;
        EXPECT_EQ(events[0].type, plat::EventType::Close);  // appended, not replaced
    }
}

namespace {

// Sets environment variables for one scope and puts the old values back.
class EnvScope {
public:
    // The old value is saved before the change, with `had` telling an absent variable from an
    // empty one. A null value unsets the variable, so a case can test its absence.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? old : "", old != nullptr});
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Restoring runs in reverse order. If one name is set twice in a scope, the value saved first
    // (the original) is put back last and wins.
    ~EnvScope() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had) setenv(it->name.c_str(), it->value.c_str(), 1);
            else unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name, value;
        bool had;
    };
    std::vector<Saved> saved_;
};

}  // namespace

TEST(RealBackEnd, RefusesToStartWithoutADisplay) {
    const struct {
        const char* display;
        const char* driver;
        const char* mention;
    } cases[] = {
        {nullptr, nullptr, "DISPLAY"},
        {"", nullptr, "DISPLAY"},
        {":97", "dummy", "dummy"},
        {":97", "offscreen", "offscreen"},
    };
    for (const auto& c : cases) {
        // The scope is made inside the loop, so each case's DISPLAY and SDL_VIDEODRIVER are
        // restored before the next case sets its own.
        EnvScope env;
        env.Set("DISPLAY", c.display);
        env.Set("SDL_VIDEODRIVER", c.driver);
        plat::StartOptions o;
        o.backend = plat::Backend::Real;
        EXPECT_FALSE(plat::Start(o)) << c.mention;
        const std::string& error = plat::LastError();
        // An rfind at position 0 is a starts-with check: the message must begin with "no display".
        EXPECT_EQ(error.rfind("no display", 0), 0u) << error;
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
        EXPECT_EQ(plat::Active(), plat::Backend::None);
        // Stop is called even though Start failed, so no state from one case reaches the next.
        plat::Stop();
    }
}
