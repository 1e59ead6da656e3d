// Screenshots on F11.
#include "app/screens.h"

namespace wf {

// Not built yet: F11 takes no picture.
void TakeScreenshot() {}

}  // namespace wf
