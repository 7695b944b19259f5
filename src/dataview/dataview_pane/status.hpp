#pragma once
// What a data-view pane says about its data: the feed snapshot its host hands over, the status
// kinds with their texts and icons, and the pure pieces of status composition (failure detail,
// notice lines, the centred notice, the footer text) and the number labels. The pane calls these
// from compose_status and its relabel step; they keep no state.
//   const StatusKind kind = status_kind_for(snapshot);
//   label.set_text(status_text(kind, as_of, source_kind));
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::dataview_pane {

enum class SourceKind : std::uint8_t { kWaiting = 0, kLive = 1, kEnded = 2, kFailed = 3 };

// A followed feed as the snapshot describes it; absent for a view that asks the service itself.
struct SourceSummary {
    std::string channel;
    std::string topic;
    SourceKind state = SourceKind::kWaiting;
    std::optional<std::string> reason;  // ended (optional) or failed
    std::optional<std::uint32_t> expand_to;
    std::int64_t last_fire_ms = 0;
    std::uint64_t fire_count = 0;
};

// The feed adapter's published state of one view, read by the pane whenever it changes.
struct FeedSnapshot {
    std::optional<SourceSummary> source;
    std::string title;
    std::vector<std::string> errors;          // of the last failed reply
    std::vector<std::string> error_messages;  // its metadata's error messages
    std::vector<std::string> warnings;        // of the shown answer or fire
    std::string discovery_note;
    std::vector<std::string> sort_override_names;  // display names of header-sorted columns
    dataview::SharedViewData answer_data;
    std::optional<dataview::DataViewSpec> answer_spec;  // absent until an answer arrived
    dataview::SharedViewData previous_data;
    std::uint64_t data_generation = 0;
    std::int32_t count = 0;  // live updates of the own request, or fires less one
    // When the shown answer was produced (ms since the Unix epoch); fills the as-of texts.
    std::optional<std::int64_t> answered_at_ms;
    bool show_changes = false;
    bool requesting = false;
    bool refreshing = false;
    bool live = false;
    bool cached = false;
};

enum class StatusKind : std::uint8_t {
    kIdle = 0,
    kRequesting = 1,
    kCached = 2,
    kRefreshing = 3,
    kFailed = 4,
    kLive = 5,
    kDataAsOf = 6,
};

enum class ColourRole : std::uint8_t { kMuted, kCaution, kError, kLive };

inline constexpr const char* kNoRowsText = "No rows \xE2\x80\x94 the spec's shaping removed everything.";
inline constexpr const char* kNoMatchText = "No rows match the filter \xE2\x80\x94 Esc clears it.";
inline constexpr const char* kPlaceholder = "\xE2\x80\x94";  // an as-of time not known

// Kind 0 reads differently while a followed feed waits for its first event.
std::string status_text(StatusKind kind, const std::string& as_of, std::optional<SourceKind> source,
                        const std::optional<std::string>& failure_detail);
const char* status_icon(StatusKind kind);
ColourRole status_role(StatusKind kind);

// The kind before any refresh mark: requests, failures, cached and live data.
StatusKind status_kind_for(const FeedSnapshot& snapshot);
std::optional<std::string> failure_detail(const FeedSnapshot& snapshot);
// "Submit failed", the errors, the metadata messages and the retry hint; empty without a failure.
std::vector<std::string> notice_lines(const FeedSnapshot& snapshot);
// The centred notice of the table area.
std::optional<std::string> notice_for(const FeedSnapshot& snapshot, bool has_notice_lines, bool empty_result,
                                      bool awaiting_new_spec, bool filter_active);
std::string footer_text(bool filter_active, std::uint64_t rows_cut, bool totals_missing,
                        const std::vector<std::string>& sort_overrides);

// "1,234,567"
std::string grouped_decimal(std::uint64_t value);
std::string rows_text(std::uint64_t rows);
std::string zoom_text(float zoom);
// The count up to the cap, then the cap and "+"; nothing for 0.
std::optional<std::string> badge_text(std::uint64_t count, std::uint64_t cap);
// The answer's time in local time as "%H:%M:%S".
std::string as_of_text(std::int64_t ms_since_epoch);

}  // namespace velmar::dataview_pane
