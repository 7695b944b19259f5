#include "app/velmar_client/shared/clipboard.hpp"

#include "platform/system.hpp"

namespace velmar::velmar_client {

std::expected<void, ClipboardError> clipboard_put_text(std::string_view text) {
    if (platform::set_clipboard_text(std::string(text))) return {};
    return std::unexpected(ClipboardError{"the system clipboard refused the text"});
}

}  // namespace velmar::velmar_client
