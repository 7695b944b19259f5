/*
 * Runs the navigator pane: it lays out the filter field, buttons, table and footer, routes pointer
 * and text input, and keeps the tree rows current. Input handlers only change the filter, mode_,
 * or collapsed_; update() notices the change, sends a job with a new generation number, and adopts
 * the result from the mailbox once the numbers match. Jobs share immutable inputs through shared
 * pointers, so these are replaced whole and not edited in place. sync_style() must have built the
 * painter before update() can shape row labels, and paint() only draws labels that update() has
 * left ready.
 */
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

// The field's inner padding, from its frame to its text.
constexpr float kFieldPadding = 6;

}  // namespace

// The shared inputs start empty rather than null because later code dereferences them unchecked.
// The generation cell and the mailbox live on the heap apart from the navigator, since a job may
// still be running when it is destroyed.
Navigator::Navigator(std::string spine_label)
    : spine_label_(std::move(spine_label)),
      items_(std::make_shared<const std::vector<explorer::NavItem>>()),
      kind_labels_(std::make_shared<const std::vector<std::string>>()),
      skeleton_(std::make_shared<const std::vector<std::string>>()),
      collapsed_(std::make_shared<const std::unordered_set<std::string>>()),
      generation_cell_(std::make_shared<std::atomic<std::uint64_t>>(0)),
      mailbox_(std::make_shared<Mailbox>()) {}

Navigator::~Navigator() {
    // No job carries this number, so one still in flight fails its generation check and drops its
    // result.
    generation_cell_->store(~std::uint64_t{0});
    retire(std::make_shared<NavPrepared>(std::move(rows_)));
}

// Hands an old value to the pool. Without a pool the reference is simply dropped on return, and
// the value is freed here if it was the last one.
void Navigator::retire(std::shared_ptr<const void> payload) {
    if (pool_ && payload) pool_->retire_payload(std::move(payload));
}

void Navigator::set_jobs(std::shared_ptr<ui_shell::WorkerPool> pool, std::optional<std::string> lane) {
    pool_ = std::move(pool);
    lane_ = std::move(lane);
}

// New vectors replace the old ones, since a running job may still be reading those. The old rows
// stay on screen until the next job is adopted.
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
    // Labels are compared apart from the style because they feed the jobs: a changed label changes
    // group keys, while a changed colour needs only a new painter.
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
    // A new row height changes the content height, so the old scroll may now lie past the end.
    clamp_scroll();
}

// Stacks the filter and buttons from the top, pins the footer to the bottom and gives the table
// what is left, never below zero. With a row height of 20, padding 10, line height 16 and a pane
// 400 high at y = 0: p is 6, the filter spans 6 to 32, the buttons 35 to 53, the table 56 to 368,
// and the footer starts at 374. Returns whether the footer label got a rectangle.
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
    // Without a known label width there is no label rectangle, and only the box itself reacts to
    // the pointer.
    spine_label_rect_.reset();
    if (spine_label_width_ > 0)
        spine_label_rect_ = Rect{ix + k, footer_rect_.y, std::min(spine_label_width_ + 6, std::max(iw - k, 0.0f)), b};
    clamp_scroll();
    return spine_label_rect_.has_value();
}

// Sends a job for the current state. The new generation is published first, so that older jobs
// still running see they are outdated.
void Navigator::submit() {
    ++generation_;
    generation_cell_->store(generation_, std::memory_order_release);
    // Remembers what was sent, not what was adopted, so update() does not send the same query and
    // mode again each frame while the job runs.
    submitted_query_ = filter();
    submitted_mode_ = mode_;
    dirty_ = false;
    // Regrouping is judged against the adopted rows. If the filter changes before a regrouping job
    // has landed, the replacement job therefore still regroups.
    NavInputs inputs{submitted_query_, items_, kind_labels_, skeleton_, collapsed_, mode_, mode_ != rows_.mode, std::nullopt};
    // An asset key ends in the asset's id, which is the part that stays valid under the other
    // grouping.
    if (inputs.regroup && selected_key_) inputs.reveal = std::string(last_piece(*selected_key_));
    // Captures everything by value and never `this`. The mailbox is held weakly, so a late job
    // finds it gone and does not keep it alive.
    auto body = [inputs = std::move(inputs), generation = generation_, cell = generation_cell_,
                 weak = std::weak_ptr<Mailbox>(mailbox_)](const ui_shell::WakeHook& wake) {
        if (cell->load(std::memory_order_acquire) != generation) return;
        NavPrepared prepared = prepare_nav_rows(inputs);
        prepared.generation = generation;
        // Checked again because a newer job may have been sent during the work. One sent after
        // this check is still caught by update(), which compares generations too.
        if (cell->load(std::memory_order_acquire) != generation) return;
        auto mailbox = weak.lock();
        if (!mailbox) return;
        // Only the result that fills an empty slot wakes the shell; one that lands on top of an
        // untaken result does not.
        const bool was_empty = mailbox->slot.put(std::move(prepared));
        mailbox->filled.store(true, std::memory_order_relaxed);
        if (was_empty && wake) wake();
    };
    ui_shell::PoolJob job{.lane = lane_, .label = "project", .body = std::move(body), .on_failure = {}};
    if (pool_) {
        pool_->submit(std::move(job), /*replace=*/false);
    } else {
        // Without a pool the job runs right here, so its result is already in the mailbox when
        // submit() returns.
        ui_shell::run_job_inline(std::move(job), {});
    }
}

// Swaps in finished rows and brings selection, collapsed set and scroll into line with them. The
// mode comparison and the remembered id must come before the swap, because they need the old rows'
// mode and the old grouping's key.
void Navigator::adopt(NavPrepared prepared) {
    const bool mode_changed = prepared.mode != rows_.mode;
    std::optional<std::string> remembered;
    if (mode_changed && selected_key_) remembered = std::string(last_piece(*selected_key_));
    retire(std::make_shared<NavPrepared>(std::exchange(rows_, std::move(prepared))));
    adopted_generation_ = rows_.generation;
    row_labels_.clear();
    // These are indexes into the old rows and would point at other rows now.
    pressed_row_.reset();
    hovered_row_.reset();
    // Two empty ids also match: with nothing selected, the job's fully closed tree is taken as it
    // is.
    if (mode_changed && rows_.collapsed && rows_.revealed == remembered) {
        // The job collapsed the new grouping and opened the path to the asset that was selected:
        // its set is the pane's now, and the reveal only selects the row and scrolls to it.
        retire(std::exchange(collapsed_, rows_.collapsed));
        // The job's set already has the ancestors open, so this goes straight on to look for the
        // row among those just adopted.
        if (remembered) reveal(*remembered);
    } else if (mode_changed) {
        // The selection moved after the job was sent: collapse and reveal here, and redo the rows.
        std::unordered_set<std::string> collapsed = collapsed_ ? *collapsed_ : std::unordered_set<std::string>{};
        collapsed.insert(rows_.branch_keys.begin(), rows_.branch_keys.end());
        set_collapsed(std::move(collapsed));
        if (remembered) reveal(*remembered);
    }
    if (reveal_pending_) {
        // The id is taken out before the call, because reveal() may store one again.
        const std::string id = *std::exchange(reveal_pending_, std::nullopt);
        reveal(id);
    }
    clamp_scroll();
}

// The set is replaced and not edited, since a running job may hold the old one. The flag makes the
// next update() flatten the tree again.
void Navigator::set_collapsed(std::unordered_set<std::string> collapsed) {
    retire(std::exchange(collapsed_, std::make_shared<const std::unordered_set<std::string>>(std::move(collapsed))));
    dirty_ = true;
}

// The frame's main step. The field is laid out first, then a job goes out if the filter, mode or
// inputs changed, then a finished result is adopted, and only then are labels shaped for the rows
// that are now current.
void Navigator::update(ui_paint::FontSystem& fonts, const NavRowColours& row_colours, const ExplorerMetrics& m) {
    row_colours_ = row_colours;
    ui_edit::TextInput& field = filter_field(fonts);
    // The field is created with default metrics, so its real text size is applied here, and again
    // whenever that size changes.
    if (std::abs(m.text_size - filter_font_size_) > 0.01f) {
        field.edit.set_layout_metrics(m.text_size, m.line_height, kFieldPadding, fonts);
        filter_font_size_ = m.text_size;
        placeholder_.reset();
    }
    field.layout(filter_rect_, fonts);
    if (dirty_ || field.edit.text() != submitted_query_ || mode_ != submitted_mode_) submit();
    // Lowered before take(): a job that posts after the take leaves the flag raised. The other
    // order could wipe out the sign of a fresh result.
    mailbox_->filled.store(false, std::memory_order_relaxed);
    if (std::optional<NavPrepared> taken = mailbox_->slot.take()) {
        // A result of an older generation was built from outdated inputs, so it is retired and the
        // current rows stay.
        if (taken->generation != generation_) {
            retire(std::make_shared<NavPrepared>(std::move(*taken)));
        } else {
            adopt(std::move(*taken));
            // A collapse or reveal made on adoption owes one more job against the new collapsed set.
            if (dirty_) submit();
            // When jobs run inline, the follow-up is finished already and is adopted within the
            // same frame.
            if (std::optional<NavPrepared> again = mailbox_->slot.take(); again && again->generation == generation_)
                adopt(std::move(*again));
        }
    }
    if (!placeholder_) placeholder_.emplace(kPlaceholder, m.text_size, m.line_height, fonts);
    placeholder_->max_width = std::max(filter_rect_.width - 12, 10.0f);
    placeholder_->fit(fonts);
    shape_filter_row(fonts);

    // Shape only the rows in view; labels of rows that scroll away are dropped.
    if (!row_painter_) return;
    std::unordered_map<std::string, ui_paint::Label> kept;
    // With a scroll of 50, rows 20 high and a table of 100, first is 2 and last is 2 + 5 + 2 = 9.
    // The two extra rows cover those cut off at the top and bottom edges.
    const auto first = static_cast<std::size_t>(std::max(scroll_ / row_height_, 0.0f));
    const auto last = std::min(rows_.rows.size(), first + static_cast<std::size_t>(table_rect_.height / row_height_) + 2);
    for (std::size_t row = first; row < last; ++row) {
        const NavRow& nav = rows_.rows[row];
        auto found = row_labels_.find(nav.key);
        // A label already shaped for this key is moved over instead of built anew. Its width is
        // set again below, since the table may have been resized.
        ui_paint::Label label = found != row_labels_.end() ? std::move(found->second)
                                                            : ui_paint::Label(nav.label, m.text_size, m.line_height, fonts);
        label.max_width = row_text_room(table_rect_, row_painter_->text_offset(nav));
        label.fit(fonts);
        kept.insert_or_assign(nav.key, std::move(label));
    }
    row_labels_ = std::move(kept);
}

// Finds the first asset row that lies wholly inside the table; rows cut by an edge do not count.
// first_asset_label() repeats the same walk, so the two describe the same row and must be changed
// together.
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

// Row 3 at a height of 20, with the table at 56 and a scroll of 50, lies at 56 + 60 - 50 = 66. It
// may be outside the table; callers check or clip.
Rect Navigator::row_rect(std::size_t row) const {
    return Rect{table_rect_.x, table_rect_.y + static_cast<float>(row) * row_height_ - scroll_, table_rect_.width,
                row_height_};
}

// The inverse of row_rect(): in that example a y of 70 gives 70 - 56 + 50 = 64, which is row 3.
// Space below the last row gives no row.
std::optional<std::size_t> Navigator::row_at(float x, float y) const {
    if (!inside(table_rect_, x, y) || row_height_ <= 0) return std::nullopt;
    const float offset = y - table_rect_.y + scroll_;
    // Must come before the cast, as converting a negative float to an unsigned type is undefined.
    if (offset < 0) return std::nullopt;
    const auto row = static_cast<std::size_t>(offset / row_height_);
    if (row >= rows_.rows.size()) return std::nullopt;
    return row;
}

float Navigator::content_height() const { return static_cast<float>(rows_.rows.size()) * row_height_; }

// Content shorter than the table forces the scroll to 0.
void Navigator::clamp_scroll() { scroll_ = std::clamp(scroll_, 0.0f, std::max(content_height() - table_rect_.height, 0.0f)); }

void Navigator::scroll(float dy) {
    scroll_ += dy;
    clamp_scroll();
}

// Selects the asset and brings its row into view. An unknown id changes nothing. If an ancestor is
// closed, the row is not among the visible rows yet, so the id is parked in reveal_pending_ and
// adopt() tries again with the new rows.
void Navigator::reveal(const std::string& id) {
    const auto& items = *items_;
    auto found = std::find_if(items.begin(), items.end(), [&](const explorer::NavItem& item) { return item.id == id; });
    if (found == items.end()) return;
    const std::string key = asset_key(*found, mode_, *kind_labels_);
    selected_key_ = key;
    // Open every ancestor; the rows follow with the next job.
    std::unordered_set<std::string> collapsed = *collapsed_;
    bool opened = false;
    // The erase stands left of the || so that it runs for every ancestor; the other way round, the
    // first hit would stop the rest from being opened.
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
        // Scrolls only as far as needed. A row 20 high at 200 in a table of 100 scrolled to 0 ends
        // at a scroll of 120, flush with the bottom edge. A row hidden by the filter stays
        // selected without scrolling.
        if (top < scroll_) scroll_ = top;
        if (top + row_height_ > scroll_ + table_rect_.height) scroll_ = top + row_height_ - table_rect_.height;
        clamp_scroll();
        return;
    }
}

// Offers the press to the field, then the footer, the buttons and the rows, and stops at the first
// that takes it. An asset is selected at once and its id returned; buttons, branch rows and the
// footer box are only armed and act in release().
std::optional<std::string> Navigator::press(float x, float y, ui_paint::FontSystem& fonts) {
    ui_edit::TextInput& field = filter_field(fonts);
    filter_drag_ = field.press(filter_rect_, x, y, fonts);
    if (filter_drag_) return std::nullopt;
    if (field.focused) {
        // A press elsewhere in the pane takes the keys from the field and drops its selection.
        field.focused = false;
        field.edit.editor().set_anchor(std::nullopt);
        field.edit.mark_changed();
    }
    if (inside(footer_rect_, x, y)) {
        spine_pressed_ = inside(spine_box_.rect, x, y) || (spine_label_rect_ && inside(*spine_label_rect_, x, y));
        return std::nullopt;
    }
    if (inside(button_row_, x, y)) {
        // Assigns every button, which also clears a mark left over from an earlier press.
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

void Navigator::drag_filter(float x, float y, ui_paint::FontSystem& fonts) {
    if (filter_drag_) filter_field(fonts).drag_to(filter_rect_, x, y, fonts);
}

// Ends the gesture: what press() armed fires only if the pointer is still over it, and is disarmed
// either way.
NavRelease Navigator::release(float x, float y) {
    filter_drag_ = false;
    // The box is not flipped here; the return value tells the caller about the click.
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
            // No dirty flag is needed, since update() compares mode_ with the mode it last sent.
            mode_ = mode_ == NavMode::kFolders ? NavMode::kKinds : NavMode::kFolders;
            continue;
        }
        // Collapse the deepest open level, or open the shallowest closed one.
        const bool collapse = at == kCollapseLevel;
        std::optional<std::uint32_t> level;
        for (std::size_t branch = 0; branch < rows_.branch_keys.size(); ++branch) {
            const bool closed = collapsed_->contains(rows_.branch_keys[branch]);
            // Collapsing looks only at open branches, expanding only at closed ones. With branches
            // open at depths 1, 2 and 3, collapsing closes all of depth 3, and the next click
            // closes depth 2. Branches hidden under a closed parent count as well.
            if (closed == collapse) continue;
            const std::uint32_t depth = rows_.branch_depths[branch];
            if (!level || (collapse ? depth > *level : depth < *level)) level = depth;
        }
        // Nothing left to open or close, so no job is caused.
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
    // The release must land on the row that was pressed. The index is still valid because adopt()
    // clears it whenever the rows change.
    if (!pressed || row_at(x, y) != pressed) return NavRelease::kNone;
    const NavRow& row = rows_.rows[*pressed];
    const bool toggles = row_painter_ && row_painter_->hit(row, row_rect(*pressed), x, y) == CellHit::kToggle;
    if (toggles && row.has_children) {
        std::unordered_set<std::string> collapsed = *collapsed_;
        // A flip: erase() returns 0 for a branch that was not in the set, meaning it was open, so
        // it is added.
        if (!collapsed.erase(row.key)) collapsed.insert(row.key);
        set_collapsed(std::move(collapsed));
    }
    return NavRelease::kNone;
}

// Updates every mark before returning, with no early exit, so no element keeps a stale hover. True
// when at least one mark changed.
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

// An asset gives its id with the flag false. A branch gives its key with slashes for separators
// and the flag true, so the pieces a and b become "a/b"; in kind mode that is the group's label.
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
    if (filter_) filter_->edit.editor().fonts_changed();
}

// The field needs the font system to be built, so it is created on first use and not in the
// constructor.
ui_edit::TextInput& Navigator::filter_field(ui_paint::FontSystem& fonts) {
    if (!filter_) {
        filter_.emplace(ExplorerMetrics{}.text_size, ExplorerMetrics{}.line_height, kFieldPadding,
                        std::string(ui_paint::kSansSerif), fonts);
        filter_font_size_ = ExplorerMetrics{}.text_size;
    }
    return *filter_;
}

// Folds caret, anchor, text length and focus into one number meant for comparison, not for reading
// back. The anchor is stored plus one, so an anchor at index 0 differs from having none.
std::uint64_t Navigator::caret_identity() const noexcept {
    if (!filter_) return 0;
    const ui_edit::Editor& editor = filter_->edit.editor();
    const std::uint64_t anchor = editor.anchor() ? editor.anchor()->index + 1 : 0;
    return (static_cast<std::uint64_t>(editor.cursor().index) << 32) ^ (anchor << 8) ^ editor.lines().front().size() ^
           (filter_->focused ? 1u : 0u);
}

// Without a selection both ends are the caret's index; without a field both are 0.
std::pair<std::size_t, std::size_t> Navigator::filter_selection() const noexcept {
    if (!filter_) return {0, 0};
    const ui_edit::Editor& editor = filter_->edit.editor();
    if (const auto bounds = editor.selection_bounds()) return {bounds->first.index, bounds->second.index};
    return {editor.cursor().index, editor.cursor().index};
}

// Typing replaces the selection and gives the field the keys.
void Navigator::text_input(std::string_view character, ui_paint::FontSystem& fonts) {
    ui_edit::TextInput& field = filter_field(fonts);
    field.insert_str(character, fonts);
    field.focused = true;
}

void Navigator::backspace(ui_paint::FontSystem& fonts) { filter_field(fonts).edit.backspace(fonts); }

// False when there was nothing to clear. Otherwise the changed text alone makes the next update()
// send a job.
bool Navigator::clear_filter(ui_paint::FontSystem& fonts) {
    ui_edit::TextInput& field = filter_field(fonts);
    if (field.edit.text().empty()) return false;
    // Escape empties the filter but leaves the keys where they were: typing goes on at once.
    const bool focused = field.focused;
    field.clear(fonts);
    field.focused = focused;
    return true;
}

// The field shows one wrapped row, the one its own scroll keeps the caret on.
void Navigator::shape_filter_row(ui_paint::FontSystem& fonts) {
    // Relies on update() having created the field earlier in the same call.
    const ui_edit::TextEdit& edit = filter_->edit;
    if (filter_row_.font_size() != edit.font_size() || filter_row_.line_height() != edit.line_height())
        filter_row_.set_metrics(edit.font_size(), edit.line_height());
    std::string_view shown;
    filter_row_y_ = 0;
    for (const ui_edit::VisualLine& row : edit.editor().visual_lines()) {
        const float top = row.top - edit.scroll();
        // Skips rows that have scrolled out above the field. With rows 16 high and a scroll of 16,
        // row 0 ends at 0 and is passed over, and row 1 is shown at 0.
        if (top + row.height <= 0) continue;
        shown = std::string_view(edit.editor().lines()[row.line]).substr(row.start, row.end - row.start);
        filter_row_y_ = top;
        break;
    }
    // Setting the text only when it differs lets an unchanged row keep its shaping.
    if (filter_row_.text() != shown) filter_row_.set_text(shown, ui_paint::TextAttrs{});
    filter_row_.shape(fonts);
}

// Draws from stored state only. A label that update() did not prepare is left out, not shaped
// here.
void Navigator::paint(ui_paint::PaintSink& sink, const NavPaintStyle& s, const ExplorerMetrics& m) const {
    const float r = s.corner_radius;
    sink.fill_framed_rect(filter_rect_, 1.0f, ui_paint::Radii{r, r, r, r}, s.field_border, s.field_fill);
    const float text_x = filter_rect_.x + kFieldPadding, text_y = filter_rect_.y + (filter_rect_.height - m.line_height) / 2;
    const bool focused = filter_focused();
    if (!filter_ || filter_->edit.is_blank()) {
        if (placeholder_) sink.text(placeholder_->buffer(), text_x, text_y, filter_rect_, s.muted);
    } else {
        const ui_edit::TextEdit& edit = filter_->edit;
        // Selection goes down before the text so that the letters stay on top.
        if (focused)
            for (const Rect& piece : edit.selection_rects())
                sink.fill_rect(ui_paint::intersect(Rect{text_x + piece.x, text_y + piece.y, piece.width, piece.height}, filter_rect_),
                               s.selection);
        sink.text(filter_row_, text_x, text_y + filter_row_y_, filter_rect_, s.text);
    }
    // Stands outside the branch above, so the caret also shows over the placeholder of an empty
    // field.
    if (focused && caret_visible_ && filter_->edit.cursor_visible()) {
        const ui_edit::TextEdit& edit = filter_->edit;
        sink.fill_rect(Rect{text_x + edit.cursor_x(), text_y + edit.cursor_y() + 1, 1.5f, m.line_height - 2}, s.caret);
    }
    // In the order of the button indexes: collapse, expand, group toggle.
    static constexpr std::array<std::string_view, 3> kIcons{"minus-bold", "plus-bold", "tag"};
    for (std::size_t at = 0; at < buttons_.size(); ++at) {
        const ui_paint::ButtonView& button = buttons_[at];
        // A held button loses its lit look while the pointer is off it, matching release(), which
        // would not fire there. The active one stays lit.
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

    // Nothing is drawn until sync_style() has made a painter. Rows above the table are skipped,
    // and the first one below it ends the loop.
    for (std::size_t row = 0; row_painter_ && row < rows_.rows.size(); ++row) {
        const Rect rect = row_rect(row);
        if (rect.y + rect.height < table_rect_.y) continue;
        if (rect.y > table_rect_.y + table_rect_.height) break;
        const NavRow& nav = rows_.rows[row];
        const bool selected = selected_key_ == nav.key;
        if (selected || hovered_row_ == row) sink.fill_rect(ui_paint::intersect(rect, table_rect_), scaled(s.hover_fill, selected ? 1.0f : 0.6f));
        const auto label = row_labels_.find(nav.key);
        // A row without a label is passed null, and the painter then draws its icons alone.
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
