// The Online tab of the front end: the login form while logged out, the
// message of the day, the "Refresh Scores" button and the online table while
// logged in, and the frame shown while a request blocks. Requests never run
// here: a click only asks, and RunOnlineWork answers before the next frame.
#include <algorithm>
#include <string>

#include "core/display_size.h"
#include "core/frame_counters.h"
#include "render/draw_layer.h"
#include "render/keys.h"
#include "render/services.h"
#include "render/text.h"
#include "render/widgets.h"
#include "scores/name_entry.h"
#include "scores/online_service.h"
#include "scores/score_table.h"

namespace wf {

namespace {

constexpr int kBoxWidth = 200, kBoxHeight = 30;
constexpr int kHelpTop = 110, kRow = 20;
constexpr int kFailureY = 270;
constexpr int kUserLabelY = 292, kUserBoxY = 314;
constexpr int kPasswordLabelY = 356, kPasswordBoxY = 378;
constexpr int kLoginY = 430, kLoginWidth = 120, kLoginHeight = 36;
constexpr int kMotdTop = 170;

const char* const kHelp[] = {"If you're new..",     "Use a new name,",        "and you'll be registered.",
                             "If you're returning..", "Simply log back in.", "Use a password that's",
                             "easy to remember!!"};

void SelectField(int field) {
    if (field == OnlineField) return;
    OnlineField = field;
    if (OnlineEffect) OnlineEffect(99, 1.0f);
}

// One input box: highlighted under the pointer, light green while edited,
// with a cursor that blinks faster while edited than while idle.
void DrawField(int x, int y, int field, const std::string& shown) {
    const bool over = PointerIn(x, y, kBoxWidth, kBoxHeight) != 0;
    const bool editing = OnlineField == field;
    if (over) SetTint(180, 255, 255, 0.45f);
    else SetTint(255, 255, 255, 0.15f);
    DrawRect(float(x), float(y), float(kBoxWidth), float(kBoxHeight));
    const uint32_t now = ClockMs();
    const bool cursorOn = editing ? now % 1000 < 500 : now % 750 < 375;
    if (editing) SetTint(150, 255, 150, 1.0f);
    else SetTint(255, 255, 255, 1.0f);
    SelectFont(2, 2);
    DrawTextFitted(x + 6, y + kBoxHeight / 2, shown + (cursorOn ? "_" : " "), ALIGN_START, ALIGN_CENTRE,
                   kBoxWidth - 12);
    if (MouseHitLeft && over) SelectField(field);
}

// A plain button: true when clicked this frame.
bool Button(int x, int y, int w, int h, const std::string& label) {
    const bool over = PointerIn(x, y, w, h) != 0;
    SetTint(over ? 180 : 255, 255, 255, over ? 0.6f : 0.3f);
    DrawRect(float(x), float(y), float(w), float(h));
    SetTint(0, 0, 0, 1.0f);
    SelectFont(2, 2);
    DrawTextFitted(x + w / 2, y + h / 2, label, ALIGN_CENTRE, ALIGN_CENTRE, w - 8);
    SetTint(255, 255, 255, 1.0f);
    return over && MouseHitLeft;
}

void FieldKeys() {
    if (OnlineField == 0) return;
    // Taken every frame while editing, so a press never waits to act later
    // (Tab would otherwise open the options panel).
    const bool enter = KeyPresses(VK_RETURN) > 0;
    const bool tab = KeyPresses(VK_TAB) > 0;
    const bool down = KeyPresses(VK_DOWN) > 0;
    const bool up = KeyPresses(VK_UP) > 0;
    if (OnlineField == 1) OnlineUser = EditText(OnlineUser);
    else OnlinePassword = EditText(OnlinePassword);
    if (enter) SelectField(0);
    else if (OnlineField == 1 && (down || tab)) SelectField(2);
    else if (OnlineField == 2 && (up || tab)) SelectField(1);
}

void LoginForm(int F, int E) {
    const int centre = F + E / 2;
    SelectFont(1, 2);
    SetTint(255, 255, 255, 1.0f);
    for (int i = 0; i < 7; ++i)
        DrawTextFitted(centre, kHelpTop + kRow * i, kHelp[i], ALIGN_CENTRE, ALIGN_START, E - 16);
    if (OnlineLoginFailed) {
        SetTint(255, 60, 60, 1.0f);
        SelectFont(2, 3);
        DrawTextFitted(centre, kFailureY, LoginFailureText(), ALIGN_CENTRE, ALIGN_CENTRE, E - 16);
    }
    const int boxX = centre - kBoxWidth / 2;
    SetTint(255, 255, 255, 1.0f);
    SelectFont(2, 2);
    DrawTextAligned(boxX, kUserLabelY, "Username", ALIGN_START, ALIGN_START);
    DrawTextAligned(boxX, kPasswordLabelY, "Password", ALIGN_START, ALIGN_START);

    // A click outside the box being edited ends editing; one on a box starts it.
    const int editedY = OnlineField == 1 ? kUserBoxY : kPasswordBoxY;
    if (OnlineField != 0 && MouseHitLeft && !PointerIn(boxX, editedY, kBoxWidth, kBoxHeight)) SelectField(0);
    FieldKeys();
    DrawField(boxX, kUserBoxY, 1, OnlineUser);
    DrawField(boxX, kPasswordBoxY, 2, std::string(OnlinePassword.size(), '*'));

    if (Button(centre - kLoginWidth / 2, kLoginY, kLoginWidth, kLoginHeight, "Login")) {
        SelectField(0);
        OnlineLoginPending = 1;
    }
}

void LoggedIn(int F, int E, int difficulty, int level, int flags) {
    DrawOnlineScoreTable(F, E, ~difficulty, level, flags, 1);
    // The message of the day sits over the table's history strip.
    if (MotdCount > 0) {
        SetTint(0, 0, 0, 0.85f);
        DrawRect(float(F + 2), float(kMotdTop - 6), float(E - 4), float(kRow * MotdCount + 10));
        SetTint(255, 255, 160, 1.0f);
        SelectFont(2, 2);
        for (int i = 1; i <= MotdCount; ++i)
            DrawTextFitted(F + E / 2, kMotdTop + kRow * (i - 1), MotdLines[size_t(i)], ALIGN_CENTRE, ALIGN_START,
                           E - 16);
    }
    // Beside "Recent Games" in the table's header row.
    if (Button(F + E - 150, ScoreTableLayout::Top + 4, 140, 28, "Refresh Scores") && RefreshStep == 0)
        RefreshStep = 1;
}

}  // namespace

bool OnlineFieldFocused() { return OnlineField != 0; }

void OnlineTab(int F, int E, int /*freeWidth*/, int difficulty, int level, int flags) {
    if (OnlineLoggedIn) LoggedIn(F, E, difficulty, level, flags);
    else LoginForm(F, E);
    SetTint(255, 255, 255, 1.0f);
}

void DrawContactingFrame() {
    BeginFrame(1);
    ResetDrawState();
    DrawBackdrop();
    const char* const text = "Contacting the score server...";
    SelectFont(2, 4);
    const int w = std::min(MeasureText(text) + 40, VirtualWidth - 20), h = Height() + 30;
    SetTint(0, 0, 0, 0.7f);
    DrawRect(float(VirtualWidth / 2 - w / 2), float(VirtualHeight / 2 - h / 2), float(w), float(h));
    SetTint(255, 255, 255, 1.0f);
    DrawTextFitted(VirtualWidth / 2, VirtualHeight / 2, text, ALIGN_CENTRE, ALIGN_CENTRE, w - 20);
    Flip(-1);
}

}  // namespace wf
