#pragma once
// The state behind the feeds pane. The pane reads the lists and the generation counters each
// frame and rebuilds only what changed; every effect on the backend goes through `requests`,
// which the exchange with the wire feed sends. Frame thread only.
//
//   model.on_event(WireIntent{WireIntent::PublishNow{id}});   // the pane's intent
//   if (model.entries_gen != seen_entries) rebuild_rows(model.entries);
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "feeds/feed_service/publication.hpp"

namespace velmar::wire {

using feed_service::FeedEntry;
using feed_service::NewSignal;
using feed_service::NewSubscription;

struct WireNotice {
    enum class Level : std::uint8_t { kInfo = 0, kError = 1 };
    std::string text;
    Level level = Level::kInfo;
    friend bool operator==(const WireNotice&, const WireNotice&) = default;
};

// What the pane emits.
struct WireIntent {
    struct Select { std::optional<std::string> id; };
    struct CancelSchedule { std::string id; };
    struct PublishNow { std::string id; };
    struct CreateSignal { NewSignal form; };
    struct CreateSubscription { NewSubscription form; };
    struct ShowOnDashboard { dataview::FeedAddress address; };
    struct DismissNotice { std::size_t index = 0; };
    struct Refresh {};
    std::variant<Select, CancelSchedule, PublishNow, CreateSignal, CreateSubscription, ShowOnDashboard,
                 DismissNotice, Refresh>
        value;
};

// A request waiting for the feed; the alternative's index is the request's kind.
struct WireRequest {
    struct Refresh {};
    struct CancelSchedule { std::string id; };
    struct PublishNow { std::string id; };
    struct CreateSignal { NewSignal form; };
    struct CreateSubscription { NewSubscription form; };
    std::variant<Refresh, CancelSchedule, PublishNow, CreateSignal, CreateSubscription> value;
};

struct InFlightRequest {
    std::uint64_t request = 0;
    std::uint8_t kind = 0;  // WireRequest's alternative index
    std::string id;         // cancel and publish-now only
};

using ChannelLabels = std::vector<std::pair<std::string, std::string>>;  // (channel id, label)

// A data view of an open dashboard that the create form may publish; the model only stores and
// compares it.
struct ViewOffer {
    std::string dashboard;
    std::string title;
    dataview::DataViewSpec spec;
    bool schedule_only = false;  // its data refreshes on a schedule only, never live
    bool docked = false;         // where the host found it: a docked panel, else a tab
    std::uint32_t position = 0;  // its place among the dashboard's views
    friend bool operator==(const ViewOffer&, const ViewOffer&) = default;
};

struct WireModel {
    static constexpr std::size_t kMaxNotices = 4;

    std::vector<FeedEntry> entries;
    std::vector<WireNotice> notices;  // oldest first
    std::vector<std::string> busy;    // ids with a cancel or publish-now outstanding; no id twice
    ChannelLabels channel_labels;
    std::vector<ViewOffer> views;
    std::unordered_map<std::string, std::string> next_runs;  // entry id → display text

    // Each content counter's bump also bumps `changed`.
    std::uint64_t changed = 0;
    std::uint64_t entries_gen = 0;
    std::uint64_t connection_gen = 0;
    std::uint64_t notices_gen = 0;
    std::uint64_t busy_gen = 0;
    std::uint64_t inputs_gen = 0;
    std::uint64_t next_runs_gen = 0;
    std::uint8_t connection = 0;  // 0 connecting, 1 connected, 2 lost

    std::deque<WireRequest> requests;
    std::vector<InFlightRequest> in_flight;
    std::optional<std::string> pending_reveal;  // created here, not listed yet
    std::optional<std::string> reveal;          // for the host to select and follow; taken
    bool started = false;
    bool feed_busy = false;
    // When the feed's oldest unanswered command times out, as its last pump said (wall ms).
    std::optional<std::int64_t> feed_deadline_ms;

    // False for ShowOnDashboard (the host handles it), true otherwise.
    bool on_event(WireIntent intent);
    // Marks the schedule as being published and queues its publish-now request.
    void request_publish_now(std::string id);
    void cancel_schedule(std::string id);
    void mark_busy(std::string_view id);
    // True when the id was busy.
    bool clear_busy(std::string_view id);
    // At most one information notice shows; errors pile up to four until dismissed.
    void push_notice(WireNotice::Level level, std::string text);
    void set_rows(ChannelLabels labels);
    // Replaces the view offers unless equal; bumps `inputs_gen` like the channel labels.
    void apply(std::vector<ViewOffer> offers);
    // Adds offers behind the ones held (dashboards opened after the others); bumps `inputs_gen`
    // when any came.
    void append(std::vector<ViewOffer> offers);
    // Puts `offers` in place of as many held from `first` on (a dashboard's views that changed);
    // bumps `inputs_gen` when any differs.
    void replace(std::size_t first, std::vector<ViewOffer> offers);
    void replace_key(std::unordered_map<std::string, std::string> labels);
    void replace_entries(std::vector<FeedEntry> listed);
    const FeedEntry* find(std::string_view id) const;
    std::optional<std::string> take_reveal() { return std::exchange(reveal, std::nullopt); }

private:
    void bump(std::uint64_t& gen) {
        ++gen;
        ++changed;
    }
};

}  // namespace velmar::wire
