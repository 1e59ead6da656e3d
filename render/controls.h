// Player controls: one integer code space over keyboard keys and joystick
// inputs, the process-wide `Controls` table with its defaults, joystick
// discovery, held tests, the any-input reader and display names.
#pragma once

#include <cstdint>
#include <string>

namespace wf {

constexpr int ControlsSize = 101;
extern int32_t Controls[ControlsSize];
// Slot (player - 1) * 20 + action.
void SetDefaultControls();

// Codes: 0 unbound; 1-255 keyboard keys (virtual-key codes); joystick port
// 1-4, element e: 300 + 50 * (port - 1) + e, with e 0-11 axis directions
// (Y-, Y+, X-, X+, Z-, Z+, U-, U+, V-, V+, R-, R+), 20/25/28/23 hat up, right,
// down, left, and 30 + b button b.
constexpr int JoystickCodeBase = 300;
constexpr int JoystickCodeStride = 50;
constexpr int HatUp = 20, HatRight = 25, HatDown = 28, HatLeft = 23;
constexpr int ButtonElement = 30;
constexpr int MaxJoystickPorts = 4;
constexpr float AxisDeadZone = 0.3f;

// One joystick as discovered at start-up: its axes' rest positions are what
// the held tests measure against.
struct JoystickInfo {
    std::string name;
    uint32_t buttonMask = 0;
    float rest[6] = {};  // indexed by plat::JoyAxis (X, Y, Z, R, U, V)
    int enabled = 0;     // 1: its inputs count
    int hasHat = 0;
};

// Ports 1 to JoystickPorts are filled; slot 0 is unused. Set by
// DiscoverJoysticks; ResetJoysticks empties the table.
extern int JoystickPorts;
extern JoystickInfo Joysticks[MaxJoystickPorts + 1];
void ResetJoysticks();

void DiscoverJoysticks();
// Follows joysticks plugged in or pulled out since discovery: when the number
// present changes, the table is rebuilt from what is there now. A device
// still present (matched by name, in port order) keeps its rest positions and
// its enable flag; a new one is calibrated as it rests now.
void SyncJoysticks();
int ControlHeld(int code);
int PlayerControlHeld(int action, int player);
// Code of an input held now, or 0; always 0 while F11 or F12 is down.
int ReadAnyInput();
std::string KeyName(int code);

// The held rules for one joystick element, apart from the device: an axis
// element (0-11) against its rest value, and a hat element against the hat
// reading (a fraction of a turn clockwise from up, negative when centred).
bool AxisElementHeld(int element, float value, float rest);
bool HatElementHeld(int element, float hat);

}  // namespace wf
