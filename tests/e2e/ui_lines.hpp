#pragma once
// Reading the client's "[ui]" debug lines as it runs: the last line with a head, one field of it,
// and a wait for a line that satisfies the test, with a deadline.
//
//   const auto line = wait_line(client, "[ui] look", mark, [](const std::string& l) { return ...; });
//   field_of(*line, "theme");
#include <chrono>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>

#include "tests/e2e/live_client.hpp"

namespace velmar::e2e {

// The last whole line since `from` that starts with `head`, without the head.
inline std::optional<std::string> last_line(const std::string& err, std::string_view head, std::size_t from = 0) {
    std::optional<std::string> last;
    for (std::size_t at = err.find(head, from); at != std::string::npos; at = err.find(head, at + 1)) {
        const std::size_t end = err.find('\n', at);
        if (end == std::string::npos) break;
        last = err.substr(at + head.size(), end - at - head.size());
    }
    return last;
}

// One field of a "[ui]" line: `name=value`, a quoted value unquoted; empty when it has none.
inline std::string field_of(const std::string& line, const std::string& name) {
    const std::regex quoted(" " + name + "='((?:[^'\\\\]|\\\\.)*)'"), bare(" " + name + "=(\\S+)");
    std::smatch match;
    if (std::regex_search(line, match, quoted)) return match[1];
    if (std::regex_search(line, match, bare)) return match[1];
    return {};
}

// The "[ui]" lines since `from`, for a failure message: what the window showed, step by step.
inline std::string ui_trace(const std::string& err, std::size_t from = 0) {
    std::string trace;
    for (std::size_t at = err.find("[ui] ", from); at != std::string::npos; at = err.find("[ui] ", at + 1)) {
        const std::size_t end = err.find('\n', at);
        if (end == std::string::npos) break;
        trace.append(err, at, end - at + 1);
    }
    return trace;
}

// Waits until the last line with `head` written since `from` satisfies `wanted`; that line, or
// none when the time ran out first.
inline std::optional<std::string> wait_line(const LiveClient& client, std::string_view head, std::size_t from,
                                            const std::function<bool(const std::string&)>& wanted,
                                            std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::optional<std::string> line = last_line(client.err(), head, from);
        if (line && wanted(*line)) return line;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace velmar::e2e
