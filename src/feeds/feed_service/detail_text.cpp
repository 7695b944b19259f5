#include "feeds/feed_service/detail_text.hpp"

namespace velmar::feed_service {

std::string clip_detail(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Every byte that is not a continuation byte starts a character.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (characters == kDetailLimit) return std::string(text.substr(0, at)) + "…";
        ++characters;
    }
    return std::string(text);
}

}  // namespace velmar::feed_service
