/*
 * Turns the hub's channel records into a tree of sections and channels, translates between that
 * tree and '/'-separated paths, and paints its rows. Building filters the channels first, makes
 * the wanted sections in their given order, then hangs each channel under its section and builds
 * the caches last. When painting, section rows and channel rows go separate ways, but both place
 * their marks from the right edge inward, handing on a shrinking `right`, and the name gets what
 * is left. A section's totals are gathered from its leaves at each paint, not stored.
 */
#include "hub/hub_pane/rail_rows.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "base/decimal.hpp"
#include "paint/render_core/layout_helpers.hpp"

namespace velmar::hub_pane {
namespace {

using table::kPathSeparator;
using table::NodeId;
using table::Rect;
using table::Rgba;

// A row passes a different slot for each kind of text it draws; carets and robots are static texts
// and take none.
constexpr std::uint8_t kNameSlot = 0, kGlyphSlot = 1, kPillSlot = 2, kInitialsSlot = 3;
constexpr std::uint8_t kLeft = 1, kCentre = 3;

// Splits at `separator`, skipping empty pieces, and joins with `joint`.
std::string rejoin(std::string_view text, char separator, char joint) {
    // "/a//b/" with '/' as separator gives the pieces "a" and "b", so stray separators never
    // produce an empty key. A text of separators alone gives an empty string.
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        // `find` gives npos after the last separator; the clamp to the size makes the tail an
        // ordinary piece, and `end + 1` then passes the size and ends the loop.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) {
            if (!out.empty()) out.push_back(joint);
            out.append(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

// True for the section itself and for anything nested in it. The '/' test keeps "workshop" out of
// "work" while "work/eng" is in, and the size test must come first so that the index stays within
// `path`.
bool under(std::string_view path, std::string_view section) {
    return path == section || (path.size() > section.size() && path.starts_with(section) && path[section.size()] == '/');
}

// Makes each section once per build. It knows only the nodes it made itself, so one maker has to
// serve both the ordered sections and the channels; a second one would not find the first one's
// nodes.
class SectionMaker {
public:
    explicit SectionMaker(RailTreeRows& rows) : rows_(rows) {}
    // Walks the path from the root and makes the levels that are missing: after "work", a call for
    // "work/eng" reuses the first node and adds one. An empty path returns the root, which puts a
    // channel without a section at the top level.
    NodeId ensure_section(std::string_view path) {
        NodeId node = table::kRootNode;
        std::string walked;
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            const std::string_view segment = path.substr(start, end - start);
            start = end + 1;
            if (segment.empty()) continue;
            // `walked` is rebuilt from the non-empty segments, so "a//b" and "a/b" meet at the
            // same entry in `made_`.
            if (!walked.empty()) walked.push_back('/');
            walked.append(segment);
            if (const auto found = made_.find(walked); found != made_.end()) {
                node = found->second;
                continue;
            }
            const table::TableValue key = table::TableValue::text(std::string(segment));
            // One key is inserted per step, not the whole path at once, so that the node of each
            // level can be remembered for later paths that branch off there.
            node = rows_.insert_group_path(node, std::span(&key, 1));
            made_.emplace(walked, node);
        }
        return node;
    }

private:
    RailTreeRows& rows_;
    std::unordered_map<std::string, NodeId> made_;
};

Rgba avatar_colour(const table::TablePalette& palette, std::uint64_t index) {
    const Rgba colours[] = {palette.avatar_1, palette.avatar_2, palette.avatar_3,
                            palette.avatar_4, palette.avatar_5, palette.avatar_6};
    // The modulo keeps an index of any size inside the array, and must stay equal to the number of
    // colours listed.
    return colours[index % 6];
}

// The 64-bit FNV-1a hash, whose multiplication wraps by design. The result depends on the bytes
// alone, so a name keeps its tint between runs, which `std::hash` does not promise.
std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    // Without the cast, a byte above 127 would be sign-extended where `char` is signed and would
    // flip the upper bits of the hash.
    for (const char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    return hash;
}

}  // namespace

std::shared_ptr<RailTreeRows> build_rail_model(const RailContent& content) {
    // These point into `content.channels`, so they hold only while that vector stays unchanged,
    // here for the length of the call.
    std::vector<const hub::HubChannel*> remaining;
    remaining.reserve(content.channels.size());
    for (const hub::HubChannel& channel : content.channels) {
        // A muted channel that needs the user stays in sight.
        if (content.hide_muted && channel.muted && !channel.attention) continue;
        remaining.push_back(&channel);
    }
    // No groupings are given: the sections come from explicit insertion below, not from a column's
    // values. The one column supplies the id as decimal text.
    auto rows = std::make_shared<RailTreeRows>(
        std::vector<table::Grouping<hub::HubChannel>>{},
        std::vector<table::TableColumn<hub::HubChannel>>{
            {"id", [](const hub::HubChannel& row) { return table::TableValue::text(std::to_string(row.id)); }}});
    SectionMaker sections(*rows);
    // Sections go in before any channel so that siblings follow `section_order`. A section that
    // only a channel names is made later, in the channel loop, and so comes after these.
    for (const std::string& path : content.section_order) {
        // A parent stays when only a nested section holds a channel: a channel in "work/eng" keeps
        // "work" as well. Hidden muted channels are already gone, so an undeclared section with
        // nothing else in it is dropped.
        const bool used = content.declared.contains(path) ||
                          std::any_of(remaining.begin(), remaining.end(),
                                      [&](const hub::HubChannel* channel) { return under(channel->section, path); });
        if (used) sections.ensure_section(path);
    }
    for (const hub::HubChannel* channel : remaining) rows->push_row(sections.ensure_section(channel->section), *channel);
    // Must follow the last insertion, since the caches are built from the finished tree.
    rows->build_caches();
    return rows;
}

std::string section_key(std::string_view path) { return rejoin(path, '/', kPathSeparator); }

// Undoes `section_key`, except that empty pieces dropped on the way there do not come back.
std::string section_path_of(std::string_view key) { return rejoin(key, kPathSeparator, '/'); }

std::optional<std::uint64_t> channel_of_key(const RailTreeRows& rows, std::string_view key) {
    const std::optional<NodeId> node = rows.row_by_path(key);
    // A key may also name a section, which has no channel record, so this test has to come before
    // `row` is asked for one.
    if (!node || rows.is_group(*node)) return std::nullopt;
    return rows.row(*node).id;
}

std::optional<std::uint64_t> parse_channel_id(std::string_view segment) { return parse_decimal<std::uint64_t>(segment); }

SectionTotals section_totals(const RailTreeRows& rows, NodeId section) {
    SectionTotals totals;
    std::vector<NodeId> leaves;
    rows.leaf_rows(section, leaves);
    for (const NodeId leaf : leaves) {
        const hub::HubChannel& row = rows.row(leaf);
        totals.unread += static_cast<std::int64_t>(row.unread);
        totals.attention = totals.attention || row.attention;
    }
    return totals;
}

// A channel is named by its id, a section by its full path: label "eng" under "work" gives
// "work/eng", and under an empty parent just "eng".
hub::SectionItem order_item(const RailTreeRows& rows, std::string_view parent_path, NodeId child) {
    if (!rows.is_group(child)) return hub::SectionItem{rows.row(child).id};
    const std::string label = rows.segment_of(child);
    return hub::SectionRef{parent_path.empty() ? label : std::string(parent_path) + "/" + label};
}

std::vector<std::string> section_paths(const RailTreeRows& rows) {
    std::vector<std::string> paths;
    // The path goes down by value: a reference into `paths` would dangle once it grows.
    const auto walk = [&](const auto& self, NodeId node, const std::string& path) -> void {
        for (const NodeId child : rows.children(node)) {
            if (!rows.is_group(child)) continue;
            const std::string label = rows.segment_of(child);
            std::string child_path = path.empty() ? label : path + "/" + label;
            // Added before the recursion, which is what puts parents ahead of their children.
            paths.push_back(child_path);
            self(self, child, child_path);
        }
    };
    walk(walk, table::kRootNode, std::string());
    return paths;
}

// An empty name takes the fixed tint 5. Names can hash to 5 too, so that tint does not mark a
// nameless channel.
std::uint64_t avatar_colour_index(const hub::HubChannel& channel) {
    if (channel.avatar_key) return principals::AvatarKey::tint_index(*channel.avatar_key, 6);
    return channel.name.empty() ? 5 : fnv1a(channel.name) % 6;
}

// Uses the same hash and the same fallback as `avatar_colour_index`, so an author and a channel of
// the same name without an `avatar_key` get matching tints, 80 apart. The result lies between 80
// and 85.
std::uint32_t name_tint(std::string_view name) {
    return 80 + static_cast<std::uint32_t>(name.empty() ? 5 : fnv1a(name) % 6);
}

table::CellHitCode RailRowPainter::hit(const table::CellPaint& cell, const Rect& rect, float x, float y) const {
    const bool inside = x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
    // The conditional covers the whole `&&`: a section row hit inside its rect gives 0, and a
    // channel row or a point outside gives 2. The edges count as inside.
    return table::CellHitCode{cell.tree.is_group(cell.node) && inside ? 0 : 2, 0};
}

void RailRowPainter::paint(const table::CellPaint& cell, const Rect& rect, table::PaintOps& ops) const {
    if (cell.tree.is_group(cell.node)) {
        paint_section(cell, rect, ops);
        return;
    }
    // The rail installs this painter only over its own rows.
    const auto& rows = static_cast<const RailTreeRows&>(cell.tree);
    paint_channel(rows.row(cell.node), cell.palette, rect, ops);
}

// Draws the count so that it ends at `right` and returns where the next mark to the left may end.
// With nothing to show it returns `right` unchanged, so no gap is left behind.
float RailRowPainter::paint_pill(std::int64_t count, float right, const Rect& row, bool channel,
                                 const table::TablePalette& palette, table::PaintOps& ops) const {
    if (count < 1) return right;
    // The cap is unsigned; without the clamp a huge one would turn negative in the cast and every
    // count would exceed it.
    const auto cap = static_cast<std::int64_t>(std::min<std::uint64_t>(metrics_.pill_cap, INT64_MAX));
    const std::string text = count <= cap ? std::to_string(count) : std::to_string(cap) + "+";
    const float height = metrics_.pill_height;
    // One character gives a pill as wide as it is high, a circle; each further one adds 0.6 of the
    // font size. With the default metrics a count of 12 shows "9+", which is 6.3 + 16 = 22.3 wide.
    const float width = static_cast<float>(text.size() - 1) * 0.6f * metrics_.pill_font + height;
    const Rect pill{right - width, row.y + (row.height - height) * 0.5f, width, height};
    const float radius = height * 0.5f;
    const Rgba border = channel ? palette.link : palette.header_rule;
    const Rgba fill = channel ? palette.link : palette.header_fill;
    const Rgba ink = channel ? palette.base : palette.muted;
    ops.push_stroke_rect(pill, metrics_.pill_border, {radius, radius, radius, radius}, border, fill);
    ops.push_box_text(kPillSlot, text, pill, ink, metrics_.pill_font, metrics_.pill_line);
    return pill.x - metrics_.gap;
}

void RailRowPainter::paint_section(const table::CellPaint& cell, const Rect& rect, table::PaintOps& ops) const {
    const auto& rows = static_cast<const RailTreeRows&>(cell.tree);
    const int depth = cell.tree.depth(cell.node);
    const table::TablePalette& palette = cell.palette;
    // One guide line for each enclosing section, under the middle of its caret. Depth 1 draws
    // none; depth 3 draws two, at 15 and 27 from the row's left with the default metrics.
    for (int level = 0; level + 2 <= depth; ++level) {
        const float x = rect.x + metrics_.left_pad + static_cast<float>(level) * metrics_.indent + 0.5f * metrics_.caret_cell;
        ops.push_fill({x, rect.y, 1.0f, rect.height}, palette.header_rule);
    }
    const float caret_x = rect.x + metrics_.left_pad + metrics_.indent * static_cast<float>(std::max(depth - 1, 0));
    const float caret = metrics_.caret_size;
    ops.push_static_text(cell.expanded ? "caret-down" : "caret-right",
                         {caret_x + (metrics_.caret_cell - caret) * 0.5f, rect.y + (rect.height - caret) * 0.5f, caret, caret},
                         palette.icon);
    float right = rect.x + rect.width - metrics_.left_pad;
    const SectionTotals totals = section_totals(rows, cell.node);
    right = paint_pill(totals.unread, right, rect, false, palette, ops);
    // While the section is open its channel rows show their own dots, so the mark is needed only
    // when they are folded away. The unread pill shows in both states.
    if (totals.attention && !cell.expanded) {
        const float dot = metrics_.dot_size;
        ops.push_rounded_rect({right - dot, rect.y + (rect.height - dot) * 0.5f, dot, dot},
                              {dot / 2, dot / 2, dot / 2, dot / 2}, palette.negative_text);
        right -= dot + metrics_.gap;
    }
    const float left = caret_x + metrics_.caret_cell + metrics_.gap;
    // The width is floored at zero, as a narrow rail can leave the marks overlapping the name's
    // start.
    ops.push_text(kNameSlot, rows.segment_of(cell.node), {left, rect.y, std::max(right - metrics_.gap - left, 0.0f), rect.height},
                  kLeft, palette.icon);
}

void RailRowPainter::paint_channel(const hub::HubChannel& row, const table::TablePalette& palette, const Rect& rect,
                                   table::PaintOps& ops) const {
    const Rect icon{rect.x + metrics_.left_pad, rect.y, metrics_.icon_cell, rect.height};
    const Rgba attention = palette.negative_text;
    if (row.kind == hub::ChannelKind::kChannel || row.kind == hub::ChannelKind::kMailbox) {
        ops.push_text_high_flags(kGlyphSlot, row.kind == hub::ChannelKind::kChannel ? "#" : "@", icon, kCentre,
                                 row.attention ? attention : palette.icon);
    } else {
        const float size = metrics_.avatar_size, radius = size / 3.0f;
        const Rect square{icon.x + (icon.width - size) * 0.5f, icon.y + (icon.height - size) * 0.5f, size, size};
        const table::Radii corners{radius, radius, radius, radius};
        if (row.kind == hub::ChannelKind::kAgent) {
            ops.push_rounded_rect(square, corners, palette.text_wash);
            // The robot is inset by 15% on each side: 3.3 in a square of 22, leaving 15.4.
            const float inset = 0.15f * size;
            ops.push_static_text("robot", {square.x + inset, square.y + inset, size - 2 * inset, size - 2 * inset},
                                 palette.text);
        } else {
            ops.push_rounded_rect(square, corners, avatar_colour(palette, avatar_colour_index(row)));
            if (row.avatar) {
                ops.push_icon(*row.avatar, square, radius);
            } else {
                ops.push_text_box(kInitialsSlot, render_core::initials(row.name), square, kCentre, palette.avatar_ink,
                                  size * 0.42f, size);
            }
        }
        // Three states: no value draws no dot, true a green one, false a grey one. The dot is 10
        // wide and starts 8 before the avatar's corner, so it sticks out by 2 on both axes. Its
        // size and fill are fixed and follow neither the metrics nor the palette.
        if (row.presence) {
            const Rect dot{square.x + size - 8.0f, square.y + size - 8.0f, 10.0f, 10.0f};
            const Rgba fill = *row.presence ? Rgba{48, 164, 108, 1.0f} : Rgba{224, 225, 230, 1.0f};
            const table::Radii round{5.0f, 5.0f, 5.0f, 5.0f};
            // Over a photo the dot must not be cut by the avatar's clip.
            if (row.avatar) {
                ops.push_image(dot, 1.0f, round, palette.base, fill);
            } else {
                ops.push_stroke_rect(dot, 1.0f, round, palette.base, fill);
            }
        }
    }
    // Example with the default metrics in a row 240 wide at x 0: `right` starts at 232, a pill for
    // 3 unread takes it to 210, the attention dot to 197 and the robot to 173. The name starts at
    // 40 and gets 173 - 6 - 40 = 127.
    float right = rect.x + rect.width - metrics_.left_pad;
    right = paint_pill(static_cast<std::int64_t>(row.unread), right, rect, true, palette, ops);
    if (row.attention) {
        const float dot = metrics_.dot_size;
        ops.push_rounded_rect({right - dot, rect.y + (rect.height - dot) * 0.5f, dot, dot},
                              {dot / 2, dot / 2, dot / 2, dot / 2}, attention);
        right -= dot + metrics_.gap;
    }
    if ((row.kind == hub::ChannelKind::kChannel || row.kind == hub::ChannelKind::kMailbox) && row.agents > 0) {
        const float size = metrics_.agent_icon + 4.0f;
        ops.push_static_text("robot", {right - size, rect.y + (rect.height - size) * 0.5f, size, size}, palette.icon);
        right -= size + metrics_.gap;
    }
    const float left = icon.x + icon.width + metrics_.gap;
    const Rect name{left, rect.y, std::max(right - metrics_.gap - left, 0.0f), rect.height};
    // Unread wins over muted: a muted channel with unread messages gets the unread colour, and the
    // dimmed one only once it is read.
    if (row.unread > 0) {
        ops.push_text(kNameSlot, row.name, name, kLeft, palette.group_text);
    } else {
        ops.push_text_high_flags(kNameSlot, row.name, name, kLeft, row.muted ? palette.icon : palette.text);
    }
}

}  // namespace velmar::hub_pane
