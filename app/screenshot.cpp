// Screenshots on F11: the whole back buffer as a PNG in "Files/", named after
// the game and the local date and time.
#include <string>

#include "app/frame.h"
#include "app/paths.h"
#include "app/screens.h"
#include "app/state.h"
#include "core/log.h"
#include "platform/platform.h"
#include "render/common_assets.h"
#include "render/draw_layer.h"
#include "render/services.h"
#include "render/text.h"
#include "scores/date_time.h"

namespace wf {

std::string SafeFileName(const std::string& text) {
    static constexpr char kDropped[] = "#',`.\\/:|*?\"";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        bool drop = false;
        for (const char* d = kDropped; *d; ++d) drop = drop || c == *d;
        if (!drop) out += c;
    }
    return out;
}

std::string ScreenshotName(const std::string& date, const std::string& time) {
    return SafeFileName(Game().title1 + " " + Game().title2 + " (Screenshot_" + date + "_" + time + ")") + ".png";
}

void TakeScreenshot() {
    WriteLog("");
    WriteLog("\tScreenshot");
    WriteLog("\tGrabbing Screenshot");
    // Before anything else is drawn: the picture is the frame as it stands.
    TPixmap* pixmap = GrabPixmap(0, 0, DisplayWidth, DisplayHeight);

    ResetRenderState();
    SelectFixedFont(5);
    DrawTextFitted(VirtualWidth / 2, VirtualHeight / 2 - 30, "Saving Screenshot", ALIGN_CENTRE, ALIGN_CENTRE,
                   VirtualWidth - 40);
    SelectFixedFont(6);
    DrawTextFitted(VirtualWidth / 2, VirtualHeight / 2 + 30, "Sometimes, this takes a while!", ALIGN_CENTRE,
                   ALIGN_CENTRE, VirtualWidth - 40);
    Flip(-1);

    // Paths are absolute ("Files/" by its known path), so no change of
    // directory is needed and none can send the file elsewhere.
    const std::string name = ScreenshotName(PlatformDateText(), PlatformTimeText());
    WriteLog("\tSaving Screenshot : " + name);
    std::string bytes;
    const bool written = pixmap && !FilesPath().empty() && EncodePng(*pixmap, 9, bytes) &&
                         plat::WriteFileAtomic(FilesPath() + name, bytes);
    FreePixmap(pixmap);
    WriteLog(std::string("\tSaved Screenshot ") + (written ? "1" : "0"));
    WriteLog("");
    // A failed write says so: "Saved" over a file that is not there misleads.
    ShowNotice(written ? "Saved Screenshot" : "Screenshot not saved", 1);
}

}  // namespace wf
