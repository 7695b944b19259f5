#pragma once
// Small steps the pane's sources share: timing a step under a performance span while recording
// is on, and the ease of the mode and banner animations.
#include <chrono>
#include <cstdint>
#include <string_view>

#include "shell/ui_shell/perf.hpp"
#include "ui/ui_lists/scroll.hpp"

namespace velmar::dataview_pane {

// Times a step under `span` only while recording is on.
template <class Step>
inline void timed(std::string_view span, Step&& step) {
    if (!ui_shell::perf_recording()) {
        step();
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    step();
    ui_shell::perf_span_accumulate(span, std::chrono::steady_clock::now() - started);
}

inline float eased(float t) { return ui_lists::smootherstep(t).first; }

enum class PaneMode : std::uint8_t;
// The table's share of the data area when the mode has settled.
float share_for(PaneMode mode, float split_fraction);

}  // namespace velmar::dataview_pane
