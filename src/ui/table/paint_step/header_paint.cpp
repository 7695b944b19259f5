// The last stage of the paint step: the header band with its rule, the tree column's level
// buttons, one cell per header node (label, group underline, sort caret, divider), the edge of
// the pinned columns and the scrollbar thumbs. It runs after the body, so it covers the rows.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/ease.hpp"
#include "ui/table/paint_step/frame_paint.hpp"

namespace velmar::table {
namespace {

// Kept free at both ends of a header label, unless the first column brings its own left inset.
constexpr float kLabelInset = 8.0f;
constexpr float kHeaderCaretSize = 9.0f;
// The gap of 5 before the caret plus its size of 9, so this must change along with either of them.
constexpr float kCaretRoom = 14.0f;
// Keeps the thumb large enough to grab when the content is very long.
constexpr float kMinThumb = 18.0f;

// All four edges count as inside, so a point on an edge shared by two rectangles is inside both;
// the caller has to give one of them precedence.
bool inside(const ui_paint::Point& at, const Rect& rect) {
    return at.x >= rect.x && at.x <= rect.x + rect.width && at.y >= rect.y && at.y <= rect.y + rect.height;
}

}  // namespace

// Reads the frame's spans, offsets, drag marks and pinned edge, so these must be ready before the
// call. `dragged_node_` is indexed by header node and needs an entry for each one.
void Table::FramePaint::paint_header() {
    std::vector<TableOp>& ops = t_.paint_.ops;
    const TableSettings& s = t_.settings;
    const RectF& r = t_.rect;
    // An empty header still takes one row. Two levels at a row height of 28 make a band of 56.
    const float band = static_cast<float>(std::max<std::uint16_t>(t_.header_.depth(), 1)) * s.header_row_height;
    const Rect band_rect{r.x, r.y, r.width, std::min(band, std::max(r.height, 0.0f))};

    if (s.header_background) ops.push_back(FillRecord{band_rect, p_.header_fill});
    // The rule is the last unit inside the band: with the table at 10 and a band of 56, it covers
    // 65 to 66 if snapping leaves 66 as it is. A table shorter than its header gets none.
    if (s.header_rule && r.height >= band) {
        ops.push_back(FillRecord{{r.x, snap(r.y + band) - 1.0f, r.width, 1.0f}, p_.header_rule});
    }

    const auto buttons = t_.level_buttons(spans_);
    if (buttons && band > 0.0f) {
        // `gap_` counts by being present, so a gap at row 0 is a gesture too. During any of these
        // gestures the buttons don't light up under the pointer.
        const bool gesture = gap_ || t_.reorder_ || t_.resize_ || t_.vertical_thumb_.is_dragging() ||
                             t_.horizontal_thumb_.is_dragging();
        const bool pointer_free = t_.pointer && !gesture && t_.pointer->y >= r.y && t_.pointer->y < r.y + band &&
                                  t_.pointer->x >= r.x && t_.pointer->x < r.x + content_width_;
        const bool on_collapse = pointer_free && inside(*t_.pointer, buttons->first);
        // Collapse wins on a shared edge, so both buttons are never lit at once.
        const bool on_expand = pointer_free && !on_collapse && inside(*t_.pointer, buttons->second);
        const std::optional<std::uint8_t> pressed =
            t_.level_button_ ? std::optional<std::uint8_t>{t_.level_button_->button} : std::nullopt;
        std::uint8_t which = 0;
        for (const auto& [button, icon] : {std::pair{buttons->first, "minus-bold"}, std::pair{buttons->second, "plus-bold"}}) {
            const bool on = which == 0 ? on_collapse : on_expand;
            if (on) {
                const float radius = std::min(0.3f * button.height, 4.0f);
                const Rect cut = ui_paint::intersect(button, band_rect);
                // Button 0 is the minus and 1 the plus, matching `which`. An empty `pressed`
                // equals neither. The pressed tone shows only while the pointer is still over the
                // button.
                const Rgba fill = pressed == which ? p_.tone_3 : p_.text_wash;
                if (!ui_paint::is_empty(cut)) ops.push_back(RoundedRectRecord{cut, {radius, radius, radius, radius}, fill});
            }
            ++which;
            // Insets the glyph by a whole number of units: a 20 wide button gives 2 on each side
            // and a glyph 16 wide.
            const float k = std::round(0.1f * button.width);
            const Rect glyph{button.x + k, button.y + k, button.width - 2.0f * k, button.height - 2.0f * k};
            ops.push_back(IconRecord{glyph, band_rect, p_.icon_alt, icon});
        }
    }

    // Indexed by node id, with an unused entry for node 0. The list only grows, so an entry may
    // still hold the text of an earlier header; the loop below sets text, weight and width again
    // on each paint.
    std::vector<ui_paint::Label>& labels = t_.paint_.header_labels;
    while (labels.size() < t_.header_.size()) labels.emplace_back("", s.text_size, s.line_height, fonts_);
    // The span count stands for "no span", as no real position can reach it. Nodes that end up
    // with it are skipped in the drawing loop.
    std::vector<std::size_t> positions(t_.header_.size(), spans_.size());  // by leaf node: its span
    for (std::size_t position = 0; position < spans_.size(); ++position) positions[spans_[position].leaf] = position;
    std::vector<HeaderNodeId> nodes;
    for (HeaderNodeId node = 1; node < t_.header_.size(); ++node) nodes.push_back(node);
    // Unpinned cells come first, then pinned, then dragged, so each later group covers the earlier
    // ones. A group heading goes by its first leaf. The stable sort keeps node order among equals,
    // and the return type is spelled out because `vector<bool>` yields a proxy instead of a plain
    // bool.
    std::stable_sort(nodes.begin(), nodes.end(), [&](HeaderNodeId a, HeaderNodeId b) -> bool {
        if (dragged_node_[a] != dragged_node_[b]) return dragged_node_[b];
        const bool pinned_a = positions[t_.header_.leaf_span(a).first] < pinned_;
        const bool pinned_b = positions[t_.header_.leaf_span(b).first] < pinned_;
        return !pinned_a && pinned_b;
    });
    const float divider = std::clamp(t_.header_emphasis, 0.0f, 1.0f);
    std::optional<HeaderNodeId> highlighted;  // the node whose width is (or would be) dragged
    if (divider > 0.0f && s.header_gestures && s.resizable_columns) {
        // A running resize keeps its node highlighted wherever the pointer goes. Otherwise the
        // pointer must be on a column edge, with no reorder under way.
        if (t_.resize_) {
            highlighted = t_.resize_->node;
        } else if (!t_.reorder_ && t_.pointer) {
            const HeaderHit hit = Table::header_hit(t_.header_, t_.clip_spans(spans_, false), r.y, s.header_row_height,
                                                    t_.pointer->x, t_.pointer->y);
            if (hit.kind == HeaderHitKind::kEdge) highlighted = hit.node;
        }
    }
    for (const HeaderNodeId node : nodes) {
        const auto [first_leaf, last_leaf] = t_.header_.leaf_span(node);
        const std::size_t first = positions[first_leaf], last = positions[last_leaf];
        if (first >= spans_.size() || last >= spans_.size()) continue;
        const float a = column_offset(first_leaf), b = column_offset(last_leaf);
        // A cell slides only if its first and last leaf slide together: 12 and 12.3 move it by 12,
        // while 12 and 0 leave it in place. A single leaf always passes.
        const float shift = std::fabs(a - b) < 0.5f ? a : 0.0f;
        const bool group = !t_.header_.node(node).children.empty();
        const float depth = static_cast<float>(t_.header_.depth_of(node) - 1);
        // A group is one row high, while a leaf reaches the bottom of the band. With two rows of
        // 28, a top-level leaf is 56 high and a leaf below a group 28.
        Rect cell{spans_[first].x + shift, r.y + depth * s.header_row_height, 0.0f,
                  group ? s.header_row_height : band - depth * s.header_row_height};
        cell.width = spans_[last].x + spans_[last].width + shift - cell.x;
        Rect clip = cell;
        // Only the clip is cut at the pinned edge. The cell keeps its place, so its label slides
        // under the pinned columns instead of shifting.
        if (first >= pinned_ && pinned_ > 0 && clip.x < pinned_edge_) {
            const float right = clip.x + clip.width;
            clip.x = pinned_edge_;
            clip.width = std::max(right - clip.x, 0.0f);
        }
        if (ui_paint::is_empty(clip)) continue;
        // A dragged cell lies over its neighbours and needs a ground of its own to hide their
        // labels.
        if (dragged_node_[node]) ops.push_back(FillRecord{clip, p_.base});

        const float inset = first == 0 && s.tree_header_inset ? *s.tree_header_inset : kLabelInset;
        const float label_x = cell.x + inset;
        float available = cell.width - inset - kLabelInset;
        // The label of the first leaf column ends 4 before the collapse button. This can go
        // negative, so the width and the alignment below are each floored at zero.
        if (first == 0 && buttons && !group) available = buttons->first.x - 4.0f - label_x;
        ui_paint::Label& label = labels[node];
        label.set_text(t_.header_.node(node).key);
        label.set_weight(s.header_weight, fonts_);
        label.max_width = std::max(available, 0.0f);
        label.fit(fonts_);
        const float width = label.shown_width();
        const bool sorted = !group && t_.sort_column_ && t_.header_.path_key(node) == *t_.sort_column_;
        std::uint8_t align = 0;
        const ColumnRef ref = t_.header_.node(node).column;
        if (!group && t_.view_) {
            const TableColumns& columns = t_.view_->columns;
            // Alignment comes from the column, or from the measure for a pivot column. Groups, a
            // missing view and an index outside the lists stay at 0.
            if (ref.kind == ColumnRef::Kind::kColumn && ref.index < columns.columns.size()) align = columns.columns[ref.index].align;
            if (ref.is_pivot() && ref.measure < columns.measures.size()) align = columns.measures[ref.measure].align;
        }
        float x = label_x;
        if (align == static_cast<std::uint8_t>(TextAlign::kCentre)) x += std::max((available - width) / 2.0f, 0.0f);
        if (align == static_cast<std::uint8_t>(TextAlign::kRight)) {
            // With 100 available and a 40 wide label, the text moves right by 60, or by 46 when
            // sorted. The caret then covers 91 to 100 and ends flush with the label area.
            x += std::max(available - width - (sorted ? kCaretRoom : 0.0f), 0.0f);
        }
        const float y = cell.y + (cell.height - s.line_height) / 2.0f;
        ops.push_back(HeaderTextRecord{node, snap(x), snap(y), p_.group_text, clip});
        if (group) {
            // Inset by 8 at both ends, so the underlines of neighbouring groups stay apart.
            const Rect line = ui_paint::intersect(
                {cell.x + 8.0f, cell.y + s.header_row_height - 1.0f, std::max(cell.width - 16.0f, 0.0f), 1.0f}, clip);
            if (!ui_paint::is_empty(line)) ops.push_back(FillRecord{line, p_.header_rule});
        }
        if (sorted) {
            const Rect caret{x + width + 5.0f, cell.y + (cell.height - kHeaderCaretSize) / 2.0f, kHeaderCaretSize, kHeaderCaretSize};
            ops.push_back(IconRecord{caret, clip, p_.group_text, t_.sort_descending_ ? "caret-down" : "caret-up"});
        }
        if (divider > 0.0f) {
            const Rect line = ui_paint::intersect({cell.x + cell.width - 1.0f, cell.y, 1.0f, cell.height}, clip);
            // An empty `highlighted` matches no node, so all dividers then take the rule colour.
            // Both colours fade with the header emphasis.
            const Rgba colour = highlighted == node ? faded(p_.accent, divider) : faded(p_.header_rule, 0.9f * divider);
            if (!ui_paint::is_empty(line)) ops.push_back(FillRecord{line, colour});
        }
    }

    if (pinned_ > 0) {
        const float device = scale_ > 0.0f ? std::max(std::round(scale_), 1.0f) : 1.0f;
        // Worked out in device pixels so the line starts on a whole one. At scale 2 an edge of
        // 100.3 rounds to 201 pixels, less 2 is 199, which gives 99.5. Without a usable scale the
        // line starts one unit before the edge.
        const float left = scale_ > 0.0f ? (std::round(pinned_edge_ * scale_) - device) / scale_ : pinned_edge_ - 1.0f;
        ops.push_back(FillRecord{{left, r.y, hairline(), r.height}, p_.header_rule});
    }
}

void Table::FramePaint::paint_scrollbars() {
    const TableSettings& s = t_.settings;
    const RectF& r = t_.rect;
    const float t = std::clamp(t_.pointer_inside_fade, 0.0f, 1.0f);
    const bool dragging = t_.vertical_thumb_.is_dragging() || t_.horizontal_thumb_.is_dragging();
    // A drag keeps the thumbs fully visible even after the pointer has left the table.
    const float visibility = dragging ? 1.0f : smoothstep(t);
    if (!(visibility > 0.0f)) return;
    const Rgba colour = faded(p_.tone_5, visibility);
    const float thumb = s.scrollbar_thumb_width;
    const float radius = std::min(p_.corner_radius, thumb / 2.0f);
    const Radii radii{radius, radius, radius, radius};
    const ui_lists::Scroll& v = t_.vertical;
    const ui_lists::Scroll& h = t_.horizontal;
    const bool vertical_shown = v.view < v.content;
    const bool horizontal_shown = s.horizontal_scroll && h.view < h.content;
    // Snaps both edges and takes the size from them, since a snapped origin with an unsnapped size
    // could leave the far edge between pixels.
    const auto snapped = [&](Rect rect) {
        const float x0 = snap(rect.x), y0 = snap(rect.y);
        return Rect{x0, y0, snap(rect.x + rect.width) - x0, snap(rect.y + rect.height) - y0};
    };
    if (vertical_shown) {
        const float header = t_.header_height();
        const float top = r.y + header + s.scrollbar_inset;
        // The track runs below the header, and stops short of the corner when the horizontal thumb
        // is shown, so the two don't meet there.
        const float length = std::max(std::max(r.height - header, 0.0f) - 2.0f * s.scrollbar_inset -
                                          (horizontal_shown ? s.scrollbar_width : 0.0f),
                                      0.0f);
        // A view of 300 in a content of 1200 on a track of 280 gives a thumb of 70. At a content
        // of 12000 it would be 7 and is raised to 18.
        const float size = std::max(std::min(v.view / v.content, 1.0f) * length, kMinThumb);
        const float travel = std::max(v.content - v.view, 0.0f);
        // The thumb moves over the track less its own size, so it ends at the track's end at full
        // scroll. In the example, an offset of 450 out of 900 puts it 105 below the top.
        const float at = top + (length - size) * (travel > 0.0f ? v.offset / travel : 0.0f);
        t_.paint_.ops.push_back(
            RoundedRectRecord{snapped({r.x + r.width - thumb - s.scrollbar_inset, at, thumb, size}), radii, colour});
    }
    if (horizontal_shown) {
        // Pinned columns don't scroll sideways, so the track starts after them.
        const float left = (pinned_ > 0 ? pinned_edge_ : r.x) + s.scrollbar_inset;
        const bool bar = s.reserve_scrollbar || vertical_shown;
        const float length = std::max(r.x + r.width - s.scrollbar_inset - (bar ? s.scrollbar_width : 0.0f) - left, 0.0f);
        const float size = std::max(std::min(h.view / h.content, 1.0f) * length, kMinThumb);
        const float travel = std::max(h.content - h.view, 0.0f);
        const float at = left + (length - size) * (travel > 0.0f ? h.offset / travel : 0.0f);
        t_.paint_.ops.push_back(
            RoundedRectRecord{snapped({at, r.y + r.height - thumb - s.scrollbar_inset, size, thumb}), radii, colour});
    }
}

}  // namespace velmar::table
