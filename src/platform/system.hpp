#pragma once
// Small system services: the running executable, the clipboard, the
// default browser and the timer-resolution stand-in.
#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/process/browser.hpp"
#include "platform/process/error.hpp"

namespace velmar::platform {

std::expected<std::filesystem::path, PlatformError> executable_path();
// Last-write time of the running executable.
std::expected<std::filesystem::file_time_type, PlatformError> executable_write_time();

// Clipboard text; needs the video layer (EventLoop) running.
std::optional<std::string> clipboard_text();
bool set_clipboard_text(const std::string& text);

// Stand-in for a 1 ms system timer period: Linux timers are already fine-grained, so this
// only says so, once. Returns whether a period was raised (and must be given back).
bool raise_timer_resolution();
void restore_timer_resolution();

}  // namespace velmar::platform
