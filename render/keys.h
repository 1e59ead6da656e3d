// The virtual-key codes the framework refers to by name (the rest are used
// as plain numbers, as they come from the controls table).
#pragma once

namespace wf {

enum VirtualKey : int {
    VK_BACKSPACE = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_F1 = 112,
    VK_F2 = 113,
    VK_F3 = 114,
    VK_F4 = 115,
    VK_F11 = 122,
    VK_F12 = 123,
    VK_LALT = 164,
    VK_RALT = 165,
};

}  // namespace wf
