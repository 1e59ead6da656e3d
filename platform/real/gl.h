// The OpenGL half of the real back end: the GL function table, the sprite
// shader, the streaming vertex ring, textures, blending and back-buffer reads.
// real/video.cpp owns the window and context and calls these around them.
#pragma once

#include <string>

#include "platform/platform.h"

namespace wf::plat::real::gl {

// Loads the functions and builds the shader and buffers for the context that
// is current. Returns false (with `error` saying why) when the context is
// unusable; nothing is left to clean up then.
bool Init(std::string& error);
// Drops every GL object and forgets the context (textures made in it become
// stale ids that later calls ignore).
void Shutdown();
bool Ready();

// The drawable area in window pixels, and the logical space drawn into it.
void SetViewport(int width, int height);
void SetLogicalSize(float width, float height);

TextureId CreateTexture(int width, int height, const uint32_t* rgba, bool linear);
TextureId CreateCoverageTexture(int width, int height, const uint8_t* coverage, bool linear);
void UpdateTexture(TextureId texture, int x, int y, int width, int height, const uint32_t* rgba);
void DestroyTexture(TextureId texture);
void DrawQuads(const Vertex* vertices, int quads, TextureId texture, int blend);
Vertex* QuadSpace(int& room);
void DrawWrittenQuads(int quads, TextureId texture, int blend);
void Clear(int r, int g, int b);
// Ends the frame: false when it repeats the one on screen exactly and was
// dropped, so the caller leaves the window as it is instead of swapping.
bool FinishFrame();
// The next frame is drawn whatever it holds (the window lost its contents).
void RedrawNextFrame();
uint64_t RepeatedFramesDropped();
bool ReadPixels(int x, int y, int width, int height, uint32_t* rgba);
void CopyToTexture(TextureId texture, int x, int y, int width, int height);

}  // namespace wf::plat::real::gl
