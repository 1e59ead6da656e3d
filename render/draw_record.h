// The record of drawing calls as the render services received them, frame by
// frame, so a test can assert what a screen drew without pixels. It is on
// while the platform's active back end is headless; Flip closes each frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace wf {

enum class DrawOp { Clear, Image, Rect, Line, Text, Present };

// The drawing state the setters leave: what a recorded call was drawn with.
struct DrawState {
    int r = 255, g = 255, b = 255;
    float alpha = 1.0f;
    int blend = plat::BLEND_ALPHA;
    float sx = 1.0f, sy = 1.0f;
    float rotation = 0.0f;
};

// One drawing call as the render services received it.
struct DrawRecord {
    DrawOp op = DrawOp::Clear;
    const void* image = nullptr;  // TImage* for DrawOp::Image
    int frame = 0;
    float x = 0, y = 0, x2 = 0, y2 = 0;  // position; size for Rect; end for Line
    std::string text;                    // DrawOp::Text
    const void* font = nullptr;
    DrawState state;
};

// Process-wide, beside the other render tables; ResetRenderServices() empties
// it and looks again at which back end runs.
struct DrawRecordState {
    bool on = false;  // read before every drawing call, so a flag and not a query
    std::vector<DrawRecord> current, lastFrame;
    int64_t presents = 0;
    // Every recorded call of every flipped frame folded into one FNV-1a hash,
    // images and fonts by their sizes rather than their addresses, so two
    // runs of the same script can be compared without keeping their records.
    uint64_t digest = 14695981039346656037ull;
    int64_t calls = 0;
};

extern DrawRecordState g_drawRecord;

// Switches the record on when the active back end is headless, off otherwise.
// Called where the platform's back end may have changed under render: display
// open and close, each Flip, and the render reset.
void SyncDrawRecord();
void RecordDraw(const DrawRecord& record);
// Counts a presented frame and, while recording, makes its calls the last frame's.
void EndRecordedFrame();
void ResetDrawRecord();

// The calls since the last Flip, and those of the last flipped frame.
const std::vector<DrawRecord>& CurrentDraws();
const std::vector<DrawRecord>& LastFrameDraws();
// Frames flipped since the render services were last reset.
int64_t PresentCount();
// The hash of every call recorded in flipped frames since the last reset, and
// how many calls it covers.
uint64_t DrawDigest();
int64_t DigestedCalls();

}  // namespace wf
