// The online score service: logging in (which registers a new name),
// fetching one score table into OnlineList, submitting the local table's
// best, and the state of the front end's Online tab. Requests block the
// frame; each draws a "contacting" frame first and keeps the window pumped.
// Process lifetime: set up once at start-up (server, week, hooks); the tab
// state, OnlineList and the message of the day start empty and
// ResetOnlineState gives them back.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "scores/score_state.h"

namespace wf {

// ---- set once at start-up
// "host" or "host:port" of the score server; empty: the service is off.
extern std::string ScoreServer;
extern int OnlineWeek;  // the game's week number, in every path
using EffectPlayer = void (*)(int index, float rate);
extern EffectPlayer OnlineEffect;       // plays the tab's sound effects; null: silent
using ContactingFrame = void (*)();
extern ContactingFrame OnlineContacting;  // draws a frame before a request blocks; null: none

// ---- tab state
constexpr int MotdSlots = 19;
extern std::array<std::string, MotdSlots + 1> MotdLines;  // slots 1 to 19
extern int MotdCount;
extern int OnlineLoggedIn;
extern int OnlineLoginFailed;
extern int OnlineField;       // being edited: 0 none, 1 user name, 2 password
extern int RefreshStep;       // 0 idle, 1 clear, 2 fetch, 3 done
extern int OnlineSubmitted;   // TableBest went to the server in this refresh
extern int OnlineLoginPending;  // the Login button was clicked; the request runs before the next frame

void ResetOnlineState();

// Splits "host[:port]"; the port is 80 when none is given. False for an
// empty host or a port outside 1 to 65535.
bool ParseScoreServer(const std::string& server, std::string& host, int& port);

// The 17 characters the server scripts must never see become "_".
std::string CleanLoginText(const std::string& text);
void CleanOnlineLogin();

// The text between the first blank line and the next one (the body of an
// answer whose lines are joined by LF).
std::string AnswerBody(const std::string& answer);
// Up to 30 records of a table body, GameMode stored as NOT of the value
// read; a body holding "<HEAD>" in any case is an error page: no records.
bool IsErrorPage(const std::string& body);
std::vector<Scores> TableEntries(const std::string& body);
// "Password Correct" or "Welcome!" at the start of the body.
bool LoginAccepted(const std::string& body);
// The message of the day of an accepted login into MotdLines.
void TakeMotd(const std::string& body);

std::string TableName(int difficulty, int level, int flags);
std::string LoginPayload();
std::string ScorePayload(const Scores& record);

// The three requests: the answer body, empty when the server cannot be
// reached; a login shorter than 4 characters is refused without a request
// and gives "WRONG PASSWORD".
std::string LoginRequest(const std::string& payload);
std::string SubmitScore(const std::string& payload);
std::string FetchTable(const std::string& tableName);

// A click on Login: the request and what its answer sets.
void OnlineLogin();
// One step of a refresh of the table (difficulty, level, flags): step 1
// clears that table's records, step 2 fetches it (and may submit TableBest),
// step 3 waits for the mouse button to come up.
void RefreshOnline(int difficulty, int level, int flags);
// What the tab asked for last frame, run before the next frame is drawn
// (outside any input scope, so the waits can pump).
void RunOnlineWork(int difficulty, int level, int flags);

// The red line under the login form when a login failed.
std::string LoginFailureText();

// ---- the tab itself (online_tab.cpp)
// Draws the Online tab's content into the panel at F, width E, and reads
// its input; `freeWidth` is the free area left of the panel.
void OnlineTab(int F, int E, int freeWidth, int difficulty, int level, int flags);
// A field is being edited: the front end's keys (tabs, start, difficulty) wait.
bool OnlineFieldFocused();
// The frame shown while a request blocks.
void DrawContactingFrame();

}  // namespace wf
