#include "render/draw_record.h"

namespace wf {

DrawRecordState g_drawRecord;

void SyncDrawRecord() { g_drawRecord.on = plat::Active() == plat::Backend::Headless; }

void RecordDraw(const DrawRecord& record) { g_drawRecord.current.push_back(record); }

void EndRecordedFrame() {
    ++g_drawRecord.presents;
    if (g_drawRecord.on) {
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

}  // namespace wf
