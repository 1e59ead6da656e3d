#include "app/setup.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "app/state.h"
#include "core/log.h"
#include "app/paths.h"
#include "core/text.h"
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

std::string SetupFilePath() { return FilesPath().empty() ? std::string() : FilesPath() + "Setup.ini"; }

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
