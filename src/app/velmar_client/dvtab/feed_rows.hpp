#pragma once
// The rows of the Wire section's feed list: one a published data view, with its owner's name,
// its schedule, and the end notice of a feed that ended (worded as the tabs and cards word it).
// The same rows are the feed choices of the configure dialogs' Source.
//
//   std::vector<FeedListRow> rows = feed_list_rows(records, directory);
//   dialog.feeds_changed(feed_choices(rows, channel_labels));
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dataview/configure_model/feed_catalogue.hpp"
#include "dataview/dataview_pane/host/feed_notice.hpp"
#include "feeds/feed_service/publication.hpp"

namespace velmar::principals {
class Directory;
}

namespace velmar::velmar_client {

// One listed feed as the wire slot lands it: the listing's entry, whether the user took it off
// the list, and how it ended when it did.
struct FeedListRecord {
    feed_service::FeedEntry entry;
    bool excluded = false;
    std::optional<dataview_pane::FeedEnd> ended;
};

struct FeedListRow {
    std::string channel;
    std::string topic;
    std::string status;    // "ended", else the schedule label
    std::string schedule;  // the schedule label, also for an ended feed
    std::string owner;     // the directory's name, else "—"
    std::optional<std::string> view_name;
    std::optional<std::string> view_summary;
    // Two cells the row keeps for the list's layout; nothing fills them yet, so they stay absent.
    std::optional<std::string> extra_text;
    std::optional<std::string> extra_detail;
    std::optional<std::string> end_notice;
    std::optional<dataview::DataViewSpec> view;
    friend bool operator==(const FeedListRow&, const FeedListRow&) = default;
};

// In record order; records taken off the list and records without a data view give no row.
std::vector<FeedListRow> feed_list_rows(std::span<const FeedListRecord> records,
                                        const principals::Directory& directory);

// The listed channels in label order, then any other channel a row names (by its id), and one
// entry a row, in row order.
configure_model::FeedCatalogue feed_choices(std::span<const FeedListRow> rows,
                                            std::span<const std::pair<std::string, std::string>> channel_labels);

}  // namespace velmar::velmar_client
