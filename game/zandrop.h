// Quillan's Zandrop as the framework sees it: its description, with the
// functions the framework calls back.
#pragma once

#include "app/process_state.h"

namespace zandrop {

// How long the placeholder game lasts, in ms of play time.
constexpr int PlaceholderPlayMs = 5000;

wf::GameDescription Description();

}  // namespace zandrop
