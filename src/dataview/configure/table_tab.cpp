// The Table tab's lists, check boxes, layout, painting and input.
#include "dataview/configure/table_tab.hpp"

#include "dataview/field_lists/paint_helpers.hpp"
#include <algorithm>

#include <fmt/format.h>

namespace velmar::configure {

namespace {

// Turns the table's settings into four check boxes and two drop-down lists, and turns input on
// them into events for the dialog to apply. The setters only store values and raise dirty flags;
// layout() does the rebuilding, since labels need the fonts, and places the rectangles that
// painting and input then read. So layout() has to run after the setters and before the next paint
// or press. An open list takes presses and hovers before anything else on the tab. Lists answer on
// the press, check boxes on the release.
constexpr std::array<std::string_view, 4> kBoxCaptions{"Alternate row shading", "Row lines", "Column lines",
                                                       "Fit the grouping column to its rows"};
// Shares its index with kBoxCaptions, boxes_ and the assignments in sync_settings(). Reordering
// one alone would make a click report a different setting from the one its caption names.
constexpr std::array<TablePaneEvent::Setting, 4> kBoxSettings{
    TablePaneEvent::Setting::kRowShading, TablePaneEvent::Setting::kRowLines, TablePaneEvent::Setting::kColumnLines,
    TablePaneEvent::Setting::kFit};
constexpr std::string_view kNone = "None";
constexpr std::string_view kAsDelivered = "As delivered";
constexpr float kListWidth = 260.0f;
constexpr float kBoxRow = 18.0f;

std::string columns_text(std::uint64_t count) { return fmt::format("{} columns", count); }

}  // namespace

std::string expand_label(std::uint64_t level) {
    if (level == 0) return "Collapse";
    if (level == 1) return "1 level";
    return fmt::format("{} levels", level);
}

TablePane::TablePane() {
    // Single-row placeholders that need no fonts. The dirty flags start true, so the first
    // layout() replaces them with the full lists.
    freeze_.set({std::string(kNone)}, std::nullopt);
    expand_.set({std::string(kAsDelivered)}, std::nullopt);
}

void TablePane::set_columns(std::vector<std::string> names) {
    // The dialog hands the names over at every sync, so an unchanged list returns here and costs
    // no rebuild.
    if (names == columns_) return;
    columns_ = std::move(names);
    freeze_dirty_ = true;
}

void TablePane::sync_settings(const dataview_pane::TableOptions& options) {
    boxes_[0].checked = options.zebra;
    boxes_[1].checked = options.row_lines;
    boxes_[2].checked = options.column_lines;
    boxes_[3].checked = options.fit_tree_column;
    // The check boxes are painted straight from their flags; only the freeze list holds text and
    // rows that depend on the stored count.
    if (options.frozen_columns != frozen_) {
        frozen_ = options.frozen_columns;
        freeze_dirty_ = true;
    }
}

void TablePane::set_expand(ExpandValue value) {
    if (value == expand_value_) return;
    expand_value_ = value;
    expand_dirty_ = true;
}

std::optional<std::size_t> TablePane::freeze_selection() const {
    if (frozen_ == 0) return 0;
    // Row 0 is "None", row n is the nth column, and one more row stands for a count past the known
    // columns. With 3 columns, 2 frozen gives row 2, and 7 frozen gives min(4, 7) = row 4.
    return static_cast<std::size_t>(std::min<std::uint64_t>(columns_.size() + 1, frozen_));
}

std::size_t TablePane::expand_selection() const {
    if (expand_value_.kind != ExpandValue::Kind::kLevel) return 0;
    // Level n sits at row n + 1, below "As delivered". Level 3 gives row 4; level 9 gives min(9,
    // 5) + 1 = row 6, the row rebuild_expand() appends for levels above 4.
    return static_cast<std::size_t>(std::min<std::uint64_t>(expand_value_.level, 5) + 1);
}

void TablePane::rebuild_freeze(FontSystem& fonts) {
    std::vector<std::string> options{std::string(kNone)};
    options.insert(options.end(), columns_.begin(), columns_.end());
    // A count larger than the column list keeps a row of its own, so the setting in force can
    // still be shown as selected.
    if (frozen_ > columns_.size()) options.push_back(columns_text(frozen_));
    if (frozen_ == 0) {
        freeze_text_ = kNone;
    } else if (frozen_ <= columns_.size()) {
        // The count is one-based and the vector zero-based: 2 frozen reads columns_[1]. The zero
        // case is taken above, so the subtraction cannot wrap.
        freeze_text_ = fmt::format("through {}", columns_[frozen_ - 1]);
    } else {
        freeze_text_ = columns_text(frozen_);
    }
    freeze_.set(std::move(options), freeze_selection());
    // The closed box says "through pnl" where the row says only "pnl", so its text is passed
    // separately, after the rows are set.
    freeze_.relabel(freeze_text_, kListWidth - 30.0f, fonts);
}

void TablePane::rebuild_expand(FontSystem& fonts) {
    std::vector<std::string> options{std::string(kAsDelivered)};
    // Levels 0 to 4 fill rows 1 to 5. expand_selection() and press() rely on this numbering.
    for (std::uint64_t level = 0; level <= 4; ++level) options.push_back(expand_label(level));
    if (expand_value_.kind == ExpandValue::Kind::kLevel && expand_value_.level > 4)
        options.push_back(expand_label(expand_value_.level));
    // The clamp keeps the lookup below inside the vector even if the row numbering and the rows
    // fall out of step.
    const std::size_t selected = std::min(expand_selection(), options.size() - 1);
    // Copied before options is moved into the list on the next line.
    expand_text_ = options[selected];
    expand_.set(std::move(options), selected);
    expand_.relabel(expand_text_, kListWidth - 30.0f, fonts);
}

void TablePane::layout(FontSystem& fonts) {
    const ConfigMetrics& l = look;
    if (labels_dirty_) {
        labels_dirty_ = false;
        header_ = fitted_label("TABLE", l.small_font, l.small_line, 600, 300.0f, fonts);
        freeze_caption_ = fitted_label("Freeze columns through", l.small_font, l.small_line, 400, 400.0f, fonts);
        expand_caption_ = fitted_label("Expand to", l.small_font, l.small_line, 400, 400.0f, fonts);
        for (std::size_t box = 0; box < kBoxCaptions.size(); ++box)
            box_captions_[box] = fitted_label(kBoxCaptions[box], l.body_font, l.body_line, 400, 600.0f, fonts);
    }
    // The lists' rows follow the density's text size.
    if (const float scale = DensityMetrics::for_density(l.density).font_size / 13.0f; freeze_.scale() != scale) {
        // Both lists are always scaled together, so the freeze list's scale is enough to detect a
        // change. A text size of 14 gives 14 / 13, about 1.08.
        freeze_.set_scale(scale);
        expand_.set_scale(scale);
        // Raised before the checks below, so the lists are rebuilt at the new scale in this same
        // pass.
        freeze_dirty_ = expand_dirty_ = true;
    }
    if (std::exchange(expand_dirty_, false)) rebuild_expand(fonts);
    if (std::exchange(freeze_dirty_, false)) rebuild_freeze(fonts);

    const float control = DensityMetrics::for_density(l.density).control_height;
    for (std::size_t box = 0; box < boxes_.size(); ++box) {
        // The clickable area covers the caption as well as the square, which is why the captions
        // must be fitted first.
        const float width = box_captions_[box] ? box_captions_[box]->shown_width() + 32.0f : 192.0f;
        boxes_[box].button.rect = {rect.x, rect.y + 54.0f + static_cast<float>(box) * (kBoxRow + 10.0f), width, kBoxRow};
    }
    // A negative page width becomes zero, and the painting code skips a list that has no width.
    const float width = std::min(std::max(rect.width, 0.0f), kListWidth);
    // The boxes are 28 apart, so the last one ends at 54 + 3 * 28 + 18 = 156 below the top and
    // this list starts at 82 + 112 = 194. Its caption, drawn 18 higher, fits between.
    const float freeze_y = rect.y + 82.0f + 4.0f * (kBoxRow + 10.0f);
    freeze_.combo->anchor = {rect.x, freeze_y, width, control};
    expand_.combo->anchor = expand_value_.kind == ExpandValue::Kind::kNotAvailable
                                ? Rect{}
                                : Rect{rect.x, freeze_y + 28.0f + control, width, control};
}

void TablePane::paint(ui_paint::PaintSink& sink, const ConfigColours& colours, float opacity) const {
    const ConfigMetrics& l = look;
    const ui_paint::Rgba caption = faded(colours.text_secondary, opacity);
    const ui_paint::Rgba body = faded(colours.text, opacity);
    if (header_) draw_label(sink, *header_, rect.x + 2.0f, rect.y + 34.0f, rect, caption);
    sink.fill_rect({rect.x, rect.y + 51.0f, rect.width, 1.0f}, faded(divider_colour(false, colours), opacity));
    for (std::size_t box = 0; box < boxes_.size(); ++box) {
        // Works on a copy, so the square is painted 18 wide while the stored rectangle keeps its
        // full clickable width.
        CheckBox square = boxes_[box];
        square.button.rect.width = 18.0f;
        const Rect drawn = paint_check_box(sink, square, colours, opacity);
        if (box_captions_[box])
            draw_label(sink, *box_captions_[box], drawn.x + drawn.width + l.gap_m,
                       boxes_[box].button.rect.y + (kBoxRow - l.body_line) / 2.0f, rect, body);
    }
    // An unset list, "None" or "As delivered", is drawn in the weaker caption colour.
    const auto face = [&](const OptionList& list, const std::optional<Label>& title, bool active) {
        const Rect r = list.rect();
        if (r.width <= 0.0f) return;
        if (title) draw_label(sink, *title, r.x, r.y - 18.0f, rect, caption);
        paint_select_field(sink, r, list.is_open(), list.face ? &*list.face : nullptr, active ? body : caption,
                           list.caret ? &*list.caret : nullptr, l.body_line, 14.0f, colours, opacity);
    };
    face(freeze_, freeze_caption_, frozen_ > 0);
    face(expand_, expand_caption_, expand_value_.kind == ExpandValue::Kind::kLevel);
}

// A separate pass from paint(), so the caller can draw open lists over the rest of the page.
void TablePane::paint_lists(ui_paint::PaintSink& sink, const ConfigColours& colours) const {
    freeze_.paint_open(sink, look, colours);
    expand_.paint_open(sink, look, colours);
}

std::optional<TablePaneEvent> TablePane::press(Point at, FontSystem& fonts) {
    if (freeze_.is_open()) {
        const ui_lists::ComboPick pick = freeze_.combo->press(at.x, at.y, fonts);
        if (!pick.picked || !pick.value) return std::nullopt;
        // The list shows the value in force until the dialog's sync rebuilds it.
        freeze_.combo->current = freeze_selection();
        // The extra row means "keep the count", not its row number. With 3 columns and 7 frozen,
        // picking row 4 reports 7, while picking row 2 reports 2.
        const std::uint64_t picked = *pick.value > columns_.size() ? frozen_ : *pick.value;
        return TablePaneEvent{TablePaneEvent::Setting::kFrozen, false, picked, {}};
    }
    if (expand_.is_open()) {
        const ui_lists::ComboPick pick = expand_.combo->press(at.x, at.y, fonts);
        if (!pick.picked || !pick.value) return std::nullopt;
        expand_.combo->current = expand_selection();
        // Starts from the value in force, so picking row 6, the appended level above 4, reports
        // that same level again. Row 4 gives level 3.
        ExpandValue value = expand_value_;
        if (*pick.value == 0) {
            value = {ExpandValue::Kind::kAsDelivered, 0};
        } else if (*pick.value <= 5) {
            value = {ExpandValue::Kind::kLevel, *pick.value - 1};
        }
        return TablePaneEvent{TablePaneEvent::Setting::kExpand, false, 0, value};
    }
    if (within(freeze_.rect(), at)) {
        freeze_.combo->open_list(fonts, dialog_rect);
    } else if (expand_value_.kind != ExpandValue::Kind::kNotAvailable && within(expand_.rect(), at)) {
        expand_.combo->open_list(fonts, dialog_rect);
    } else {
        for (CheckBox& box : boxes_) {
            if (within(box.button.rect, at)) {
                // Only marks the box; click() toggles it if the pointer is still over it on
                // release.
                box.button.pressed = true;
                break;
            }
        }
    }
    return std::nullopt;
}

std::optional<TablePaneEvent> TablePane::click(Point at) {
    freeze_.combo->release();
    expand_.combo->release();
    std::optional<TablePaneEvent> event;
    for (std::size_t box = 0; box < boxes_.size(); ++box) {
        ui_core::Button& button = boxes_[box].button;
        const bool hit = button.pressed && within(button.rect, at);
        // Cleared for every box, hit or not, so a press dragged off its box is cancelled and
        // cannot fire on a later release.
        button.pressed = false;
        if (hit && !event) {
            // Shows the new state at once; the next sync_settings() overwrites it with what the
            // dialog has stored.
            boxes_[box].checked = !boxes_[box].checked;
            event = TablePaneEvent{kBoxSettings[box], boxes_[box].checked, 0, {}};
        }
    }
    return event;
}

bool TablePane::hover(Point at, FontSystem& fonts) {
    if (freeze_.is_open()) {
        freeze_.combo->pointer_move(at.x, at.y, false, fonts);
        return true;
    }
    if (expand_.is_open()) {
        expand_.combo->pointer_move(at.x, at.y, false, fonts);
        return true;
    }
    bool changed = false;
    for (CheckBox& box : boxes_) {
        const bool over = within(box.button.rect, at);
        // No early exit: moving from one box straight to another has to clear the first and light
        // the second.
        changed |= over != box.button.hovered;
        box.button.hovered = over;
    }
    return changed;
}

bool TablePane::wheel(Point at, float delta) {
    freeze_.combo->wheel(at.x, at.y, delta);
    expand_.combo->wheel(at.x, at.y, delta);
    // True while a list is open, even if the pointer is elsewhere.
    return is_busy();
}

bool TablePane::close_lists() {
    // Closes at most one list per call and reports whether it did, so a caller can tell when
    // nothing was left to close.
    if (freeze_.is_open()) {
        freeze_.combo->close_list();
        return true;
    }
    if (expand_.is_open()) {
        expand_.combo->close_list();
        return true;
    }
    return false;
}

}  // namespace velmar::configure
