/*
 * Keeps a two-sided pane, a filtered feed table beside a detail panel, in step with a model it
 * copies from. `sync` compares generation counters, copies the parts that moved, then rebuilds the
 * rows, the detail and finally the layout, in that order, because each step reads what the one
 * before it settled. Selection goes through `apply_selection`, which marks the rows stale; they
 * are rebuilt at once by `select` and `move_selection`, or by the next `sync` otherwise. Requests
 * for the host collect in `intents_`. Layout changes set `dirty_`, which `animate` turns into a
 * repaint answer.
 */
#include "feeds/wire_pane/wire_pane.hpp"

#include <algorithm>
#include <cmath>

#include "base/unicode.hpp"
#include "feeds/wire_pane/pane_shapes.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "ui/table/paint/table_palette.hpp"
#include "ui/table_model/tree_arena.hpp"

namespace velmar::wire_pane {
namespace {

ui_edit::FieldStyle filter_style(const wire::Look& look) {
    ui_edit::FieldStyle style;
    // A size of zero or less in this type step means there is none to use, so the body size stands
    // in.
    style.font_size = look.type_scale[6].first > 0 ? look.type_scale[6].first : look.body_size;
    style.line_height = look.body_line;
    style.height = look.body_line + 10;
    style.padding = look.space[2];
    return style;
}

}  // namespace

// `filter_style(look_)` runs in the initialiser list, so `look_` must stay declared before
// `filter_` in the class; members are built in declaration order.
WirePane::WirePane(ui_paint::FontSystem& fonts)
    : filter_("", "", ui_edit::printable_char, filter_style(look_), fonts), form_(fonts) {
    segments_.set_selected(0);
    table_.settings.row_lines = true;
    split_.divider = 1.0f;
    split_.grab_thickness = 7.0f;
    split_.collapse_size_fn = wire::split_remaining;
    // Called directly because `set_look` returns early for a look equal to the held one, and the
    // default look would then never reach the table, the detail or the form.
    apply_look(fonts);
}

bool WirePane::set_look(const wire::Look& look, ui_paint::FontSystem& fonts) {
    if (wire::same_look(look, look_)) return false;
    look_ = look;
    apply_look(fonts);
    return true;
}

// Pushes `look_` into the child widgets and drops what was measured or shaped in the old type.
// Positions are not recomputed here; the next `set_bounds` does that.
void WirePane::apply_look(ui_paint::FontSystem& fonts) {
    table_.settings.row_height = look_.row_height();
    table_.settings.header_row_height = look_.header_height();
    table_.settings.text_size = look_.body_size;
    table_.settings.line_height = look_.body_line;
    filter_.set_style(filter_style(look_), fonts);
    cell_style_.reset();  // the next paint installs the painters in this look
    measure_texts(fonts);
    form_.set_look(FormMetrics::for_density(look_.density), fonts);
    detail_.set_look(WireDetail::metrics_for_density(look_), fonts);
    prompt_.metrics = prompt_metrics(look_);
    prompt_texts_.reset();
    // Makes the next `set_bounds` take the divider's position from the new look's list width,
    // unless the user has already placed it.
    if (!split_dragged_) split_initialised_ = false;
    notice_wrap_.reset();
    dirty_ = true;
}

// Measured once a look or a font change: layout runs every frame and only adds the numbers up.
void WirePane::measure_texts(ui_paint::FontSystem& fonts) {
    const float pad = look_.space[4];
    std::vector<float> widths;
    for (std::string_view text : kSegmentLabels)
        widths.push_back(ui_paint::text_width(text, look_.body_size, look_.body_line, fonts) + 2 * pad);
    segments_.set_widths(widths);
    const std::string_view buttons[] = {"New signal…", "New subscription…"};
    // The order must match `set_bounds`: index 0 sizes the signal button and index 1 the
    // subscription button.
    for (std::size_t index = 0; index < 2; ++index)
        button_widths_[index] = ui_paint::text_width(buttons[index], look_.body_size, look_.body_line, fonts) + 2 * (pad + 2);
}

// Scales the base widths, which add up to 620, to the list side and gives the rounding remainder
// to the owner column so the row is filled exactly. At 700 the floors are 146, 146, 101, 90 and
// 214, together 697, so the owner gets 217. Before the first layout the side has no width and the
// look's list width is used.
std::array<float, 5> WirePane::column_widths() const {
    const float width = list_side_.width > 0 ? list_side_.width : look_.list_width();
    const float scale = width / 620.0f;
    const float topic = std::floor(130 * scale), channel = std::floor(130 * scale), schedule = std::floor(90 * scale),
                status = std::floor(80 * scale), owner = std::floor(190 * scale);
    return {topic, channel, schedule, status, owner + std::max(0.0f, width - (topic + channel + schedule + status + owner))};
}

void WirePane::fit_columns() {
    const std::array<float, 5> widths = column_widths();
    // The first column is the tree column and takes its width from the settings; the rest are
    // stored by key, so `kFeedColumns` must keep the order of `column_widths`.
    table_.settings.tree_column_width = widths[0];
    for (std::size_t index = 1; index < widths.size(); ++index) {
        const std::string_view key = kFeedColumns[index];
        // An exact comparison: an unchanged width is not written, so the state's revision stays.
        if (table_.state().column_width(key) != widths[index]) table_.state().set_column_width(key, widths[index]);
    }
    dirty_ = true;
}

// The `seen_` counters start empty and an empty optional differs from any number, so the first
// call copies everything, even from a model whose counters are still 0.
void WirePane::sync(const wire::WireModel& model, const principals::Directory* directory, std::uint64_t directory_gen,
                    ui_paint::FontSystem& fonts) {
    // Picks up a selection change made since the last call, which left its rebuild to this one.
    bool rows_moved = refilter_;
    if (directory_ != directory || seen_directory_gen_ != directory_gen) {
        directory_ = directory;
        seen_directory_gen_ = directory_gen;
        rows_moved = true;
    }
    if (seen_inputs_ != model.inputs_gen) {
        seen_inputs_ = model.inputs_gen;
        channel_labels_ = model.channel_labels;
        views_ = model.views;
        rows_moved = true;
    }
    if (seen_entries_ != model.entries_gen) {
        seen_entries_ = model.entries_gen;
        rows_ = model.entries;
        rows_moved = true;
    }
    if (seen_busy_ != model.busy_gen) {
        seen_busy_ = model.busy_gen;
        busy_ = model.busy;
        rows_moved = true;
    }
    // The list rows are built without the next runs; the flag is raised here because
    // `rebuild_detail` shows the selected feed's run.
    if (seen_next_runs_ != model.next_runs_gen) {
        seen_next_runs_ = model.next_runs_gen;
        next_runs_ = model.next_runs;
        rows_moved = true;
    }
    // The rows stay as they are. A banner that appears or goes moves the table's top, which the
    // `set_bounds` call at the end works out.
    if (seen_connection_ != model.connection_gen) {
        seen_connection_ = model.connection_gen;
        banner_ = model.connection == 0 ? "Connecting…"
                  : model.connection == 1 ? ""
                                          : "Connection lost — showing the last list";
        dirty_ = true;
    }
    if (seen_notices_ != model.notices_gen) {
        seen_notices_ = model.notices_gen;
        notices_.clear();
        for (NoticeChip& chip : notice_chips(model.notices)) notices_.push_back({std::move(chip)});
        // The new rows have no wrapped lines yet. Without this reset an unchanged width would make
        // `layout_detail` skip the wrapping and leave them empty.
        notice_wrap_.reset();
        dirty_ = true;
    }
    // Must follow the copy of the entries, so that a feed the host asked for early is found in the
    // same call that brings its row. It goes unreported, since the host made the request.
    if (pending_select_ && std::ranges::find(rows_, *pending_select_, &feed_service::FeedEntry::id) != rows_.end()) {
        apply_selection(std::exchange(pending_select_, std::nullopt), false);
        rows_moved = true;
    }
    if (rows_moved) rebuild_rows(fonts);
    // Runs after the rows, because `rebuild_rows` may clear a selection whose feed is gone.
    if (rows_moved) rebuild_detail(fonts);
    set_bounds(bounds_, fonts);
}

void WirePane::rebuild_rows(ui_paint::FontSystem& fonts) {
    (void)fonts;
    refilter_ = false;
    const std::string query = unicode::to_lower(unicode::trim(filter_.text()));
    // A temporary model holding the pane's copies, with just the fields filled that the list is
    // built from here.
    wire::WireModel mirror;
    mirror.entries = rows_;
    mirror.busy = busy_;
    mirror.channel_labels = channel_labels_;
    display_rows_ = feed_list_rows(mirror, segment() == 1, directory_, query);
    // Looks in `rows_`, not in the filtered list: a feed hidden by the filter or the other segment
    // stays selected, while one that left the model is deselected and the host is told.
    if (selected_ && std::ranges::find(rows_, *selected_, &feed_service::FeedEntry::id) == rows_.end()) {
        selected_.reset();
        intents_.push_back({wire::WireIntent::Select{std::nullopt}});
    }
    table_.set_view(feed_table_view(display_rows_, column_widths()));
    fit_columns();
    std::optional<std::string> selection;
    if (selected_) {
        const auto found = std::ranges::find(display_rows_, *selected_, &FeedListRow::id);
        if (found != display_rows_.end()) {
            const table::TreeArena& tree = *table_.rows();
            // Relies on the view having one root child for each display row, in the same order, so
            // a row's index is also its child index. A selected feed that is not displayed leaves
            // the table without a highlight.
            selection = tree.path_of(tree.children(table::kRootNode)[static_cast<std::size_t>(found - display_rows_.begin())]);
        }
    }
    table_.state().set_selection(selection);
    dirty_ = true;
}

// `entry` and `next_run` point into the pane's own copies, which a later `sync` may replace;
// whenever it does, it also calls this again. Both stay null when nothing is selected.
void WirePane::rebuild_detail(ui_paint::FontSystem& fonts) {
    const feed_service::FeedEntry* entry = nullptr;
    if (selected_) {
        const auto found = std::ranges::find(rows_, *selected_, &feed_service::FeedEntry::id);
        if (found != rows_.end()) entry = &*found;
    }
    const std::string* next_run = nullptr;
    if (entry != nullptr)
        if (const auto found = next_runs_.find(entry->id); found != next_runs_.end()) next_run = &found->second;
    const bool busy = entry != nullptr && std::ranges::find(busy_, entry->id) != busy_.end();
    layout_detail(fonts);
    detail_.set_item(entry, next_run, directory_, channel_labels_, busy, fonts);
}

void WirePane::set_selection(std::optional<std::string> id) { apply_selection(std::move(id), true); }

// Returns false and changes nothing when the id is already selected or not listed. It rebuilds
// neither the rows nor the detail, so a caller that needs them current must do so itself.
bool WirePane::apply_selection(std::optional<std::string> id, bool report) {
    if (id == selected_) return false;
    if (id) {
        const auto entry = std::ranges::find(rows_, *id, &feed_service::FeedEntry::id);
        if (entry == rows_.end()) return false;
        if (entry->signal != (segment() == 1)) segments_.set_selected(entry->signal ? 1 : 0);
    }
    selected_ = std::move(id);
    refilter_ = true;
    dirty_ = true;
    if (report) intents_.push_back({wire::WireIntent::Select{selected_}});
    return true;
}

bool WirePane::select(std::optional<std::string> id, ui_paint::FontSystem& fonts) {
    // A new request replaces one still waiting, even when the new one is to clear the selection.
    pending_select_.reset();
    if (id && id == selected_) return false;
    if (id && std::ranges::find(rows_, *id, &feed_service::FeedEntry::id) == rows_.end()) {
        pending_select_ = std::move(id);
        return false;
    }
    const bool changed = apply_selection(std::move(id), false);
    rebuild_rows(fonts);
    rebuild_detail(fonts);
    return changed;
}

// Unlike `select`, an address that is not listed is not remembered. True means the feed was found,
// even if it was already selected.
bool WirePane::select_feed(const dataview::FeedAddress& address, ui_paint::FontSystem& fonts) {
    const auto entry = std::ranges::find(rows_, address, &feed_service::FeedEntry::address);
    if (entry == rows_.end()) return false;
    select(entry->id, fonts);
    return true;
}

bool WirePane::move_selection(int step, ui_paint::FontSystem& fonts) {
    // The empty check must come before the clamp, whose upper bound would be -1 and so below its
    // lower bound.
    if (display_rows_.empty() || menu_.open) return false;
    const auto found = selected_ ? std::ranges::find(display_rows_, *selected_, &FeedListRow::id) : display_rows_.end();
    const int at = found == display_rows_.end() ? -1 : static_cast<int>(found - display_rows_.begin());
    // With nothing displayed as selected, `at` is -1, so a step of 1 lands on row 0 and a step of
    // -1 is clamped to row 0. At the last of five rows a step of 1 gives 5, clamped back to 4, and
    // the input still counts as used.
    const int next = std::clamp(at + step, 0, static_cast<int>(display_rows_.size()) - 1);
    set_selection(display_rows_[static_cast<std::size_t>(next)].id);
    rebuild_rows(fonts);
    rebuild_detail(fonts);
    return true;
}

void WirePane::layout_detail(ui_paint::FontSystem& fonts) {
    const float close = std::max(look_.control_height(), 18.0f);
    // A long notice wraps beside its close button rather than being cut at the edge.
    const float text_x = detail_side_.x + look_.space[5];
    const float close_x = detail_side_.x + detail_side_.width - look_.space[5] - close;
    const float text_width = std::max(close_x - text_x - look_.space[3], 80.0f);
    // Wrapped once per list of notices and width; the rows are only placed again below.
    const bool wrap = notice_wrap_ != text_width;
    notice_wrap_ = text_width;
    float y = detail_side_.y + look_.space[5];
    for (NoticeRow& notice : notices_) {
        if (wrap) {
            notice.lines = ui_paint::wrap_text(notice.chip.text, look_.small_size, look_.small_line, text_width, fonts);
            // Text that wraps to nothing still gets one blank line, so a notice always has at
            // least one.
            if (notice.lines.empty()) notice.lines.emplace_back();
        }
        notice.top = y;
        notice.height = std::max(static_cast<float>(notice.lines.size()) * look_.small_line, close);
        notice.close = {close_x, y, close, close};
        y += notice.height + look_.space[1];
    }
    // The stack: space[5] above, each notice with space[1] below it; then space[3] to the detail.
    const float stack = notices_.empty() ? 0.0f : y - detail_side_.y + look_.space[3];
    detail_.set_bounds({detail_side_.x, detail_side_.y + stack, detail_side_.width, std::max(detail_side_.height - stack, 0.0f)},
                       fonts);
}

// Also called by `sync` with the held bounds, to place things again after a banner or notice
// change; the comparison then finds no difference and does not force a repaint.
void WirePane::set_bounds(const Rect& bounds, ui_paint::FontSystem& fonts) {
    if (bounds.x != bounds_.x || bounds.y != bounds_.y || bounds.width != bounds_.width || bounds.height != bounds_.height)
        dirty_ = true;
    bounds_ = bounds;
    split_.rect = bounds;
    split_.scale = pixel_scale_;
    // Each side keeps a tenth of the pane while the divider is dragged.
    split_.min_first = split_.min_second = 0.1f * bounds.width;
    // Waits for a real width, as the fraction divides by it. A list width of 300 in a pane of 1000
    // gives 0.3; in a pane of 200 it gives 1.5, held to 0.9.
    if (!split_initialised_ && bounds.width > 0) {
        split_.fraction = std::clamp(look_.list_width() / bounds.width, 0.1f, 0.9f);
        split_initialised_ = true;
    }
    list_side_ = split_.first_rect();
    detail_side_ = split_.second_rect();
    const float left = list_side_.width;
    const float pad = look_.space[4];
    segments_.rect = {list_side_.x + pad, list_side_.y + look_.space[5],
                      std::min(segments_.total_width(), std::max(list_side_.width - 2 * pad, 0.0f)), look_.control_height()};
    filter_.rect = {segments_.rect.x, segments_.rect.y + segments_.rect.height + look_.space[3],
                    std::max(list_side_.width - 2 * pad, 0.0f), filter_.style.height};
    float top = filter_.rect.y + filter_.rect.height + look_.space[3];
    if (!banner_.empty()) top += look_.small_line + look_.space[3];
    const float buttons_y = list_side_.y + list_side_.height - look_.space[5] - look_.control_height();
    list_rect_ = {list_side_.x, top, list_side_.width, std::max(buttons_y - look_.space[4] - top, 0.0f)};
    table_.rect = list_rect_;
    // Compares with the width last fitted, not with the last frame's, so slow drags add up: three
    // moves of 0.4 refit the columns on the third.
    if (std::abs(left - list_width_) >= 1.0f) {
        list_width_ = left;
        fit_columns();
    }
    new_signal_.rect = {list_side_.x + pad, buttons_y, button_widths_[0], look_.control_height()};
    new_subscription_.rect = {new_signal_.rect.x + new_signal_.rect.width + look_.space[3], buttons_y, button_widths_[1],
                              look_.control_height()};
    // Comes after the split is resolved, because it places the notices and the detail inside
    // `detail_side_`.
    layout_detail(fonts);
    form_.layout(bounds, fonts);
}

std::optional<std::size_t> WirePane::row_at(Point at) {
    // The table resolves the point with its own scroll and header, the filter strip included.
    const auto hit = table_.row_at(at.x, at.y);
    const table::TableView* view = table_.view();
    if (!hit || !view || !view->rows) return std::nullopt;
    const auto node = view->rows->row_by_path(hit->first);
    // Only direct children of the root stand for feeds; for those the position in the tree is the
    // index into `display_rows_`.
    if (!node || view->rows->parent(*node) != table::kRootNode) return std::nullopt;
    const std::size_t row = view->rows->position_of(*node);
    return row < display_rows_.size() ? std::optional(row) : std::nullopt;
}

std::optional<Rect> WirePane::row_rect(std::size_t row) const {
    if (row >= display_rows_.size()) return std::nullopt;
    const float body = table_.rect.y + table_.header_height();
    const float top = body + static_cast<float>(row) * table_.settings.row_height - table_.vertical.offset;
    // A row cut off at either edge counts as not visible. With the body at 100, rows 24 high and
    // an offset of 30, row 1 starts at 94 and gives nothing, while row 2 starts at 118 and can be
    // returned.
    if (top < body || top + table_.settings.row_height > list_rect_.y + list_rect_.height) return std::nullopt;
    return Rect{list_rect_.x, top, list_rect_.width, table_.settings.row_height};
}

std::optional<Rect> WirePane::menu_item_rect(std::string_view id) const {
    if (!menu_.open) return std::nullopt;
    for (std::size_t index = 0; index < menu_.items.size(); ++index)
        if (menu_.items[index].id == id) return menu_.item_rect(index, menu_metrics_, bounds_);
    return std::nullopt;
}

bool WirePane::animate(float dt) {
    // The table's rows glide, the split's collapse moves, the prompt opens or closes, the request
    // section's hover eases and the create form fades in.
    const bool moving =
        table_.animate(dt) | split_.tick(dt) | prompt_.tick(dt) | detail_.animate(dt) | form_.advance(dt);
    // Any change of the create form's state since the last frame repaints it.
    dirty_ |= std::exchange(form_generation_, form_.generation()) != form_.generation();
    // While something moves, `||` skips the exchange and `dirty_` stays set, so the first step
    // after the motion still answers true unless `clear_dirty` was called in between.
    animating_ = moving || std::exchange(dirty_, false);
    return animating_;
}

}  // namespace velmar::wire_pane
