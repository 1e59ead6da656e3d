// The scores an earlier run stored, loaded with the shared assets.
#pragma once

namespace wf {

void LoadStoredScores();

}  // namespace wf
