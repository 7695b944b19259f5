#pragma once
// Worker counts of the two long-lived pools, read once at start by their creators, with the line
// each creator writes to standard error.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::ui_shell {

struct ThreadCount {
    std::size_t count = 0;
    std::string start_line;  // without the line end
};

// DASH_CTL_THREADS: optional "+" then digits, white space ignored; 0 becomes 1, above 8 becomes 8;
// default 2. `value` is the variable's text, absent when unset.
ThreadCount ctl_thread_count(std::optional<std::string_view> value);
// DASH_BUILD_THREADS: the same parsing, 1..32; default the parallelism less 2 within 2..8, and 2
// when the parallelism is unknown (absent or 0).
ThreadCount build_thread_count(std::optional<std::string_view> value, std::optional<std::size_t> parallelism);

// The same, reading the environment and the machine's parallelism.
ThreadCount read_ctl_thread_count();
ThreadCount read_build_thread_count();

}  // namespace velmar::ui_shell
