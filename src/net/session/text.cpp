/*
 * Copies well-formed UTF-8 sequences unchanged and puts a replacement character in place of each
 * byte that starts none.
 */
#include "net/session/text.hpp"

namespace velmar::session {

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = utf8::sequence_length(bytes, at);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Skips one byte only, so a valid sequence right after is kept.
            ++at;
        } else {
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    return out;
}

}  // namespace velmar::session
