#include "scores/stored_scores.h"

namespace wf {

// Not built yet: no run stores scores, so there are none to load.
void LoadStoredScores() {}

}  // namespace wf
