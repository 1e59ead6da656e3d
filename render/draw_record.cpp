/*
 * Keeps each drawing call while the headless back end is active, and on each present folds that
 * frame's calls into a running FNV-1a digest before keeping them as the last frame's.
 * SyncDrawRecord sets the flag that callers test before recording. EndRecordedFrame counts every
 * present but hashes and moves records only while that flag is on.
 */
#include "render/draw_record.h"

#include <cstring>

#include "render/services.h"

namespace wf {

namespace {

void Fold(uint64_t& hash, const void* bytes, size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    // Each byte is xored in, then the hash is multiplied by the 64-bit FNV prime, so byte order
    // changes the result.
    for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
}

template <class T>
void FoldValue(uint64_t& hash, T value) {
    Fold(hash, &value, sizeof value);
}

void FoldRecord(uint64_t& hash, const DrawRecord& r) {
    FoldValue(hash, int(r.op));
    FoldValue(hash, r.frame);
    for (float f : {r.x, r.y, r.x2, r.y2, r.state.alpha, r.state.sx, r.state.sy, r.state.rotation})
        FoldValue(hash, f);
    for (int i : {r.state.r, r.state.g, r.state.b, r.state.blend}) FoldValue(hash, i);
    FoldValue(hash, r.text.size());
    Fold(hash, r.text.data(), r.text.size());
    const auto* image = static_cast<const TImage*>(r.image);
    // A null image still folds three values, each -1, so the hash stays in step.
    for (int i : {image ? image->width : -1, image ? image->height : -1, image ? int(image->frames.size()) : -1})
        FoldValue(hash, i);
    const auto* font = static_cast<const TImageFont*>(r.font);
    FoldValue(hash, font ? font->Height : -1);
}

}  // namespace

DrawRecordState g_drawRecord;

void SyncDrawRecord() { g_drawRecord.on = plat::Active() == plat::Backend::Headless; }

void RecordDraw(const DrawRecord& record) { g_drawRecord.current.push_back(record); }

void EndRecordedFrame() {
    ++g_drawRecord.presents;
    if (g_drawRecord.on) {
        for (const DrawRecord& r : g_drawRecord.current) FoldRecord(g_drawRecord.digest, r);
        g_drawRecord.calls += int64_t(g_drawRecord.current.size());
        // The swap makes this frame's calls the last frame's, and the clear empties the old ones.
        g_drawRecord.lastFrame.swap(g_drawRecord.current);
        g_drawRecord.current.clear();
    }
}

void ResetDrawRecord() {
    g_drawRecord = DrawRecordState{};
    SyncDrawRecord();
}

const std::vector<DrawRecord>& CurrentDraws() { return g_drawRecord.current; }
const std::vector<DrawRecord>& LastFrameDraws() { return g_drawRecord.lastFrame; }
int64_t PresentCount() { return g_drawRecord.presents; }
uint64_t DrawDigest() { return g_drawRecord.digest; }
int64_t DigestedCalls() { return g_drawRecord.calls; }

}  // namespace wf
