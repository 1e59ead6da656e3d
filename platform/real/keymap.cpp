// Translation of keyboard input for the rest of the program: SDL scancodes
// (physical key positions) into Windows virtual-key codes, whose punctuation
// keys follow the UK layout the key-name table is written for, and typed UTF-8
// text into Latin-1 characters.
#include <SDL2/SDL_scancode.h>

#include <array>

#include "platform/platform.h"

namespace wf::plat {

namespace {

using KeyTable = std::array<unsigned char, SDL_NUM_SCANCODES>;

constexpr KeyTable BuildKeyTable() {
    KeyTable t{};
    for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = static_cast<unsigned char>('A' + i);
    // SDL numbers the digit row 1..9 then 0.
    for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = static_cast<unsigned char>('1' + i);
    t[SDL_SCANCODE_0] = '0';
    for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<unsigned char>(112 + i);
    for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F13 + i] = static_cast<unsigned char>(124 + i);
    // Keypad digits keep their own codes whatever NumLock says.
    for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_KP_1 + i] = static_cast<unsigned char>(97 + i);
    t[SDL_SCANCODE_KP_0] = 96;

    const struct {
        SDL_Scancode sdl;
        unsigned char vk;
    } pairs[] = {
        {SDL_SCANCODE_BACKSPACE, 8},     {SDL_SCANCODE_TAB, 9},
        {SDL_SCANCODE_CLEAR, 12},        {SDL_SCANCODE_RETURN, 13},
        {SDL_SCANCODE_RETURN2, 13},      {SDL_SCANCODE_KP_ENTER, 13},
        {SDL_SCANCODE_PAUSE, 19},        {SDL_SCANCODE_CAPSLOCK, 20},
        {SDL_SCANCODE_ESCAPE, 27},       {SDL_SCANCODE_SPACE, 32},
        {SDL_SCANCODE_PAGEUP, 33},       {SDL_SCANCODE_PAGEDOWN, 34},
        {SDL_SCANCODE_END, 35},          {SDL_SCANCODE_HOME, 36},
        {SDL_SCANCODE_LEFT, 37},         {SDL_SCANCODE_UP, 38},
        {SDL_SCANCODE_RIGHT, 39},        {SDL_SCANCODE_DOWN, 40},
        {SDL_SCANCODE_SELECT, 41},       {SDL_SCANCODE_EXECUTE, 43},
        {SDL_SCANCODE_PRINTSCREEN, 44},  {SDL_SCANCODE_INSERT, 45},
        {SDL_SCANCODE_DELETE, 46},       {SDL_SCANCODE_HELP, 47},
        {SDL_SCANCODE_LGUI, 91},         {SDL_SCANCODE_RGUI, 92},
        {SDL_SCANCODE_APPLICATION, 93},  {SDL_SCANCODE_SLEEP, 95},
        {SDL_SCANCODE_KP_MULTIPLY, 106}, {SDL_SCANCODE_KP_PLUS, 107},
        {SDL_SCANCODE_KP_MINUS, 109},    {SDL_SCANCODE_KP_PERIOD, 110},
        {SDL_SCANCODE_KP_DECIMAL, 110},  {SDL_SCANCODE_KP_DIVIDE, 111},
        {SDL_SCANCODE_NUMLOCKCLEAR, 144}, {SDL_SCANCODE_SCROLLLOCK, 145},
        {SDL_SCANCODE_LSHIFT, 160},      {SDL_SCANCODE_RSHIFT, 161},
        {SDL_SCANCODE_LCTRL, 162},       {SDL_SCANCODE_RCTRL, 163},
        {SDL_SCANCODE_LALT, 164},        {SDL_SCANCODE_RALT, 165},
        {SDL_SCANCODE_AC_BACK, 166},     {SDL_SCANCODE_AC_FORWARD, 167},
        {SDL_SCANCODE_AC_REFRESH, 168},  {SDL_SCANCODE_AC_STOP, 169},
        {SDL_SCANCODE_AC_SEARCH, 170},   {SDL_SCANCODE_AC_BOOKMARKS, 171},
        {SDL_SCANCODE_AC_HOME, 172},     {SDL_SCANCODE_MUTE, 173},
        {SDL_SCANCODE_VOLUMEDOWN, 174},  {SDL_SCANCODE_VOLUMEUP, 175},
        {SDL_SCANCODE_AUDIONEXT, 176},   {SDL_SCANCODE_AUDIOPREV, 177},
        {SDL_SCANCODE_AUDIOSTOP, 178},   {SDL_SCANCODE_AUDIOPLAY, 179},
        {SDL_SCANCODE_MAIL, 180},        {SDL_SCANCODE_MEDIASELECT, 181},
        {SDL_SCANCODE_SEMICOLON, 186},   {SDL_SCANCODE_EQUALS, 187},
        {SDL_SCANCODE_COMMA, 188},       {SDL_SCANCODE_MINUS, 189},
        {SDL_SCANCODE_PERIOD, 190},      {SDL_SCANCODE_SLASH, 191},
        // UK layout: the key right of ';' carries ' and @, the key left of
        // '1' carries ` and the ISO key beside Return carries #.
        {SDL_SCANCODE_APOSTROPHE, 192},  {SDL_SCANCODE_LEFTBRACKET, 219},
        {SDL_SCANCODE_BACKSLASH, 220},   {SDL_SCANCODE_RIGHTBRACKET, 221},
        {SDL_SCANCODE_NONUSHASH, 222},   {SDL_SCANCODE_GRAVE, 223},
        {SDL_SCANCODE_NONUSBACKSLASH, 226},
    };
    for (const auto& p : pairs) t[p.sdl] = p.vk;
    return t;
}

constexpr KeyTable KeyOfScancode = BuildKeyTable();

}  // namespace

int VirtualKeyOfSdl(int sdlScancode) {
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
    return KeyOfScancode[static_cast<size_t>(sdlScancode)];
}

int AppendTextEvents(const char* utf8, std::vector<Event>& out) {
    int count = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (s && *s) {
        uint32_t cp = *s++;
        const int extra = cp < 0x80 ? 0 : (cp >> 5) == 6 ? 1 : (cp >> 4) == 14 ? 2 : (cp >> 3) == 30 ? 3 : -1;
        if (extra < 0) continue;  // a stray continuation byte or no UTF-8 at all
        cp &= extra == 0 ? 0x7fu : extra == 1 ? 0x1fu : extra == 2 ? 0x0fu : 0x07u;
        bool whole = true;
        for (int i = 0; i < extra && whole; ++i) {
            whole = (*s & 0xc0) == 0x80;
            if (whole) cp = (cp << 6) | (*s++ & 0x3fu);
        }
        // Latin-1 is all our texts and fonts hold; anything beyond is dropped.
        if (!whole || cp > 255) continue;
        Event e{EventType::Text};
        e.ch = uint16_t(cp);
        out.push_back(e);
        ++count;
    }
    return count;
}

}  // namespace wf::plat
