/*
 * Turns input-script text into timed events and events back into script lines. ParseScript walks
 * the text line by line through ForEachLine, splits each line into words, reads the time and verb
 * with strict number readers, and appends one or more ScriptEvents. A bad line stops the walk and
 * leaves a message naming its number in `error`. The finished list is then ordered by time.
 * ScriptLine goes the other way, writing one event per line.
 */
#include "core/text.h"
#include "platform/headless/script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cerrno>

namespace wf::plat {

namespace {

// Strict number readers: the whole word must be the number.
bool ReadUnsigned(const std::string& word, uint64_t& value) {
    // At most 15 digits keeps any accepted value below 10^15, far inside uint64_t, so strtoull
    // cannot overflow here.
    if (word.empty() || word.size() > 15) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    value = std::strtoull(word.c_str(), nullptr, 10);
    return true;
}

bool ReadInt(const std::string& word, int lo, int hi, int& value) {
    uint64_t v = 0;
    // A sign is not a digit, so "-1" already fails in ReadUnsigned. "256" with hi 255 fails this
    // range check.
    if (!ReadUnsigned(word, v) || v < uint64_t(lo) || v > uint64_t(hi)) return false;
    value = int(v);
    return true;
}

bool ReadFloat(const std::string& word, float& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(word.c_str(), &end);
    // The whole word must be consumed, so "1.5x" fails. "inf" and "nan" parse but are not finite,
    // and magnitudes above 1e7, such as "2e7", are refused.
    if (*end != '\0' || errno != 0 || !std::isfinite(v) || std::fabs(v) > 1e7) return false;
    value = float(v);
    return true;
}

// Spaces and tabs both separate words, and runs of them never produce empty words.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string FormatFloat(float v) {
    char buf[32];
    // Whole values print with no decimals, so 12.0 becomes "12"; others get two places, so 3.5
    // becomes "3.50".
    if (v == std::floor(v)) std::snprintf(buf, sizeof buf, "%.0f", double(v));
    else std::snprintf(buf, sizeof buf, "%.2f", double(v));
    return buf;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
    out.clear();
    const bool parsed = ForEachLine(text, [&](std::string_view view, int lineNo) {
        const std::string line(view);

        auto fail = [&](const std::string& why) {
            error = "input script line " + std::to_string(lineNo) + ": " + why + ": \"" + line + "\"";
            return false;
        };

        // "type" keeps its text verbatim, '#' included; other lines lose comments.
        std::vector<std::string> w = Words(line);
        // The type check uses the uncut line, so a '#' inside typed text is not taken as a
        // comment.
        bool isType = w.size() >= 2 && w[1] == "type";
        if (!isType) {
            size_t hash = line.find('#');
            // "100 down 65 # jump" is cut to three words, and a line starting with '#' ends up
            // empty and is skipped.
            if (hash != std::string::npos) w = Words(line.substr(0, hash));
        }
        if (w.empty()) return true;

        ScriptEvent e;
        if (!ReadUnsigned(w[0], e.ms)) return fail("time is not a whole number of milliseconds");
        if (w.size() < 2) return fail("missing event");
        const std::string& ev = w[1];
        int code = 0;
        if (ev == "down" || ev == "up" || ev == "press") {
            if (w.size() != 3 || !ReadInt(w[2], 1, 255, code)) return fail("expected a key code 1-255");
            if (ev == "up") {
                e.event = Event{EventType::KeyUp, code};
                out.push_back(e);
            } else {
                e.event = Event{EventType::KeyDown, code};
                out.push_back(e);
                // "100 press 65" yields KeyDown at 100 and KeyUp at 120; the sort below places
                // events from other lines between them.
                if (ev == "press") out.push_back(ScriptEvent{e.ms + 20, Event{EventType::KeyUp, code}});
            }
        } else if (ev == "type") {
            // The text is everything after the single space that follows "type".
            size_t at = line.find("type") + 4;
            if (at >= line.size()) return fail("missing text");
            std::string t = line.substr(at + 1);
            if (t.empty()) return fail("missing text");
            // Each byte becomes its own Text event at the same time, so "5 type ab" gives two
            // events at 5.
            for (unsigned char c : t) {
                Event te{EventType::Text};
                te.ch = c;
                out.push_back(ScriptEvent{e.ms, te});
            }
        } else if (ev == "mouse") {
            float x = 0, y = 0;
            if (w.size() != 4 || !ReadFloat(w[2], x) || !ReadFloat(w[3], y)) return fail("expected mouse X Y");
            e.event = Event{EventType::MouseMove, 0, x, y};
            out.push_back(e);
        } else if (ev == "mousedown" || ev == "mouseup") {
            if (w.size() != 3 || !ReadInt(w[2], 1, 3, code)) return fail("expected a mouse button 1-3");
            e.event = Event{ev == "mousedown" ? EventType::MouseDown : EventType::MouseUp, code};
            out.push_back(e);
        } else if (ev == "close") {
            if (w.size() != 2) return fail("close takes no arguments");
            e.event = Event{EventType::Close};
            out.push_back(e);
        } else if (ev == "term") {
            if (w.size() != 2) return fail("term takes no arguments");
            e.terminate = true;
            out.push_back(e);
        } else {
            return fail("unknown event \"" + ev + "\"");
        }
        return true;
    });
    // On failure `out` keeps the events of lines before the bad one.
    if (!parsed) return false;
    // The sort is stable, so events with equal times, such as the bytes of one "type" line, keep
    // script order.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.ms < b.ms; });
    return true;
}

std::string ScriptLine(uint64_t ms, const Event& e) {
    std::string t = std::to_string(ms) + " ";
    switch (e.type) {
    case EventType::KeyDown: return t + "down " + std::to_string(e.code);
    case EventType::KeyUp: return t + "up " + std::to_string(e.code);
    case EventType::Text:
        // Control characters and values above 255 have no script form, so no line is written for
        // them.
        if (e.ch < 32 || e.ch > 255) return "";
        return t + "type " + std::string(1, char(e.ch));
    case EventType::MouseMove: return t + "mouse " + FormatFloat(e.x) + " " + FormatFloat(e.y);
    case EventType::MouseDown: return t + "mousedown " + std::to_string(e.code);
    case EventType::MouseUp: return t + "mouseup " + std::to_string(e.code);
    case EventType::Close: return t + "close";
    }
    // Any event type not handled above also gets an empty line.
    return "";
}

}  // namespace wf::plat
