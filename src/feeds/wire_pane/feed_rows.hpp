#pragma once
// The feeds pane's list rows: one listed feed as the table shows it, the text filter, the rows
// of one list (signals or subscriptions) and the table rows and columns built from them, with
// the painters of the topic, status and owner cells.
//
//   auto rows = feed_list_rows(model, /*want_signals=*/false, &directory, query);
//   table.set_view(feed_table_view(rows, widths));
//   install_feed_cell_renderers(table, style);
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/principals/principal.hpp"
#include "feeds/wire/wire_model.hpp"
#include "paint/ui_paint/colour.hpp"
#include "ui/table/table.hpp"

namespace velmar::principals {
class Directory;
}

namespace velmar::wire_pane {

using feed_service::FeedEntry;

// One notice of the model as the pane shows it: its text, the close icon with the two sizes the
// pane sizes and spaces it by, and whether it reports an error.
struct NoticeChip {
    std::string text;
    std::string_view close_icon = "x";
    float close_size = 16.0f, close_gap = 6.0f;
    bool error = false;
    friend bool operator==(const NoticeChip&, const NoticeChip&) = default;
};
std::vector<NoticeChip> notice_chips(const std::vector<wire::WireNotice>& notices);

struct FeedListRow {
    std::optional<principals::PrincipalId> owner;
    std::string owner_name;
    bool owner_has_photo = false;
    std::string id;
    std::string topic;
    std::string channel;   // its label, else the channel id
    std::string schedule;  // in words
    std::string status;    // "Pending", "OK", "Error" or the listed word
    bool is_signal = false;
    bool is_error = false;
    bool busy = false;

    static FeedListRow from_entry(const FeedEntry& entry, const principals::Directory* directory,
                                  const wire::ChannelLabels& labels, bool busy);
    // `query` is trimmed and lower-cased already; empty matches every row.
    bool matches(std::string_view query) const;
};

// The label of the channel, else its id.
std::string channel_label(const wire::ChannelLabels& labels, std::string_view channel);

// The rows of one list, in listing order.
std::vector<FeedListRow> feed_list_rows(const wire::WireModel& model, bool want_signals,
                                        const principals::Directory* directory, std::string_view query);

// Topic, Channel, Schedule, Status, Owner; the topic is the table's leading column.
inline constexpr std::array<std::string_view, 5> kFeedColumns = {"id", "Channel", "Schedule", "Status", "Owner"};
inline constexpr std::uint16_t kStatusCellKind = 16;
inline constexpr std::uint16_t kOwnerCellKind = 17;

// `widths` are those of the five columns; the first is the leading column's.
table::TableView feed_table_view(std::vector<FeedListRow> rows, const std::array<float, 5>& widths);

// What the cell painters draw with besides the table's palette.
struct FeedCellStyle {
    float text_size = 11.0f;  // the busy row's "working…"
    float line_height = 14.0f;
    ui_paint::Rgba working{};
    float avatar = 18.0f;
    float gap = 6.0f;
    float icon = 14.0f;
    friend bool operator==(const FeedCellStyle&, const FeedCellStyle&) = default;
};
void install_feed_cell_renderers(table::Table& table, const FeedCellStyle& style);

}  // namespace velmar::wire_pane
