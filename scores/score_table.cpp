/*
 * Ranks the records of one GameMode, Level and GameFlags key into the 25 TableSlots and draws the
 * table panel: a scrolling bar history of the key's games, the ranked list and the picked record's
 * details. RankScoreTable runs Rank, then DrawPanel, DrawHistory, DrawHotZones, DrawRankedList and
 * DrawDetails in that order. The order matters because the history trims by the fresh ranking, and
 * the list and details read a PickedRecord the history may have changed. TableSlots, TableBest,
 * PickedRecord and TableScroll carry state from call to call, and a left click on a history or
 * list row sets PickedRecord.
 */
#include "scores/score_table.h"

#include <algorithm>
#include <string>

#include "core/frame_counters.h"
#include "core/log.h"
#include "render/common_assets.h"
#include "render/draw_layer.h"
#include "render/services.h"
#include "render/text.h"
#include "render/widgets.h"
#include "scores/date_time.h"

namespace wf {

namespace {

using L = ScoreTableLayout;

// The y just below the last visible history row: HistoryTop plus 8 rows of 18 pixels, so 144
// pixels lower.
constexpr int kHistoryBottom = L::HistoryTop + L::HistoryRows * L::HistoryRow;
// TableScroll stays within 0 to 1000 and moves 8 pixels per drawn call while the pointer rests on
// a hot zone.
constexpr int kMaxScroll = 1000;
constexpr int kScrollStep = 8;
constexpr int kPad = 10;
constexpr int kMarkerFrame = 0;      // the icon strip's spark
constexpr int kUnearnedBadge = 15;   // the badge strip's empty frame
constexpr float kBadgeScale = 0.28f;
constexpr int kBadgeStep = 20;

// A record belongs to a table only when all three key fields match exactly.
bool InTable(const Scores& r, int gameMode, int level, int flags) {
    return r.GameMode == gameMode && r.Level == level && r.GameFlags == flags;
}

// Searches places 1 to 25 of the latest Rank; place 0 is never checked.
bool Ranked(const Scores* r) {
    for (int place = 1; place <= TablePlaces; ++place)
        if (TableSlots[size_t(place)] == r) return true;
    return false;
}

// Walks the list in its order (newest first for ScoreList) and puts each matching record at the
// first place whose holder scores less, or else at the first empty place. Places fill from 1
// without gaps, so they stay in descending score order, and on equal scores the record walked
// earlier stays above. Example: places hold 500 and 300 with the rest empty, and the record scores
// 400. The scan ends with empty 3 and lower 2, so 300 moves to 3 and 400 takes 2. When all 25
// places hold higher or equal scores, place stays 0 and the record is left out.
void Rank(const ScoreRecords& list, int gameMode, int level, int flags) {
    // Cleared first so that the slots of a previous key or list do not survive.
    TableSlots.fill(nullptr);
    for (const Scores& r : list) {
        if (!InTable(r, gameMode, level, flags)) continue;
        int empty = 0, lower = 0;
        for (int place = TablePlaces; place >= 1; --place) {
            const Scores* held = TableSlots[size_t(place)];
            if (!held) empty = place;
            else if (held->Score < r.Score) lower = place;
        }
        const int place = lower ? lower : empty;
        if (!place) continue;
        // Shifts the places below down by one; whatever held place 25 drops out.
        for (int p = TablePlaces; p > place; --p) TableSlots[size_t(p)] = TableSlots[size_t(p - 1)];
        TableSlots[size_t(place)] = &r;
    }
}

// Draws a frame of a centre- or corner-handled image with its top-left
// corner at (x, y) at the given scale. Not a sprite under the frame's
// budgets: the table is text and chrome, and must not lose parts of itself
// on a slow machine.
void DrawFrameAt(const TImage* image, float x, float y, int frame, float scale) {
    if (!image) return;
    SetDrawScale(scale, scale);
    // The handle offset, scaled like the image, moves the draw point so that the frame's top-left
    // lands on (x, y) whatever the handle is.
    DrawImageFrame(image, x + image->handle_x * scale, y + image->handle_y * scale, frame);
    // The scale is reset so that the text and rectangles drawn afterwards are not scaled.
    SetDrawScale(1, 1);
}

void Outline(float x, float y, float w, float h) {
    DrawLine(x, y, x + w, y);
    DrawLine(x + w, y, x + w, y + h);
    DrawLine(x + w, y + h, x, y + h);
    DrawLine(x, y + h, x, y);
}

// A chevron pointing up or down, centred on (cx, cy).
void Chevron(float cx, float cy, bool up) {
    // The point sits at cy + d and both ends at cy - d, 6 pixels to the left and right, so d's
    // sign decides the direction.
    const float d = up ? -3.0f : 3.0f;
    DrawLine(cx - 6, cy - d, cx, cy + d);
    DrawLine(cx, cy + d, cx + 6, cy - d);
}

// Red for nothing, yellow for half the best, green for the best.
void BarColour(double fraction) {
    // Worked values: 0.25 gives red 255 and green 127.5; 0.5 gives 255 and 255; 0.75 gives 127.5
    // and 255; 1 gives 0 and 255. Blue stays 60, and fractions above 1 count as 1.
    const double f = std::clamp(fraction, 0.0, 1.0);
    const double r = f < 0.5 ? 255 : 255 * (1 - f) * 2;
    const double g = f < 0.5 ? 255 * f * 2 : 255;
    SetTint(float(r), float(g), 60.0f);
}

// The name cut to its first 24 characters, then shortened further only
// when even those do not fit the room the score leaves.
std::string FittedName(const std::string& name, int room) {
    std::string text = name.substr(0, std::min<size_t>(name.size(), L::NameChars));
    while (!text.empty() && MeasureText(text) > room) text.pop_back();
    return text;
}

// Draws a dark backdrop over the whole panel height, then faint bands behind the history with its
// hot zones and behind the 25 ranked rows.
void DrawPanel(int x, int width) {
    SetDrawMode(DRAWMODE_ALPHA);
    SetTint(0, 0, 0, 0.55f);
    DrawRect(float(x), float(L::Top), float(width), float(L::Bottom - L::Top));
    SetTint(255, 255, 255, 0.08f);
    DrawRect(float(x), float(L::HistoryTop - L::HotZone), float(width),
             float(kHistoryBottom - L::HistoryTop + 2 * L::HotZone));
    DrawRect(float(x), float(L::ListTop), float(width), float(TablePlaces * L::ListRow));
    SelectFont(1, 2);
    SetTint(255, 230, 160, 1.0f);
    DrawTextAligned(x + kPad, L::Top + 8, "Recent Games", ALIGN_START, ALIGN_START);
    DrawTextAligned(x + kPad, L::ListTop - 30, "Best Scores", ALIGN_START, ALIGN_START);
}

void DrawHotZones(int x, int width, bool moreAbove, bool moreBelow) {
    const int top = L::HistoryTop - L::HotZone;
    // The hot zones are the strips just above and below the history; hovering over either one
    // scrolls by one step per call.
    const bool overTop = PointerIn(x, top, width, L::HotZone);
    const bool overBottom = PointerIn(x, kHistoryBottom, width, L::HotZone);
    SetTint(255, 255, 255, overTop ? 0.3f : 0.12f);
    DrawRect(float(x), float(top), float(width), float(L::HotZone));
    SetTint(255, 255, 255, overBottom ? 0.3f : 0.12f);
    DrawRect(float(x), float(kHistoryBottom), float(width), float(L::HotZone));
    SetTint(255, 255, 255, moreAbove ? 0.9f : 0.25f);
    Chevron(float(x + width / 2), float(top + L::HotZone / 2), true);
    SetTint(255, 255, 255, moreBelow ? 0.9f : 0.25f);
    Chevron(float(x + width / 2), float(kHistoryBottom + L::HotZone / 2), false);
    // Bounded only by 0 and 1000 here; RankScoreTable clamps the scroll to the real limit
    // afterwards.
    if (overBottom) TableScroll = std::min(TableScroll + kScrollStep, kMaxScroll);
    if (overTop) TableScroll = std::max(TableScroll - kScrollStep, 0);
}

// The history walk: one bar per record of the table, newest at the top,
// and the trimming of old records that hold no place.
int DrawHistory(ScoreRecords& list, int x, int width, int gameMode, int level, int flags, int64_t best) {
    // Bars may grow to the width minus both paddings and another 16 pixels, so a width of 300
    // gives 264.
    const int barLeft = x + kPad;
    const int barRoom = width - 2 * kPad - 16;
    int count = 0;
    for (auto it = list.begin(); it != list.end();) {
        if (!InTable(*it, gameMode, level, flags)) {
            ++it;
            continue;
        }
        ++count;
        // Beyond the 50 newest records of this key, any record holding no ranked place is erased
        // from the list itself, so only the newest 50 plus the ranked ones survive. PickedRecord
        // is cleared first so it cannot point at an erased record. The count drops back, so the
        // next record is judged as the 51st too.
        if (count > 50 && !Ranked(&*it)) {
            DebugLine("Deleted " + std::to_string(it->GameMode));
            if (PickedRecord == &*it) PickedRecord = nullptr;
            it = list.erase(it);
            --count;
            continue;
        }
        // The iterator advances before the visibility test so that the continue below moves on.
        const Scores& r = *it++;
        // Row n sits n-1 rows below HistoryTop, raised by the scroll. With TableScroll 16, the
        // first record falls at HistoryTop - 16 and is skipped, the second shows at HistoryTop +
        // 2, and the ninth at HistoryTop + 128 overruns the bottom.
        const int y = L::HistoryTop + (count - 1) * L::HistoryRow - TableScroll;
        if (y < L::HistoryTop || y + L::HistoryRow > kHistoryBottom) continue;
        // The fraction of the table's best score. Negative scores count as 0, and a best of 0 or
        // less gives 0. For example, 500 of 1000 at width 300 gives a 132-pixel yellow bar, and
        // every bar is at least 2 pixels long.
        const double fraction = best > 0 ? double(std::max<int64_t>(r.Score, 0)) / double(best) : 0.0;
        const int length = std::max(2, int(barRoom * std::min(fraction, 1.0)));
        BarColour(fraction);
        SetAlpha(&r == PickedRecord ? 1.0f : 0.75f);
        DrawRect(float(barLeft), float(y + 4), float(length), float(L::HistoryRow - 8));
        SetAlpha(1.0f);
        // The marker spark sits at the bar's right end.
        DrawFrameAt(IconStrip, float(barLeft + length - 2), float(y + 1), kMarkerFrame, 1.0f);
        if (PointerIn(x, y, width, L::HistoryRow)) {
            SetTint(255, 255, 255, 0.9f);
            Outline(float(x + 2), float(y), float(width - 4), float(L::HistoryRow - 1));
            // Picking takes effect at once, because DrawDetails runs later in the same call.
            if (MouseHitLeft) PickedRecord = &r;
        }
    }
    // The count of this key's records left after trimming, which sets the scroll limit.
    return count;
}

void DrawRankedList(int x, int width) {
    SelectFont(1, 1);
    // The right edge of the rank column, as wide as its widest label "25."; names start 8 pixels
    // after it.
    const int rankRight = x + kPad + MeasureText("25.");
    const int nameLeft = rankRight + 8;
    const int scoreRight = x + width - kPad;
    // Name room is the width left after the width of twelve zero digits, which the score column
    // takes, and a 10-pixel gap.
    const int room = scoreRight - MeasureText("000000000000") - 10 - nameLeft;
    for (int place = 1; place <= TablePlaces; ++place) {
        const Scores* r = TableSlots[size_t(place)];
        const int y = L::ListTop + (place - 1) * L::ListRow;
        const int mid = y + L::ListRow / 2;
        // The picked record's row is highlighted even when it is not under the pointer.
        if (r && r == PickedRecord) {
            SetTint(255, 200, 80, 0.25f);
            DrawRect(float(x + 2), float(y), float(width - 4), float(L::ListRow));
        }
        // Empty places still show their number, dimmed.
        SetTint(200, 200, 200, r ? 1.0f : 0.35f);
        DrawTextAligned(rankRight, mid, std::to_string(place) + ".", ALIGN_END, ALIGN_CENTRE);
        if (!r) continue;
        SetTint(255, 255, 255, 1.0f);
        DrawTextAligned(nameLeft, mid, FittedName(r->Name, room), ALIGN_START, ALIGN_CENTRE);
        SetTint(255, 230, 120, 1.0f);
        DrawTextAligned(scoreRight, mid, TwelveDigits(r->Score), ALIGN_END, ALIGN_CENTRE);
        if (PointerIn(x, y, width, L::ListRow)) {
            SetTint(255, 255, 255, 0.9f);
            Outline(float(x + 2), float(y), float(width - 4), float(L::ListRow - 1));
            if (MouseHitLeft) PickedRecord = r;
        }
    }
}

void DrawDetails(int x, int width) {
    // Nothing is drawn until a record is picked.
    const Scores* r = PickedRecord;
    if (!r) return;
    const float top = float(L::DetailsTop);
    SetTint(255, 200, 80, 0.22f);
    DrawRect(float(x + 2), top, float(width - 4), float(L::DetailsHeight));
    SetTint(255, 200, 80, 0.9f);
    Outline(float(x + 2), top, float(width - 4), float(L::DetailsHeight));

    SelectFont(1, 1);
    // The score is measured in the small font it is drawn in, before switching to the larger name
    // font, so the name stops 12 pixels short of the score.
    const std::string score = std::to_string(r->Score);
    const int scoreRight = x + width - kPad;
    const int nameRoom = scoreRight - MeasureText(score) - 12 - (x + kPad);
    SelectFont(1, 2);
    SetTint(255, 255, 255, 1.0f);
    DrawTextAligned(x + kPad, int(top) + 6, FittedName(r->Name, nameRoom), ALIGN_START, ALIGN_START);
    SelectFont(1, 1);
    SetTint(255, 230, 120, 1.0f);
    DrawTextAligned(scoreRight, int(top) + 8, score, ALIGN_END, ALIGN_START);
    SetTint(200, 220, 255, 1.0f);
    DrawTextAligned(x + kPad, int(top) + 38, DateText(r->Timestamp) + ", " + TimeText(r->Timestamp), ALIGN_START,
                    ALIGN_START);
    // Statistic 30 equal to 1 shows "Complete!".
    if (r->Best[30] == 1) {
        SetTint(120, 255, 120, 1.0f);
        DrawTextAligned(scoreRight, int(top) + 38, "Complete!", ALIGN_END, ALIGN_START);
    }
    // One icon per badge of the game, centred under the texts.
    const int badges = std::clamp(BadgeCount, 0, kUnearnedBadge);
    const float size = BadgeStrip ? BadgeStrip->width * kBadgeScale : 18.0f;
    // Centres the row, whose width is the gaps between icons plus one icon. With width 300, 15
    // badges and the fallback size 18, the first icon lands at x + 1.
    float left = float(x) + (float(width) - float((badges - 1) * kBadgeStep) - size) / 2;
    for (int n = 1; n <= badges; ++n, left += kBadgeStep) {
        // Earned badges use their own frame, n - 1, at full opacity; the others use the unearned
        // frame, drawn faintly.
        const bool earned = BitIsSet(r->Badges, n) == 1;
        SetTint(255, 255, 255, earned ? 1.0f : 0.2f);
        DrawFrameAt(BadgeStrip, left, top + 66, earned ? n - 1 : kUnearnedBadge, kBadgeScale);
    }
    SetAlpha(1.0f);
}

}  // namespace

// Zeros go in front, then the last twelve characters are kept, so any score of up to twelve digits
// comes out exactly twelve wide.
std::string TwelveDigits(int64_t score) {
    const std::string text = "000000000000" + std::to_string(score);
    return text.substr(text.size() - 12);
}

int64_t RankScoreTable(ScoreRecords& list, int x, int width, int gameMode, int level, int flags, int draw) {
    Rank(list, gameMode, level, flags);
    const Scores* first = TableSlots[1];
    // A negative GameMode key leaves TableBest as it was.
    if (gameMode >= 0) TableBest = first;
    const int64_t best = first ? first->Score : 0;
    // Any draw value other than 1 only ranks: there is no drawing, picking, scrolling or trimming.
    if (draw != 1) return best;

    // Draw state is reset before and after, so tint, alpha or scale set by other code does not
    // leak into the panel, nor the panel's into theirs.
    ResetDrawState();
    DrawPanel(x, width);
    const int count = DrawHistory(list, x, width, gameMode, level, flags, best);
    // The range the scroll may take stops where the oldest record shows, so
    // the history never scrolls into emptiness.
    const int content = std::max(0, count - L::HistoryRows) * L::HistoryRow;
    // Rounded up to the scroll step and capped at 1000. For example, 20 records give (20 - 8) * 18
    // = 216; 10 records give 36, rounded to 40; 8 or fewer give 0.
    const int limit = std::min(kMaxScroll, (content + kScrollStep - 1) / kScrollStep * kScrollStep);
    // Clamped before the hot zones so their chevrons judge by a valid offset, and again after
    // because a hovered zone can step past the limit.
    TableScroll = std::clamp(TableScroll, 0, limit);
    DrawHotZones(x, width, TableScroll > 0, TableScroll < limit);
    TableScroll = std::clamp(TableScroll, 0, limit);
    DrawRankedList(x, width);
    DrawDetails(x, width);
    ResetDrawState();
    return best;
}

int64_t DrawScoreTable(int x, int width, int gameMode, int level, int flags, int draw) {
    return RankScoreTable(ScoreList, x, width, gameMode, level, flags, draw);
}

int64_t DrawOnlineScoreTable(int x, int width, int gameMode, int level, int flags, int draw) {
    return RankScoreTable(OnlineList, x, width, gameMode, level, flags, draw);
}

}  // namespace wf
