/*
 * Stands between a FeedAdapter and the pane: it copies the adapter's published state into the
 * pane's own types, and turns a stored configuration into calls on the adapter. The reading
 * functions take the adapter as const; apply_config changes it, and carry_renamed_labels changes
 * the pane instead. feed_snapshot gets its problem text through feed_follow, so both report the
 * same end or failure. The only state kept here is the count of opened tabs.
 */
#include "dataview/dataview_tab/tab_feed.hpp"

#include <algorithm>
#include <atomic>
#include <limits>

#include <fmt/format.h>

#include "base/overloaded.hpp"
#include "dataview/dataview/model/labels.hpp"
#include "dataview/dataview_pane/pane.hpp"

namespace velmar::dataview_tab {

using dataview::FeedAddress;

namespace {

// Atomic so that keys taken on several threads still differ; nothing else is ordered by the count,
// so the add can be relaxed.
std::atomic<std::uint64_t> tabs_opened{0};

// One lambda for each reason and no catch-all, so a reason added to the variant stops the build
// here until it is mapped. Only a failed run carries a text along.
dataview_pane::FeedEnd pane_end(const dataview::FeedEndReason& reason) {
    using Reason = dataview::FeedEndReason;
    return std::visit(Overloaded{
                          [](const Reason::ScheduleCancelled&) {
                              return dataview_pane::FeedEnd{dataview_pane::FeedEndReason::kScheduleCancelled, {}};
                          },
                          [](const Reason::RunFailed& failed) {
                              return dataview_pane::FeedEnd{dataview_pane::FeedEndReason::kLastRunFailed, failed.info};
                          },
                          [](const Reason::AccessLost&) {
                              return dataview_pane::FeedEnd{dataview_pane::FeedEndReason::kAccessLost, {}};
                          },
                      },
                      reason.value);
}

// Keeps just which state the feed is in; the message of a failure travels separately, through
// feed_follow.
dataview_pane::SourceKind source_kind(const dataview_feed::FeedState& state) {
    return std::visit(Overloaded{
                          [](const dataview_feed::FeedWaiting&) { return dataview_pane::SourceKind::kWaiting; },
                          [](const dataview_feed::FeedLive&) { return dataview_pane::SourceKind::kLive; },
                          [](const dataview_feed::FeedEnded&) { return dataview_pane::SourceKind::kEnded; },
                          [](const dataview_feed::FeedFailed&) { return dataview_pane::SourceKind::kFailed; },
                      },
                      state);
}

// The footer names the header-sorted columns as their headers read.
std::vector<std::string> sorted_column_names(const FeedAdapter& adapter) {
    std::vector<std::string> names;
    if (!adapter.answer_spec()) return names;
    for (const std::string& id : adapter.answer_sort_ids()) {
        const auto& columns = adapter.answer_spec()->columns;
        const auto column = std::find_if(columns.begin(), columns.end(),
                                         [&id](const dataview::FieldSpec& field) { return field.id == id; });
        names.emplace_back(column == columns.end() ? std::string_view(id) : dataview::field_label(*column));
    }
    return names;
}

}  // namespace

std::string next_adapter_key(std::string_view instance_id) {
    // fetch_add returns the count before the add, so the first key made ends in @1 and the next,
    // for whatever instance, in @2.
    return fmt::format("{}@{}", instance_id, tabs_opened.fetch_add(1, std::memory_order_relaxed) + 1);
}

dataview_pane::FeedFollow feed_follow(const FeedAdapter& adapter) {
    dataview_pane::FeedFollow follow;
    const auto& flags = adapter.published();
    if (!flags.source) return follow;
    // The state holds one alternative at a time, so at most one of ended and failure is set;
    // waiting and live leave both empty.
    if (const auto* ended = std::get_if<dataview_feed::FeedEnded>(&flags.source->state)) {
        follow.ended = pane_end(ended->reason);
    } else if (const auto* failed = std::get_if<dataview_feed::FeedFailed>(&flags.source->state)) {
        follow.failure = failed->message;
    }
    return follow;
}

dataview_pane::FeedSnapshot feed_snapshot(const FeedAdapter& adapter) {
    const dataview_feed::PublishedFlags& flags = adapter.published();
    dataview_pane::FeedSnapshot snapshot;
    if (flags.source) {
        const dataview_feed::SourceSummary& source = *flags.source;
        snapshot.source = dataview_pane::SourceSummary{
            .channel = source.channel,
            .topic = source.topic,
            .state = source_kind(source.state),
            .reason = dataview_pane::feed_problem_text(feed_follow(adapter)),
            .expand_to = source.expand_to,
            .last_fire_ms = source.last_fire_ms.value_or(0),
            .fire_count = source.fire_count,
        };
    }
    snapshot.title = adapter.title();
    snapshot.errors = adapter.errors();
    snapshot.error_messages = adapter.error_messages();
    snapshot.warnings = adapter.warnings();
    snapshot.discovery_note = adapter.discovery_note();
    snapshot.sort_override_names = sorted_column_names(adapter);
    snapshot.answer_data = adapter.answer_data();
    snapshot.answer_spec = adapter.answer_spec();
    snapshot.previous_data = adapter.previous_data();
    snapshot.data_generation = adapter.data_generation();
    // Capped while still unsigned, then cast: 3,000,000,000 becomes 2,147,483,647, where a bare
    // cast would give a negative number.
    snapshot.count = static_cast<std::int32_t>(
        std::min<std::uint32_t>(flags.count, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
    snapshot.show_changes = flags.show_changes;
    snapshot.requesting = flags.requesting;
    snapshot.refreshing = flags.refreshing;
    snapshot.live = flags.live;
    return snapshot;
}

dataview_pane::DvtabConfig config_snapshot(const FeedAdapter& adapter) {
    // The feed is tested first because the view of a followed feed also sits in current_spec; the
    // other order would save that view and lose the feed. The presentation is read without a test,
    // so it has to be set whenever an address is.
    if (const FeedAddress* address = adapter.followed_address())
        return {dataview_pane::FeedSource{*address, *adapter.presentation()}};
    if (adapter.current_spec()) return {*adapter.current_spec()};
    return {};
}

void apply_config(FeedAdapter& adapter, const dataview_pane::DvtabConfig& config) {
    if (const auto* feed = config.feed()) {
        adapter.open(feed->address, feed->presentation);
        return;
    }
    const auto* spec = config.spec();
    // An empty configuration leaves the adapter as it was.
    if (!spec) return;
    // Tested before the empty type, so a followed view of no data type that is given back
    // unchanged is detached too. The same specification with no feed followed goes on to the
    // branches below.
    if (adapter.following() && adapter.current_spec() == *spec) {
        adapter.detach();
    } else if (spec->data_spec.type.empty()) {
        // A view of no data type has nothing to ask the service: it shows its columns, empty.
        adapter.show_without_data(*spec);
    } else {
        adapter.set_spec(*spec);
    }
}

bool carry_renamed_labels(dataview_pane::DataViewPane& pane, const dataview::DataViewSpec& before,
                          const dataview::DataViewSpec& after) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (dataview::LabelRename& rename : dataview::label_renames(before, after))
        pairs.emplace_back(std::move(rename.old_label), std::move(rename.new_label));
    // The result tells whether labels differ between the two specifications, even when the pane
    // kept nothing under the old ones.
    if (pairs.empty()) return false;
    pane.rename_keys(pairs);
    return true;
}

}  // namespace velmar::dataview_tab
