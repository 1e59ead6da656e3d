// Input scripts come from --input on the command line. Besides surviving any
// text, what parses must be in time order and must write back (ScriptLine)
// to a line that parses to the same event, or a recorded session would not
// replay as it was played.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace wf::plat;
    std::vector<ScriptEvent> events;
    std::string error;
    if (!ParseScript(std::string(reinterpret_cast<const char*>(data), size), events, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const ScriptEvent& e = events[i];
        if (i > 0) FUZZ_CHECK(events[i - 1].ms <= e.ms);
        const std::string line = ScriptLine(e.ms, e.event);
        if (line.empty()) {
            // Only characters the script cannot hold have no line.
            FUZZ_CHECK(e.event.type == EventType::Text && e.event.ch < 32);
            continue;
        }
        std::vector<ScriptEvent> again;
        FUZZ_CHECK(ParseScript(line, again, error));
        FUZZ_CHECK(!again.empty() && again[0].ms == e.ms && again[0].event.type == e.event.type);
        FUZZ_CHECK(again[0].event.code == e.event.code && again[0].event.ch == e.event.ch);
        // Positions are written with two decimals.
        FUZZ_CHECK(std::fabs(again[0].event.x - e.event.x) <= 0.01f && std::fabs(again[0].event.y - e.event.y) <= 0.01f);
    }
    return 0;
}
