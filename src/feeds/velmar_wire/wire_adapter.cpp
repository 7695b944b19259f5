/*
 * Drains the model's queued requests into the feed, steps the feed once and folds its answers back
 * into the model. Sending a request leaves an in-flight record under the number the feed returned.
 * Done and Created answers take their record out by that number and are ignored when none matches,
 * while a listing clears the refresh records whatever their number. The variant's type picks the
 * `apply` overload, and a move of `model.changed` during the exchange is what the caller gets
 * back.
 */
#include "feeds/velmar_wire/wire_adapter.hpp"

#include <algorithm>
#include <utility>

namespace velmar::velmar_wire {
namespace {

using wire::InFlightRequest;
using wire::WireModel;
using wire::WireNotice;
using wire::WireRequest;

// Stored as plain numbers in `InFlightRequest::kind` and compared again when the answer arrives,
// so the values must stay distinct.
constexpr std::uint8_t kRefreshKind = 0;
constexpr std::uint8_t kCancelKind = 1;
constexpr std::uint8_t kPublishKind = 2;
constexpr std::uint8_t kSignalKind = 3;
constexpr std::uint8_t kSubscriptionKind = 4;

InFlightRequest send(WireFeedOps& feed, WireRequest& request) {
    struct Send {
        WireFeedOps& feed;
        InFlightRequest operator()(WireRequest::Refresh&) const { return {feed.refresh(), kRefreshKind, {}}; }
        InFlightRequest operator()(WireRequest::CancelSchedule& cancel) const {
            // Braced initialisers run left to right: the feed reads the id before it is moved into
            // the record.
            return {feed.cancel_schedule(cancel.id), kCancelKind, std::move(cancel.id)};
        }
        InFlightRequest operator()(WireRequest::PublishNow& publish) const {
            return {feed.publish_now(publish.id), kPublishKind, std::move(publish.id)};
        }
        InFlightRequest operator()(WireRequest::CreateSignal& create) const {
            return {feed.create_signal(create.form), kSignalKind, {}};
        }
        InFlightRequest operator()(WireRequest::CreateSubscription& create) const {
            return {feed.create_subscription(create.form), kSubscriptionKind, {}};
        }
    };
    // `std::visit` needs an overload for every alternative, so a new request type without one here
    // does not compile.
    return std::visit(Send{feed}, request.value);
}

// The in-flight record answered by `request`, taken out of the list.
std::optional<InFlightRequest> settle(WireModel& model, std::uint64_t request) {
    const auto found = std::ranges::find(model.in_flight, request, &InFlightRequest::request);
    // An unknown number, or a second answer to the same request, ends here; callers then leave the
    // model alone.
    if (found == model.in_flight.end()) return std::nullopt;
    InFlightRequest record = std::move(*found);
    model.in_flight.erase(found);
    return record;
}

void apply(WireModel& model, FeedUpdate::Listing& listing) {
    // One listing answers all outstanding refreshes: with 1 and 4 in flight, both records go.
    std::erase_if(model.in_flight, [](const InFlightRequest& record) { return record.kind == kRefreshKind; });
    model.replace_entries(std::move(listing.entries));
    // Runs after the entries are replaced, because a created feed can be revealed only once the
    // list holds it. Until then the pending id stays for a later listing.
    if (model.pending_reveal && model.find(*model.pending_reveal)) model.reveal = std::exchange(model.pending_reveal, {});
}

void apply(WireModel& model, FeedUpdate::ListingFailed& failed) {
    // Only the refreshes named in the failure are dropped; the entries already shown stay as they
    // are.
    std::erase_if(model.in_flight, [&](const InFlightRequest& record) {
        return record.kind == kRefreshKind && std::ranges::find(failed.requests, record.request) != failed.requests.end();
    });
    model.push_notice(WireNotice::Level::kError,
                      "Could not refresh schedules: " + feed_error_text(failed.error) + ". Use Refresh to retry.");
}

void apply(WireModel& model, FeedUpdate::Done& done) {
    const std::optional<InFlightRequest> record = settle(model, done.request);
    if (!record) return;
    // Only cancel and publish records carry the id that `clear_busy` needs.
    const bool marks_busy = record->kind == kCancelKind || record->kind == kPublishKind;
    // Cleared before the result is looked at, so a failed request releases its entry too.
    if (marks_busy) model.clear_busy(record->id);
    if (!done.result) model.push_notice(WireNotice::Level::kError, feed_error_text(done.result.error()));
    else if (marks_busy) model.push_notice(WireNotice::Level::kInfo, record->kind == kCancelKind ? "Cancelled" : "Published now");
}

void apply(WireModel& model, FeedUpdate::Created& created) {
    const std::optional<InFlightRequest> record = settle(model, created.request);
    if (!record) return;
    if (!created.result) {
        model.push_notice(WireNotice::Level::kError, feed_error_text(created.result.error()));
        return;
    }
    model.push_notice(WireNotice::Level::kInfo, record->kind == kSignalKind ? "Signal created" : "Subscription created");
    // When the answer comes ahead of the listing that contains the new feed, the id is parked and
    // the Listing overload finishes the reveal.
    if (model.find(*created.result)) model.reveal = std::move(*created.result);
    else model.pending_reveal = std::move(*created.result);
}

void apply(WireModel& model, FeedUpdate::Connection& connection) {
    const auto state = static_cast<std::uint8_t>(connection.state);
    // A repeated state must not advance the generation or count as a change.
    if (state == model.connection) return;
    model.connection = state;
    ++model.connection_gen;
    ++model.changed;
}

}  // namespace

std::string feed_error_text(const FeedError& error) {
    switch (error.kind) {
        case FeedError::Kind::kNotFound: return "That schedule no longer exists.";
        case FeedError::Kind::kPermissionDenied: return "You do not have permission to do that.";
        // These three kinds bring their own wording; the others get a fixed text.
        case FeedError::Kind::kRejected:
        case FeedError::Kind::kRefused:
        case FeedError::Kind::kNotConfirmed: return error.text;
        case FeedError::Kind::kUnavailable: return "The service is unavailable -- try again in a moment.";
        case FeedError::Kind::kUnsupported: return "This service does not support that.";
    }
    return {};
}

bool WireAdapter::exchange(WireModel& model, WireFeedOps& feed, std::int64_t now_ms) {
    if (!model.started) {
        model.started = true;
        // The first refresh goes ahead of anything already queued.
        model.requests.push_front({WireRequest::Refresh{}});
    }
    const std::uint64_t before = model.changed;
    while (!model.requests.empty()) {
        WireRequest request = std::move(model.requests.front());
        model.requests.pop_front();
        // Recorded before the pump, so that an answer released by this very exchange finds its
        // record.
        model.in_flight.push_back(send(feed, request));
    }
    model.feed_deadline_ms = feed.pump(now_ms);
    for (FeedUpdate& update : feed.take_updates())
        std::visit([&](auto& arm) { apply(model, arm); }, update.value);
    // Read after the updates are taken; otherwise the answers just applied would still count as
    // work.
    model.feed_busy = feed.has_work();
    return model.changed != before;
}

}  // namespace velmar::velmar_wire
