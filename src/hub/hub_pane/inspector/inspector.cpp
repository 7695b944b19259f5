/*
 * Shows one event's payload as raw text, rendered text or a tree, under a header line and tabs; in
 * data mode it draws just the header and tabs once a payload is set. Content is built in one of
 * two ways. Inline, rebuild sets a flag and the next layout does the work. Off the thread,
 * take_request hands out a request stamped with generation and width, and adopt_result takes the
 * answer only while that stamp still holds. Replaced content is handed to retire, and clicks
 * collect in frame_events_ and frame_links_.
 */
#include "hub/hub_pane/inspector/inspector.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "hub/hub/transcript.hpp"
#include "hub/hub_pane/pane_helpers.hpp"
#include "paint/ui_paint/label.hpp"

namespace velmar::hub_pane {
using ui_paint::Rect;

std::string Inspector::title() const {
    if (!target_) return "Event";
    return fmt::format("Event #{} — {}", target_->entry, target_->channel);
}

std::string Inspector::header_text() const {
    if (!target_) return {};
    std::string text = fmt::format("#{} · {} · {} · {}", target_->entry, target_->kind, target_->channel,
                                   hub::format_time_of_day(target_->time));
    if (target_->reply_to) text += fmt::format(" · resolves #{}", *target_->reply_to);
    return text;
}

// The tree needs a parsed document and data needs its flag; raw and rendered work for any payload.
// Painting, pressing and hovering all ask here, so a disabled tab looks and acts disabled alike.
bool Inspector::tab_enabled(InspectorMode mode) const {
    switch (mode) {
        case InspectorMode::kRaw:
        case InspectorMode::kRendered: return true;
        case InspectorMode::kTree: return document_ != nullptr;
        case InspectorMode::kData: return data_available_;
    }
    return false;
}

Rect Inspector::tab_rect(std::size_t index) const {
    const float header = std::min(metrics_.header_height, rect_.height);
    // Tabs shrink with a narrow pane and stop growing at 76: a width of 294 gives 70, a width of
    // 400 gives the full 76.
    const float tab_width = std::min(rect_.width / 4.2f, 76.0f);
    return {rect_.x + metrics_.region_pad + static_cast<float>(index) * (tab_width + 6.0f), rect_.y + header + 4.0f,
            tab_width, metrics_.mention_row};
}

Rect Inspector::body_rect() const {
    const float header = std::min(metrics_.header_height, rect_.height);
    // The tab band gives way when the pane is low: with a header of 40 and a mention_row of 24 it
    // takes 32 in a pane 300 high, but only 10 in one 50 high. The sizes returned below never drop
    // under 1.
    const float top = rect_.y + header + std::min(metrics_.mention_row + 8.0f, std::max(rect_.height - header, 0.0f));
    return {rect_.x + metrics_.inset_x, top + metrics_.inset_y, std::max(rect_.width - 2 * metrics_.inset_x, 1.0f),
            std::max(rect_.y + rect_.height - top - 2 * metrics_.inset_y, 1.0f)};
}

// The width that prepared text is wrapped to, and half of the stamp. A tree does not depend on it,
// so 0 keeps a resize from making a prepared tree stale.
float Inspector::needed_width() const {
    if (mode_ == InspectorMode::kTree) return 0.0f;
    return std::max(std::max(rect_.width - 2 * metrics_.inset_x, 1.0f) - kWidthTrim, 1.0f);
}

// Inline this is always true. Off the thread it takes a shown view, or a result that did not fail
// and matches the current generation and width.
bool Inspector::content_ready() const {
    // A view already shown stays usable while a resize's result for the new width is on its way.
    return !off_thread_ || view_.has_value() || (!failed_ && adopted_ == Stamp{generation_, needed_width()});
}

// The message shown in place of the content, if one is due. A missing payload counts in every
// mode. After that only off-thread preparation can be pending or failed, and a body already held
// hides the message even if its width is old. The results view string literals, so they outlive
// the call.
std::optional<std::string_view> Inspector::status() const {
    if (!payload_) return "Loading payload…";
    if (off_thread_ && mode_ != InspectorMode::kData && !body_ && (failed_ || adopted_ != Stamp{generation_, needed_width()}))
        return failed_ ? "Unable to prepare payload" : "Loading payload…";
    return std::nullopt;
}

void Inspector::set_target(hub::InspectTarget target) {
    // Must run while payload_ and document_ are still set, because it puts handles to them in the
    // item it retires. It also raises the generation, so an answer for the previous event is
    // refused.
    restart_preparation(true);
    target_ = std::move(target);
    retire(RetireItem{std::move(payload_), std::move(document_), nullptr, nullptr});
    payload_.reset();
    document_.reset();
    data_available_ = false;
    // The new event has no data yet, so the data tab would be disabled while selected.
    if (mode_ == InspectorMode::kData) mode_ = InspectorMode::kRendered;
    body_.reset();
    view_.reset();
    restore_scroll_.reset();
    header_label_.reset();
}

// Returns the previous payload and document instead of retiring them, which leaves the caller to
// decide where they are released. For that reason the restart runs without clearing, and rebuild
// raises the generation.
std::pair<inspect::PayloadText, std::shared_ptr<const inspect::PayloadDocument>> Inspector::set_payload(
    inspect::PreparedPayload prepared, bool data_available) {
    restart_preparation(false);
    auto previous = std::pair{std::exchange(payload_, std::move(prepared.payload)),
                              std::exchange(document_, std::move(prepared.document))};
    data_available_ = data_available;
    // JSON opens in Raw, other text Rendered.
    mode_ = data_available ? InspectorMode::kData : (document_ ? InspectorMode::kRaw : InspectorMode::kRendered);
    rebuild();
    return previous;
}

// Available data switches to the data tab from any mode. Losing it changes the mode only if that
// tab was open; otherwise the current view and its scroll position stay.
void Inspector::set_data_available(bool available) {
    data_available_ = available;
    if (available) {
        mode_ = InspectorMode::kData;
        rebuild();
    } else if (mode_ == InspectorMode::kData) {
        mode_ = document_ ? InspectorMode::kRaw : InspectorMode::kRendered;
        rebuild();
    }
}

void Inspector::set_off_thread(bool off_thread) {
    // Set before rebuild, which chooses between a new request and an inline build by this flag.
    off_thread_ = off_thread;
    rebuild();
}

void Inspector::set_theme(markdown::StyleHandle style) {
    // The style goes into both the requests and the views, so content made with the old one is
    // built again.
    style_ = std::move(style);
    rebuild();
}

// An empty label means "shape it again" to layout, so nothing has to be measured here, where no
// fonts are at hand.
void Inspector::drop_labels() {
    header_label_.reset();
    status_label_.reset();
    tab_labels_.clear();
}

// Does not call rebuild. If the insets change needed_width, the stamp no longer matches and
// take_request asks again by itself; layout places an inline view anew in any case.
void Inspector::set_metrics(const hub::HubMetrics& metrics) {
    metrics_ = metrics;
    tree_table_.settings.row_height = metrics_.table_style.row_height();
    drop_labels();
    label_key_.reset();
}

void Inspector::apply_look() {
    drop_labels();
    tree_table_.clear_text_cache();
    rebuild();
}

void Inspector::discard_frame_output() {
    if (mode_ == InspectorMode::kTree) frame_events_.clear();
    else frame_links_.clear();
}

void Inspector::rebuild() {
    view_.reset();  // a rebuilt view starts at the top
    restore_scroll_.reset();
    if (off_thread_) {
        // The new generation makes a running job's answer stale, and clearing requested_ lets
        // take_request ask again.
        ++generation_;
        requested_.reset();
        restart_preparation(false);
        return;
    }
    // Only marked here, because building needs the fonts that layout receives. Several rebuilds
    // before one layout cost a single build.
    inline_due_ = true;
}

// Drops the prepared body, view and stamp; inline it does nothing. With clear it also raises the
// generation and lets go of the tree. Without clear the old tree stays in tree_ until adopt_result
// exchanges it.
void Inspector::restart_preparation(bool clear) {
    if (!off_thread_) return;
    RetireItem item{nullptr, nullptr, std::move(body_), nullptr};
    body_.reset();
    view_.reset();
    adopted_.reset();
    failed_ = false;
    status_label_.reset();
    if (clear) {
        ++generation_;
        requested_.reset();
        // Copies, not moves: set_target and set_payload handle the members themselves.
        item.payload = payload_;
        item.document = document_;
        item.tree = std::move(tree_);
        tree_.reset();
    }
    retire(std::move(item));
}

// Gives out a request at most once per stamp. After {5, 300} was requested, further calls return
// nothing until the width or the generation changes, so {5, 320} goes out as a new one.
std::optional<inspect::PrepareRequest> Inspector::take_request() {
    if (!off_thread_ || !payload_ || mode_ == InspectorMode::kData) return std::nullopt;
    const Stamp wanted{generation_, needed_width()};
    // A failed result is adopted under its stamp as well, so it is not requested again in a loop.
    if (requested_ == wanted || adopted_ == wanted) return std::nullopt;
    requested_ = wanted;
    // A tree comes back laid out under the table's collapsed set as it stands now.
    const bool tree = mode_ == InspectorMode::kTree;
    return inspect::PrepareRequest{payload_,
                                   style_,
                                   generation_,
                                   document_,
                                   tree ? tree_table_.state().collapsed() : nullptr,
                                   tree_table_.state().collapse_revision(),
                                   wanted.second,
                                   mode_};
}

// Returns nothing when the result was taken and hands a refused one back, so the caller still owns
// it and can release it where it likes.
std::optional<inspect::PrepareResult> Inspector::adopt_result(inspect::PrepareResult result) {
    if (!off_thread_ || !payload_ || mode_ == InspectorMode::kData || result.generation != generation_ ||
        result.width != needed_width())
        return result;
    // Fresh means a failure, the first result since a restart, or another generation. Otherwise
    // the result is the same content at a new width.
    const bool fresh = result.failed || !adopted_ || adopted_->first != result.generation;
    if (!fresh && body_ && result.body) {
        // Another width of the same content: swap the body only; scroll and selection stay.
        retire(RetireItem{nullptr, nullptr, body_, nullptr});
        install_body(std::move(result.body), true);
        adopted_ = Stamp{result.generation, result.width};
        return std::nullopt;
    }
    // Read before restart_preparation, which destroys the view and its scroll position with it.
    const std::optional<float> scrolled = view_ ? std::optional(view_->scroll().offset) : std::nullopt;
    restart_preparation(false);
    // Set after the restart, which clears the flag.
    failed_ = result.failed;
    if (result.body) {
        install_body(std::move(result.body), false);
        restore_scroll_ = scrolled;  // once the new view has measured its text
    }
    if (result.tree) {
        // The exchange puts the new tree in place and passes the old one to retire. The flat
        // layout belongs to this tree and is used up when layout hands both to the table.
        retire(RetireItem{nullptr, nullptr, nullptr, std::exchange(tree_, std::move(result.tree))});
        tree_flat_ = std::move(result.flat);
    }
    adopted_ = Stamp{result.generation, result.width};
    return std::nullopt;
}

// Must run before paint. It builds inline content that is due, places the view, shapes missing
// labels and sets up the tree table. The table paints here, where the fonts are, and
// Inspector::paint adds only its overlay.
void Inspector::layout(ui_paint::FontSystem& fonts, const markdown::FontSystem& markdown_fonts,
                       const table::TablePalette& palette, float scale) {
    tree_palette_ = palette;
    scale_ = scale > 0.0f ? scale : 1.0f;
    colours_ = Colours{palette.header_fill, palette.header_rule, palette.text,   palette.muted,
                       palette.link,        palette.base,        palette.bar_track};
    if (inline_due_ && !off_thread_) {
        inline_due_ = false;
        // Cleared before the mode is looked at, so data mode or a missing payload leaves no old
        // content behind.
        body_.reset();
        tree_.reset();
        if (payload_ && mode_ == InspectorMode::kTree) {
            // Inline, the table lays the tree out itself: no collapsed set goes with the request.
            inspect::PrepareResult built = inspect::run_request(
                inspect::PrepareRequest{payload_, style_, generation_, document_, nullptr, 0, needed_width(), mode_},
                markdown_fonts);
            tree_ = std::move(built.tree);
        } else if (payload_ && mode_ != InspectorMode::kData) {
            // Inline, the view parses and measures the text itself.
            view_.emplace(style_);
            view_->set_follow(false);  // an event reads from its top
            const std::string text = mode_ == InspectorMode::kRaw ? inspect::raw_markdown(*payload_) : *payload_;
            // An empty payload adds no item, which is why body() checks for an empty list.
            if (!text.empty()) view_->push_finished(markdown::MarkdownItem::make(0, text, "md"));
        }
    }
    if (view_) {
        view_->set_rect(body_rect());
        view_->advance(0.0f, markdown_fonts);
        // The offset is applied after advance has measured the text, because clamp needs the real
        // height. The exchange makes it happen once, so later scrolling is not undone.
        if (const std::optional<float> offset = std::exchange(restore_scroll_, std::nullopt)) {
            view_->scroll().offset = *offset;
            view_->scroll().clamp();
        }
    }
    const float size = metrics_.small_font, line = metrics_.small_line;
    // The header label is fitted to the pane's width, so a resize has to drop it as well as a
    // change of text size.
    if (label_key_ != std::pair{size, rect_.width}) {
        label_key_ = std::pair{size, rect_.width};
        drop_labels();
    }
    if (!header_label_ && target_) {
        ui_paint::Label header(header_text(), size, line, fonts);
        header.max_width = std::max(rect_.width - 2 * metrics_.region_pad, 0.0f);
        header.fit(fonts);
        header_label_ = header.buffer();
    }
    if (tab_labels_.empty())
        for (std::string_view text : kTabLabels) tab_labels_.push_back(shaped_label(text, size, line, fonts, 600));
    // Shaped again only when the message changes, for example from loading to failed.
    if (const auto text = status(); text && (!status_label_ || status_text_ != *text)) {
        status_label_ = shaped_label(*text, size, line, fonts);
        status_text_ = *text;
    }
    if (tree_ready()) {
        // Hands each tree to the table once. Later layouts of the same tree only update the
        // rectangle and settings below.
        if (tree_shown_ != tree_.get()) {
            tree_shown_ = tree_.get();
            if (off_thread_) {
                // Each adopted tree is a row set of its own, keyed by its generation; the table
                // takes the job's layout of it while that was made at the collapse revision in
                // force, else lays it out itself. The rows it lets go of retire off this thread.
                std::shared_ptr<const table::TreeArena> replaced =
                    tree_table_.adopt_tree_rows(table::TableView{tree_, {}}, adopted_->first, std::exchange(tree_flat_, std::nullopt));
                if (replaced)
                    retire(RetireItem{nullptr, nullptr, nullptr, std::static_pointer_cast<const inspect::JsonTree>(replaced)});
            } else {
                tree_table_.set_view(table::TableView{tree_, {}});
                tree_table_.set_source_key(std::nullopt);
            }
        }
        const Rect body = body_rect();
        tree_table_.rect = body;
        tree_table_.settings.row_height = metrics_.table_style.row_height();
        tree_table_.settings.header_row_height = 0.0f;  // no header row
        tree_table_.settings.text_size = size;
        tree_table_.settings.line_height = line;
        // The tree's column spans the whole body, so it follows the pane's width.
        tree_table_.settings.tree_column_width = body.width;
        tree_table_.layout();
        tree_table_.paint(fonts, tree_palette_, scale_);
    }
}

// Off the thread the prepared body is held directly. Inline the view made it, so it is taken from
// the first item; the result is null if there is none or it has another type.
const markdown::MarkdownBody* Inspector::body() const {
    if (body_ || !view_ || view_->items().empty()) return body_.get();
    return dynamic_cast<const markdown::MarkdownBody*>(view_->items().front().body.get());
}

// The common gate for scrolling, pressing, hovering and painting the tree. It turns false as soon
// as the mode, the tree or the payload is gone.
bool Inspector::tree_ready() const {
    return mode_ == InspectorMode::kTree && tree_ != nullptr && payload_ != nullptr && content_ready();
}

void Inspector::install_body(std::shared_ptr<const markdown::MarkdownBody> body, bool same_content) {
    body_ = std::move(body);
    if (same_content && view_ && !view_->items().empty()) {
        // Replacing the item's body in place keeps the view, and with it the scroll position and
        // selection.
        view_->replace_body(0, std::make_unique<InspectorBody>(body_));
        return;
    }
    view_.emplace(style_);
    view_->set_follow(false);  // an event reads from its top
    // The item's text is empty because its body arrives already prepared and the view has nothing
    // to parse.
    view_->insert(0, markdown::MarkdownItem::make(0, "", "md"), std::make_unique<InspectorBody>(body_));
    view_->set_rect(body_rect());
}

void Inspector::scroll(float delta) {
    if (tree_ready()) {
        tree_table_.scroll_by(delta);
        // Laid out at once so that the rows match the new offset before the next full layout.
        tree_table_.layout();
        return;
    }
    if (view_ && mode_ != InspectorMode::kData) view_->scroll_by(delta);
}

bool Inspector::advance(float dt) { return tree_ready() && tree_table_.animate(dt); }

void Inspector::paint(ui_paint::PaintSink& sink) const {
    const float header = std::min(metrics_.header_height, rect_.height);
    sink.fill_rect({rect_.x, rect_.y, rect_.width, header}, colours_.header_background);
    sink.fill_rect({rect_.x, rect_.y + header - 1, rect_.width, 1}, colours_.header_divider);
    if (header_label_)
        sink.text(*header_label_, rect_.x + metrics_.region_pad, rect_.y + (header - header_label_->line_height()) / 2, rect_, colours_.text);
    for (std::size_t index = 0; index < tab_labels_.size(); ++index) {
        const Rect tab = tab_rect(index);
        // The tab's index is cast to the mode, so kTabLabels must list the labels in the order of
        // the enum. Pressing and hovering rely on the same order.
        const auto mode = static_cast<InspectorMode>(index);
        const bool selected = mode == mode_, enabled = tab_enabled(mode);
        if (selected) sink.fill_rounded_rect_uniform(tab, 6, colours_.selected_fill);
        else if (enabled && tab_hover_ == index) sink.fill_rounded_rect_uniform(tab, 6, colours_.hover);
        const ui_paint::TextBuffer& text = tab_labels_[index];
        sink.text(text, tab.x + (tab.width - text.first_line_width()) / 2, tab.y + (tab.height - text.line_height()) / 2,
                  tab, selected ? colours_.selected_text : (enabled ? colours_.text : colours_.muted));
    }
    const Rect body = body_rect();
    if (const auto text = status(); text && status_label_) {
        sink.fill_rect(body, colours_.hover);
        sink.text(*status_label_, body.x + (body.width - status_label_->first_line_width()) / 2,
                  body.y + (body.height - status_label_->line_height()) / 2, body, colours_.muted);
        // The message takes the place of the content, so nothing below is drawn.
        return;
    }
    if (view_ && mode_ != InspectorMode::kTree && mode_ != InspectorMode::kData) view_->paint(sink);
    // Until layout has handed over a newly adopted tree the table still holds the previous one, so
    // its overlay waits.
    if (tree_ready() && tree_shown_ == tree_.get()) tree_table_.paint_overlay(sink);
}

void Inspector::pointer_pressed(ui_paint::Point at) {
    // A press in the tree is the table's until its release: a click opens or closes the node under
    // it, a drag moves the scrollbar's thumb.
    if (tree_ready() && within(tree_table_.rect, at)) {
        if (auto event = tree_table_.press(at.x, at.y, 0, false)) frame_events_.push_back(std::move(*event));
        // Remembers where the press began, so drag and release go to the table even when the
        // pointer has left it.
        tree_held_ = true;
        return;
    }
    if (view_ && mode_ != InspectorMode::kTree && mode_ != InspectorMode::kData && within(body_rect(), at)) {
        view_->pointer_pressed(at.x, at.y);
        return;
    }
    for (std::size_t index = 0; index < kTabLabels.size(); ++index) {
        if (!within(tab_rect(index), at)) continue;
        const auto mode = static_cast<InspectorMode>(index);
        // Pressing the open tab does nothing, which keeps its scroll position; a rebuild would
        // start at the top.
        if (!tab_enabled(mode) || mode == mode_) return;
        mode_ = mode;
        rebuild();
        return;
    }
}

bool Inspector::drag(ui_paint::Point at) {
    if (tree_held_) return tree_ready() && tree_table_.pointer_move(at.x, at.y);
    if (!view_ || mode_ == InspectorMode::kTree || mode_ == InspectorMode::kData) return false;
    // Read before the move, so that a selection that appears or vanishes counts as a change even
    // if the view reports none.
    const bool had = view_->has_selection();
    return view_->pointer_dragged(at.x, at.y) || had != view_->has_selection();
}

void Inspector::pointer_released() {
    // The hold ends here without asking tree_ready, so the table gets its release even if the tree
    // went away during the press.
    if (std::exchange(tree_held_, false)) {
        if (auto event = tree_table_.release()) frame_events_.push_back(std::move(*event));
        return;
    }
    if (!view_) return;
    markdown::ViewClick click = view_->pointer_released();
    // An empty link means the release was not a click on one.
    if (!click.link.empty()) frame_links_.push_back(std::move(click.link));
}

bool Inspector::hover(ui_paint::Point at) {
    std::optional<std::size_t> hovered;
    for (std::size_t index = 0; index < kTabLabels.size(); ++index)
        if (tab_enabled(static_cast<InspectorMode>(index)) && within(tab_rect(index), at)) hovered = index;
    bool changed = hovered != tab_hover_;
    tab_hover_ = hovered;
    // The tree's hovered row follows the pointer too.
    if (tree_ready()) changed = tree_table_.pointer_move(at.x, at.y) || changed;
    return changed;
}

}  // namespace velmar::hub_pane
