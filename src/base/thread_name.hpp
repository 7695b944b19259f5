#pragma once
// The name of the calling thread as the log shows it. Kept here rather than only in the OS,
// whose limit (15 bytes on Linux) would cut "dataview-pipeline-0" short.
#include <optional>
#include <string>
#include <string_view>

namespace velmar {

// Names the calling thread for the log and, truncated, for debuggers.
void set_current_thread_name(std::string name);
// The calling thread's name, or nothing for a thread that was never named.
std::optional<std::string_view> current_thread_name() noexcept;

}  // namespace velmar
