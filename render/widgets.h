// Immediate-mode menu widgets drawn from the icon sheet: the pointer hit
// test, a volume slider, a control-binding button and a click-to-cycle option
// selector. Each call draws the widget for this frame and reads the pointer
// state EndFrame sampled (MouseX, MouseY, MouseHitLeft); none keeps objects.
#pragma once

#include <string>

namespace wf {

// Vertical slide offset of the options panel; -300 while it is hidden.
// Selectors add it to their y and binding buttons listen only while it is >= 0.
constexpr int OptionsOffsetHidden = -300;
extern int OptionsOffset;
void ResetWidgets();

// 1 when MouseX lies strictly between x and x + w and MouseY strictly between
// y and y + h; the border is outside.
int PointerIn(int x, int y, int w, int h);

// A 0-100 slider with its label and value underneath; while the left button
// is held over it the value follows the pointer. Returns the new value,
// unclamped (the caller clamps).
int OptionSlider(int value, int x, int y, const std::string& label);

// A 48x48 button showing what Controls[slot] is bound to. Under the pointer
// on a fully open panel it binds whatever input is held (codes above 8) and
// Backspace clears it. Lit while hovered or while the control is held.
void KeyBindButton(int slot, int x, int y);

// Shows the label and icon of Settings[slot]; a left click while hovered
// moves the value to the next label (wrapping). Labels with "|" are drawn as
// two lines. label1 "AUDIO" stands for the audio driver list. Returns 1 while
// the pointer is over it.
int OptionSelector(int slot, int x, int y, int baseFrame, const std::string& label1,
                   const std::string& label2 = "", const std::string& label3 = "",
                   const std::string& label4 = "", const std::string& label5 = "",
                   const std::string& label6 = "");

}  // namespace wf
