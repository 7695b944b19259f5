/*
 * Passes text to and from the platform's clipboard calls, turning a refused write into a
 * ClipboardError with a fixed reason instead of a bare false.
 */
#include "app/velmar_client/shared/clipboard.hpp"

#include "platform/system.hpp"

namespace velmar::velmar_client {

std::expected<void, ClipboardError> clipboard_put_text(std::string_view text) {
    if (platform::set_clipboard_text(std::string(text))) return {};
    return std::unexpected(ClipboardError{"the system clipboard refused the text"});
}

std::optional<std::string> clipboard_get_text() { return platform::clipboard_text(); }

}  // namespace velmar::velmar_client
