#include "app/setup.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "app/globals.h"
#include "app/log.h"
#include "app/paths.h"
#include "platform/platform.h"
#include "render/controls.h"

namespace wf {

int SetupNamedDriver = 0;
std::string SetupDriverAsRead;
int SetupKeptAsFound = 0;

namespace {
int g_writeFailureSaid = 0;
}

void ResetSetupState() {
    SetupNamedDriver = 0;
    SetupDriverAsRead.clear();
    SetupKeptAsFound = 0;
    g_writeFailureSaid = 0;
}

// ------------------------------------------------------------ text helpers

std::string TrimText(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
    return text.substr(first, last - first);
}

std::string UpperText(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

namespace {

// 1-based position of `what` in `text` at or after `from`, 0 when absent.
long FindFrom(const std::string& text, const std::string& what, long from) {
    if (what.empty() || from < 1 || from > static_cast<long>(text.size())) return 0;
    size_t at = text.find(what, static_cast<size_t>(from - 1));
    return at == std::string::npos ? 0 : static_cast<long>(at) + 1;
}

// Substring from 1-based `start`; a negative length runs to the end.
std::string Mid(const std::string& text, long start, long length) {
    if (start < 1) start = 1;
    if (start > static_cast<long>(text.size())) return "";
    if (length < 0) return text.substr(static_cast<size_t>(start - 1));
    return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    return v >= 0 && v < base ? v : -1;
}

}  // namespace

std::string Field(const std::string& text, const std::string& delimiter, int n, int spaceSplits) {
    const std::string t = TrimText(text);
    long start = 1;
    long prev = 0;
    // Every round either moves `start` on or marks the field as beyond the
    // end, which nothing clears; stopping there keeps huge n cheap.
    for (int round = 1; round < n; ++round) {
        long d = FindFrom(t, delimiter, start);
        // The next field starts after the whole delimiter, so delimiters of
        // several characters (the score file's separator) leave no remnant in
        // the field that follows.
        long after = d > 0 ? d + static_cast<long>(delimiter.size()) : 1;
        long next = prev;
        if (after > prev) next = after;
        if (spaceSplits == 1) {
            long s = FindFrom(t, " ", start);
            if (s > 0 && s + 1 < next) next = s + 1;
        }
        if (prev >= after) return "-+-";
        start = next;
        prev = next;
    }
    long length = FindFrom(t, delimiter, start) - start;
    if (spaceSplits == 1) {
        long s = FindFrom(t, " ", start);
        if (s > 0 && s - start < length) length = s - start;
    }
    return Mid(t, start, length);
}

int32_t HexToInt(const std::string& text) {
    uint32_t result = 0;
    for (char c : text) {
        uint32_t digit = 0;
        if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        result = result * 16u + digit;
    }
    return static_cast<int32_t>(result);
}

int32_t TextToInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && text[i] == '%') {
        base = 2;
        ++i;
    }
    // The magnitude stops growing one past INT32_MAX, which is all either
    // sign needs; later digits are still consumed but change nothing.
    const int64_t cap = int64_t{INT32_MAX} + 1;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        int digit = DigitValue(text[i], base);
        if (digit < 0) break;
        magnitude = std::min(cap, magnitude * base + digit);
    }
    int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t AbsInt(int32_t value) {
    if (value == INT32_MIN) return INT32_MAX;
    return value < 0 ? -value : value;
}

// ------------------------------------------------------------------ reader

namespace {

void ApplySetupLine(const std::string& line) {
    // Without "=" the whole line would count as both key and value, so a
    // stray "Width" would zero the width; such lines carry no setting.
    if (line.find('=') == std::string::npos) return;
    const std::string key = UpperText(TrimText(Field(line, "=", 1, 0)));
    const std::string value = TrimText(Field(line, "=", 2, 0));

    if (key == "AUDIODRIVER") {
        SetupNamedDriver = 1;
        SetupDriverAsRead = value;
        for (size_t i = 0; i < AudioDriverNames.size(); ++i) {
            if (AudioDriverNames[i] == value) Settings[SET_AUDIO_DRIVER] = static_cast<int32_t>(i);
        }
    }
    if (key == "FULLSCREEN") {
        const std::string v = UpperText(value);
        if (v == "TRUE" || v == "ON") {
            Settings[SET_FULLSCREEN] = 1;
            WriteLog("\tSetting to Fullscreen");
        }
    }
    if (key == "GFX ENGINE" || key == "GFXENGINE") {
        const std::string v = UpperText(value);
        if (v == "DX9") {
            Settings[SET_GFX_ENGINE] = 1;
            WriteLog("\tDirectX 9 Mode");
        }
        if (v == "DX7") {
            Settings[SET_GFX_ENGINE] = 2;
            WriteLog("\tDirectX 7 Mode");
        }
    }
    if (key == "WIDTH") Settings[SET_WIDTH] = AbsInt(TextToInt(value));
    if (key == "HEIGHT") Settings[SET_HEIGHT] = AbsInt(TextToInt(value));
    if (key == "ESS") {
        Settings[SET_SLOW_SYSTEM] = 1;
        WriteLog("\tAssuming Emergency Slow System values.");
    }
    if (key == "KEY") {
        const int32_t slot = AbsInt(TextToInt(Field(value, ",", 1, 0)));
        const int32_t code = AbsInt(TextToInt(Field(value, ",", 2, 0)));
        if (slot >= 0 && slot <= 99) Controls[slot] = code;
    }
    // Volumes are kept as written, so the file reads back to itself; where
    // they are used the product is formed in 64 bits and the gain capped at 1.
    if (key == "MASTER") Settings[SET_MASTER] = AbsInt(TextToInt(value));
    if (key == "SOUND") Settings[SET_SOUND] = AbsInt(TextToInt(value));
    if (key == "MUSIC") Settings[SET_MUSIC] = AbsInt(TextToInt(value));
}

}  // namespace

void ApplySetupText(const std::string& text) {
    // Lines end at LF with an optional CR before it; even an empty text is
    // one (empty) line. Editors that save UTF-8 may put a byte-order mark
    // before the first line; it is not part of that line's key.
    size_t begin = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    do {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        size_t stop = end;
        if (stop > begin && text[stop - 1] == '\r') --stop;
        ApplySetupLine(text.substr(begin, stop - begin));
        begin = end + 1;
    } while (begin < text.size());
}

std::string SetupFilePath() { return PathsKnown() ? FilesPath() + "Setup.ini" : std::string(); }

void ReadSetup() {
    const std::string path = SetupFilePath();
    if (path.empty() || !plat::Exists(path)) return;
    std::string text, why;
    if (!plat::ReadFile(path, text, plat::kTextFileLimit, &why)) {
        // The player's choices are in there even if this run cannot read
        // them: writing defaults over them would lose them for good.
        SetupKeptAsFound = 1;
        WriteLog("\tSetup.ini could not be read (" + why + "): using defaults, the file is left as it is");
        return;
    }
    WriteLog("\tReading Setup File");
    ApplySetupText(text);
}

void ChooseAudioDriver() {
    if (!SetupNamedDriver) {
        int picked = -1;
        for (size_t i = 0; i < AudioDriverNames.size(); ++i) {
            const std::string name = UpperText(AudioDriverNames[i]);
            const int index = static_cast<int>(i);
            if (name.compare(0, 6, "OPENAL") == 0 && picked < 0) picked = index;
            if (name.compare(0, 4, "FREE") == 0 && picked < 0) picked = index;
            if (name.compare(0, 6, "DIRECT") == 0) picked = index;
        }
        if (picked >= 0) Settings[SET_AUDIO_DRIVER] = picked;
    }
    WriteLog("Setting Audio Driver");
    const int32_t index = Settings[SET_AUDIO_DRIVER];
    if (index >= 0 && index < static_cast<int32_t>(AudioDriverNames.size())) {
        const std::string& name = AudioDriverNames[static_cast<size_t>(index)];
        if (plat::AudioDriverExists(name)) {
            if (UpperText(name).compare(0, 6, "OPENAL") != 0 || plat::OpenALInstalled()) {
                plat::SelectAudioDriver(name);
            }
        }
    }
    WriteLog("Set Audio Driver");
    WriteLog("");
}

// ------------------------------------------------------------------ writer

std::string SetupFileText() {
    std::string out;
    auto line = [&out](const std::string& text) {
        out += text;
        out += "\r\n";
    };
    line("[Graphics]");
    if (Settings[SET_FULLSCREEN] == 0) line("Fullscreen = False");
    if (Settings[SET_FULLSCREEN] == 1) line("Fullscreen = True");
    if (Settings[SET_GFX_ENGINE] == 0) line("GFX Engine = OpenGL");
    if (Settings[SET_GFX_ENGINE] == 1) line("GFX Engine = DX9");
    if (Settings[SET_GFX_ENGINE] == 2) line("GFX Engine = DX7");
    line("Width=" + std::to_string(Settings[SET_WIDTH]));
    line("Height=" + std::to_string(Settings[SET_HEIGHT]));
    if (Settings[SET_SLOW_SYSTEM] == 1) {
        line("ESS=1 ; This is a slow system, and things must run a wee bit slower for it.  Awww..");
    }
    line("");
    line("[Audio]");
    line("Master = " + std::to_string(Settings[SET_MASTER]));
    line("Sound = " + std::to_string(Settings[SET_SOUND]));
    line("Music = " + std::to_string(Settings[SET_MUSIC]));
    // With no drivers listed the index names nothing; the line stays so the
    // file keeps its shape.
    const int32_t driver = Settings[SET_AUDIO_DRIVER];
    std::string driverName;
    if (driver >= 0 && driver < static_cast<int32_t>(AudioDriverNames.size())) {
        driverName = AudioDriverNames[static_cast<size_t>(driver)];
    }
    // A headless run only knows its silent driver: it keeps the player's
    // choice as read, and without one leaves the choice to the next real run.
    if (plat::Active() == plat::Backend::Headless) {
        if (SetupNamedDriver) line("AudioDriver = " + SetupDriverAsRead);
    } else {
        line("AudioDriver = " + driverName);
    }
    for (const std::string& name : AudioDriverNames) line("; AudioDriver = " + name);
    line("");
    line("[Controls]");
    for (int i = 0; i <= 99; ++i) {
        if (Controls[i] > 0) line("Key=" + std::to_string(i) + "," + std::to_string(Controls[i]));
    }
    return out;
}

bool WriteSetup() {
    if (SetupKeptAsFound) return false;  // said once, when it could not be read
    const std::string path = SetupFilePath();
    if (path.empty()) {
        WriteLog("\tSetup.ini not written: the settings folder is not known");
        return false;
    }
    // The new file replaces the old one only once it is complete, so a crash
    // or a full disk leaves the previous settings in place.
    std::string why;
    const bool written = plat::WriteFileAtomic(path, SetupFileText(), &why);
    if (!written) {
        WriteLog("\tSetup.ini not written: the previous file is kept");
        // The log may be what cannot be written: the player hears it once.
        if (!g_writeFailureSaid)
            std::fprintf(stderr, "zandrop: cannot write the settings \"%s\": %s\n", path.c_str(), why.c_str());
        g_writeFailureSaid = 1;
    }
    return written;
}

}  // namespace wf
