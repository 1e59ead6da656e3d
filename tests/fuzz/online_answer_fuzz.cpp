// A score server's answer is whatever the network hands us: any bytes must
// give a body, at most 30 online records (never one that could be saved),
// and a message of the day within its 19 slots, without crashing.
#include <cstdint>
#include <string>

#include "scores/http_client.h"
#include "scores/online_service.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const std::string answer = wf::JoinAnswerLines(raw);
    FUZZ_CHECK(answer.find('\r') == std::string::npos);
    FUZZ_CHECK(answer.size() <= raw.size());

    const std::string body = wf::AnswerBody(answer);
    FUZZ_CHECK(body.size() <= answer.size());
    const auto entries = wf::TableEntries(body);
    FUZZ_CHECK(entries.size() <= 30);
    FUZZ_CHECK(!wf::IsErrorPage(body) || entries.empty());
    for (const wf::Scores& r : entries) {
        FUZZ_CHECK(r.GameMode < 0);
        FUZZ_CHECK(r.Level >= 0 && r.GameFlags >= 0 && r.Badges >= 0 && r.Quit >= 0);
    }

    wf::ResetOnlineState();
    wf::TakeMotd(body);
    FUZZ_CHECK(wf::MotdCount >= 0 && wf::MotdCount <= wf::MotdSlots);
    for (int i = 1; i <= wf::MotdCount; ++i) FUZZ_CHECK(!wf::MotdLines[size_t(i)].empty());

    // The URL coding round-trips any bytes.
    FUZZ_CHECK(wf::Thttp::UrlDecode(wf::Thttp::UrlEncode(raw)) == raw);
    return 0;
}
