#include "explorer/explorer_view/navigator.hpp"

#include <algorithm>
#include <cmath>

#include "explorer/explorer_view/view_helpers.hpp"
#include "paint/ui_paint/text.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::explorer_view {

namespace {

constexpr std::string_view kPlaceholder = "Filter\xE2\x80\xA6";

Rgba paint_rgba(const explorer::Rgba& colour) { return Rgba{colour.r, colour.g, colour.b, colour.a}; }

// Room for a row's text: the cell's width from where the painter starts the text, less a margin.
float row_text_room(const Rect& table, float offset) { return std::max(table.width - offset - 4, 10.0f); }

bool blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

Navigator::Navigator(std::string spine_label)
    : spine_label_(std::move(spine_label)),
      items_(std::make_shared<const std::vector<explorer::NavItem>>()),
      kind_labels_(std::make_shared<const std::vector<std::string>>()),
      skeleton_(std::make_shared<const std::vector<std::string>>()),
      collapsed_(std::make_shared<const std::unordered_set<std::string>>()),
      generation_cell_(std::make_shared<std::atomic<std::uint64_t>>(0)),
      mailbox_(std::make_shared<Mailbox>()) {}

Navigator::~Navigator() {
    generation_cell_->store(~std::uint64_t{0});
    retire(std::make_shared<NavPrepared>(std::move(rows_)));
}

void Navigator::retire(std::shared_ptr<const void> payload) {
    if (pool_ && payload) pool_->retire_payload(std::move(payload));
}

void Navigator::set_jobs(std::shared_ptr<ui_shell::WorkerPool> pool, std::optional<std::string> lane) {
    pool_ = std::move(pool);
    lane_ = std::move(lane);
}

void Navigator::set_items(std::vector<explorer::NavItem> items, std::vector<std::string> skeleton) {
    retire(std::exchange(items_, std::make_shared<const std::vector<explorer::NavItem>>(std::move(items))));
    retire(std::exchange(skeleton_, std::make_shared<const std::vector<std::string>>(std::move(skeleton))));
    dirty_ = true;
}

void Navigator::sync_style(const ExplorerMetrics& m, const std::vector<explorer::KindSpec>& kinds, bool dark, Rgba error,
                           Rgba warning) {
    std::vector<std::string> labels;
    labels.reserve(kinds.size());
    for (const explorer::KindSpec& kind : kinds) labels.push_back(kind.display);
    if (labels != *kind_labels_) {
        retire(std::exchange(kind_labels_, std::make_shared<const std::vector<std::string>>(std::move(labels))));
        dirty_ = true;
    }
    const StyleKey key{error, m.nav_row_height, dark, warning};
    if (style_key_ == key) return;
    style_key_ = key;
    row_height_ = m.nav_row_height;
    std::vector<KindMark> marks;
    marks.reserve(kinds.size());
    for (const explorer::KindSpec& kind : kinds)
        marks.push_back(KindMark{kind.icon, paint_rgba(dark ? kind.ink.dark.ink : kind.ink.light.ink)});
    row_painter_.emplace(std::move(marks), error, warning, m);
    row_labels_.clear();  // fitted to the old painter's text offsets
    clamp_scroll();
}

bool Navigator::set_bounds(const Rect& rect, const ExplorerMetrics& m) {
    bounds_ = rect;
    const float b = m.row_height, p = 0.6f * m.padding, s = std::round(0.9f * b), k = 0.65f * b;
    filter_rect_ = Rect{rect.x + p, rect.y + p, std::max(rect.width - 2 * p, 0.0f), m.line_height + 10};
    const float ix = filter_rect_.x, iw = filter_rect_.width;
    const float by = filter_rect_.y + filter_rect_.height + 0.5f * p;
    button_row_ = Rect{ix, by, iw, s};
    buttons_[kCollapseLevel].rect = Rect{ix, by, s, s};
    buttons_[kExpandLevel].rect = Rect{ix + s + 4, by, s, s};
    buttons_[kGroupToggle].rect = Rect{ix + iw - s, by, s, s};
    footer_rect_ = Rect{ix, rect.y + rect.height - p - b, iw, b};
    const float top = by + s + 0.5f * p;
    table_rect_ = Rect{rect.x, top, rect.width, std::max(footer_rect_.y - p - top, 0.0f)};
    spine_box_.rect = Rect{ix, footer_rect_.y + (b - k) / 2, k, k};
    spine_label_rect_.reset();
    if (spine_label_width_ > 0)
        spine_label_rect_ = Rect{ix + k, footer_rect_.y, std::min(spine_label_width_ + 6, std::max(iw - k, 0.0f)), b};
    clamp_scroll();
    return spine_label_rect_.has_value();
}

void Navigator::submit() {
    ++generation_;
    generation_cell_->store(generation_, std::memory_order_release);
    submitted_query_ = filter_;
    submitted_mode_ = mode_;
    dirty_ = false;
    NavInputs inputs{filter_, items_, kind_labels_, skeleton_, collapsed_, mode_, mode_ != rows_.mode, std::nullopt};
    if (inputs.regroup && selected_key_) inputs.reveal = std::string(last_piece(*selected_key_));
    auto body = [inputs = std::move(inputs), generation = generation_, cell = generation_cell_,
                 weak = std::weak_ptr<Mailbox>(mailbox_)](const ui_shell::WakeHook& wake) {
        if (cell->load(std::memory_order_acquire) != generation) return;
        NavPrepared prepared = prepare_nav_rows(inputs);
        prepared.generation = generation;
        if (cell->load(std::memory_order_acquire) != generation) return;
        auto mailbox = weak.lock();
        if (!mailbox) return;
        const bool was_empty = mailbox->slot.put(std::move(prepared));
        mailbox->filled.store(true, std::memory_order_relaxed);
        if (was_empty && wake) wake();
    };
    ui_shell::PoolJob job{.lane = lane_, .label = "project", .body = std::move(body), .on_failure = {}};
    if (pool_) {
        pool_->submit(std::move(job), /*replace=*/false);
    } else {
        ui_shell::run_job_inline(std::move(job), {});
    }
}

void Navigator::adopt(NavPrepared prepared) {
    const bool mode_changed = prepared.mode != rows_.mode;
    std::optional<std::string> remembered;
    if (mode_changed && selected_key_) remembered = std::string(last_piece(*selected_key_));
    retire(std::make_shared<NavPrepared>(std::exchange(rows_, std::move(prepared))));
    adopted_generation_ = rows_.generation;
    row_labels_.clear();
    pressed_row_.reset();
    hovered_row_.reset();
    if (mode_changed && rows_.collapsed && rows_.revealed == remembered) {
        // The job collapsed the new grouping and opened the path to the asset that was selected:
        // its set is the pane's now, and the reveal only selects the row and scrolls to it.
        retire(std::exchange(collapsed_, rows_.collapsed));
        if (remembered) reveal(*remembered);
    } else if (mode_changed) {
        // The selection moved after the job was sent: collapse and reveal here, and redo the rows.
        std::unordered_set<std::string> collapsed = collapsed_ ? *collapsed_ : std::unordered_set<std::string>{};
        collapsed.insert(rows_.branch_keys.begin(), rows_.branch_keys.end());
        set_collapsed(std::move(collapsed));
        if (remembered) reveal(*remembered);
    }
    if (reveal_pending_) {
        const std::string id = *std::exchange(reveal_pending_, std::nullopt);
        reveal(id);
    }
    clamp_scroll();
}

void Navigator::set_collapsed(std::unordered_set<std::string> collapsed) {
    retire(std::exchange(collapsed_, std::make_shared<const std::unordered_set<std::string>>(std::move(collapsed))));
    dirty_ = true;
}

void Navigator::update(ui_paint::FontSystem& fonts, const NavRowColours& row_colours, const ExplorerMetrics& m) {
    row_colours_ = row_colours;
    if (dirty_ || filter_ != submitted_query_ || mode_ != submitted_mode_) submit();
    mailbox_->filled.store(false, std::memory_order_relaxed);
    if (std::optional<NavPrepared> taken = mailbox_->slot.take()) {
        if (taken->generation != generation_) {
            retire(std::make_shared<NavPrepared>(std::move(*taken)));
        } else {
            adopt(std::move(*taken));
            // A collapse or reveal made on adoption owes one more job against the new collapsed set.
            if (dirty_) submit();
            if (std::optional<NavPrepared> again = mailbox_->slot.take(); again && again->generation == generation_)
                adopt(std::move(*again));
        }
    }
    if (!placeholder_) placeholder_.emplace(kPlaceholder, m.text_size, m.line_height, fonts);
    placeholder_->max_width = std::max(filter_rect_.width - 12, 10.0f);
    placeholder_->fit(fonts);
    if (!filter_label_ || filter_label_->text() != filter_) filter_label_.emplace(filter_, m.text_size, m.line_height, fonts);
    filter_label_->elide = false;
    filter_label_->fit(fonts);
    measure_fonts_ = &fonts;
    measure_size_ = m.text_size, measure_line_ = m.line_height;
    place_caret(fonts, m.text_size, m.line_height);

    // Shape only the rows in view; labels of rows that scroll away are dropped.
    if (!row_painter_) return;
    std::unordered_map<std::string, ui_paint::Label> kept;
    const auto first = static_cast<std::size_t>(std::max(scroll_ / row_height_, 0.0f));
    const auto last = std::min(rows_.rows.size(), first + static_cast<std::size_t>(table_rect_.height / row_height_) + 2);
    for (std::size_t row = first; row < last; ++row) {
        const NavRow& nav = rows_.rows[row];
        auto found = row_labels_.find(nav.key);
        ui_paint::Label label = found != row_labels_.end() ? std::move(found->second)
                                                            : ui_paint::Label(nav.label, m.text_size, m.line_height, fonts);
        label.max_width = row_text_room(table_rect_, row_painter_->text_offset(nav));
        label.fit(fonts);
        kept.insert_or_assign(nav.key, std::move(label));
    }
    row_labels_ = std::move(kept);
}

std::optional<Rect> Navigator::first_asset_rect() const {
    for (std::size_t row = 0; row < rows_.rows.size(); ++row) {
        const Rect rect = row_rect(row);
        if (rect.y < table_rect_.y) continue;
        if (rect.y + rect.height > table_rect_.y + table_rect_.height) break;
        if (rows_.rows[row].item) return rect;
    }
    return std::nullopt;
}

std::string Navigator::first_asset_label() const {
    for (std::size_t row = 0; row < rows_.rows.size(); ++row) {
        const Rect rect = row_rect(row);
        if (rect.y < table_rect_.y) continue;
        if (rect.y + rect.height > table_rect_.y + table_rect_.height) break;
        if (rows_.rows[row].item) return rows_.rows[row].label;
    }
    return {};
}

Rect Navigator::row_rect(std::size_t row) const {
    return Rect{table_rect_.x, table_rect_.y + static_cast<float>(row) * row_height_ - scroll_, table_rect_.width,
                row_height_};
}

std::optional<std::size_t> Navigator::row_at(float x, float y) const {
    if (!inside(table_rect_, x, y) || row_height_ <= 0) return std::nullopt;
    const float offset = y - table_rect_.y + scroll_;
    if (offset < 0) return std::nullopt;
    const auto row = static_cast<std::size_t>(offset / row_height_);
    if (row >= rows_.rows.size()) return std::nullopt;
    return row;
}

float Navigator::content_height() const { return static_cast<float>(rows_.rows.size()) * row_height_; }

void Navigator::clamp_scroll() { scroll_ = std::clamp(scroll_, 0.0f, std::max(content_height() - table_rect_.height, 0.0f)); }

void Navigator::scroll(float dy) {
    scroll_ += dy;
    clamp_scroll();
}

void Navigator::reveal(const std::string& id) {
    const auto& items = *items_;
    auto found = std::find_if(items.begin(), items.end(), [&](const explorer::NavItem& item) { return item.id == id; });
    if (found == items.end()) return;
    const std::string key = asset_key(*found, mode_, *kind_labels_);
    selected_key_ = key;
    // Open every ancestor; the rows follow with the next job.
    std::unordered_set<std::string> collapsed = *collapsed_;
    bool opened = false;
    for (std::size_t cut = key.find(kKeySeparator); cut != std::string::npos; cut = key.find(kKeySeparator, cut + 1))
        opened = collapsed.erase(key.substr(0, cut)) > 0 || opened;
    if (opened) {
        set_collapsed(std::move(collapsed));
        reveal_pending_ = id;
        return;
    }
    for (std::size_t row = 0; row < rows_.rows.size(); ++row) {
        if (rows_.rows[row].key != key) continue;
        const float top = static_cast<float>(row) * row_height_;
        if (top < scroll_) scroll_ = top;
        if (top + row_height_ > scroll_ + table_rect_.height) scroll_ = top + row_height_ - table_rect_.height;
        clamp_scroll();
        return;
    }
}

std::optional<std::string> Navigator::press(float x, float y) {
    filter_focus_ = inside(filter_rect_, x, y);
    filter_drag_ = filter_focus_;
    caret_drag_x_.reset();
    if (filter_focus_) {
        caret_press_x_ = x - (filter_rect_.x + 6) + filter_scroll_;
        return std::nullopt;
    }
    filter_anchor_ = filter_caret_;  // leaving the field drops its selection
    if (inside(footer_rect_, x, y)) {
        spine_pressed_ = inside(spine_box_.rect, x, y) || (spine_label_rect_ && inside(*spine_label_rect_, x, y));
        return std::nullopt;
    }
    if (inside(button_row_, x, y)) {
        for (ui_paint::ButtonView& button : buttons_) button.pressed = button.enabled && inside(button.rect, x, y);
        return std::nullopt;
    }
    pressed_row_ = row_at(x, y);
    if (!pressed_row_) return std::nullopt;
    const NavRow& row = rows_.rows[*pressed_row_];
    if (!row.item) return std::nullopt;
    selected_key_ = row.key;
    return row.item->id;
}

void Navigator::drag_filter(float x) {
    if (filter_drag_) caret_drag_x_ = x - (filter_rect_.x + 6) + filter_scroll_;
}

NavRelease Navigator::release(float x, float y) {
    filter_drag_ = false;
    if (std::exchange(spine_pressed_, false)) {
        const bool hit = inside(spine_box_.rect, x, y) || (spine_label_rect_ && inside(*spine_label_rect_, x, y));
        return hit ? NavRelease::kSpineToggled : NavRelease::kNone;
    }
    bool button_acted = false;
    for (std::size_t at = 0; at < buttons_.size(); ++at) {
        ui_paint::ButtonView& button = buttons_[at];
        const bool fires = button.pressed && button.enabled && inside(button.rect, x, y);
        button.pressed = false;
        if (!fires) continue;
        button_acted = true;
        if (at == kGroupToggle) {
            mode_ = mode_ == NavMode::kFolders ? NavMode::kKinds : NavMode::kFolders;
            continue;
        }
        // Collapse the deepest open level, or open the shallowest closed one.
        const bool collapse = at == kCollapseLevel;
        std::optional<std::uint32_t> level;
        for (std::size_t branch = 0; branch < rows_.branch_keys.size(); ++branch) {
            const bool closed = collapsed_->contains(rows_.branch_keys[branch]);
            if (closed == collapse) continue;
            const std::uint32_t depth = rows_.branch_depths[branch];
            if (!level || (collapse ? depth > *level : depth < *level)) level = depth;
        }
        if (!level) continue;
        std::unordered_set<std::string> collapsed = *collapsed_;
        for (std::size_t branch = 0; branch < rows_.branch_keys.size(); ++branch) {
            if (rows_.branch_depths[branch] != *level) continue;
            if (collapse) {
                collapsed.insert(rows_.branch_keys[branch]);
            } else {
                collapsed.erase(rows_.branch_keys[branch]);
            }
        }
        set_collapsed(std::move(collapsed));
    }
    buttons_[kGroupToggle].active = mode_ == NavMode::kKinds;
    if (button_acted) return NavRelease::kNone;
    const std::optional<std::size_t> pressed = std::exchange(pressed_row_, std::nullopt);
    if (!pressed || row_at(x, y) != pressed) return NavRelease::kNone;
    const NavRow& row = rows_.rows[*pressed];
    const bool toggles = row_painter_ && row_painter_->hit(row, row_rect(*pressed), x, y) == CellHit::kToggle;
    if (toggles && row.has_children) {
        std::unordered_set<std::string> collapsed = *collapsed_;
        if (!collapsed.erase(row.key)) collapsed.insert(row.key);
        set_collapsed(std::move(collapsed));
    }
    return NavRelease::kNone;
}

bool Navigator::hover(float x, float y) {
    bool changed = false;
    for (ui_paint::ButtonView& button : buttons_) {
        const bool now = button.enabled && inside(button.rect, x, y);
        changed = changed || now != button.hovered;
        button.hovered = now;
    }
    const bool box = inside(spine_box_.rect, x, y) || (spine_label_rect_ && inside(*spine_label_rect_, x, y));
    changed = changed || box != spine_box_.hovered;
    spine_box_.hovered = box;
    const std::optional<std::size_t> row = row_at(x, y);
    changed = changed || row != hovered_row_;
    hovered_row_ = row;
    return changed;
}

std::optional<NavTarget> Navigator::double_click(float x, float y) const {
    const std::optional<std::size_t> row = row_at(x, y);
    if (!row) return std::nullopt;
    const NavRow& nav = rows_.rows[*row];
    if (nav.item) return NavTarget{false, nav.item->id};
    std::string path = nav.key;
    std::replace(path.begin(), path.end(), kKeySeparator, '/');
    return NavTarget{true, std::move(path)};
}

void Navigator::clear_pointer_state() {
    pressed_row_.reset();
    hovered_row_.reset();
}

void Navigator::drop_labels() {
    style_key_.reset();  // the painter's sizes come from the metrics too
    row_labels_.clear();
    placeholder_.reset();
    filter_label_.reset();
}

void Navigator::settle_caret() {
    if ((caret_press_x_ || caret_drag_x_) && measure_fonts_) place_caret(*measure_fonts_, measure_size_, measure_line_);
    filter_caret_ = std::min(filter_caret_, filter_.size());
    filter_anchor_ = std::min(filter_anchor_, filter_.size());
}

bool Navigator::erase_selection() {
    const auto [from, to] = filter_selection();
    filter_anchor_ = filter_caret_ = from;
    if (from == to) return false;
    filter_.erase(from, to - from);
    return true;
}

// Typing replaces the selection; keys that come with a press, before the next update, act where
// the press put the caret.
void Navigator::text_input(std::string_view character) {
    settle_caret();
    erase_selection();
    filter_.insert(filter_caret_, character);
    filter_anchor_ = filter_caret_ += character.size();
    filter_focus_ = true;
}

void Navigator::backspace() {
    settle_caret();
    if (erase_selection() || filter_caret_ == 0) return;
    std::size_t cut = filter_caret_ - 1;
    while (cut > 0 && (static_cast<unsigned char>(filter_[cut]) & 0xC0) == 0x80) --cut;
    filter_.erase(cut, filter_caret_ - cut);
    filter_anchor_ = filter_caret_ = cut;
}

bool Navigator::clear_filter() {
    if (filter_.empty()) return false;
    filter_.clear();
    filter_anchor_ = filter_caret_ = 0;
    filter_scroll_ = 0;
    return true;
}

// A press lands the caret on the code point boundary nearest to it; the measure waits for the
// frame's fonts, so the press itself stays cheap.
void Navigator::place_caret(ui_paint::FontSystem& fonts, float text_size, float line_height) {
    filter_caret_ = std::min(filter_caret_, filter_.size());
    filter_anchor_ = std::min(filter_anchor_, filter_.size());
    const auto width_to = [&](std::size_t end) {
        return end == 0 ? 0.0f : ui_paint::text_width(std::string_view(filter_).substr(0, end), text_size, line_height, fonts);
    };
    const auto nearest = [&](float at) {
        std::size_t best = 0;
        float best_distance = std::abs(at);
        for (std::size_t end = 1; end <= filter_.size(); ++end) {
            if (end < filter_.size() && (static_cast<unsigned char>(filter_[end]) & 0xC0) == 0x80) continue;
            const float distance = std::abs(width_to(end) - at);
            if (distance < best_distance) best = end, best_distance = distance;
        }
        return best;
    };
    // A press puts both ends of the selection where it landed; a drag then moves the caret only.
    if (const std::optional<float> press = std::exchange(caret_press_x_, std::nullopt))
        filter_anchor_ = filter_caret_ = nearest(*press);
    if (const std::optional<float> drag = std::exchange(caret_drag_x_, std::nullopt)) filter_caret_ = nearest(*drag);
    const auto [from, to] = filter_selection();
    selection_x_ = width_to(from);
    selection_width_ = from == to ? 0.0f : width_to(to) - selection_x_;
    caret_x_ = filter_caret_ == filter_.size() && filter_label_ ? filter_label_->shown_width() : width_to(filter_caret_);
    const float room = std::max(filter_rect_.width - 12, 0.0f);
    if (caret_x_ - filter_scroll_ > room) filter_scroll_ = caret_x_ - room;
    if (caret_x_ < filter_scroll_) filter_scroll_ = caret_x_;
    filter_scroll_ = std::max(filter_scroll_, 0.0f);
}

void Navigator::paint(ui_paint::PaintSink& sink, const NavPaintStyle& s, const ExplorerMetrics& m) const {
    const float r = s.corner_radius;
    sink.fill_framed_rect(filter_rect_, 1.0f, ui_paint::Radii{r, r, r, r}, s.field_border, s.field_fill);
    const float text_y = filter_rect_.y + (filter_rect_.height - m.line_height) / 2;
    if (blank(filter_)) {
        if (placeholder_) sink.text(placeholder_->buffer(), filter_rect_.x + 6, text_y, filter_rect_, s.muted);
    } else if (filter_label_) {
        if (filter_focus_ && selection_width_ > 0)
            sink.fill_rect(ui_paint::intersect(Rect{filter_rect_.x + 6 + selection_x_ - filter_scroll_, text_y,
                                                    selection_width_, m.line_height},
                                               filter_rect_),
                           s.selection);
        sink.text(filter_label_->buffer(), filter_rect_.x + 6 - filter_scroll_, text_y, filter_rect_, s.text);
    }
    if (filter_focus_ && caret_visible_) {
        const float caret_x = filter_rect_.x + 6 + caret_x_ - filter_scroll_;
        sink.fill_rect(Rect{caret_x, text_y + 1, 1.5f, m.line_height - 2}, s.caret);
    }
    static constexpr std::array<std::string_view, 3> kIcons{"minus-bold", "plus-bold", "tag"};
    for (std::size_t at = 0; at < buttons_.size(); ++at) {
        const ui_paint::ButtonView& button = buttons_[at];
        const bool lit = (button.pressed && button.hovered) || button.active;
        if (button.hovered || button.active) {
            const float radius = std::min(r, 0.3f * button.rect.height);
            sink.fill_rounded_rect(button.rect, ui_paint::Radii{radius, radius, radius, radius},
                                   scaled(s.hover_fill, lit ? 1.0f : 0.6f));
        }
        const float inset = 0.2f * button.rect.width;
        const Rect icon{button.rect.x + inset, button.rect.y + inset, button.rect.width - 2 * inset,
                        button.rect.height - 2 * inset};
        sink.icon(kIcons[at], icon, button.rect, scaled(lit ? s.accent : s.muted, button.enabled ? 1.0f : 0.4f));
    }

    for (std::size_t row = 0; row_painter_ && row < rows_.rows.size(); ++row) {
        const Rect rect = row_rect(row);
        if (rect.y + rect.height < table_rect_.y) continue;
        if (rect.y > table_rect_.y + table_rect_.height) break;
        const NavRow& nav = rows_.rows[row];
        const bool selected = selected_key_ == nav.key;
        if (selected || hovered_row_ == row) sink.fill_rect(ui_paint::intersect(rect, table_rect_), scaled(s.hover_fill, selected ? 1.0f : 0.6f));
        const auto label = row_labels_.find(nav.key);
        row_painter_->paint(nav, rect, label != row_labels_.end() ? &label->second : nullptr, row_colours_, table_rect_, sink);
    }

    const float k = spine_box_.rect.width;
    const float radius = std::min(r, 0.3f * k);
    sink.fill_framed_rect(spine_box_.rect, 1.0f, ui_paint::Radii{radius, radius, radius, radius}, s.field_border,
                          spine_checked ? s.accent : s.field_fill);
    if (spine_checked) {
        const Rect& box = spine_box_.rect;
        sink.icon("check", Rect{box.x + k / 4, box.y + k / 4, k / 2, k / 2}, box, s.check_mark);
    }
}

}  // namespace velmar::explorer_view
