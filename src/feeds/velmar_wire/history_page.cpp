/*
 * Turns the reply for a channel's history into one feed's fires, then into queued feed events.
 * Decoding shares no state with applying: what passes between the two is the HistoryPage, which
 * carries either items or a failure. A failure without text is the signal that ends the feed.
 */
#include "feeds/velmar_wire/history_page.hpp"

#include <algorithm>
#include <utility>

#include "base/log.hpp"
#include "feeds/feed_service/publication.hpp"
#include "net/pipeline/history.hpp"
#include "net/pipeline/notification_decode.hpp"
#include "net/session/rest.hpp"

namespace velmar::velmar_wire {
namespace {

constexpr std::string_view kHistoryPageLog = "velmar_wire";

using feed_service::FeedError;
using feed_service::FireParts;

// Kinds other than a denied permission carry text, so they surface as HistoryFailed and not as the
// feed's end.
HistoryPage::Failure failure_of(const FeedError& error) {
    switch (error.kind) {
        case FeedError::Kind::kNotFound: return {"no such channel"};
        case FeedError::Kind::kPermissionDenied: return {std::nullopt};
        case FeedError::Kind::kRejected: return {error.text};
        default: return {"the channel's history could not be fetched"};
    }
}

}  // namespace

HistoryPage decode_history_page(const session::RestReply& reply, const FeedAddress& address,
                                const feed_service::DocumentDecoder& decode_document) {
    const auto body = feed_service::feed_rest_outcome(reply);
    if (!body) return {failure_of(body.error())};
    auto frames = pipeline::decode_channel_history_page(*body, address.channel);
    if (!frames) return {HistoryPage::Failure{std::move(frames.error())}};

    std::vector<FireParts> runs;
    for (pipeline::ReplayFrame& frame : *frames) {
        pipeline::NotificationOutcome outcome = pipeline::decode_notification(frame.type_name, frame.text);
        auto* decoded = std::get_if<pipeline::Decoded>(&outcome);
        if (!decoded) continue;
        std::optional<FireParts> parts = feed_service::feed_fire_parts(std::move(decoded->notification));
        // A channel can carry several topics; comparing the whole address keeps other feeds' fires
        // off this page.
        if (parts && parts->address == address) runs.push_back(std::move(*parts));
    }
    // Times 100, 100 and 90 with ids b, a and c come out as c, a, b, whatever order the page had.
    std::ranges::sort(runs, [](const FireParts& a, const FireParts& b) {
        return a.time != b.time ? a.time < b.time : a.event_id < b.event_id;
    });
    std::vector<HistoryPage::Item> items;
    items.reserve(runs.size());
    // Documents are decoded after the filter, so none is decoded for another feed. A failed one
    // keeps its place as an error.
    for (FireParts& run : runs) items.push_back(feed_service::build_feed_fire(std::move(run), decode_document));
    return {std::move(items)};
}

void apply_history_page(HistoryPage page, const FeedAddress& address, bool followed, std::vector<FeedEvent>& out) {
    // Tested first, so an unfollowed feed gets no failure or end event either.
    if (!followed) {
        log::info(kHistoryPageLog, "[velmar-wire] a history page landed for an unfollowed feed; dropped");
        return;
    }
    if (auto* failure = std::get_if<HistoryPage::Failure>(&page.value)) {
        if (failure->text) out.push_back({FeedEvent::HistoryFailed{address, std::move(*failure->text)}});
        else out.push_back({FeedEvent::Ended{{FeedEndReason::AccessLost{}}, address}});
        return;
    }
    for (HistoryPage::Item& item : std::get<std::vector<HistoryPage::Item>>(page.value)) {
        // A bad item costs just itself; later fires still go out.
        if (item) out.push_back({FeedEvent::Fire{std::move(*item), address}});
        else log::warn(kHistoryPageLog, "[velmar-wire] a history event of {} did not decode: {}", debug_text(address), item.error());
    }
}

}  // namespace velmar::velmar_wire
