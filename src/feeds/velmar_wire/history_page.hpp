#pragma once
// A followed feed's recent fires, fetched once as its channel's history page so that the host
// has the last fires at once. Decoded in the REST job's finish step; applied on the frame thread.
//
//   HistoryPage page = decode_history_page(reply, address, decoder);   // REST worker
//   apply_history_page(std::move(page), address, followed, events);    // frame thread
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "feeds/feed_service/feed_fire.hpp"
#include "feeds/velmar_wire/feed_event.hpp"

namespace velmar::session {
struct RestReply;
}

namespace velmar::velmar_wire {

struct HistoryPage {
    // No text: the user may no longer read the channel.
    struct Failure {
        std::optional<std::string> text;
    };
    using Item = std::expected<FeedFire, std::string>;  // a fire or why it did not decode
    std::variant<std::vector<Item>, Failure> value;
};

// The page's fires of `address`, oldest first (equal times by event id).
HistoryPage decode_history_page(const session::RestReply& reply, const FeedAddress& address,
                                const feed_service::DocumentDecoder& decode_document);

// Queues the page's fires, its failure, or the feed's end; a page for a feed no longer followed
// is dropped.
void apply_history_page(HistoryPage page, const FeedAddress& address, bool followed, std::vector<FeedEvent>& out);

}  // namespace velmar::velmar_wire
