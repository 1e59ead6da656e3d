/*
 * Turns text into hexadecimal digits through two rounds, each of which rotates the text by its
 * checksum, appends the checksum as six digits and XORs the result with a key; it also reverses
 * these steps and rejects text whose checksums fail. Unscramble undoes Scramble's steps in reverse
 * order, and since XOR is its own inverse, the same key serves both directions. An empty key falls
 * back to DefaultKey, which BuildDefaultKey derives from a title, a tagline and a week.
 */
#include "scores/scramble.h"

#include <cstdint>

#include "core/log.h"
#include "scores/date_time.h"
#include "scores/score_state.h"

namespace wf {

const char* const LoginKey = "7RM28QD6";

namespace {

int Code(char c) { return static_cast<unsigned char>(c); }

// XOR of each 1-based position i with the key's character at (i mod K),
// 0-based: position 1 takes the second key character, position K the first.
void XorWithKey(std::string& text, const std::string& key) {
    // With the key "ABC", position 1 uses B, position 2 uses C and position 3 uses A.
    if (key.empty()) return;
    for (size_t i = 1; i <= text.size(); ++i) text[i - 1] = char(Code(text[i - 1]) ^ Code(key[i % key.size()]));
}

std::string SixDigits(int n) {
    const std::string text = "000000" + std::to_string(n);
    return text.substr(text.size() - 6);
}

// One round of Unscramble: the six trailing checksum digits off, the
// rotation undone, the checksum checked. False when it fails.
bool UndoRound(std::string& text) {
    // Needs at least one character besides the six digits. An empty text scrambles to only 12
    // bytes, so it fails when the second round is undone.
    if (text.size() <= 6) return false;
    const int64_t sum = ReadNumber(text.substr(text.size() - 6));
    text.resize(text.size() - 6);
    text = RotateBack(text, sum);
    return ScrambleChecksum(text) == sum;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Any other character, including lowercase a to f, reads as 0 rather than failing.
    return 0;
}

}  // namespace

int ScrambleChecksum(const std::string& text) {
    int64_t sum = 0;
    // Positions wrap at 4096, and the sum is reduced at each step; "AB" gives 65 * 1 * 3 + 66 * 2
    // * 3 = 591.
    for (size_t i = 1; i <= text.size(); ++i) sum = (sum + int64_t(Code(text[i - 1])) * int64_t(i % 4096) * 3) % 4096;
    return int(sum);
}

std::string RotateLeft(const std::string& text, int64_t r) {
    if (text.empty()) return text;
    const int64_t n = int64_t(text.size());
    // Brought into 0 to n-1 even for a negative r: on "abcdef", 8 shifts by 2 to give "cdefab",
    // and -1 shifts by 5 to give "fabcde".
    const size_t shift = size_t(((r % n) + n) % n);
    return text.substr(shift) + text.substr(0, shift);
}

std::string RotateBack(const std::string& text, int64_t r) {
    if (text.empty()) return text;
    const int64_t n = int64_t(text.size());
    // Rotates left by the rest of the length: "cdefab" with r 8 rotates left by 4, back to
    // "abcdef".
    return RotateLeft(text, n - ((r % n) + n) % n);
}

std::string Scramble(const std::string& text, const std::string& key) {
    const std::string& k = key.empty() ? DefaultKey : key;
    const int c1 = ScrambleChecksum(text);
    // The checksum is appended as six digits so that the unscrambler can read it back before
    // undoing the rotation.
    std::string t = RotateLeft(text, c1) + SixDigits(c1);
    XorWithKey(t, k);
    const int c2 = ScrambleChecksum(t);
    // The second round checksums the already XORed text, so both layers are checked.
    t = RotateLeft(t, c2) + SixDigits(c2);
    XorWithKey(t, k);
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(t.size() * 2);
    // Two uppercase digits per byte: a text of n bytes becomes 2 * (n + 12) digits.
    for (char c : t) {
        hex += kHex[Code(c) >> 4];
        hex += kHex[Code(c) & 15];
    }
    return hex;
}

std::string Unscramble(const std::string& hex, const std::string& key) {
    const std::string& k = key.empty() ? DefaultKey : key;
    // Scrambling always writes digits in pairs: an odd count is damage, even
    // when the pairs before the odd digit would still pass.
    if (hex.size() % 2 != 0) return "XXX";
    std::string t(hex.size() / 2, '\0');
    for (size_t i = 0; i < t.size(); ++i) t[i] = char(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]));
    XorWithKey(t, k);
    if (!UndoRound(t)) return "XXX";
    XorWithKey(t, k);
    if (!UndoRound(t)) return "XXX";
    return t;
}

std::string MakeDefaultKey(const std::string& title, const std::string& tagline, int week) {
    std::string key;
    if (title.empty() || tagline.empty()) return key;
    const int64_t w = week;
    const int64_t total = int64_t(title.size() + tagline.size());
    // Each step adds one character derived from the title and one from the tagline, so the key is
    // twice as long as both texts together. Indices start at 1 and wrap, so the second character
    // of each text is used first.
    for (int64_t i = 1; i <= total; ++i) {
        int64_t a = Code(title[size_t(i % int64_t(title.size()))]);
        a = (a + w + 7 * i) % 76 + 32;
        a = (a + w + 5 * i) % 75 + 31;
        key += char(a);
        int64_t b = Code(tagline[size_t(i % int64_t(tagline.size()))]);
        b = (b + w + 3 * i) % 74 + 34;
        b = (b + w + 11 * i) % 71 + 36;
        key += char(b);
    }
    return key;
}

void BuildDefaultKey(const std::string& title, const std::string& tagline, int week) {
    DefaultKey = MakeDefaultKey(title, tagline, week);
    if (DefaultKey.empty()) return;
    DebugLine("->:" + DefaultKey);
}

}  // namespace wf
