/*
 * Turns the rows of the two field tables into paint operations and finds the chip under the
 * pointer. FieldRowRenderer draws headings from its decorations map, which is keyed by the
 * heading's own text, and field rows from the entry stored in the tree. layout_chips() is the one
 * source of chip positions for painting, hit testing and the room left for a note, so these agree
 * as long as they get the same cell and chips. Texts are not measured while painting: the widths
 * must already be in the rows and decorations. PlainRowRenderer does the simpler job of labels
 * indented by depth.
 */
#include "dataview/field_lists/field_rows.hpp"

#include <algorithm>
#include <cmath>

#include "dataview/field_lists/paint_helpers.hpp"

namespace velmar::configure {

namespace {

using ui_paint::Label;
using ui_paint::Rect;
using ui_paint::Rgba;

// Linear mix of one colour channel: base 242 and tint 28 at t = 0.06 give 227.48 + 1.68 = 229.16,
// so 229. The clamp comes before the cast because converting a float outside the byte's range is
// undefined.
std::uint8_t mixed(std::uint8_t base, std::uint8_t tint, float t) {
    const float value = std::round(static_cast<float>(base) * (1.0f - t) + static_cast<float>(tint) * t);
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

}  // namespace

RowPalette RowPalette::from(const ConfigColours& colours) {
    RowPalette palette;
    palette.primary = colours.text;
    // The field lists' secondary text is the table's own grey, not the dialog's secondary text.
    palette.secondary = colours.light_look ? Rgba{107, 114, 128, 1.0f} : Rgba{138, 145, 157, 1.0f};
    palette.note = colours.muted_text();
    palette.separator = divider_strong_colour(false, colours);
    palette.link = colours.accent;
    palette.chip_base = colours.inset_bg;
    palette.chip_tint = configure::faded(colours.text, 0.06f);
    palette.warning_text = colours.warn_text;
    palette.warning_fill = colours.warn_bg;
    palette.warning_border = colours.warn_border;
    palette.radius = colours.radius;
    return palette;
}

// Returns a copy, so the unfaded palette can be faded again for another painter. A colour added to
// RowPalette has to be listed here as well, or it stays at full strength while the panel fades.
RowPalette RowPalette::faded(float alpha) const {
    RowPalette out = *this;
    for (Rgba* colour : {&out.primary, &out.secondary, &out.note, &out.separator, &out.link, &out.chip_base,
                         &out.warning_text, &out.warning_fill, &out.warning_border})
        *colour = configure::faded(*colour, alpha);
    return out;  // the tint's opacity is a mix factor, not a coverage
}

std::vector<ChipMeasure> measure_chips(std::span<const ChipEntry> entries, float text_size, float line_height,
                                       ui_paint::FontSystem& fonts) {
    std::vector<ChipMeasure> measures;
    measures.reserve(entries.size());
    for (const ChipEntry& entry : entries) {
        // A text 30.2 wide is stored as 32: rounded up to 31, plus 1. Padding is not part of it;
        // layout_chips() adds that.
        const float width = std::ceil(ui_paint::text_width_semibold(entry.text, text_size, line_height, fonts)) + 1.0f;
        measures.push_back({std::string(entry.text), width, entry.kind, entry.kind < 2});
    }
    return measures;
}

// The code travels through the 8-bit kind, so it must lie between 0 and 255 to come back
// unchanged, and a code below 2 also sets the warning flag. One entry yields one measure, so
// front() has an element to return.
RowChip FieldRowRenderer::make_chip(std::string_view text, std::uint32_t code, ui_paint::FontSystem& fonts) const {
    const ChipEntry entry{text, static_cast<std::uint8_t>(code)};
    return std::move(measure_chips({&entry, 1}, chip_text_size, chip_height, fonts).front());
}

// Works backwards from the last chip, so the result keeps the order of the chips while the row
// stays anchored at the right. With the default sizes, a cell at x = 0 that is 300 wide and chip
// texts of 40 and 60, the last chip is 74 wide and spans 190 to 264; the one before it is 54 wide
// and starts at 132. Nothing stops the chips at the cell's left edge when there are many.
std::vector<Rect> FieldRowRenderer::layout_chips(std::span<const RowChip> chips, const Rect& cell) const {
    std::vector<Rect> rects(chips.size());
    float right = cell.x + cell.width - 8.0f - 24.0f - 4.0f;
    for (std::size_t index = chips.size(); index-- > 0;) {
        // Text beyond chip_text_max does not widen the chip, and a very short text still gets a
        // chip at least as wide as it is high.
        const float width = std::max(std::min(chips[index].width, chip_text_max) + 2.0f * chip_padding, chip_height);
        rects[index] = {right - width, cell.y + (cell.height - chip_height) * 0.5f, width, chip_height};
        right -= width + chip_gap;
    }
    return rects;
}

void FieldRowRenderer::paint_chip(table::PaintOps& ops, const RowChip& chip, const Rect& rect, std::uint8_t order) const {
    Rgba fill = palette.warning_fill, border = palette.warning_border, text = palette.warning_text;
    if (!chip.flag) {
        // The tint is mixed into the fill's bytes while the fill keeps the alpha of chip_base.
        // That is how a faded panel fades the chip without weakening its tint.
        const float t = palette.chip_tint.a;
        fill = palette.chip_base;
        fill.r = mixed(fill.r, palette.chip_tint.r, t);
        fill.g = mixed(fill.g, palette.chip_tint.g, t);
        fill.b = mixed(fill.b, palette.chip_tint.b, t);
        border = configure::faded(palette.secondary, 0.35f);
        text = palette.secondary;
    }
    // Half the height is the largest radius that fits: at a height of 18 the limit is 9, so a
    // palette radius of 8 is kept.
    const float radius = std::min(palette.radius, rect.height * 0.5f);
    ops.push_stroke_rect(rect, 1.0f, all_corners(radius), border, fill);
    ops.push(table::TextOp{chip.text,
                           {rect.x + chip_padding, rect.y, std::max(rect.width - 2.0f * chip_padding, 0.0f), rect.height},
                           text,
                           std::pair{chip_text_size, chip_height},
                           true,
                           false,
                           order});
}

// Draws one cell, either a heading or a field row. The last argument of each text is its slot
// within the cell. Heading slots are 0 for the title, 1 for the count, then the chips from 2 and
// the note after them; a field row uses 0 to 3 for its own texts and starts its chips at 4. Parts
// that are added need a slot of their own.
void FieldRowRenderer::paint(const table::CellPaint& cell, const Rect& c, table::PaintOps& ops) const {
    const table::TreeArena& tree = cell.tree;
    const auto text = [&](std::string value, Rect box, Rgba colour, float size, float line, bool strong, bool second,
                          std::uint8_t slot) {
        if (box.width <= 0.0f) return;
        ops.push(table::TextOp{std::move(value), box, colour, std::pair{size, line}, strong, second, slot});
    };
    if (tree.is_group(cell.node)) {
        const std::string heading = table::table_value_text(tree.group_key(cell.node));
        // The lookup uses the group's own text, not the title shown in its place, so changing a
        // title does not detach the decoration.
        const auto found = decorations.find(heading);
        const RowDecoration* decoration = found == decorations.end() ? nullptr : &found->second;
        text(decoration && !decoration->title.empty() ? decoration->title : heading,
             {c.x + 8.0f, c.y, std::max(c.width - 16.0f, 0.0f), c.height}, palette.secondary, detail_size, detail_line, true,
             false, 0);
        if (decoration) {
            if (!decoration->label.empty())
                text(decoration->label, {c.x + 8.0f + decoration->label_x + 8.0f, c.y, decoration->label_width + 4.0f, c.height},
                     palette.secondary, detail_size, detail_line, false, false, 1);
            const std::vector<Rect> chips = layout_chips(decoration->chips, c);
            for (std::size_t index = 0; index < chips.size(); ++index)
                paint_chip(ops, decoration->chips[index], chips[index], static_cast<std::uint8_t>(index + 2));
            // In a narrow column the note would run over the heading: it is fitted to the room when
            // the rows are built, and left out when even that does not fit this cell.
            if (decoration->note && decoration->note_width <= note_room(decoration->label_x, *decoration, c)) {
                const float width = decoration->note_width;
                // The same right limit as in note_room(): the first chip's left edge less the gap,
                // or 36 before the cell's end without chips. Change both together, or the fit test
                // no longer matches what is drawn.
                const float right = chips.empty() ? c.x + c.width - 36.0f : chips.front().x - chip_gap;
                // From right to left come the note, a gap of 4 and the lock, a square with sides
                // of text_size.
                ops.push_static_text("lock", {right - width - 4.0f - text_size, c.y + (c.height - text_size) * 0.5f, text_size, text_size},
                                     palette.note);
                text(*decoration->note, {right - width, c.y, width + 4.0f, c.height}, palette.note, detail_size, detail_line,
                     false, false, static_cast<std::uint8_t>(decoration->chips.size() + 2));
            }
        }
        ops.push_fill({c.x, c.y + c.height - 1.0f, c.width, 1.0f}, palette.separator);
        return;
    }
    // The cast is unchecked: this renderer may only be installed on a table whose tree is a
    // SelectedTree. Groups have returned above, so the node is a field row here.
    const SelectedEntry& row = static_cast<const SelectedTree&>(tree).row(cell.node);
    // The glyph and the name at the list's own text size, the name in the second weight.
    ops.push_text_high_flags(0, row.glyph, {c.x + 8.0f, c.y, 22.0f, c.height}, 1, palette.secondary);
    const Rect name{c.x + 30.0f, c.y, row.name_width + 4.0f, c.height};
    if (name.width > 0.0f) ops.push_text_strong(1, row.name, name, 1, row.hidden ? palette.secondary : palette.primary);
    // A running left edge for the optional parts. With a name 60 wide the detail starts at 98 from
    // the cell's left; a detail 40 wide moves the badge to 146, and without a detail the badge
    // takes its place at 98.
    float x = c.x + 30.0f + row.name_width + 8.0f;
    if (!row.detail.empty()) {
        text(row.detail, {x, c.y, row.detail_width + 4.0f, c.height}, palette.secondary, detail_size, detail_line, false, false, 2);
        x += row.detail_width + 8.0f;
    }
    if (!row.badge.empty()) text(row.badge, {x, c.y, 40.0f, c.height}, palette.link, detail_size, detail_line, false, false, 3);
    const std::vector<Rect> chips = layout_chips(row.chips, c);
    for (std::size_t index = 0; index < chips.size(); ++index)
        paint_chip(ops, row.chips[index], chips[index], static_cast<std::uint8_t>(index + 4));
}

// heading_width counts only when there is no count label; otherwise the label's end marks where
// the heading stops. In a cell at x = 0 that is 300 wide, with no label, no chips, a heading of 70
// and text_size 11, the room is 264 - 78 - 8 - 4 - 11 = 163.
float FieldRowRenderer::note_room(float heading_width, const RowDecoration& decoration, const Rect& cell) const {
    float heading_end = cell.x + 8.0f + heading_width;
    if (!decoration.label.empty()) heading_end = cell.x + 8.0f + decoration.label_x + 8.0f + decoration.label_width;
    const std::vector<Rect> chips = layout_chips(decoration.chips, cell);
    const float right = chips.empty() ? cell.x + cell.width - 36.0f : chips.front().x - chip_gap;
    return right - heading_end - 8.0f - 4.0f - text_size;
}

// Compares x only, so the whole height of the row counts as the chip. The left edge belongs to a
// chip and the right edge does not; the gap between two chips answers nothing.
std::optional<std::uint32_t> FieldRowRenderer::hit_test(std::string_view grouping_text, const Rect& cell, float x) const {
    const auto found = decorations.find(std::string(grouping_text));
    if (found == decorations.end()) return std::nullopt;
    const std::vector<Rect> chips = layout_chips(found->second.chips, cell);
    for (std::size_t index = 0; index < chips.size(); ++index)
        if (chips[index].x <= x && x < chips[index].x + chips[index].width) return found->second.chips[index].code;
    return std::nullopt;
}

// Field rows draw chips too, but these do not respond: anything that is not a group gets the
// default answer.
table::CellHitCode FieldRowRenderer::hit(const table::CellPaint& cell, const Rect& rect, float x, float) const {
    if (!cell.tree.is_group(cell.node)) return {};
    const std::optional<std::uint32_t> code = hit_test(table::table_value_text(cell.tree.group_key(cell.node)), rect, x);
    if (!code) return {};
    return {table::kChipHitCode, static_cast<std::int32_t>(*code)};
}

void PlainRowRenderer::paint(const table::CellPaint& cell, const Rect& rect, table::PaintOps& ops) const {
    const table::TreeArena& tree = cell.tree;
    if (tree.is_group(cell.node)) {
        table::TextOp label{table::table_value_text(tree.group_key(cell.node)),
                            {rect.x + indent, rect.y, std::max(rect.width - indent, 0.0f), rect.height},
                            muted_groups ? palette.secondary : palette.primary,
                            std::pair{group_text_size, group_line_height},
                            true};
        ops.push(std::move(label));
        return;
    }
    // One tree level in per depth below the top.
    const float x = rect.x + indent * static_cast<float>(std::max<int>(cell.depth - 1, 0));
    const float width = rect.x + rect.width - x;
    // As in the other renderer, the cast relies on the table's type: the tree must be an
    // AvailableTree.
    const auto& rows = static_cast<const AvailableTree&>(tree);
    table::TextOp value{rows.row(cell.node).label, {x + 8.0f, rect.y, std::max(width - 16.0f, 0.0f), rect.height},
                        palette.secondary, std::pair{text_size, line_height}};
    ops.push(std::move(value));
}

}  // namespace velmar::configure
