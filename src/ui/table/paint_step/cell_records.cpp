// A cell's paint operations turned into the table's records: shapes cut to the cell and faded
// with the row, texts shaped once into the label cache and named by their key. Also the replay
// of the records through a pane's paint sink.
#include <algorithm>
#include <cmath>

#include "paint/ui_paint/paint_sink.hpp"
#include "ui/table/paint_step/frame_paint.hpp"

namespace velmar::table {
namespace {

// Chip labels get their own half of the slot numbers: slot 2 of a text run is cached as 130, so it
// doesn't share a label with a plain text in slot 2 of the same cell. This holds as long as the
// slots handed in stay below 128.
constexpr std::uint8_t kChipSlotBit = 128;

// Tells only whether something would show. Icons and avatars are kept whole and carry the clip
// with them, so they need no cut rectangle.
bool meets(const Rect& a, const Rect& b) { return !ui_paint::is_empty(ui_paint::intersect(a, b)); }

// The comparison is exact on purpose of choosing a path: the slightest difference counts as a cut
// and sends a framed box to the two-fill drawing.
bool same(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// A box at x 10, 100 wide, with a 40 wide text gives 40 when centred and 70 when right-aligned.
// Every other align value falls through to the left edge.
float aligned_x(const Rect& box, float width, std::uint8_t align) {
    if (align == static_cast<std::uint8_t>(TextAlign::kCentre)) return box.x + (box.width - width) / 2.0f;
    if (align == static_cast<std::uint8_t>(TextAlign::kRight)) return box.x + box.width - width;
    return box.x;
}

// Radii of an inner box whose edge lies `by` inside the outer one: 6 with a line of 1 becomes 5.
// The floor at zero keeps square corners square.
Radii less(const Radii& radii, float by) {
    return {std::max(radii[0] - by, 0.0f), std::max(radii[1] - by, 0.0f), std::max(radii[2] - by, 0.0f),
            std::max(radii[3] - by, 0.0f)};
}

}  // namespace

// Finds the label for the key or creates it with empty text, so the caller must set the text. The
// metrics are set on a cached label too, so that a changed text size reaches labels from earlier
// paints.
ui_paint::Label& Table::FramePaint::label_for(const LabelKey& key, float size, float line_height) {
    LabelCache& cache = t_.paint_.labels;
    auto found = cache.find(key);
    if (found == cache.end()) found = cache.try_emplace(key, "", size, line_height, fonts_).first;
    found->second.set_metrics(size, line_height, fonts_);
    return found->second;
}

// Appends to `out` in the order of the operations, which is also the order of drawing. Text
// records hold only a key of node, column position and slot, and the text stays in the cache. Two
// texts of one cell must therefore use different slots, or the later one replaces the text that
// both records show. Keying by node instead of row number lets a label stay with its node when the
// row moves.
void Table::FramePaint::translate(const PaintOps& cell_ops, const RowRecord& record, std::size_t position,
                                  const Rect& clip, std::vector<TableOp>& out) {
    const float alpha = record.alpha;
    const TableSettings& settings = t_.settings;
    // Brings the cached label up to date and fits it last, once text, weight, digits and width are
    // set. Callers read `shown_width` only after this, since the alignment depends on the fitted
    // width. An empty `tabular` leaves the label's present setting alone.
    const auto text_label = [&](std::uint8_t slot, std::string_view text, float size, float line_height,
                                std::uint16_t weight, std::optional<bool> tabular, float width) -> ui_paint::Label& {
        ui_paint::Label& label = label_for({record.node, position, slot}, size, line_height);
        label.set_text(text);
        label.set_weight(weight, fonts_);
        // The field is written directly, so the label has to be told through `touch`. Doing so
        // only on a real change leaves an unchanged label untouched.
        if (tabular && label.tabular != *tabular) {
            label.tabular = *tabular;
            label.touch();
        }
        // A box narrower than its insets can give a negative width, which counts as zero here.
        label.max_width = std::max(width, 0.0f);
        label.fit(fonts_);
        return label;
    };
    // The position is snapped after alignment and centring, so those work with exact values and
    // only the final origin is rounded.
    const auto cell_text = [&](std::uint8_t slot, float x, float y, Rgba colour, const Rect& text_clip) {
        out.push_back(CellTextRecord{{record.node, position, slot}, snap(x), snap(y), faded(colour, alpha), text_clip});
    };
    for (const PaintOp& op : cell_ops.ops()) {
        std::visit(
            [&](const auto& o) {
                using Op = std::decay_t<decltype(o)>;
                if constexpr (std::is_same_v<Op, FillOp>) {
                    // The record has no clip of its own, so the rectangle itself is cut, and
                    // nothing is recorded when no part is left.
                    const Rect cut = ui_paint::intersect(o.rect, clip);
                    if (!ui_paint::is_empty(cut)) out.push_back(FillRecord{cut, faded(o.colour, alpha)});
                } else if constexpr (std::is_same_v<Op, RuleOp>) {
                    const Rect cut = ui_paint::intersect(o.rect, clip);
                    if (!ui_paint::is_empty(cut)) out.push_back(HairlineRecord{cut, faded(o.colour, alpha)});
                } else if constexpr (std::is_same_v<Op, RoundedFillOp>) {
                    const Rect cut = ui_paint::intersect(o.rect, clip);
                    if (!ui_paint::is_empty(cut)) out.push_back(RoundedRectRecord{cut, o.radii, faded(o.colour, alpha)});
                } else if constexpr (std::is_same_v<Op, FrameOp> || std::is_same_v<Op, FramedFillOp>) {
                    const Rect cut = ui_paint::intersect(o.rect, clip);
                    // This leaves only the visitor for the current operation; the loop goes on
                    // with the next one.
                    if (ui_paint::is_empty(cut)) return;
                    if (same(cut, o.rect)) {
                        out.push_back(StrokedRectRecord{cut, o.line_width, o.radii, faded(o.stroke, alpha), faded(o.fill, alpha)});
                        return;
                    }
                    // Cut: a stroke would draw an edge where the cell ends, so the box is drawn as
                    // an outer and an inner fill instead.
                    out.push_back(RoundedRectRecord{cut, o.radii, faded(o.stroke, alpha)});
                    const float w = o.line_width;
                    // The inner box is measured from the uncut rectangle and cut afterwards. With
                    // a box from 0 to 100, a line of 1 and a clip ending at 60, the outer fill
                    // covers 0 to 60 and the inner 1 to 60, so no line appears at 60. The inner
                    // fill must follow the outer one to lie on top of it.
                    const Rect inner = ui_paint::intersect(
                        {o.rect.x + w, o.rect.y + w, o.rect.width - 2.0f * w, o.rect.height - 2.0f * w}, clip);
                    if (!ui_paint::is_empty(inner)) out.push_back(RoundedRectRecord{inner, less(o.radii, w), faded(o.fill, alpha)});
                } else if constexpr (std::is_same_v<Op, OverflowRoundedFillOp>) {
                    const Rect cut = ui_paint::intersect(o.rect, clip);
                    if (!ui_paint::is_empty(cut)) out.push_back(RoundedRectRecord{cut, o.radii, faded(o.colour, alpha)});
                } else if constexpr (std::is_same_v<Op, IconOp>) {
                    // The full rectangle goes along with the clip, because a cut rectangle would
                    // change the icon's size or place.
                    if (meets(o.rect, clip)) out.push_back(IconRecord{o.rect, clip, faded(o.colour, alpha), o.name});
                } else if constexpr (std::is_same_v<Op, AvatarOp>) {
                    if (meets(o.rect, clip)) out.push_back(ImageRecord{o.radius, alpha, o.key_hash, o.rect, clip});
                } else if constexpr (std::is_same_v<Op, PreparedLabelOp>) {
                    // Uses a label that must already be in the cache under this cell's key and
                    // slot. It is neither created nor fitted here, and without it nothing is
                    // drawn. Its own line height centres it, as the operation brings no metrics.
                    const auto prepared = t_.paint_.labels.find(LabelKey{record.node, position, o.slot});
                    if (prepared == t_.paint_.labels.end()) return;
                    const ui_paint::Label& label = prepared->second;
                    const float x = aligned_x(o.box, label.shown_width(), o.align);
                    cell_text(o.slot, x, o.box.y + (o.box.height - label.line_height()) / 2.0f, o.colour, clip);
                } else if constexpr (std::is_same_v<Op, TextOp>) {
                    // Metrics given by the operation win over the table's settings. For the
                    // weight, strong wins over second when both are set, and 400 is the fallback.
                    const float size = o.metrics ? o.metrics->first : settings.text_size;
                    const float line_height = o.metrics ? o.metrics->second : settings.line_height;
                    const std::uint16_t weight = o.strong ? settings.strong_weight : o.second ? settings.second_weight : 400;
                    ui_paint::Label& label = text_label(o.slot, o.text, size, line_height, weight, false, o.box.width);
                    const float x = aligned_x(o.box, label.shown_width(), o.align);
                    // Centres the line box in the cell box: a height of 32 with a line height of
                    // 20 starts the text 6 below the top.
                    cell_text(o.slot, x, o.box.y + (o.box.height - line_height) / 2.0f, o.colour, clip);
                } else if constexpr (std::is_same_v<Op, BoxTextOp>) {
                    // A badge's count: one line at the badge's own size, centred both ways, so that
                    // a count reads the same as a centred caption of that size.
                    ui_paint::Label& label = text_label(o.slot, o.text, o.size, o.line_height, 400, false, o.box.width);
                    const float x = o.box.x + (o.box.width - label.shown_width()) / 2.0f;
                    cell_text(o.slot, x, o.box.y + (o.box.height - o.line_height) / 2.0f, o.colour, clip);
                } else if constexpr (std::is_same_v<Op, WrappedTextOp>) {
                    ui_paint::Label& label = text_label(o.slot, o.text, settings.text_size, settings.line_height, 400,
                                                        std::nullopt, o.box.width);
                    const float x = aligned_x(o.box, label.shown_width(), o.align);
                    const float y = o.box.y + (o.box.height - settings.line_height) / 2.0f;
                    cell_text(o.slot, x, y, o.colour, clip);
                    // An empty text has no width and gets no line. With a line height of 20 the
                    // underline covers 18 to 19, just inside the bottom of the line box.
                    if (o.underline && label.shown_width() > 0.0f) {
                        const Rect line = ui_paint::intersect({x, y + settings.line_height - 2.0f, label.shown_width(), 1.0f}, clip);
                        if (!ui_paint::is_empty(line)) out.push_back(HairlineRecord{line, faded(o.colour, alpha)});
                    }
                } else if constexpr (std::is_same_v<Op, TextRunOp>) {
                    const std::uint8_t slot = o.slot | kChipSlotBit;
                    const bool fills = (o.style & kRunFillsBox) != 0;
                    const std::optional<std::pair<float, float>> metrics = run_metrics_of(o.metrics);
                    const float size = metrics ? metrics->first : settings.text_size;
                    const float line_height = metrics ? metrics->second : settings.line_height;
                    const std::uint16_t weight = (o.style & kRunStrong)   ? settings.strong_weight
                                                 : (o.style & kRunSecond) ? settings.second_weight
                                                                          : 400;
                    // Both stay zero for an empty run, which creates no label. A chip that doesn't
                    // fill its box is then at most 16 wide and 6 high.
                    float w = 0.0f, h = 0.0f;
                    if (!o.text.empty()) {
                        ui_paint::Label& label = text_label(slot, o.text, size, line_height, weight, std::nullopt,
                                                            fills ? std::max(o.box.width - 8.0f, 0.0f) : o.box.width);
                        w = label.shown_width();
                        h = line_height;
                    }
                    Rect chip = o.box;
                    if (!fills) {
                        // Adds 8 on each side of the text and 3 above and below, within the box
                        // less 8 in height. A 40 wide text with line height 20 in a 100 by 40 box
                        // gives a 56 by 26 chip; at a box height of 30 the chip is 22 high. A box
                        // of height 8 or less leaves no chip.
                        const float chip_w = std::min(16.0f + w, o.box.width);
                        const float chip_h = std::max(std::min(h + 6.0f, o.box.height - 8.0f), 0.0f);
                        chip = {aligned_x(o.box, chip_w, o.align), o.box.y + (o.box.height - chip_h) / 2.0f, chip_w, chip_h};
                    }
                    const Rect chip_cut = ui_paint::intersect(chip, clip);
                    if (ui_paint::is_empty(chip_cut)) return;
                    // Half the height of the uncut chip, so a chip running out of view keeps the
                    // curve it has when fully visible.
                    const float r = chip.height / 2.0f;
                    out.push_back(RoundedRectRecord{chip_cut, {r, r, r, r}, faded(o.chip, alpha)});
                    // Clipped to the visible chip rather than the cell, so a text wider than a
                    // capped chip can't run past its fill.
                    if (w > 0.0f) cell_text(slot, chip.x + 8.0f, chip.y + (chip.height - h) / 2.0f, o.content, chip_cut);
                }
            },
            op);
    }
}

// Replays the records in the order they were added, so later ones cover earlier ones. It changes
// no table state and does no layout: positions, clips and faded colours are already in the
// records.
void Table::paint_overlay(ui_paint::PaintSink& sink) const {
    for (const TableOp& op : paint_.ops) {
        std::visit(
            [&](const auto& o) {
                using Op = std::decay_t<decltype(o)>;
                if constexpr (std::is_same_v<Op, FillRecord>) {
                    sink.fill_rect(o.rect, o.colour);
                } else if constexpr (std::is_same_v<Op, HairlineRecord>) {
                    sink.hairline(o.rect, o.colour);
                } else if constexpr (std::is_same_v<Op, RoundedRectRecord>) {
                    sink.fill_rounded_rect(o.rect, o.radii, o.colour);
                } else if constexpr (std::is_same_v<Op, StrokedRectRecord>) {
                    sink.fill_framed_rect(o.rect, o.line_width, o.radii, o.stroke, o.fill);
                } else if constexpr (std::is_same_v<Op, CellTextRecord>) {
                    // The record names its label by key, so the label is looked up at replay, and
                    // a record whose label is no longer cached is skipped.
                    const auto found = paint_.labels.find(o.label);
                    if (found != paint_.labels.end()) sink.text(found->second.buffer(), o.x, o.y, o.clip, o.colour);
                } else if constexpr (std::is_same_v<Op, HeaderTextRecord>) {
                    // Header labels sit in a vector indexed by header node, so the node is checked
                    // against its size before use.
                    if (o.node < paint_.header_labels.size()) {
                        sink.text(paint_.header_labels[o.node].buffer(), o.x, o.y, o.clip, o.colour);
                    }
                } else if constexpr (std::is_same_v<Op, IconRecord>) {
                    sink.icon(o.name, o.rect, o.clip, o.colour);
                } else if constexpr (std::is_same_v<Op, ImageRecord>) {
                    sink.image(o.image, o.rect, o.clip, o.radius, o.alpha);
                }
            },
            op);
    }
}

}  // namespace velmar::table
