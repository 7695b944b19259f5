// The feed machine's half that serves the feeds pane: requests, the REST jobs that answer them,
// and the schedule listing.
#include <algorithm>

#include "base/log.hpp"
#include "feeds/feed_service/cron_expr.hpp"
#include "feeds/velmar_wire/feed_machine.hpp"

namespace velmar::velmar_wire {
namespace {

constexpr std::string_view kFeedRequestsLog = "velmar_wire::machine";

}  // namespace

std::uint64_t FeedMachine::refresh() {
    // No job is submitted here. The number waits in refresh_waiters_ while timer_step fetches the
    // listing once the session is ready, so several refreshes can share one REST request.
    const std::uint64_t request = ++request_counter_;
    refresh_waiters_.push_back(request);
    listing_stale_ = true;
    return request;
}

std::uint64_t FeedMachine::cancel_schedule(std::string_view id) {
    return issue({PendingRequest::Cancel{std::string(id)}, ++request_counter_});
}

std::uint64_t FeedMachine::publish_now(std::string_view id) {
    return issue({PendingRequest::Publish{std::string(id)}, ++request_counter_});
}

std::uint64_t FeedMachine::create_signal(const NewSignal& form) {
    return issue({PendingRequest::Signal{form}, ++request_counter_});
}

std::uint64_t FeedMachine::create_subscription(const NewSubscription& form) {
    // The number is taken before the check, so a refusal carries it as well. The refusal waits in
    // collected_ until the next timer_step, which means the caller holds the number before its
    // answer can appear.
    const std::uint64_t request = ++request_counter_;
    if (!feed_service::check_schedule_only(form)) {
        collected_.push_back({FeedUpdate::Created{
            std::unexpected(FeedError::refused("this type publishes on a schedule only -- choose a cron, not live")),
            request}});
        return request;
    }
    return issue({PendingRequest::Subscription{form}, request});
}

std::uint64_t FeedMachine::issue(PendingRequest pending) {
    // Copied first, because pending is moved from on either path. The number is not renewed here,
    // which lets a follow-up such as CancelCheck keep the number its caller already holds.
    const std::uint64_t request = pending.request;
    if (ready_) perform(std::move(pending));
    else pending_.push_back(std::move(pending));  // issued in order on the next ready
    return request;
}

void FeedMachine::perform(PendingRequest pending) {
    const std::uint64_t request = pending.request;
    // A class local to a member function has that function's access rights, which is how these
    // overloads reach the machine's private members. std::visit picks one by the kind of request,
    // and a new kind in the variant does not compile until it has an overload.
    struct Perform {
        FeedMachine& machine;
        std::uint64_t request;
        void operator()(PendingRequest::Cancel& cancel) const {
            // The id is copied into the job as well as the request, since a lost reply is followed
            // up by that id in apply_done.
            machine.submit_job({FeedJob::Cancel{request, cancel.id}},
                               rest_request_of(pipeline::cancel_schedule_request(cancel.id)));
        }
        void operator()(PendingRequest::CancelCheck& check) const {
            session::RestRequest listing;
            listing.path = std::string(pipeline::kScheduledPath);
            // Uses the same path as an ordinary listing, but the job kind sends the result to
            // apply_cancel_check, which answers the original request.
            machine.submit_job({FeedJob::CancelCheck{request, std::move(check.id)}}, std::move(listing));
        }
        void operator()(PendingRequest::Publish& publish) const {
            // The request is built from the listed entry, not from the id alone. An id that the
            // last listing does not hold is answered as not found without a REST job. The lookup
            // happens when the request is performed, which for a waiting request is later than
            // when it was issued.
            const auto entry = std::ranges::find(machine.listing_, publish.id, &pipeline::ScheduleEntry::schedule_id);
            if (entry == machine.listing_.end()) {
                machine.collected_.push_back(
                    {FeedUpdate::Done{std::unexpected(FeedError{FeedError::Kind::kNotFound, {}}), request}});
                return;
            }
            machine.submit_job({FeedJob::PublishNow{request, pipeline::scheduled_topic(*entry)}},
                               rest_request_of(pipeline::schedule_post_request(*entry)));
        }
        void operator()(PendingRequest::Signal& signal) const {
            machine.submit_publication(feed_service::PublicationRequest::signal(signal.form), request);
        }
        void operator()(PendingRequest::Subscription& subscription) const {
            // Building a subscription can fail, unlike a signal. The error text goes to the pane
            // as a refusal and nothing is sent.
            auto publication = feed_service::PublicationRequest::subscription(subscription.form);
            if (!publication) {
                machine.collected_.push_back(
                    {FeedUpdate::Created{std::unexpected(FeedError::refused(std::move(publication.error()))), request}});
                return;
            }
            machine.submit_publication(*publication, request);
        }
    };
    std::visit(Perform{*this, request}, pending.value);
}

void FeedMachine::submit_publication(const feed_service::PublicationRequest& publication, std::uint64_t request) {
    // A body that cannot be built ends the request here with a Created update, so no job is left
    // waiting for a reply that would never come.
    auto body = pipeline::publish_request_body(publication.request);
    if (!body) {
        collected_.push_back({FeedUpdate::Created{std::unexpected(FeedError::refused(std::move(body.error()))), request}});
        return;
    }
    submit_job({FeedJob::Create{request}}, rest_request_of(*body));
}

void FeedMachine::submit_job(FeedJob kind, session::RestRequest request) {
    // The number ties the table entry to the outgoing request: the service hands it back with the
    // result, and the entry says what the answer is for. Numbers start at 1 and count up, apart
    // from the request numbers.
    const std::uint64_t number = ++job_counter_;
    jobs_.insert_or_assign(number, std::move(kind));
    outbound_rest_.emplace_back(number, std::move(request));
}

bool FeedMachine::listing_in_flight() const {
    // Only plain listings count. A CancelCheck reads the same path but does not hold back a
    // refresh.
    return std::ranges::any_of(
        jobs_, [](const auto& job) { return std::holds_alternative<FeedJob::Listing>(job.second.value); });
}

const FeedJob* FeedMachine::job(std::uint64_t number) const {
    // The pointer stays valid while other jobs are added, as unordered_map does not move its
    // elements, but it dangles once apply_result erases this job.
    const auto found = jobs_.find(number);
    return found == jobs_.end() ? nullptr : &found->second;
}

void FeedMachine::apply_result(std::uint64_t job, FeedJobResult result) {
    const auto found = jobs_.find(job);
    if (found == jobs_.end()) {
        log::warn(kFeedRequestsLog, "[velmar-wire] reply for an unknown job #{}; dropped", job);
        return;
    }
    // The kind is moved out and the entry erased before the result is handled. The handlers may
    // submit new jobs, which could invalidate the iterator, and the finished job must no longer
    // count as in flight.
    const FeedJob kind = std::move(found->second);
    jobs_.erase(found);
    if (auto* history = std::get_if<FeedJobResult::History>(&result.value)) {
        // The page's own kind is the only one that yields a page.
        const FeedAddress& address = std::get<FeedJob::History>(kind.value).address;
        // An unfollow may have come while the page was in flight, so the address is checked now
        // and not when the request was made. Resulting events wait in held_events_ for the timer
        // step.
        apply_history_page(std::move(history->page), address, is_followed(address), held_events_);
    } else if (auto* listing = std::get_if<FeedJobResult::Listing>(&result.value)) {
        if (const auto* check = std::get_if<FeedJob::CancelCheck>(&kind.value))
            apply_cancel_check(*check, std::move(*listing));
        else
            apply_listing(std::move(*listing));
    } else if (auto* done = std::get_if<FeedJobResult::Done>(&result.value)) {
        apply_done(kind, std::move(*done));
    } else if (auto* created = std::get_if<FeedJobResult::Created>(&result.value)) {
        // A successful creation can add a schedule, so the listing is fetched again; a failed one
        // leaves the flag alone.
        if (created->result) listing_stale_ = true;
        collected_.push_back({FeedUpdate::Created{std::move(created->result), created->request}});
    }
}

void FeedMachine::apply_reply_inline(std::uint64_t job, const session::RestReply& reply) {
    const FeedJob* kind = this->job(job);
    if (kind == nullptr) {
        log::warn(kFeedRequestsLog, "[velmar-wire] rest reply for an unknown job #{}; dropped", job);
        return;
    }
    // The result takes the same route as one decoded elsewhere, so the job leaves the table there
    // and a second reply with this number is dropped as unknown.
    apply_result(job, decode_job_reply(FeedJob{*kind}, reply, decode_document_));
}

void FeedMachine::apply_done(const FeedJob& kind, FeedJobResult::Done done) {
    if (done.lost) {
        // The request went out and its answer did not come back: the scheduler may have done it.
        // A cancel shows in the listing, so it is asked; a publication leaves no trace to ask for.
        if (const auto* cancel = std::get_if<FeedJob::Cancel>(&kind.value)) {
            log::warn(kFeedRequestsLog, "[velmar-wire] cancel {}: the reply was lost; asking the schedule listing", cancel->id);
            // The check keeps the request number and no update is sent yet. If request 7 loses its
            // cancel reply, CancelCheck runs as 7 and its outcome becomes the single Done for 7.
            // With the session down, it waits for the next go_ready.
            issue({PendingRequest::CancelCheck{cancel->id}, done.request});
            return;
        }
        if (const auto* publish = std::get_if<FeedJob::PublishNow>(&kind.value)) {
            log::warn(kFeedRequestsLog, "[velmar-wire] publish now of '{}': the reply was lost -- not confirmed", publish->topic);
            done.result = std::unexpected(FeedError::not_confirmed(fmt::format(
                "Publishing '{}' now is not confirmed: no reply from the server, and a publication cannot be asked for",
                publish->topic)));
        }
    }
    // Refreshes the listing after success only. A lost publication has had its result replaced by
    // an error above, so it does not trigger one.
    if (done.result) listing_stale_ = true;
    collected_.push_back({FeedUpdate::Done{std::move(done.result), done.request}});
}

void FeedMachine::apply_cancel_check(const FeedJob::CancelCheck& check, FeedJobResult::Listing listing) {
    if (!listing.entries) {
        log::warn(kFeedRequestsLog, "[velmar-wire] cancel {}: not confirmed -- the listing could not be read ({})", check.id,
                  listing.entries.error());
        collected_.push_back({FeedUpdate::Done{
            std::unexpected(FeedError::not_confirmed("Cancelling the schedule is not confirmed: no reply from the server, "
                                                     "and the schedule list could not be read")),
            check.request}});
        // The listing is still unknown after this failure, so a later timer_step asks for it
        // again.
        listing_stale_ = true;
        return;
    }
    // Must be worked out before apply_listing below, which moves the entries away.
    const bool still_listed =
        std::ranges::find(*listing.entries, check.id, &pipeline::ScheduleEntry::schedule_id) != listing.entries->end();
    log::info(kFeedRequestsLog, "[velmar-wire] cancel {}: the reply was lost; the listing {} -- {}", check.id,
              still_listed ? "still holds it" : "no longer holds it", still_listed ? "not cancelled" : "cancelled");
    // The fetched list also serves as an ordinary listing: it replaces listing_, answers waiting
    // refreshes and can end feeds, which saves a second request.
    apply_listing(std::move(listing));
    if (still_listed)
        collected_.push_back({FeedUpdate::Done{
            std::unexpected(FeedError::rejected("The schedule was not cancelled: no reply from the server, and the "
                                                "schedule list still shows it")),
            check.request}});
    else
        collected_.push_back({FeedUpdate::Done{{}, check.request}});
}

void FeedMachine::apply_listing(FeedJobResult::Listing listing) {
    if (!listing.entries) {
        log::warn(kFeedRequestsLog, "[velmar-wire] the schedule listing could not be read ({}); the last list stands until the next "
                        "trigger",
                  listing.entries.error());
        // The waiting refreshes are answered by this failure and their list is emptied, so a later
        // listing does not answer them twice. listing_ is kept and not marked stale, which avoids
        // asking again at every step.
        collected_.push_back({FeedUpdate::ListingFailed{FeedError::rejected(std::move(listing.entries.error())),
                                                        std::exchange(refresh_waiters_, {})}});
        return;
    }
    listing_ = std::move(*listing.entries);
    refresh_waiters_.clear();  // the Listing update answers them
    // Set even when the entries are the same as before, because a waiting refresh needs its
    // Listing update either way.
    listing_changed_ = true;
    // Compares the liveness held from before with the new listing, so it has to run after listing_
    // is replaced.
    recompute_live();
}

void FeedMachine::emit_listing_and_connection() {
    if (connection_changed_) {
        connection_changed_ = false;
        // Reports the state as it is now. If the session was lost and came back within one pump,
        // the pane gets a single update saying connected.
        collected_.push_back({FeedUpdate::Connection{connection_}});
    }
    if (!listing_changed_) return;
    listing_changed_ = false;
    std::vector<FeedEntry> entries;
    // The pane sees healthy entries only. listing_ keeps the rest, since recompute_live reads the
    // error text of failed ones.
    for (const pipeline::ScheduleEntry& listed : listing_)
        if (listed_healthy(listed)) entries.push_back(FeedEntry::from_listing(listed));
    collected_.push_back({FeedUpdate::Listing{std::move(entries)}});
}

}  // namespace velmar::velmar_wire
