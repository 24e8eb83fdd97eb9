// SPDX-License-Identifier: MIT
#pragma once
// The outputs a command line asks for, made in one place: a new output is one line here.

#include <functional>
#include <string_view>

#include "platform/adapter.hpp"
#include "platform/event_list.hpp"
#include "run/options/options.hpp"
#include "run/outputs/run_outputs.hpp"

namespace run {

// The outputs options name, none of them opened yet, with the script as the run's own input, for a run on
// adapter that plays script; each trace record also goes to showTrace when it is set (the page shows the
// trace as it grows).
RunOutputs MakeOutputs(const Options& options, platform::Adapter adapter, const platform::EventList& script,
                       std::function<void(std::string_view)> showTrace);

}  // namespace run
