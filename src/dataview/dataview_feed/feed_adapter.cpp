/*
 * Moves one view between its own request, a followed feed and a display without data, and turns
 * incoming replies and fires into the answer shown. Commands are only appended to the outboxes, so
 * one that is still queued can be withdrawn instead of cancelled. A reply is matched to the
 * request in flight by id and a feed update by address; what does not match is counted as stray.
 * The flags the host reads are a snapshot, so each change has to end in publish_state, called
 * directly or through submit.
 */
#include "dataview/dataview_feed/feed_adapter.hpp"

#include <algorithm>
#include <limits>
#include <memory>

#include <fmt/format.h>

namespace velmar::dataview_feed {

namespace {

// The empty answer must have the shape the specification asks for: a pivot once there are column
// groupings, a tree otherwise.
SharedViewData empty_data_for(const dataview::DataViewSpec& spec) {
    if (spec.column_groupings.empty()) return std::make_shared<const dataview::ViewData>(dataview::TreeAnswer{});
    return std::make_shared<const dataview::ViewData>(dataview::PivotAnswer{});
}

}  // namespace

// For example, "Risk@3" gives "Risk@3#preview".
std::string preview_key_of(std::string_view request_key) { return fmt::format("{}#preview", request_key); }

// preview_key_ is built from the member, not from the parameter, which has been moved from by
// then. This relies on request_key_ being declared before preview_key_.
FeedAdapter::FeedAdapter(std::string request_key)
    : request_key_(std::move(request_key)), preview_key_(preview_key_of(request_key_)) {}

// Ids start at 1, which leaves 0 for the cancels that nothing answers.
AdapterRequestId FeedAdapter::queue(DataCommand::Form form) {
    const AdapterRequestId id = next_id();
    data_outbox_.push_back(DataCommand{std::move(form), id});
    return id;
}

void FeedAdapter::retire(SharedViewData data) {
    if (data && retire_enabled_) retired_.push_back(std::move(data));
}

void FeedAdapter::publish_state() {
    PublishedFlags flags;
    if (following_) {
        const Following& feed = *following_;
        flags.live = std::holds_alternative<FeedLive>(feed.state);
        // The first fire is the base and not an update: three fires publish a count of 2, and none
        // publishes 0 without wrapping below zero.
        flags.count = feed.fire_count == 0 ? 0 : feed.fire_count - 1;
        flags.show_changes = feed.presentation.show_changes.value_or(false);
        flags.source = SourceSummary{feed.last_fire_ms,        feed.state,
                                     feed.address.channel,     feed.address.topic,
                                     feed.presentation.expand_to, feed.fire_count};
    } else {
        // in_flight_ outlives the first answer, since live updates arrive under the same id;
        // awaiting_ alone tells whether that first answer is still due.
        flags.live = in_flight_.has_value();
        flags.requesting = awaiting_;
        flags.refreshing = awaiting_ && answer_spec_.has_value();
        flags.count = live_updates_;
    }
    published_ = std::move(flags);
}

void FeedAdapter::abandon_requests() {
    bool sent = false;
    if (in_flight_) {
        const AdapterRequestId id = *in_flight_;
        // A Submit still in the outbox was never sent and needs no cancel. This has to be found
        // out before the erase below removes the evidence.
        sent = std::none_of(data_outbox_.begin(), data_outbox_.end(), [&](const DataCommand& command) {
            const auto* submit = std::get_if<DataCommand::Submit>(&command.form);
            return submit && command.id == id && submit->lane == request_key_;
        });
    }
    std::erase_if(data_outbox_, [](const DataCommand& command) { return !command.is_cancel(); });
    if (in_flight_ && sent) data_outbox_.push_back(DataCommand{DataCommand::Cancel{request_key_}, 0});
    in_flight_.reset();
    awaiting_ = false;
    types_request_.reset();
    fields_request_.reset();
    properties_request_.reset();
    roles_request_.reset();
    default_views_request_.reset();
    values_request_.reset();
    preview_pending_ = false;
}

// Leaves published_ as it was; the callers here publish once they have finished their own changes.
void FeedAdapter::leave_feed() {
    if (!following_) return;
    Following feed = std::move(*following_);
    following_.reset();
    retire(std::exchange(previous_data_, nullptr));
    const auto withdrawn = std::erase_if(feed_outbox_, [&feed](const FeedCommand& command) {
        return command.kind == FeedCommand::Kind::kFollow && command.address == feed.address;
    });
    if (withdrawn == 0) feed_outbox_.push_back(FeedCommand{FeedCommand::Kind::kUnfollow, feed.address});
}

void FeedAdapter::submit() {
    if (!current_spec_) return;
    without_data_ = false;
    auto sorted = current_spec_->with_sort(sort_keys_.entries);
    // Overrides whose column the specification no longer has are forgotten, so they cannot come
    // back if a later specification has that column again.
    std::erase_if(sort_keys_.entries, [&sorted](const SortOverride& entry) {
        return std::find(sorted.matched.begin(), sorted.matched.end(), entry.id) == sorted.matched.end();
    });
    ++submit_epoch_;
    title_ = sorted.spec.name;
    const AdapterRequestId id = queue(DataCommand::Submit{request_key_, std::move(sorted.spec)});
    // Only the newest id is kept, so replies to an earlier Submit become strays.
    in_flight_ = id;
    in_flight_epoch_ = submit_epoch_;
    awaiting_ = true;
    live_updates_ = 0;
    publish_state();
}

void FeedAdapter::set_spec(dataview::DataViewSpec spec) {
    leave_feed();
    current_spec_ = std::move(spec);
    ++generation_;
    sort_keys_.entries.clear();
    submit();
}

void FeedAdapter::reset_spec(dataview::DataViewSpec spec) {
    if (following_ || without_data_) return;
    current_spec_ = std::move(spec);
    ++generation_;
    submit();
}

void FeedAdapter::open(const FeedAddress& address, Presentation presentation) {
    without_data_ = false;
    abandon_requests();
    // The old feed is left before the new Follow is queued. Reopening the same address then yields
    // Unfollow, Follow if the first Follow was sent, or a single Follow if it was not; the reverse
    // order would withdraw the new one.
    leave_feed();
    sort_keys_.entries.clear();
    errors_.clear();
    error_messages_.clear();
    warnings_.clear();
    answer_sort_ids_.clear();
    note_ = fmt::format("feed: following {} \u00b7 {}", address.channel, address.topic);
    feed_outbox_.push_back(FeedCommand{FeedCommand::Kind::kFollow, address});
    following_ = Following{.address = address, .presentation = std::move(presentation), .state = FeedWaiting{}};
    ++generation_;
    publish_state();
}

void FeedAdapter::detach() {
    if (!following_) return;
    leave_feed();
    sort_keys_.entries.clear();
    note_ = "feed: detached -- the view is this card's own request now";
    ++generation_;
    // If no specification was ever held there is nothing to request, and the state is published
    // directly because submit would return without doing so.
    if (current_spec_) {
        submit();
    } else {
        publish_state();
    }
}

void FeedAdapter::show_without_data(dataview::DataViewSpec spec) {
    sort_keys_.entries.clear();
    abandon_requests();
    leave_feed();
    errors_.clear();
    error_messages_.clear();
    warnings_.clear();
    SharedViewData empty = empty_data_for(spec);
    ++data_generation_;
    title_ = spec.name;
    replace_answer(std::move(empty), spec);
    current_spec_ = std::move(spec);
    ++generation_;
    // Makes reset_spec leave this view alone until submit or open clears the flag.
    without_data_ = true;
    publish_state();
}

void FeedAdapter::replace_answer(SharedViewData data, dataview::DataViewSpec spec) {
    SharedViewData before = std::exchange(answer_data_, std::move(data));
    const bool had_answer = answer_spec_.has_value();
    answer_spec_ = std::move(spec);
    if (had_answer) retire(std::move(before));
    retire(std::exchange(previous_data_, nullptr));
}

void FeedAdapter::finish_answer(std::vector<std::string> warnings, std::uint64_t epoch,
                                std::vector<std::string> applied, bool live) {
    warnings_ = std::move(warnings);
    errors_.clear();
    error_messages_.clear();
    answer_epoch_ = epoch;
    answer_sort_ids_ = std::move(applied);
    ++data_generation_;
    if (live) {
        ++live_updates_;
        note_ = fmt::format("live update #{} applied (same submit, epoch held)", live_updates_);
    }
}

bool FeedAdapter::apply_reply(DataReply reply) {
    if (preview_spec_ && reply.id.value == preview_id_) return apply_preview_reply(reply);
    if (!in_flight_ || reply.id.value != *in_flight_) {
        ++stray_count_;
        return false;
    }
    const std::uint64_t epoch = in_flight_epoch_;
    // Read before awaiting_ is cleared. The first reply to id 7 is the answer; a second one under
    // id 7 is live update #1.
    const bool live = !awaiting_;
    awaiting_ = false;
    // The answer is paired with the specification as it stands now, so a cosmetic Submit made
    // while the request was out is kept.
    auto sorted = current_spec_ ? current_spec_->with_sort(sort_keys_.entries)
                                : dataview::DataViewSpec::Sorted{answer_spec_.value_or(dataview::DataViewSpec{}), {}};
    if (auto* tree = std::get_if<DataReply::Tree>(&reply.form)) {
        replace_answer(std::make_shared<const dataview::ViewData>(std::move(tree->answer)), std::move(sorted.spec));
        finish_answer(std::move(tree->warnings), epoch, std::move(sorted.matched), live);
    } else if (auto* pivot = std::get_if<DataReply::Pivot>(&reply.form)) {
        replace_answer(std::make_shared<const dataview::ViewData>(std::move(pivot->answer)), std::move(sorted.spec));
        finish_answer(std::move(pivot->warnings), epoch, std::move(sorted.matched), live);
    } else {
        // The last good data stays shown with the failure beside it.
        auto& failed = std::get<DataReply::Failed>(reply.form);
        // A failure ends the request: later replies under this id are strays.
        in_flight_.reset();
        errors_ = std::move(failed.errors);
        error_messages_ = std::move(failed.error_messages);
        warnings_ = std::move(failed.warnings);
    }
    publish_state();
    return true;
}

bool FeedAdapter::apply_feed_update(FeedUpdate update) {
    if (!following_ || !(update.address() == following_->address)) {
        ++stray_count_;
        return false;
    }
    Following& feed = *following_;
    if (auto* ended = std::get_if<FeedUpdate::Ended>(&update.value)) {
        feed.state = FeedEnded{std::move(ended->reason)};
        publish_state();
        return true;
    }
    if (auto* failed = std::get_if<FeedUpdate::HistoryFailed>(&update.value)) {
        feed.state = FeedFailed{std::move(failed->text)};
        publish_state();
        return true;
    }
    auto& fire = std::get<FeedUpdate::Fire>(update.value).fire;
    // Only the latest event id is compared. A repeat changes nothing but the counter, so nothing
    // is published.
    if (feed.last_fire_key == fire.event_id) {
        ++duplicate_fires_;
        return false;
    }
    feed.previous_fire_key = std::exchange(feed.last_fire_key, fire.event_id);
    feed.state = FeedLive{};
    if (feed.fire_count < std::numeric_limits<std::uint32_t>::max()) ++feed.fire_count;
    feed.last_fire_ms = fire.time;
    // The held dialog specification can now be turned into a presentation. This must come before
    // apply below, or this fire would be shown without the dialog's changes.
    if (feed.held_spec) {
        dataview::DataViewSpec held = std::move(*feed.held_spec);
        feed.held_spec.reset();
        feed.presentation = carried_presentation(Presentation::derive(fire.spec, held));
        ++generation_;
    }
    dataview::DataViewSpec effective = feed.presentation.apply(fire.spec);
    feed.feed_spec = std::move(fire.spec);
    title_ = effective.name;
    current_spec_ = effective;

    SharedViewData before = std::exchange(answer_data_, std::move(fire.shape));
    answer_spec_ = std::move(effective);
    retire(std::exchange(previous_data_, nullptr));
    // At the first fire `before` is whatever the view showed earlier, not a fire of this feed, so
    // it is let go. At the third fire, the second's data becomes the previous one and the first's
    // is retired.
    if (feed.fire_count >= 2) {
        previous_data_ = std::move(before);  // change marks compare with the fire before
    } else {
        retire(std::move(before));
    }
    warnings_ = std::move(fire.warnings);
    errors_.clear();
    error_messages_.clear();
    answer_sort_ids_.clear();
    ++data_generation_;
    note_ = fmt::format("feed event #{} landed (epoch held)", feed.fire_count);
    publish_state();
    return true;
}

bool FeedAdapter::has_pending() const {
    // An ended or failed feed is no longer waited for, even if no fire ever landed.
    if (following_ && std::holds_alternative<FeedWaiting>(following_->state)) return true;
    return types_request_ || fields_request_ || awaiting_ || properties_request_ || roles_request_ ||
           default_views_request_ || values_request_ || preview_pending_;
}

}  // namespace velmar::dataview_feed
