/*
 * Keeps a list of feeds in memory and answers requests on it through two delayed queues, one for
 * updates and one for fires. A request changes the list at once, then queues its answer and
 * usually a fresh listing; `pump` counts the queues down and the take methods hand out what has
 * reached zero. A fire evaluates the publishing entry's view through the data service, goes into a
 * history of at most two per address, and becomes an event only if the address is followed. Time
 * moves only in `pump`, so other calls work with the time of the last one. All followed live feeds
 * share a single wake time, which must be recomputed whenever the followed addresses or their
 * publishers change.
 */
#include "feeds/velmar_wire/wire_mock.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

#include <fmt/format.h>

#include "dataview/velmar_dataview/mock/fixtures.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"
#include "feeds/feed_service/cron_expr.hpp"

namespace velmar::velmar_wire {
namespace {

using dataview::AggregationType;
using dataview::AggregationWords;
using dataview::DataViewSpec;
using dataview::FieldSpec;
using feed_service::FeedSchedule;
using feed_service::FeedStatus;

constexpr std::string_view kDemoChannel = "ZRM POS Monitor";
constexpr std::string_view kExposure = "Position.exposure";
// Owner of whatever the create calls add; among the seeded entries only "pnl" has another.
constexpr std::uint32_t kDemoOwner = 21;

FieldSpec named_field(std::string_view id, std::string_view name) {
    FieldSpec field = FieldSpec::from_id(id);
    field.name = std::string(name);
    return field;
}

FieldSpec summed_field(std::string_view id, std::string_view name) {
    FieldSpec field = named_field(id, name);
    field.format = "DP0";
    field.aggregation_type = AggregationType(AggregationWords::Known::kSum);
    return field;
}

DataViewSpec first_default_view(std::string_view type, std::string_view role, std::string_view name) {
    std::vector<DataViewSpec> views = velmar_dataview::fixtures::default_views(type, role);
    // Precondition for `front()` below: the fixtures must know this pair of type and role.
    assert(!views.empty() && "the demo fixtures hold a default view of every demo data type");
    DataViewSpec view = std::move(views.front());
    view.name = std::string(name);
    return view;
}

// Tells whether a view shows exposure as a sum. A column with the right id but no aggregation, or
// another one, does not count.
bool sums_exposure(const DataViewSpec& spec) {
    return std::ranges::any_of(spec.columns, [](const FieldSpec& column) {
        return column.id == kExposure && column.aggregation_type &&
               column.aggregation_type->is(AggregationWords::Known::kSum);
    });
}

void bump_exposure(dataview::CellMap& cells, double bump) {
    const auto cell = cells.find(std::string(kExposure));
    if (cell == cells.end()) return;
    // A missing cell, or one that holds something other than a double, is left as it is.
    if (double* number = std::get_if<double>(&cell->second)) *number += bump;
}

// Moves the demo's numbers from fire to fire, so that a followed feed visibly changes: the first
// path down the tree and the grand total.
void bump_first_path(dataview::TreeAnswer& tree, double bump) {
    std::vector<dataview::RowNode> nodes = tree.rows.to_nodes();  // a demo tree: a few dozen rows
    std::vector<dataview::RowNode>* level = &nodes;
    // Follows the first child down to a leaf and adds the same bump on each level, so sums still
    // agree: children 10 and 20 under 30, bumped by 1000, become 1010 and 20 under 1030.
    while (!level->empty()) {
        dataview::RowNode& node = level->front();
        bump_exposure(node.cells, bump);
        level = &node.children;
    }
    tree.rows = dataview::Rows(std::move(nodes));
    if (tree.totals) bump_exposure(*tree.totals, bump);
}

FeedEntry seeded(std::string_view id, std::string_view topic, FeedSchedule schedule,
                 std::optional<std::int64_t> next_fire, FeedStatus status, std::optional<DataViewSpec> spec,
                 std::uint32_t owner) {
    FeedEntry entry;
    entry.next_fire = next_fire;
    entry.schedule = std::move(schedule);
    entry.status = std::move(status);
    entry.id = std::string(id);
    entry.address = FeedAddress::make(kDemoChannel, topic);
    entry.spec = std::move(spec);
    entry.owner = owner;
    return entry;
}

// The condition for an entry to supply fires at an address. It includes having a spec, which is
// why callers of `publisher` dereference the spec without a check.
bool publishes(const FeedEntry& entry, const FeedAddress& address) {
    return entry.status.healthy() && !entry.signal && entry.spec && entry.address == address;
}

}  // namespace

WireMock::WireMock()
    : entries_(seed_feeds()),
      data_service_(std::make_unique<velmar_dataview::MockService>(std::string(kToday))) {
    // `evaluate` pumps the service once per request and gives up without a reply, so the latency
    // must let a reply out within that one pump.
    data_service_->set_latency(1);
}

// Defaulted here and not in the header, where MockService is only declared: `unique_ptr` needs the
// complete type to delete it. The same holds for the move operations.
WireMock::~WireMock() = default;
WireMock::WireMock(WireMock&&) noexcept = default;
WireMock& WireMock::operator=(WireMock&&) noexcept = default;

std::vector<FeedEntry> WireMock::seed_feeds() {
    const DataViewSpec positions = first_default_view("Position", "", "Positions by strategy");
    // A copy, so whatever is not overwritten below stays as in the positions view.
    DataViewSpec allocations = positions;
    allocations.name = "Today's allocations";
    allocations.row_groupings = {named_field("Position.instrument", "Instrument")};
    allocations.columns = {summed_field("Position.quantity", "Quantity"),
                           summed_field("Position.notional", "Notional")};
    const DataViewSpec pnl = first_default_view("DailyPnl", "PM", "Daily PnL by fund");

    std::vector<FeedEntry> feeds;
    // The only live seed, hence the only one that `pump` can fire. The cron entries keep their
    // fixed next-fire times, which nothing here advances.
    feeds.push_back(seeded("11111111-0000-0000-0000-000000000001", "positions", {FeedSchedule::Live{}}, std::nullopt,
                           {FeedStatus::Ok{}}, positions, kDemoOwner));
    feeds.push_back(seeded("11111111-0000-0000-0000-000000000002", "trades", {FeedSchedule::Cron{"0 0/5 * * * ?"}},
                           1789308300000, {FeedStatus::Ok{}}, allocations, kDemoOwner));
    feeds.push_back(seeded("11111111-0000-0000-0000-000000000003", "pnl", {FeedSchedule::Cron{"0 0 9 * * ?"}},
                           1789376400000, {FeedStatus::Pending{}}, pnl, 23));
    FeedEntry signal = seeded("11111111-0000-0000-0000-000000000004", "Run Report",
                              {FeedSchedule::Cron{"0 0 7 ? * MON-FRI"}}, 1789369200000, {FeedStatus::Ok{}},
                              std::nullopt, kDemoOwner);
    signal.description = "Kick the morning report";
    // Marked as a signal and without a spec, this entry never publishes; `publish_now` on it
    // answers Done but fires nothing.
    signal.signal = true;
    feeds.push_back(std::move(signal));
    return feeds;
}

std::vector<std::pair<std::string, std::string>> WireMock::seed_channels() {
    // The id and label are the same text; the first channel is the one that holds the seeded
    // feeds.
    return {{"ZRM POS Monitor", "ZRM POS Monitor"}, {"EU Equity Rebalance Check", "EU Equity Rebalance Check"}};
}

void WireMock::queue_listing() {
    FeedUpdate::Listing listing;
    // Copies the entries as they are now, so later changes do not reach a listing already queued
    // and each change has to queue its own. Unhealthy entries stay in `entries_` but are left out.
    for (const FeedEntry& entry : entries_)
        if (entry.status.healthy()) listing.entries.push_back(entry);
    queue_update({std::move(listing)});
}

std::uint64_t WireMock::refresh() {
    const std::uint64_t request = next_request();
    queue_listing();
    return request;
}

std::vector<FeedEntry>::iterator WireMock::find_or_answer_missing(std::string_view id, std::uint64_t request) {
    const auto entry = std::ranges::find(entries_, id, &FeedEntry::id);
    // The answer is already queued when the end is returned, so the caller just returns its
    // request number.
    if (entry == entries_.end())
        queue_update({FeedUpdate::Done{std::unexpected(FeedError{FeedError::Kind::kNotFound, {}}), request}});
    return entry;
}

std::uint64_t WireMock::publish_now(std::string_view id) {
    const std::uint64_t request = next_request();
    const auto entry = find_or_answer_missing(id, request);
    if (entry == entries_.end()) return request;
    queue_update({FeedUpdate::Done{{}, request}});
    // Goes by address, so the view comes from the first entry publishing there. The shared wake
    // time is not moved by a manual publish.
    if (!entry->signal && entry->spec) fire(entry->address);
    queue_listing();
    return request;
}

std::uint64_t WireMock::create_signal(const NewSignal& form) {
    const std::uint64_t request = next_request();
    FeedEntry entry;
    // The cron text is stored but not evaluated; the next fire is simply put a minute after the
    // last pump, so 1,000 gives 61,000.
    entry.next_fire = now_ + 60'000;
    entry.schedule = {FeedSchedule::Cron{form.cron}};
    entry.status = {FeedStatus::Pending{}};
    // Signals and subscriptions share the counter: `mock-signal-1` may be followed by
    // `mock-sub-2`.
    entry.id = fmt::format("mock-signal-{}", ++feed_counter_);
    entry.address = FeedAddress::make(form.channel, form.topic);
    entry.description = form.description;
    entry.owner = kDemoOwner;
    entry.signal = true;
    // Copies the id, so it must come before the entry is moved into the list.
    queue_update({FeedUpdate::Created{entry.id, request}});
    entries_.push_back(std::move(entry));
    // Queued after the insertion so that it contains the new entry. The timer needs no update,
    // since a signal never publishes.
    queue_listing();
    return request;
}

std::uint64_t WireMock::create_subscription(const NewSubscription& form) {
    const std::uint64_t request = next_request();
    // Without a cron the feed would be live, which contradicts schedule-only. The refusal travels
    // as a failed Created, and neither the list nor the feed counter changes.
    if (!form.cron && form.schedule_only) {
        queue_update({FeedUpdate::Created{
            std::unexpected(FeedError::refused(std::string(feed_service::kScheduleOnlyError))), request}});
        return request;
    }
    FeedEntry entry;
    if (form.cron) entry.next_fire = now_ + 60'000;
    entry.schedule = form.cron ? FeedSchedule{FeedSchedule::Cron{*form.cron}} : FeedSchedule{FeedSchedule::Live{}};
    entry.status = {FeedStatus::Pending{}};
    entry.id = fmt::format("mock-sub-{}", ++feed_counter_);
    entry.address = FeedAddress::make(form.channel, form.topic);
    entry.spec = form.view;
    entry.owner = kDemoOwner;
    entry.schedule_only = form.schedule_only;
    queue_update({FeedUpdate::Created{entry.id, request}});
    entries_.push_back(std::move(entry));
    queue_listing();
    // The address may already be followed, in which case a new live feed can start the clock.
    recompute_timer();
    return request;
}

std::uint64_t WireMock::cancel_schedule(std::string_view id) {
    const std::uint64_t request = next_request();
    const auto entry = find_or_answer_missing(id, request);
    if (entry == entries_.end()) return request;
    // Copied first, because erasing the entry invalidates the iterator.
    const FeedAddress address = entry->address;
    entries_.erase(entry);
    queue_update({FeedUpdate::Done{{}, request}});
    queue_listing();
    // Followers hear of the end only if no other entry still publishes at the address. It stays in
    // `followed_`, and its history is kept.
    if (!publisher(address) && is_followed(address))
        queue_event({FeedEvent::Ended{{FeedEndReason::ScheduleCancelled{}}, address}});
    recompute_timer();
    return request;
}

void WireMock::follow(const FeedAddress& address) {
    // Recorded before the publisher is looked up: after HistoryFailed the address is still
    // followed and receives fires once something publishes there.
    if (!is_followed(address)) followed_.push_back(address);
    const FeedEntry* source = publisher(address);
    if (!source) {
        queue_event({FeedEvent::HistoryFailed{address, fmt::format("nothing publishes {} on this channel", address.topic)}});
        return;
    }
    auto kept = history_.find(address);
    if (kept == history_.end()) {
        // With no history yet, one fire is evaluated and stored directly. Calling `fire` instead
        // would queue its event, and the replay below would queue it again.
        if (std::optional<FeedFire> fired = evaluate(*source->spec))
            kept = history_.emplace(address, std::deque<FeedFire>{std::move(*fired)}).first;
    }
    if (kept != history_.end())
        for (const FeedFire& fire : kept->second) queue_event({FeedEvent::Fire{fire, address}});
    recompute_timer();
}

void WireMock::unfollow(const FeedAddress& address) {
    // Events already queued for the address go too, so none is handed out after this call.
    std::erase(followed_, address);
    std::erase_if(events_, [&](const Queued<FeedEvent>& queued) { return queued.item.address() == address; });
    recompute_timer();
}

std::optional<std::int64_t> WireMock::pump(std::int64_t now_ms) {
    // Set first, because fires are stamped with it and the next wake is counted from it.
    now_ = now_ms;
    if (!ready_sent_) {
        // A countdown of 0 makes the connection update available right after the first pump,
        // behind any updates queued earlier.
        updates_.push_back({{FeedUpdate::Connection{FeedConnection::kConnected}}, 0});
        ready_sent_ = true;
    }
    // Counting down comes before firing: an answer queued before this pump drops from 1 to 0 and
    // is released, while a fire queued below keeps its 1 until the next pump.
    for (auto& queued : updates_)
        if (queued.countdown > 0) --queued.countdown;
    for (auto& queued : events_)
        if (queued.countdown > 0) --queued.countdown;
    if (next_wake_ && now_ >= *next_wake_) {
        std::vector<FeedAddress> due;
        for (const FeedAddress& address : followed_)
            if (const FeedEntry* source = publisher(address);
                source && std::holds_alternative<FeedSchedule::Live>(source->schedule.value))
                due.push_back(address);
        for (const FeedAddress& address : due) fire(address);
        // Counted from now and not from the missed wake, so a late pump fires once without
        // catching up: due at 4,000 and pumped at 9,000, the next wake is 13,000.
        next_wake_ = now_ + kFirePeriodMs;
    }
    recompute_timer();
    return next_wake_;
}

namespace {

// Moves out the items whose countdown is 0 and keeps the rest, both in queue order.
template <class T, class Queue>
std::vector<T> take_released(Queue& queue) {
    std::vector<T> released;
    Queue waiting;
    for (auto& queued : queue) {
        if (queued.countdown == 0) released.push_back(std::move(queued.item));
        else waiting.push_back(std::move(queued));
    }
    queue = std::move(waiting);
    return released;
}

}  // namespace

std::vector<FeedUpdate> WireMock::take_updates() { return take_released<FeedUpdate>(updates_); }
// Fires are taken separately from updates; until they are, `has_work` stays true.
std::vector<FeedEvent> WireMock::take_fires() { return take_released<FeedEvent>(events_); }

std::optional<std::pair<FeedFire, FeedFire>> WireMock::snapshot(const FeedAddress& address) const {
    const auto kept = history_.find(address);
    // `fire` trims the history to two, so any other size means the feed has not fired twice yet.
    if (kept == history_.end() || kept->second.size() != 2) return std::nullopt;
    return std::pair{kept->second.front(), kept->second.back()};
}

std::vector<std::pair<std::string, std::uint64_t>> WireMock::view_for(std::string_view channel) const {
    std::vector<std::pair<std::string, std::uint64_t>> topics;
    // Nothing removes addresses from the history, so cancelled and unfollowed feeds are listed
    // too; the count is 1 or 2.
    for (const auto& [address, kept] : history_)
        if (address.channel == channel) topics.emplace_back(address.topic, kept.size());
    return topics;
}

// The first match in list order wins. The pointer leads into `entries_` and must not be kept
// across a call that adds or erases an entry.
const FeedEntry* WireMock::publisher(const FeedAddress& address) const {
    const auto found = std::ranges::find_if(entries_, [&](const FeedEntry& entry) { return publishes(entry, address); });
    return found == entries_.end() ? nullptr : &*found;
}

bool WireMock::is_followed(const FeedAddress& address) const {
    return std::ranges::find(followed_, address) != followed_.end();
}

void WireMock::fire(const FeedAddress& address) {
    const FeedEntry* source = publisher(address);
    if (!source) return;
    // Evaluated before the history is touched, since `history_[address]` would leave an empty
    // record behind a failed evaluation.
    std::optional<FeedFire> fired = evaluate(*source->spec);
    if (!fired) return;
    std::deque<FeedFire>& kept = history_[address];
    // Copied here because the original is moved into the event below. After a third fire the
    // history holds the second and third.
    kept.push_back(*fired);
    while (kept.size() > 2) kept.pop_front();
    if (is_followed(address)) queue_event({FeedEvent::Fire{std::move(*fired), address}});
}

std::optional<FeedFire> WireMock::evaluate(const DataViewSpec& spec) {
    const std::string key = fmt::format("wire-mock-{}", fire_counter_);
    data_service_->request_data(key, spec);
    data_service_->pump();
    std::vector<velmar_dataview::DataReply> replies = data_service_->take_replies();
    data_service_->cancel(key);
    if (replies.empty()) return std::nullopt;

    dataview::ViewData shape;
    std::vector<std::string> warnings;
    if (auto* tree = std::get_if<velmar_dataview::DataReply::Tree>(&replies.front().form)) {
        // The bump is added to a fresh answer and grows with the counter: 0 for the first
        // evaluation, 1000 for the second, 2000 for the third. The counter is shared by all feeds,
        // and pivot answers are not bumped.
        if (sums_exposure(spec)) bump_first_path(tree->answer, static_cast<double>(fire_counter_) * 1000.0);
        shape.form = std::move(tree->answer);
        warnings = std::move(tree->warnings);
    } else if (auto* pivot = std::get_if<velmar_dataview::DataReply::Pivot>(&replies.front().form)) {
        shape.form = std::move(pivot->answer);
        warnings = std::move(pivot->warnings);
    } else {
        return std::nullopt;
    }
    // Advances only on success and before the event id is built, so the request keyed
    // `wire-mock-0` yields the event `mock-1`.
    ++fire_counter_;
    FeedFire fire;
    // Shared and const, so the copies of a fire in the history and in events use one shape.
    fire.shape = std::make_shared<const dataview::ViewData>(std::move(shape));
    fire.event_id = fmt::format("mock-{}", fire_counter_);
    fire.spec = spec;
    fire.warnings = std::move(warnings);
    fire.time = now_;
    return fire;
}

void WireMock::recompute_timer() {
    for (const FeedAddress& address : followed_) {
        const FeedEntry* source = publisher(address);
        if (source && std::holds_alternative<FeedSchedule::Live>(source->schedule.value)) {
            // A wake already set is kept, so following a second live feed does not delay the
            // first: set at 1,000 for 5,000, it is still 5,000 after a follow at 3,000.
            if (!next_wake_) next_wake_ = now_ + kFirePeriodMs;
            return;
        }
    }
    // Reached only when no followed address has a live publisher; `pump` then reports no next
    // time.
    next_wake_.reset();
}

}  // namespace velmar::velmar_wire
