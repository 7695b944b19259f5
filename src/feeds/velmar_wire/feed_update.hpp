#pragma once
// What the feeds pane's model takes from the wire feed, either arm: the listing, the answers to
// its requests by request number, and the connection state.
#include <cstdint>
#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "feeds/feed_service/publication.hpp"

namespace velmar::velmar_wire {

using feed_service::FeedEntry;
using feed_service::FeedError;

enum class FeedConnection : std::uint8_t { kConnecting = 0, kConnected = 1, kLost = 2 };

struct FeedUpdate {
    struct ListingFailed {
        FeedError error;
        std::vector<std::uint64_t> requests;  // the refreshes it answers
    };
    struct Listing {
        std::vector<FeedEntry> entries;
    };
    struct Done {  // a cancel or publish-now request finished
        std::expected<void, FeedError> result;
        std::uint64_t request = 0;
    };
    struct Created {  // the new schedule id
        std::expected<std::string, FeedError> result;
        std::uint64_t request = 0;
    };
    struct Connection {
        FeedConnection state = FeedConnection::kConnecting;
    };
    std::variant<ListingFailed, Listing, Done, Created, Connection> value;
};

}  // namespace velmar::velmar_wire
