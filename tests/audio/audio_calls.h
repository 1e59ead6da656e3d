// Comparing the headless back end's record of audio calls with what a test
// expects, call by call.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing.h"

namespace wf::test {

inline void ExpectAudioCalls(const std::vector<plat::AudioCall>& want) {
    const std::vector<plat::AudioCall>& got = plat::AudioCalls();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].op, want[i].op);
        EXPECT_EQ(got[i].channel, want[i].channel);
        EXPECT_EQ(got[i].sound, want[i].sound);
        EXPECT_EQ(got[i].value, want[i].value);
    }
}

}  // namespace wf::test
