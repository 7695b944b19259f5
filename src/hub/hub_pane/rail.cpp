/*
 * Keeps a strip of waiting channels and a table of sections and channels in step with the hub's
 * content, and turns pointer input into actions. Content passes through set_content, which
 * rebuilds the row model only when its inputs differ, then through prepare, which shapes the texts
 * that paint draws. While a row is pressed, new content waits in pending_, so the rows do not
 * change under a drag. A release in the table may yield an event, which click stores and
 * take_actions later translates. The strip takes its height from the top of the rail and the table
 * gets the rest, so layout depends on both the rectangle and the waiting items.
 */
#include "hub/hub_pane/rail.hpp"

#include <algorithm>
#include <cmath>

#include "hub/hub_pane/pane_helpers.hpp"
#include "ui/table/paint/table_palette.hpp"

namespace velmar::hub_pane {
namespace {

using table::kPathSeparator;

bool inside(const ui_paint::Rect& rect, float x, float y) { return within(rect, ui_paint::Point{x, y}); }

// Cuts at the last separator. If the separator were "/", "a/b/7" would give "a/b" here and "7"
// from last_segment. A key without one gives an empty parent, and last_segment returns it whole.
// Both return views into the key, so the key must outlive them.
std::string_view parent_key(std::string_view key) {
    const std::size_t cut = key.rfind(kPathSeparator);
    return cut == std::string_view::npos ? std::string_view() : key.substr(0, cut);
}

std::string_view last_segment(std::string_view key) {
    const std::size_t cut = key.rfind(kPathSeparator);
    return cut == std::string_view::npos ? key : key.substr(cut + 1);
}

}  // namespace

HubRail::HubRail() {
    table_.settings.row_height = metrics_.row_height;
    table_.settings.header_row_height = 0.0f;
    table_.settings.header_rule = false;
    table_.settings.selection_inset = metrics_.gap;
    table_.settings.text_size = text_size_;
    table_.settings.line_height = line_height_;
    table_.settings.row_drag_mode = table::RowDragMode::kReparent;
    table_.settings.drop_into_groups = true;
    table_.settings.expand_animation = table::ExpandAnimation::kOff;
    install_painter();
    // An empty model is installed at once because later methods dereference rows_ without a null
    // check, even before any content has arrived.
    rows_ = build_rail_model({});
    table_.set_view(table::TableView{rows_, {}});
    table_.set_owned_rows(rows_);
}

// Runs again from set_metrics, so that the rows are drawn by a painter built from the new metrics.
void HubRail::install_painter() {
    table_.set_cell_renderer(table::kTreeCellKind, std::make_shared<RailRowPainter>(metrics_));
}

// Unchanged values return early, so repeated calls cost no reshaping. A real change updates the
// table's settings and marks the strip's labels for rebuilding, but does no layout; the one in
// prepare picks up the new sizes.
void HubRail::set_metrics(const RailMetrics& metrics, float text_size, float line_height) {
    if (metrics == metrics_ && text_size == text_size_ && line_height == line_height_) return;
    metrics_ = metrics;
    text_size_ = text_size;
    line_height_ = line_height;
    table_.settings.row_height = metrics.row_height;
    table_.settings.selection_inset = metrics.gap;
    table_.settings.text_size = text_size;
    table_.settings.line_height = line_height;
    install_painter();
    needs_header_.reset();
    more_label_.reset();
    labels_dirty_ = true;
}

void HubRail::drop_labels() {
    needs_header_.reset();
    more_label_.reset();
    labels_dirty_ = true;
    table_.clear_text_cache();
}

void HubRail::sync_expansion(const RailContent& content) {
    // Through the table's toggle, so that a section the hub opens or closes moves as a click would.
    for (const std::string& path : content.section_order) {
        const std::string key = section_key(path);
        // Equality means disagreement here: expanded while listed as collapsed, or closed while
        // not listed. Just those sections are toggled, so a second call with the same content
        // should find nothing to do.
        if (table_.state().is_expanded(key) == content.collapsed.contains(path)) (void)table_.apply_toggle(key);
    }
}

void HubRail::set_content(RailContent content) {
    // The newest content replaces whatever was already waiting, so intermediate states during a
    // press are dropped. retry_pending or take_actions applies it later.
    if (pressed_) {
        pending_ = std::move(content);
        return;
    }
    pending_.reset();
    // Collapsed sections and waiting items are left out of this comparison because they do not
    // shape the row model. They are brought up to date below on every call.
    const bool same = built_from_ && built_from_->channels == content.channels &&
                      built_from_->hide_muted == content.hide_muted && built_from_->order == content.section_order &&
                      built_from_->declared == content.declared;
    if (!same) {
        rows_ = build_rail_model(content);
        table_.set_view(table::TableView{rows_, {}});
        table_.set_owned_rows(rows_);
        // These are copies, not moves, since the rest of the method still reads content.
        built_from_ = BuiltFrom{content.channels, content.hide_muted, content.section_order, content.declared};
    }
    sync_expansion(content);

    // Records every channel's section, including channels that hide_muted may keep out of the
    // tree. drop_actions needs those to write a complete order.
    channel_sections_.clear();
    for (const hub::HubChannel& channel : content.channels) channel_sections_.emplace_back(channel.id, channel.section);
    std::vector<NeedsYouRow> needs;
    for (const hub::NeedsYouItem& item : content.needs) {
        const auto channel = std::find_if(content.channels.begin(), content.channels.end(),
                                          [&](const hub::HubChannel& row) { return row.id == item.channel; });
        // A waiting item whose channel is not in the content is skipped, as it has no name to show
        // and no row to select.
        if (channel == content.channels.end()) continue;
        needs.push_back(NeedsYouRow{channel->name, channel->id, channel->kind, std::string(item.label)});
    }
    if (needs != needs_items_) {
        needs_items_ = std::move(needs);
        labels_dirty_ = true;
    }
    // The number of waiting items may have changed the strip's height, which moves the table's top
    // edge.
    layout(rect_);
}

// Lets the strip use about 40% of the rail, kept between 2 and 5 lines. With a 24 px header and 28
// px rows, a 500 px rail has room for (200 - 24) / 28 = 6 lines, cut to 5, while a 200 px rail
// fits exactly 2. The minimum of 2 also keeps the cap - 1 in shown_strip_rows from reaching zero.
// strip_row_height must be positive.
std::size_t HubRail::strip_capacity() const {
    const float room = (rect_.height * 0.4f - metrics_.strip_header_height) / metrics_.strip_row_height;
    const auto fit = static_cast<std::size_t>(std::max(std::floor(room), 0.0f));
    return std::min<std::size_t>(fit >= 3 ? fit : 2, 5);
}

std::size_t HubRail::shown_strip_rows() const {
    const std::size_t cap = strip_capacity();
    // When the items overflow, one line is given up for the "more" label. Seven items at a
    // capacity of 5 show 4 rows and "+3 more"; five items show all 5.
    return needs_items_.size() > cap ? cap - 1 : needs_items_.size();
}

bool HubRail::strip_has_more() const { return needs_items_.size() > strip_capacity(); }

float HubRail::strip_height() const {
    if (needs_items_.empty()) return 0.0f;
    const auto lines = static_cast<float>(shown_strip_rows() + (strip_has_more() ? 1 : 0));
    return lines * metrics_.strip_row_height + metrics_.strip_header_height + metrics_.strip_bottom_pad;
}

// Stores the rectangle before asking for the strip's height, since the capacity is worked out from
// rect_. A strip taller than the rail leaves the table a height of zero, not a negative one.
void HubRail::layout(const ui_paint::Rect& rect) {
    rect_ = rect;
    const float strip = strip_height();
    table_.rect = {rect.x, rect.y + strip, rect.width, std::max(rect.height - strip, 0.0f)};
    table_.settings.tree_column_width = rect.width;
    table_.layout();
}

void HubRail::prepare(ui_paint::FontSystem& fonts, const table::TablePalette& palette) {
    const auto strip_label = [&fonts](std::string_view text, float size, float line, std::uint16_t weight = 400) {
        ui_paint::Label label(text, size, line, fonts);
        if (weight != 400) label.set_weight(weight, fonts);
        return label;
    };
    if (labels_dirty_) {
        labels_dirty_ = false;
        needs_labels_.clear();
        for (const NeedsYouRow& row : needs_items_) {
            StripLabels labels{strip_label(row.name, metrics_.strip_name_font, metrics_.strip_name_line),
                               strip_label(row.text, metrics_.strip_text_font, metrics_.strip_text_line, 600),
                               std::nullopt};
            // Other channel kinds keep an empty glyph, and paint draws a round dot in its place.
            if (row.kind == hub::ChannelKind::kChannel || row.kind == hub::ChannelKind::kMailbox) {
                labels.glyph = strip_label(row.kind == hub::ChannelKind::kChannel ? "#" : "@", metrics_.strip_name_font,
                                           metrics_.strip_name_line);
            }
            needs_labels_.push_back(std::move(labels));
        }
        needs_header_.reset();
        if (!needs_items_.empty()) {
            needs_header_ = strip_label("NEEDS YOU   " + std::to_string(needs_items_.size()), metrics_.strip_header_font,
                                        metrics_.strip_header_line, 700);
        }
        more_label_.reset();
    }
    if (strip_has_more()) {
        const std::uint64_t hidden = needs_items_.size() - shown_strip_rows();
        // The hidden count also depends on the rail's height, so a resize can change it while the
        // items stay the same. That is why it is checked outside the dirty block.
        if (!more_label_ || more_count_ != hidden) {
            more_label_ = strip_label("+" + std::to_string(hidden) + " more", metrics_.strip_text_font,
                                      metrics_.strip_text_line);
            more_count_ = hidden;
        }
    }
    // Each row's name takes the room its text leaves and ends in "…" when it does not fit.
    const float width = rect_.width;
    const std::size_t shown = std::min(shown_strip_rows(), needs_labels_.size());
    for (std::size_t index = 0; index < shown; ++index) {
        StripLabels& labels = needs_labels_[index];
        // The status text is fitted first because the name's room depends on its final width. In a
        // 240 px rail with the name at 30, padding 12, a 60 px text and a gap of 8, the name gets
        // 130 px.
        labels.text.fit(fonts);
        labels.name.max_width =
            std::max(width - metrics_.strip_name_x - metrics_.left_pad - labels.text.shown_width() - metrics_.gap, 0.0f);
        labels.name.fit(fonts);
        if (labels.glyph) {
            labels.glyph->max_width = metrics_.caret_cell;
            labels.glyph->fit(fonts);
        }
    }
    if (needs_header_) {
        needs_header_->max_width = std::max(width - 2.0f * metrics_.left_pad, 0.0f);
        needs_header_->fit(fonts);
    }
    if (more_label_) {
        more_label_->max_width = std::max(width - metrics_.strip_name_x - metrics_.left_pad, 0.0f);
        more_label_->fit(fonts);
    }
    palette_ = palette;
    text_colour_ = palette_.text;
    accent_colour_ = palette_.link;
    // Must come before the table paints, so that it works with current geometry even after
    // set_metrics.
    layout(rect_);
    table_.paint(fonts, palette_, 1.0f);
}

void HubRail::paint(ui_paint::PaintSink& sink) const {
    const float x0 = rect_.x, y0 = rect_.y, width = rect_.width;
    const ui_paint::Rect strip{x0, y0, width, strip_height()};
    if (needs_header_) {
        sink.text(needs_header_->buffer(), x0 + metrics_.left_pad,
                  y0 + (metrics_.strip_header_height - needs_header_->line_height()) * 0.5f, strip, accent_colour_);
    }
    ui_paint::Rgba wash = accent_colour_;
    wash.a *= 0.07f;
    const float row_h = metrics_.strip_row_height;
    // Items can change after the last prepare, leaving fewer labels than items. Taking the smaller
    // count keeps the index inside needs_labels_.
    const std::size_t shown = std::min(shown_strip_rows(), needs_labels_.size());
    for (std::size_t index = 0; index < shown; ++index) {
        const StripLabels& labels = needs_labels_[index];
        const ui_paint::Rect row{x0, y0 + metrics_.strip_header_height + static_cast<float>(index) * row_h, width, row_h};
        sink.fill_rect(row, wash);
        sink.fill_rect({row.x, row.y, 2.0f, row.height}, accent_colour_);
        const float marker = x0 + metrics_.strip_marker_x;
        if (labels.glyph) {
            sink.text(labels.glyph->buffer(), marker - labels.glyph->shown_width() * 0.5f,
                      row.y + (row_h - labels.glyph->line_height()) * 0.5f, row, accent_colour_);
        } else {
            const float dot = metrics_.strip_dot_size;
            sink.fill_rounded_rect_uniform({marker - dot * 0.5f, row.y + (row_h - dot) * 0.5f, dot, dot}, dot * 0.5f,
                                           accent_colour_);
        }
        sink.text(labels.name.buffer(), x0 + metrics_.strip_name_x, row.y + (row_h - labels.name.line_height()) * 0.5f,
                  row, text_colour_);
        sink.text(labels.text.buffer(), x0 + width - metrics_.left_pad - labels.text.shown_width(),
                  row.y + (row_h - labels.text.line_height()) * 0.5f, row, accent_colour_);
    }
    // more_label_ can outlive the overflow it described, so its presence alone is not enough to
    // draw it.
    if (strip_has_more() && more_label_) {
        const ui_paint::Rect row{x0, y0 + metrics_.strip_header_height + static_cast<float>(shown) * row_h, width, row_h};
        sink.fill_rect(row, wash);
        sink.text(more_label_->buffer(), x0 + metrics_.strip_name_x, row.y + (row_h - more_label_->line_height()) * 0.5f,
                  row, accent_colour_);
    }
    table_.paint_overlay(sink);
}

void HubRail::press(float x, float y) {
    // Clearing first means that a press outside the table, for example on the strip, leaves no row
    // pressed. click uses that to tell strip clicks from table clicks.
    pressed_.reset();
    if (!inside(table_.rect, x, y)) return;
    (void)table_.press(x, y, 0, false);
    if (auto row = table_.row_at(x, y)) pressed_ = std::move(row->first);
}

void HubRail::pointer_move(float x, float y) {
    table_.pointer = ui_paint::Point{x, y};
    (void)table_.pointer_move(x, y);
}

std::optional<RailAction> HubRail::click(float x, float y) {
    // A press held in the tree ends wherever it is let go: a row dragged onto the strip
    // finishes its drag rather than leaving the table holding it, and selects nothing there.
    const std::optional<std::string> pressed = std::exchange(pressed_, std::nullopt);
    if (pressed) {
        if (std::optional<table::TableEvent> event = table_.release()) {
            // A toggle or drop is not a click, so it is kept for take_actions and no channel is
            // selected.
            event_ = std::move(event);
            return std::nullopt;
        }
    }
    const float strip = strip_height();
    if (!pressed && !needs_items_.empty() && inside({rect_.x, rect_.y, rect_.width, strip}, x, y)) {
        // Measured from below the header, so a click on the header is negative and ignored. With
        // 28 px rows an offset of 60 gives row 2. The "more" line and the bottom padding fall at
        // or past the shown count and select nothing.
        const float offset = y - rect_.y - metrics_.strip_header_height;
        if (offset < 0.0f) return std::nullopt;
        const auto row = static_cast<std::size_t>(std::floor(offset / metrics_.strip_row_height));
        if (row >= shown_strip_rows()) return std::nullopt;
        const std::uint64_t channel = needs_items_[row].channel;
        select_channel(channel);
        return rail_action::SelectChannel{channel};
    }
    if (!pressed) return std::nullopt;
    if (!inside(table_.rect, x, y)) return std::nullopt;
    const auto row = table_.row_at(x, y);
    // The release must land on the row that was pressed; letting go over a different row selects
    // nothing.
    if (!row || row->first != *pressed) return std::nullopt;
    const std::optional<std::uint64_t> channel = channel_of_key(*rows_, *pressed);
    if (!channel) return std::nullopt;
    return rail_action::SelectChannel{*channel};
}

std::optional<RailChannelHit> HubRail::channel_at(float x, float y) {
    if (!inside(table_.rect, x, y)) return std::nullopt;
    const auto row = table_.row_at(x, y);
    if (!row) return std::nullopt;
    const std::optional<table::NodeId> node = rows_->row_by_path(row->first);
    // Section rows have no channel behind them, so they give no hit.
    if (!node || rows_->is_group(*node)) return std::nullopt;
    const hub::HubChannel& channel = rows_->row(*node);
    return RailChannelHit{channel.name, channel.id, channel.menu_flag};
}

// Builds the key from the recorded section and the id, and accepts it only if the current model
// resolves it to that same channel. A channel without a row, or no channel at all, passes an empty
// key to the table's selection.
void HubRail::select_channel(std::optional<std::uint64_t> channel) {
    std::optional<std::string> key;
    if (channel) {
        for (const auto& [id, path] : channel_sections_) {
            if (id != *channel) continue;
            const std::string candidate = table::join_path(section_key(path), std::to_string(id));
            if (channel_of_key(*rows_, candidate) == channel) key = candidate;
        }
    }
    table_.state().set_selection(std::move(key));
}

void HubRail::scroll(float delta) {
    table_.layout();
    table_.scroll_by(delta);
}

std::vector<std::string> HubRail::section_paths() const { return hub_pane::section_paths(*rows_); }

void HubRail::retry_pending() {
    // The content is moved out of pending_ before the call, because set_content resets pending_
    // itself.
    if (pending_ && !pressed_) set_content(*std::exchange(pending_, std::nullopt));
}

// Turns a finished drop into actions. It reads rows_ at the row's new key, so the model must
// already hold the move when this runs. A channel may change section; a section is only reordered
// under the same parent, and any other drop produces no action.
void HubRail::drop_actions(const table::RowMoved& moved, std::vector<RailAction>& actions) {
    // The tree no longer matches the content it was built from. Forgetting that content makes the
    // next set_content rebuild, even if the hub sends the same content again.
    built_from_.reset();
    const std::string_view old_parent = parent_key(moved.row);
    const std::string_view own = last_segment(moved.row);
    const std::string target_path = section_path_of(moved.new_parent);
    const std::string new_key = table::join_path(moved.new_parent, own);
    const std::optional<std::uint64_t> id = parse_channel_id(own);
    bool order = false;
    // A number in the last segment does not prove the row is a channel, since a section could be
    // named "42". The model has to confirm the id; otherwise the section case below is tried.
    if (id && channel_of_key(*rows_, new_key) == id) {
        // A move within one section sends no MoveChannel, just the new order.
        if (target_path != section_path_of(old_parent)) actions.push_back(rail_action::MoveChannel{target_path, *id});
        order = true;
    } else if (old_parent == moved.new_parent) {
        const std::optional<table::NodeId> node = rows_->row_by_path(new_key);
        order = node && rows_->is_group(*node);
    }
    if (!order) return;
    const std::optional<table::NodeId> target = rows_->group_by_path(moved.new_parent);
    if (!target) return;
    std::vector<hub::SectionItem> items;
    for (const table::NodeId child : rows_->children(*target)) items.push_back(order_item(*rows_, target_path, child));
    // Adds the section's channels that have no visible row, so that saving the order does not lose
    // them. If the tree shows 7 and 3 and the section also holds 9, the order becomes 7, 3, 9.
    for (const auto& [channel, path] : channel_sections_) {
        if (path != target_path) continue;
        const hub::SectionItem item{channel};
        if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    }
    actions.push_back(rail_action::SetOrder{target_path, std::move(items)});
    // Opens the section that received the drop. The top level has an empty path and cannot be
    // collapsed.
    if (!target_path.empty()) actions.push_back(rail_action::SetCollapsed{target_path, false});
}

void HubRail::apply_table_event(const table::TableEvent& event, std::vector<RailAction>& actions) {
    if (const auto* toggled = std::get_if<table::RowToggled>(&event)) {
        actions.push_back(rail_action::SetCollapsed{section_path_of(toggled->row), !toggled->expanded});
    } else if (const auto* moved = std::get_if<table::RowMoved>(&event)) {
        drop_actions(*moved, actions);
    }
}

std::vector<RailAction> HubRail::take_actions() {
    std::vector<RailAction> actions;
    // The event is taken out so that it is reported once. It is translated before any waiting
    // content is applied, because set_content could replace the rows that drop_actions reads.
    if (std::optional<table::TableEvent> event = std::exchange(event_, std::nullopt)) apply_table_event(*event, actions);
    const bool reshaped = std::any_of(actions.begin(), actions.end(), [](const RailAction& action) {
        return std::holds_alternative<rail_action::MoveChannel>(action) ||
               std::holds_alternative<rail_action::SetOrder>(action);
    });
    // The service's answer to a move brings fresh content; what waited is older than that.
    if (reshaped) {
        pending_.reset();
    } else if (pending_) {
        // If a new press has already begun, set_content puts this content straight back into
        // pending_.
        set_content(*std::exchange(pending_, std::nullopt));
    }
    return actions;
}

}  // namespace velmar::hub_pane
