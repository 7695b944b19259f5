#pragma once
// The rail's tree of sections and channels as rows of the table widget: how it is built from the
// hub's channel records and section lists, how rows are keyed, and how one row is painted with
// its caret, glyph or avatar, presence dot, unread pill and attention mark.
//
//   auto rows = build_rail_model(content);      // sections in order, then channels in theirs
//   table.set_cell_renderer(table::kTreeCellKind, std::make_shared<RailRowPainter>(metrics));
//
// A section's own key is its label, a channel's its id in decimal; table paths join the keys
// from the top with U+001F, where the hub names sections by '/'-separated paths.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "hub/hub/model.hpp"
#include "hub/hub/state.hpp"
#include "ui/table/paint/cell_paint.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::hub_pane {

struct RailMetrics {
    std::uint64_t pill_cap = 9;  // larger counts show as the cap and "+"
    float pill_height = 16.0f;
    float pill_font = 10.5f;
    float pill_line = 16.0f;
    float pill_border = 1.0f;
    float row_height = 32.0f;
    float left_pad = 8.0f;
    float indent = 12.0f;
    float caret_cell = 14.0f;
    float caret_size = 12.0f;
    float icon_cell = 26.0f;
    float gap = 6.0f;
    float avatar_size = 22.0f;
    float reserved_size = 22.0f;
    float agent_icon = 14.0f;
    float dot_size = 7.0f;
    float strip_header_height = 22.0f;
    float strip_row_height = 32.0f;
    float strip_bottom_pad = 6.0f;
    float strip_name_x = 38.0f;
    float strip_marker_x = 15.0f;
    float strip_dot_size = 5.0f;
    float strip_name_font = 13.5f;
    float strip_name_line = 19.5f;
    float strip_text_font = 11.0f;
    float strip_text_line = 17.0f;
    float strip_header_font = 10.5f;
    float strip_header_line = 15.0f;

    friend bool operator==(const RailMetrics&, const RailMetrics&) = default;
};

// What the pane hands the rail each frame.
struct RailContent {
    std::vector<hub::HubChannel> channels;
    std::vector<hub::NeedsYouItem> needs;  // the NEEDS YOU items, in the service's order
    bool hide_muted = false;
    std::vector<std::string> section_order;  // '/'-separated paths, parents before children
    std::set<std::string> declared;
    std::set<std::string> collapsed;
};

using RailTreeRows = table::TreeRows<hub::HubChannel>;

// Sections kept (declared, or holding a remaining channel) in order, then every remaining channel
// appended to its section, which is made when missing.
std::shared_ptr<RailTreeRows> build_rail_model(const RailContent& content);

std::string section_key(std::string_view path);
std::string section_path_of(std::string_view key);
std::optional<std::uint64_t> channel_of_key(const RailTreeRows& rows, std::string_view key);
// A channel key segment: an optional "+", then decimal digits, without overflow.
std::optional<std::uint64_t> parse_channel_id(std::string_view segment);

struct SectionTotals {
    std::int64_t unread = 0;
    bool attention = false;
};
SectionTotals section_totals(const RailTreeRows& rows, table::NodeId section);
hub::SectionItem order_item(const RailTreeRows& rows, std::string_view parent_path, table::NodeId child);
// Every section's path, depth first, parents before children, siblings in tree order.
std::vector<std::string> section_paths(const RailTreeRows& rows);

// The avatar tint of a channel among six: by its counterpart when known, else by its name.
std::uint64_t avatar_colour_index(const hub::HubChannel& channel);
// 80 plus the name's tint among six; an author's colour in the transcript.
std::uint32_t name_tint(std::string_view name);

class RailRowPainter final : public table::CellRenderer {
public:
    explicit RailRowPainter(const RailMetrics& metrics) : metrics_(metrics) {}
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override;
    // A press anywhere on a section row toggles it.
    table::CellHitCode hit(const table::CellPaint& cell, const table::Rect& rect, float x, float y) const override;

private:
    void paint_section(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const;
    void paint_channel(const hub::HubChannel& row, const table::TablePalette& palette, const table::Rect& rect,
                       table::PaintOps& ops) const;
    float paint_pill(std::int64_t count, float right, const table::Rect& row, bool channel,
                     const table::TablePalette& palette, table::PaintOps& ops) const;

    RailMetrics metrics_;
};

}  // namespace velmar::hub_pane
