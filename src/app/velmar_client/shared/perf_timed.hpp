#pragma once
// Runs one step of work and, while performance recording is on, adds its duration to the named
// span. Off, it costs one flag read. A step that throws records nothing.
//
//   auto live = perf_timed("reconcile.live_view", [&] { return describe_live_view(tree); });
#include <chrono>
#include <string_view>
#include <type_traits>
#include <utility>

#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

template <class Step>
decltype(auto) perf_timed(std::string_view label, Step&& step) {
    if (!ui_shell::perf_recording()) return std::forward<Step>(step)();
    const auto start = std::chrono::steady_clock::now();
    if constexpr (std::is_void_v<std::invoke_result_t<Step>>) {
        std::forward<Step>(step)();
        ui_shell::perf_span_accumulate(label, std::chrono::steady_clock::now() - start);
    } else {
        std::invoke_result_t<Step> result = std::forward<Step>(step)();
        ui_shell::perf_span_accumulate(label, std::chrono::steady_clock::now() - start);
        return result;
    }
}

// A step of the persistence host the frame loop runs under its span ("host.exchange_data",
// "host.reconcile_all").
template <class Step>
decltype(auto) time_host_step(std::string_view span, Step&& step) {
    return perf_timed(span, std::forward<Step>(step));
}

}  // namespace velmar::velmar_client
