// What the game is called and which week it is: the game's description and
// the score server (which derives the same scrambling key) both read these.
#pragma once

namespace zandrop {

inline constexpr int Week = 262;
inline constexpr const char* Title1 = "Quillan's";
inline constexpr const char* Title2 = "Zandrop";
inline constexpr const char* Tagline = "Hammer the crates, free the pets, ship all the TNT!";

}  // namespace zandrop
