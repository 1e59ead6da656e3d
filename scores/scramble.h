// The reversible, checksummed scrambling of every score-file line (and of the
// messages to the score server): two rounds of checksum, rotation and XOR
// with a key, written as hexadecimal digits. Also the game's default key.
#pragma once

#include <string>

namespace wf {

// The key of the score file's login line.
extern const char* const LoginKey;  // "7RM28QD6"

// 0 to 4095: the sum of each character's code times its 1-based position
// times 3, modulo 4096.
int ScrambleChecksum(const std::string& text);
// Left by r places (any r; taken modulo the length), and its reverse.
std::string RotateLeft(const std::string& text, int64_t r);
std::string RotateBack(const std::string& text, int64_t r);

// Texts are 8-bit: characters are bytes. An empty key means DefaultKey; with
// that empty too (BuildDefaultKey not run) the XOR rounds change nothing.
std::string Scramble(const std::string& text, const std::string& key);
// "XXX" when either checksum fails, when nothing is left of the text (fewer
// than 26 digits), for an odd number of digits or on any other damage.
std::string Unscramble(const std::string& hex, const std::string& key);

// The key BuildDefaultKey derives, returned instead of kept: the score
// server builds the same key for the week it serves. Empty when the title or
// the tagline is.
std::string MakeDefaultKey(const std::string& title, const std::string& tagline, int week);

// Derives DefaultKey from the title (both parts joined by a space), the
// tagline and the week number, and sends "->:" and the key to the debug
// channel. Run once at start-up, before anything is loaded.
void BuildDefaultKey(const std::string& title, const std::string& tagline, int week);

}  // namespace wf
