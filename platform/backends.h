// Internal to platform/: the operations each back end provides. platform.cpp
// forwards the public calls to the active back end; nothing outside this
// folder includes this header.
#pragma once

#include "platform/platform.h"

namespace wf::plat {

// The video, input and clock side of one back end.
#define WF_BACKEND_VIDEO_OPS                                                              \
    bool Start(const StartOptions& options, std::string& error);                          \
    void Stop();                                                                          \
    std::vector<DisplayMode> DisplayModes();                                              \
    bool OpenWindow(const std::string& title, int width, int height, int depth, int hertz); \
    void CloseWindow();                                                                   \
    bool WindowOpen();                                                                    \
    void SetWindowTitle(const std::string& title);                                        \
    void ShowSystemPointer(bool visible);                                                 \
    void SetLogicalSize(float width, float height);                                       \
    TextureId CreateTexture(int width, int height, const uint32_t* rgba, bool linear);    \
    void UpdateTexture(TextureId texture, int x, int y, int width, int height,            \
                       const uint32_t* rgba);                                             \
    TextureId CreateCoverageTexture(int width, int height, const uint8_t* coverage, bool linear); \
    void DestroyTexture(TextureId texture);                                               \
    void DrawQuads(const Vertex* vertices, int quads, TextureId texture, int blend);      \
    Vertex* QuadSpace(int& room);                                                         \
    void DrawWrittenQuads(int quads, TextureId texture, int blend);                       \
    void Clear(int r, int g, int b);                                                      \
    void Present(bool vsync);                                                             \
    bool ReadPixels(int x, int y, int width, int height, uint32_t* rgba);                 \
    void CopyToTexture(TextureId texture, int x, int y, int width, int height);           \
    void WindowPixelSize(int& width, int& height);                                        \
    uint64_t RepeatedFrames();                                                            \
    int PollEvents(std::vector<Event>& out);                                              \
    void WarpPointer(float x, float y);                                                   \
    int JoystickCount();                                                                  \
    std::string JoystickName(int port);                                                   \
    uint32_t JoystickButtonMask(int port);                                                \
    bool JoystickButtonHeld(int button, int port);                                        \
    float JoystickAxis(int port, int axis);                                               \
    float JoystickHat(int port);                                                          \
    uint32_t ClockMs();                                                                   \
    void SleepMs(int ms);

// A back end says why an operation failed; LastError() then reports it.
void SetLastError(const std::string& why);

namespace real {
// Expands the video, input and clock list inside real, so the real back end declares exactly the
// signatures the headless one does. An operation added to the macro, or given new parameters
// there, changes both namespaces at once, and each side then needs its own definition before any
// caller will link. Unlike the audio list in audio_state.h, this macro is not undefined at the end
// of the header, so it stays defined in every file that includes it.
WF_BACKEND_VIDEO_OPS
}
namespace headless {
// The same list for the headless back end. audio_state.h also declares the headless audio twin in
// wf::plat::headless. Its Stop(ChannelRec&) and this Stop() with no parameters therefore exist
// together as overloads, and each call picks one by its arguments. An operation added here must
// not take an audio operation's name with the same parameters, or the two declarations would name
// one function. The real side has no such overlap, because its audio operations sit in openal.
WF_BACKEND_VIDEO_OPS
}

}  // namespace wf::plat
