/*
 * Holds the control bindings and the joystick table, and answers whether a bound control is held.
 * A binding is one int: a key code, or a joystick code packing a 1-based port and an element (axis
 * direction, hat direction or button) that ControlHeld and KeyName unpack. Axis elements are
 * judged against rest values that DiscoverJoysticks records and SyncJoysticks carries over.
 * ReadAnyInput returns whatever is held, in the form ControlHeld accepts.
 */
#include "render/controls.h"
#include "render/keys.h"

#include <algorithm>

#include "render/services.h"

namespace wf {

// Twenty slots per player, at (player - 1) * 20 + action; a code of 0 never reads as held.
int32_t Controls[ControlsSize];
int JoystickPorts = 0;
// Index 0 is unused: ports run from 1, while the platform calls take port - 1.
JoystickInfo Joysticks[MaxJoystickPorts + 1];

// Binds player 1 only, the arrows to actions 0, 3, 5 and 8 and Z, X, C, V to 10 to 13; every other
// slot, all other players' included, stays 0.
void SetDefaultControls() {
    std::fill(std::begin(Controls), std::end(Controls), 0);
    Controls[0] = 38;   // up
    Controls[3] = 37;   // left
    Controls[5] = 39;   // right
    Controls[8] = 40;   // down
    Controls[10] = 90;  // Z: start / confirm
    Controls[11] = 88;  // X
    Controls[12] = 67;  // C
    Controls[13] = 86;  // V
}

void ResetJoysticks() {
    JoystickPorts = 0;
    for (JoystickInfo& joy : Joysticks) joy = JoystickInfo{};
}

namespace {

// The axis behind each pair of axis elements: Y, X, Z, U, V, R.
constexpr int ElementAxis[6] = {plat::AXIS_Y, plat::AXIS_X, plat::AXIS_Z,
                                plat::AXIS_U, plat::AXIS_V, plat::AXIS_R};
constexpr int MaxButtons = 19;

bool PortUsable(int port) {
    return port >= 1 && port <= JoystickPorts && Joysticks[port].enabled == 1;
}

// Element pairs share an axis: element 5 is ElementAxis[2], Z, and being odd it is the positive
// direction.
bool AxisHeldOnPort(int port, int element) {
    const int axis = ElementAxis[element / 2];
    return AxisElementHeld(element, JoystickAxis(port - 1, axis), Joysticks[port].rest[axis]);
}

int JoystickCode(int port, int element) {
    return JoystickCodeBase + JoystickCodeStride * (port - 1) + element;
}

}  // namespace

// Even elements are the negative direction and odd ones the positive, both measured from rest;
// with rest 0.1, element 1 holds only above 0.1 + AxisDeadZone.
bool AxisElementHeld(int element, float value, float rest) {
    if (element < 0 || element > 11) return false;
    return element % 2 == 0 ? value < rest - AxisDeadZone : value > rest + AxisDeadZone;
}

// The ranges overlap on purpose: a diagonal holds both of its directions.
bool HatElementHeld(int element, float hat) {
    // The hat reads a fraction of a turn clockwise from up (0.25 right, 0.5 down, 0.75 left), so
    // 0.125 holds Up and Right, and -1, centred, holds none.
    switch (element) {
        case HatUp: return hat > 0.8f || (hat >= 0 && hat < 0.2f);
        case HatRight: return hat > 0.1f && hat < 0.4f;
        case HatDown: return hat > 0.3f && hat < 0.7f;
        case HatLeft: return hat > 0.6f && hat < 0.9f;
        default: return false;
    }
}

void DiscoverJoysticks() {
    ResetJoysticks();
    JoystickPorts = std::min(JoystickCount(), MaxJoystickPorts);
    for (int port = 1; port <= JoystickPorts; ++port) {
        JoystickInfo& joy = Joysticks[port];
        joy.buttonMask = JoystickButtonMask(port - 1);
        joy.name = JoystickName(port - 1);
        // Whatever position each axis is in now becomes its rest value.
        for (int axis = 0; axis < 6; ++axis) joy.rest[axis] = JoystickAxis(port - 1, axis);
        joy.enabled = 1;
        // Only a hat that is there reads -1 (centred); none reads 0.
        joy.hasHat = JoystickHat(port - 1) == -1.0f ? 1 : 0;
    }
}

void SyncJoysticks() {
    // Returns early unless the capped count changed, since rediscovery resets every rest value and
    // re-enables disabled pads.
    if (std::min(JoystickCount(), MaxJoystickPorts) == JoystickPorts) return;
    const int before = JoystickPorts;
    JoystickInfo previous[MaxJoystickPorts + 1];
    for (int port = 1; port <= before; ++port) previous[port] = std::move(Joysticks[port]);
    bool matched[MaxJoystickPorts + 1] = {};
    DiscoverJoysticks();
    // Each new port takes the rest values and enabled flag of the first unmatched old port with
    // the same name, so two pads of one model each get one old entry; unmatched ports keep fresh
    // values.
    for (int port = 1; port <= JoystickPorts; ++port) {
        for (int old = 1; old <= before; ++old) {
            if (matched[old] || previous[old].name != Joysticks[port].name) continue;
            matched[old] = true;
            std::copy(std::begin(previous[old].rest), std::end(previous[old].rest), std::begin(Joysticks[port].rest));
            Joysticks[port].enabled = previous[old].enabled;
            break;
        }
    }
}

int ControlHeld(int code) {
    // Codes below 10 (mouse buttons, Backspace, Tab) and 255-299 never hold.
    if (code >= 10 && code <= 254) return KeyHeld(code) ? 1 : 0;
    if (code < JoystickCodeBase) return 0;
    // A port that is gone or disabled reads as not held; elements 12 to 19 fall through to 0.
    const int port = code / JoystickCodeStride - 5;
    if (!PortUsable(port)) return 0;
    const int element = code % JoystickCodeStride;
    if (element <= 11) return AxisHeldOnPort(port, element) ? 1 : 0;
    if (element >= 20 && element < ButtonElement) {
        // A pad without a hat reads 0, which lies in the Up range, so without this check it would
        // hold Up.
        if (!Joysticks[port].hasHat) return 0;
        return HatElementHeld(element, JoystickHat(port - 1)) ? 1 : 0;
    }
    if (element >= ButtonElement) return JoystickButtonHeld(element - ButtonElement, port - 1) ? 1 : 0;
    return 0;
}

int PlayerControlHeld(int action, int player) {
    // Player 2's action 3 is slot 23; a slot outside the array reads as not held.
    const int slot = (player - 1) * 20 + action;
    if (slot < 0 || slot >= ControlsSize) return 0;
    return ControlHeld(Controls[slot]);
}

int ReadAnyInput() {
    // Nothing is returned while F11 or F12 is held, so neither can come back as a code.
    if (KeyHeld(VK_F11) || KeyHeld(VK_F12)) return 0;
    // Keys come before joysticks and lower codes before higher ones, so the mouse buttons at 1 to
    // 3 win.
    for (int key = 1; key <= 255; ++key) {
        if (KeyHeld(key)) return key;
    }
    for (int port = 1; port <= JoystickPorts; ++port) {
        if (!PortUsable(port)) continue;
        for (int element = 0; element <= 11; ++element) {
            if (AxisHeldOnPort(port, element)) return JoystickCode(port, element);
        }
        if (Joysticks[port].hasHat) {
            // Only the four exact directions bind; diagonals do not.
            const float hat = JoystickHat(port - 1);
            if (hat == 0.0f) return JoystickCode(port, HatUp);
            if (hat == 0.25f) return JoystickCode(port, HatRight);
            if (hat == 0.5f) return JoystickCode(port, HatDown);
            if (hat == 0.75f) return JoystickCode(port, HatLeft);
        }
        // Only the first 19 buttons, and only those in the device's mask, are scanned.
        for (int button = 0; button < MaxButtons; ++button) {
            if (!(Joysticks[port].buttonMask & (1u << button))) continue;
            if (JoystickButtonHeld(button, port - 1)) return JoystickCode(port, ButtonElement + button);
        }
    }
    return 0;
}

namespace {

constexpr const char* AxisNames[12] = {"Y-", "Y+", "X-", "X+", "Z-", "Z+",
                                       "U-", "U+", "V-", "V+", "R-", "R+"};

// Both 109 and 189 read "-" (likewise 110 and 190, 111 and 191), so one name can stand for two
// codes.
const char* NamedKey(int code) {
    switch (code) {
        case 1: return "Left Mousebutton";
        case 2: return "Right Mousebutton";
        case 3: return "Middle Mousebutton";
        case 8: return "Backspace";
        case 9: return "Tab";
        case 12: return "Clear";
        case 13: return "Return";
        case 19: return "Pause";
        case 20: return "CapsLock";
        case 27: return "Escape";
        case 32: return "Space";
        case 33: return "Page Up";
        case 34: return "Page Down";
        case 35: return "End";
        case 36: return "Home";
        case 37: return "Left";
        case 38: return "Up";
        case 39: return "Right";
        case 40: return "Down";
        case 41: return "Select";
        case 42: return "Print";
        case 43: return "Execute";
        case 44: return "Screen";
        case 45: return "Insert";
        case 46: return "Delete";
        case 47: return "Help";
        case 91: return "Sys Left";
        case 92: return "Sys Right";
        case 106: return "*";
        case 107: return "+";
        case 109: return "-";
        case 110: return ".";
        case 111: return "/";
        case 144: return "NumLock";
        case 145: return "ScrollLock";
        case 160: return "LShift";
        case 161: return "RShift";
        case 162: return "LControl";
        case 163: return "RControl";
        case 164: return "LAlt";
        case 165: return "RAlt";
        case 173: return "Mute";
        case 174: return "Volume Down";
        case 175: return "Volume Up";
        case 186: return ";";
        case 187: return "=";
        case 188: return ",";
        case 189: return "-";
        case 190: return ".";
        case 191: return "/";
        case 192: return "'";
        case 219: return "[";
        case 220: return "\\";
        case 221: return "]";
        case 222: return "#";
        case 223: return "`";
        case 226: return "\\";
        default: return nullptr;
    }
}

}  // namespace

std::string KeyName(int code) {
    if (const char* name = NamedKey(code)) return name;
    // Top-row digits 48 to 57 and keypad digits 96 to 105 both read 0 to 9; 112 to 123 read F1 to
    // F12.
    if (code >= 48 && code <= 57) return std::string(1, static_cast<char>('0' + code - 48));
    if (code >= 65 && code <= 90) return std::string(1, static_cast<char>('A' + code - 65));
    if (code >= 96 && code <= 105) return std::string(1, static_cast<char>('0' + code - 96));
    if (code >= 112 && code <= 123) return "F" + std::to_string(code - 111);

    // Any other code is taken as a joystick code, and the name carries only the element, so button
    // 3 on any port reads "3".
    const int element = code % JoystickCodeStride;
    if (element >= 0 && element <= 11) return AxisNames[element];
    if (element == HatUp) return "Up";
    if (element == HatRight) return "Right";
    if (element == HatDown) return "Down";
    if (element == HatLeft) return "Left";
    return std::to_string(element - ButtonElement);
}

}  // namespace wf
