#pragma once
// Text onto the system clipboard, with the outcome: a copy that silently did nothing leaves the
// user pasting whatever was there before, so callers say when it failed.
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::velmar_client {

struct ClipboardError {
    std::string reason;
};

std::expected<void, ClipboardError> clipboard_put_text(std::string_view text);
// The clipboard's text, or nothing when it cannot be read or holds none.
std::optional<std::string> clipboard_get_text();

using ClipboardPut = std::function<std::expected<void, ClipboardError>(std::string_view)>;

}  // namespace velmar::velmar_client
