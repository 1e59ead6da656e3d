// Xlib's macros (None, Status, Bool...) clash with the code after them, so
// reading the window through the X server lives alone here, Xlib included last.
#include "tests/render_x11/window_fixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace wf::test {

namespace {

int MaskShift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

Colour OnScreen(int x, int y) {
    const std::string id = WindowId();
    Display* d = XOpenDisplay(nullptr);
    if (!d || id.empty()) {
        if (d) XCloseDisplay(d);
        return Colour{-1, -1, -1};
    }
    Colour c{-1, -1, -1};
    if (XImage* img = XGetImage(d, ::Window(std::stoul(id)), x, y, 1, 1, AllPlanes, ZPixmap)) {
        const unsigned long p = XGetPixel(img, 0, 0);
        c = Colour{int(p >> MaskShift(img->red_mask) & 255), int(p >> MaskShift(img->green_mask) & 255),
                   int(p >> MaskShift(img->blue_mask) & 255)};
        XDestroyImage(img);
    }
    XCloseDisplay(d);
    return c;
}

}  // namespace wf::test
