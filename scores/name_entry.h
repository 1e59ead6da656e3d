// One-line text entry and the full-screen "Enter Your Name" prompt a
// finished game shows before it is recorded.
#pragma once

#include <string>

namespace wf {

// The text after this frame's typing: the next typed character (codes 32 and
// up; control characters are ignored) is appended, and each Backspace hit
// since the last frame removes one character.
std::string EditText(const std::string& text);

// Ends one frame of a screen (the framework's EndFrame); scores/ sits below
// the application, so the caller hands it over.
using FrameEnd = int (*)(int drawPointer);

// Edits PlayerName until Return is hit, or the left mouse button or Escape
// is down. Waits first for those still held from the game to be released,
// and at the end for their release again, so neither end leaks into the
// next screen. A termination request ends every wait and the prompt.
void EnterName(FrameEnd endFrame);

}  // namespace wf
