#pragma once
// A data feed's run, as it reaches the client: an event notification "ScheduledMcpComplete" on
// the feed's channel whose request names one of the data-request services, and whose result is
// then the data service's document. Turns such frames into fires, stored notifications into
// publications, and two publications into their change set. Pure functions: no state, no clock.
//
//   DecodedFrame frame = decode_feed_fire(std::move(text), decode_document);  // on a worker
//   if (auto* fire = std::get_if<DecodedFrame::Fire>(&frame.value)) land(std::move(*fire));
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dataview/dataview/diff/view_diff.hpp"
#include "dataview/dataview/model/feed_records.hpp"
#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "net/protocol/records/notification.hpp"

namespace velmar::feed_service {

using dataview::DataViewSpec;
using dataview::FeedAddress;
using dataview::FeedFire;

// The services whose scheduled runs publish data documents (exact, case-sensitive).
bool is_data_request_service(std::string_view service_name) noexcept;

// A completed run before its result is decoded.
struct FireParts {
    FeedAddress address;
    std::string event_id;
    std::string result;
    std::int64_t time = 0;
    bool success = false;
};

// One decoded frame. A Fire lands by moving a pointer.
struct DecodedFrame {
    struct Fire {
        FeedAddress address;
        std::string event_id;
        std::unique_ptr<FeedFire> fire;
    };
    // A data feed's run whose result cannot be shown.
    struct Failed {
        FeedAddress address;
        std::string event_id;
        std::string reason;
    };
    // Not a data feed's run at all.
    struct NotAFire {
        std::string reason;
    };
    std::variant<Fire, Failed, NotAFire> value;
};

// What the data service's document decoder yields: it accepts only a response with a
// specification, no errors and a pivot or a tree, answers the pivot when there is one, and logs
// the document's information messages. Nothing for any other text.
struct DataDocument {
    DataViewSpec spec;
    std::vector<std::string> warnings;
    dataview::ViewData shape;
};
using DocumentDecoder = std::function<std::optional<DataDocument>(std::string_view text)>;

// A received notification kept by the inspector, shared across threads.
using StoredEvent = std::shared_ptr<const protocol::DecodedNotification>;

struct PublicationComparison {
    DataViewSpec spec;  // the current publication's
    std::string previous_event_id;
    std::string current_event_id;
    std::shared_ptr<const dataview::ViewDiff> changes;
    std::int64_t previous_time = 0;
    std::int64_t current_time = 0;
};

DecodedFrame decode_feed_fire(std::string frame_text, const DocumentDecoder& decode_document);
// Nothing unless the notification is a data-request service's scheduled run.
std::optional<FireParts> feed_fire_parts(protocol::DecodedNotification notification);
// The fire, or the reason the run cannot be shown. The address is dropped: copy it first.
std::expected<FeedFire, std::string> build_feed_fire(FireParts parts, const DocumentDecoder& decode_document);
// The handle is released before decoding.
std::expected<FeedFire, std::string> publication_of_event(StoredEvent event, const DocumentDecoder& decode_document);
// Previous first, current second. A previous event that does not decode answers its reason and
// the current one is never read.
std::expected<PublicationComparison, std::string> compare_publications(StoredEvent previous, StoredEvent current,
                                                                       const DocumentDecoder& decode_document);
PublicationComparison compare_publications(FeedFire previous, FeedFire current);

}  // namespace velmar::feed_service
