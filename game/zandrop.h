// Quillan's Zandrop as the framework sees it: its description, with the
// functions the framework calls back.
#pragma once

#include "app/process_state.h"

namespace zandrop {

wf::GameDescription Description();

}  // namespace zandrop
