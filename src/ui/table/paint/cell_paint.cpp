/*
 * Turns one described cell into paint operations and answers whether a press on it toggles its
 * row. The renderer classes are thin: they forward to the free paint functions, which share
 * helpers for text, indent and bar track and append to the caller's list. Bar cells push track,
 * fill and text in that order, and read their parent's extents through the cell to find the scale.
 * The renderers hold no per-cell state, so one set serves all cells.
 */
#include "ui/table/paint/cell_paint.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace velmar::table {
namespace {

constexpr float kInset = 8.0f;
constexpr float kIndentStep = 16.0f;
// Both the width that takes a press on the caret and the room kept before the tree column's text;
// drawing and hit test stay aligned because they share it.
constexpr float kCaretZone = 20.0f;
constexpr float kCaretSize = 12.0f;
constexpr Radii kTrackRadii{4.0f, 4.0f, 4.0f, 4.0f};
constexpr Radii kRightRound{0.0f, 4.0f, 4.0f, 0.0f};
constexpr Radii kLeftRound{4.0f, 0.0f, 0.0f, 4.0f};

struct Family {
    Rgba fill, ink;
};

// Names match exactly, case included; an empty or unknown name falls through to blue.
Family family(const TablePalette& p, std::string_view colour, bool emphasised) {
    if (colour == "Amber") return emphasised ? Family{p.amber_2, p.amber_ink_2} : Family{p.amber_1, p.amber_ink_1};
    if (colour == "Red") return emphasised ? Family{p.red_2, p.red_ink_2} : Family{p.red_1, p.red_ink_1};
    return emphasised ? Family{p.blue_2, p.blue_ink_2} : Family{p.blue_1, p.blue_ink_1};
}

// Reads every kind but an integer as a float, so callers check `is_number()` first.
double number(const TableValue& value) {
    return value.kind() == TableValue::Kind::kInt ? static_cast<double>(value.as_int()) : value.as_float();
}

// Checks the kind before reading, so it takes any value: text, an empty value, NaN and -0.0 all
// count as not negative.
bool negative(const TableValue& value) {
    return (value.kind() == TableValue::Kind::kInt && value.as_int() < 0) ||
           (value.kind() == TableValue::Kind::kFloat && value.as_float() < 0.0);
}

// Bars scale against siblings only: a lone child has nothing to compare with.
bool has_siblings(const CellPaint& cell) {
    // The root is ruled out first, before its parent is asked for.
    return cell.node != kRootNode && cell.tree.children(cell.tree.parent(cell.node)).size() > 1;
}

// Leaves 2 px free at each side and 4 px above and below: a 100 by 28 cell gets a 96 by 20 track.
// Cells too small for that get a size of 0, not a negative one.
Rect track_of(const Rect& r) {
    return {r.x + 2.0f, r.y + 4.0f, std::max(r.width - 4.0f, 0.0f), std::max(r.height - 8.0f, 0.0f)};
}

void bar_text(const CellPaint& cell, const Rect& r, Rgba ink, PaintOps& ops) {
    std::string text = cell_number_text(cell.value, cell.format);
    const Rect box{r.x + kInset, r.y, std::max(r.width - 2.0f * kInset, 0.0f), r.height};
    const auto align = static_cast<std::uint8_t>(TextAlign::kCentre);
    if (cell.has_children) {
        ops.push_text(0, std::move(text), box, align, ink);
    } else {
        ops.push_text_high_flags(0, std::move(text), box, align, ink);
    }
}

void text_cell(const CellPaint& cell, const Rect& r, Rgba colour, PaintOps& ops) {
    std::string text = cell_number_text(cell.value, cell.format);
    if (text.empty()) return;
    std::uint8_t align = cell.align;
    // An alignment of 0 means the value decides: numbers go right, everything else left.
    if (align == 0) align = static_cast<std::uint8_t>(cell.value.is_number() ? TextAlign::kRight : TextAlign::kLeft);
    const Rect box{r.x + kInset, r.y, std::max(r.width - 2.0f * kInset, 0.0f), r.height};
    // "n/a" reads as absent: plain text in the muted ink. A group row's figures are strong.
    if (cell.value.kind() == TableValue::Kind::kNotAvailable)
        ops.push_text_high_flags(0, std::move(text), box, align, cell.palette.muted);
    else if (cell.has_children)
        ops.push_text(0, std::move(text), box, align, colour);
    else
        ops.push_text_high_flags(0, std::move(text), box, align, colour);
}

// Depths 0 and 1 share the first indent; depth 3 starts 8 + 2 * 16 = 40 px from the cell's left
// edge.
float indent_of(const CellPaint& cell, const Rect& r) {
    const int depth = std::max<int>(cell.depth, 1);
    return r.x + kInset + kIndentStep * static_cast<float>(depth - 1);
}

// Wraps a plain paint function as a renderer. It leaves `hit` at the base answer, so the bar cells
// claim no press.
class FunctionRenderer final : public CellRenderer {
public:
    using Paint = void (*)(const CellPaint&, const Rect&, PaintOps&);
    explicit FunctionRenderer(Paint paint) : paint_(paint) {}
    void paint(const CellPaint& cell, const Rect& rect, PaintOps& ops) const override { paint_(cell, rect, ops); }

private:
    Paint paint_;
};

// Plain text in the cell ink; it claims no press.
class TextCellPainter final : public CellRenderer {
public:
    void paint(const CellPaint& cell, const Rect& rect, PaintOps& ops) const override { paint_text_cell(cell, rect, ops); }
};

// Text in the negative ink for a number below zero, else the cell ink; it claims no press.
class SignedCellPainter final : public CellRenderer {
public:
    void paint(const CellPaint& cell, const Rect& rect, PaintOps& ops) const override {
        paint_signed_text_cell(cell, rect, ops);
    }
};

// The tree column: indent and caret, and the toggle under a press on the caret (or anywhere in
// the cell, for `whole_cell`).
class TreeCellPainter final : public CellRenderer {
public:
    explicit TreeCellPainter(bool whole_cell) : whole_cell_(whole_cell) {}
    void paint(const CellPaint& cell, const Rect& rect, PaintOps& ops) const override { paint_tree_cell(cell, rect, ops); }
    CellHitCode hit(const CellPaint& cell, const Rect& rect, float x, float y) const override {
        return tree_cell_hit(whole_cell_, cell, rect, x, y);
    }

private:
    bool whole_cell_;
};

}  // namespace

void paint_text_cell(const CellPaint& cell, const Rect& rect, PaintOps& ops) {
    text_cell(cell, rect, cell.palette.text, ops);
}

void paint_signed_text_cell(const CellPaint& cell, const Rect& rect, PaintOps& ops) {
    text_cell(cell, rect, negative(cell.value) ? cell.palette.negative_text : cell.palette.text, ops);
}

void paint_tree_cell(const CellPaint& cell, const Rect& r, PaintOps& ops) {
    const float indent = indent_of(cell, r);
    if (cell.has_children) {
        // The 12 px icon sits 4 px into the 20 px caret zone, which centres it there.
        ops.push_static_text(cell.expanded ? "caret-down" : "caret-right",
                             {indent + 4.0f, r.y + (r.height - kCaretSize) * 0.5f, kCaretSize, kCaretSize},
                             cell.palette.icon);
    }
    // A group row is labelled by its key, since its cell value is empty; a leaf shows its
    // formatted value.
    std::string text = cell.tree.is_group(cell.node) ? table_value_text(cell.tree.group_key(cell.node))
                                                     : cell_number_text(cell.value, cell.format);
    if (text.empty()) return;
    // The caret zone is skipped on rows without a caret too, so leaves and groups of one depth
    // line up.
    const float left = indent + kCaretZone;
    const Rect box{left, r.y, std::max(r.x + r.width - kInset - left, 0.0f), r.height};
    const auto align = static_cast<std::uint8_t>(TextAlign::kLeft);
    if (cell.has_children) {
        // The tree column's label goes in slot 1, while the other text cells here use slot 0.
        ops.push_text(1, std::move(text), box, align, cell.palette.group_text);
    } else {
        ops.push_text_high_flags(1, std::move(text), box, align, cell.palette.text);
    }
}

void paint_bar_cell(const CellPaint& cell, const Rect& r, PaintOps& ops) {
    if (!cell.value.is_number()) return;
    const Family colours = family(cell.palette, cell.style ? std::string_view(cell.style->colour) : "", cell.emphasised);
    if (has_siblings(cell)) {
        // `false` asks for the maximum among the parent's children. When there is none, the cell
        // shows its number without a track.
        const TableValue most = cell.extent(false, cell.tree.parent(cell.node));
        if (most.is_number()) {
            const Rect track = track_of(r);
            ops.push_rounded_rect(track, kTrackRadii, cell.palette.bar_track);
            const double v = number(cell.value), m = number(most);
            // Zero and negative values keep the empty track; the test on `m` also keeps the
            // division off zero.
            if (v > 0.0 && m > 0.0) {
                // A value of 30 against a maximum of 120 fills a quarter of the track, 24 of 96
                // px. The cap keeps a value above the maximum inside the track.
                const float share = static_cast<float>(std::min(v / m, 1.0));
                ops.push_rounded_rect({track.x, track.y, share * track.width, track.height}, kRightRound, colours.fill);
            }
        }
    }
    bar_text(cell, r, colours.ink, ops);
}

void paint_diverging_bar_cell(const CellPaint& cell, const Rect& r, PaintOps& ops) {
    if (!cell.value.is_number()) return;
    const double v = number(cell.value);
    // The sign alone picks the colour here; the column's style is not consulted.
    const Family colours = family(cell.palette, v < 0.0 ? "Red" : "", cell.emphasised);
    if (has_siblings(cell)) {
        const NodeId parent = cell.tree.parent(cell.node);
        const TableValue most = cell.extent(false, parent), least = cell.extent(true, parent);
        const double a = most.is_number() ? std::fabs(number(most)) : 0.0;
        const double b = least.is_number() ? std::fabs(number(least)) : 0.0;
        if (most.is_number() && least.is_number() && a + b > 0.0) {
            const Rect track = track_of(r);
            ops.push_rounded_rect(track, kTrackRadii, cell.palette.bar_track);
            const double t = a + b;
            // The zero line divides the track by the two magnitudes. With a maximum of 60, a
            // minimum of -20 and a 96 px track it lies 96 * 20 / 80 = 24 px in; -10 then draws 12
            // px to its left, and 60 the 72 px to its right.
            const float zero = track.x + static_cast<float>(b * track.width / t);
            const float length = std::min(static_cast<float>(std::fabs(v) * track.width / t), track.width);
            if (v >= 0.0) {
                ops.push_rounded_rect({zero, track.y, length, track.height}, kRightRound, colours.fill);
            } else {
                // A negative bar ends at the zero line, so its left edge moves with its length and
                // is kept from passing the track's start.
                ops.push_rounded_rect({std::max(zero - length, track.x), track.y, length, track.height}, kLeftRound,
                                      colours.fill);
            }
        }
    }
    bar_text(cell, r, colours.ink, ops);
}

// The default-constructed answer has code 2, not claimed; rows without children always give it,
// whatever `whole_cell` says.
CellHitCode tree_cell_hit(bool whole_cell, const CellPaint& cell, const Rect& r, float x, float y) {
    if (!cell.has_children) return {};
    // Edges count as inside: a press on the cell's last pixel column still toggles.
    if (whole_cell)
        return r.x <= x && x <= r.x + r.width && r.y <= y && y <= r.y + r.height ? CellHitCode{0, 0} : CellHitCode{};
    const float indent = indent_of(cell, r);
    // The zone begins at the row's own indent, so a press on the blank indent before it or on the
    // label past it is not claimed.
    const bool on = indent <= x && x <= indent + kCaretZone && r.y <= y && y <= r.y + r.height;
    return on ? CellHitCode{0, 0} : CellHitCode{};
}

std::string debug_text(const CellHitCode& hit) {
    if (hit.code == 0) return "Toggle";
    if (hit.code == 2) return "None";
    return fmt::format("Custom({})", hit.code);
}

CellRenderers default_cell_renderers() {
    CellRenderers renderers;
    renderers.emplace(kTextCellKind, std::make_shared<TextCellPainter>());
    // `false` limits the toggle to the caret zone; a table that wants the whole cell to toggle
    // needs its own `TreeCellPainter`-like entry under this kind.
    renderers.emplace(kTreeCellKind, std::make_shared<TreeCellPainter>(false));
    renderers.emplace(kBarCellKind, std::make_shared<FunctionRenderer>(&paint_bar_cell));
    renderers.emplace(kDivergingBarCellKind, std::make_shared<FunctionRenderer>(&paint_diverging_bar_cell));
    renderers.emplace(kSignedTextCellKind, std::make_shared<SignedCellPainter>());
    return renderers;
}

}  // namespace velmar::table
