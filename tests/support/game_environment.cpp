// Every test program runs as the game would: the game's description is handed
// to the framework once, before any test, as the game's main does.
#include <gtest/gtest.h>

#include "game/zandrop.h"

namespace {

class GameEnvironment : public ::testing::Environment {
public:
    void SetUp() override { wf::SetGame(zandrop::Description()); }
};

const ::testing::Environment* const kGame = ::testing::AddGlobalTestEnvironment(new GameEnvironment);

}  // namespace
