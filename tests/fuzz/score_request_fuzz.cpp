// The score server reads whatever arrives on its port: a request head, its
// target and the scrambled payloads. The first byte picks what the rest is:
// 0 the raw request bytes; 1 "user|password" made into a login payload; 2
// "user|password|score text" made into a score payload (so the field checks
// behind both checksums are reached). Whatever is accepted must be a record
// the server may store and list.
#include <algorithm>
#include <cstdint>
#include <string>

#include "game/identity.h"
#include "scores/scramble.h"
#include "server/request.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

const std::string& Key() {
    static const std::string key =
        wf::MakeDefaultKey(std::string(zandrop::Title1) + " " + zandrop::Title2, zandrop::Tagline, zandrop::Week);
    return key;
}

void CheckLogin(const std::string& hex) {
    zs::Login login;
    if (!zs::DecodeLogin(hex, Key(), login).empty()) return;
    FUZZ_CHECK(zs::CheckUserName(login.user).empty());
    FUZZ_CHECK(login.password.size() >= zs::MinPassword && login.password.size() <= zs::MaxPassword);
}

void CheckSubmission(const std::string& hex) {
    zs::Submission s;
    if (!zs::DecodeSubmission(hex, Key(), s).empty()) return;
    const wf::Scores& r = s.record;
    FUZZ_CHECK(zs::CheckUserName(s.login.user).empty());
    FUZZ_CHECK(zs::CheckRecordName(r.Name).empty());
    FUZZ_CHECK(r.Score >= 0 && r.Score <= 999'999'999'999);
    FUZZ_CHECK(r.GameMode >= 0 && r.GameMode <= 2 && r.Quit >= 0 && r.Quit <= 1);
    FUZZ_CHECK(s.table == r.GameMode + int64_t(r.Level) * 100 + int64_t(r.GameFlags) * 1000);
    // The listed lines hold exactly the fields the game reads, no line break.
    const std::string line = zs::TableLine(r);
    const std::string stats = zs::StatsText(r);
    FUZZ_CHECK(std::count(line.begin(), line.end(), '|') == 7);
    FUZZ_CHECK(std::count(stats.begin(), stats.end(), '|') == 29);
    FUZZ_CHECK(line.find('\n') == std::string::npos && stats.find('\n') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 2 * zs::MaxRequestBytes) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        zs::RequestHead head;
        const zs::HeadState state = zs::ParseRequestHead(rest, head);
        if (state != zs::HeadState::Complete) return 0;
        FUZZ_CHECK(head.length <= rest.size() && head.length <= zs::MaxRequestBytes);
        FUZZ_CHECK(!head.target.empty() && head.target[0] == '/');
        const zs::RequestTarget t = zs::RouteTarget(head.target);
        if (t.route == zs::Route::Login) CheckLogin(t.input);
        if (t.route == zs::Route::Submit) CheckSubmission(t.input);
        if (t.route == zs::Route::Table) FUZZ_CHECK(t.table >= 0);
        break;
    }
    case 1: {
        const size_t bar = rest.find('|');
        if (bar == std::string::npos) return 0;
        CheckLogin(wf::Scramble(rest.substr(0, bar) + "|" + wf::Scramble(rest, wf::LoginKey), Key()));
        break;
    }
    default: {
        const size_t bar = rest.find('|');
        const size_t bar2 = bar == std::string::npos ? bar : rest.find('|', bar + 1);
        if (bar2 == std::string::npos) return 0;
        const std::string user = rest.substr(0, bar);
        CheckSubmission(wf::Scramble(user + "|" + wf::Scramble(rest.substr(0, bar2), wf::LoginKey) + "|" +
                                         rest.substr(bar2 + 1),
                                     Key()));
        break;
    }
    }
    return 0;
}
