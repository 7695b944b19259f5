/*
 * Passes a job's failure line to the logger under this module's tag.
 */
#include "shell/ui_shell/off_thread_job.hpp"

#include "base/log_line.hpp"

namespace velmar::ui_shell {

void write_stderr_line(std::string_view line) { log::line("ui_shell::off_thread_job", line); }

}  // namespace velmar::ui_shell
