#pragma once
// Times one build stage under its dotted span name, so that slow builds can be attributed to a
// stage. With performance recording off the step just runs: no clock read, no lock.
#include <string_view>

#include "shell/ui_shell/perf.hpp"

namespace velmar::dataview {

// `span` must be a static text: the performance registry keeps the view.
template <class Step>
auto timed_step(std::string_view span, Step&& step) -> decltype(step()) {
    const ui_shell::ScopedPerfSpan timer(span);
    return step();
}

}  // namespace velmar::dataview
