#pragma once
// The Studio's Wire section: the user's subscriptions and signals in a table (a switch between
// the two lists, a filter, the connection banner and the create buttons on the list side), the
// selected feed's detail panel and the model's notices on the other side, and over them the
// confirmation of an action and the create form. The pane mirrors the feeds model and changes
// nothing outside itself: what the user asks for leaves as `WireIntent`s that the host drains.
//
//   pane.sync(model, &directory, directory_gen, fonts);      // each frame
//   pane.set_bounds(rect, fonts);
//   pane.paint(sink, theme, fonts);  then pane.paint_overlays(...) and pane.paint_popups(...),
//   each in a pass of its own
//   pane.press(at, fonts); pane.release(at, fonts);
//   for (wire::WireIntent& intent : pane.take_intents()) model.on_event(std::move(intent));
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "feeds/wire/look.hpp"
#include "feeds/wire/wire_model.hpp"
#include "feeds/wire_pane/feed_rows.hpp"
#include "feeds/wire_pane/frame_labels.hpp"
#include "feeds/wire_pane/wire_detail.hpp"
#include "feeds/wire_pane/wire_form.hpp"
#include "ui/table/table.hpp"
#include "ui/ui_core/menu.hpp"
#include "ui/ui_edit/edit_paint.hpp"
#include "ui/ui_edit/text_field.hpp"
#include "ui/ui_frames/frame_paint.hpp"
#include "ui/ui_frames/prompt.hpp"
#include "ui/ui_splits/segmented.hpp"
#include "ui/ui_splits/split.hpp"

namespace velmar::wire_pane {

// A publish-now confirmation asked outside the pane (the hub's row menu): the pane's own words,
// its message wrapped at max(width, 40) in the given type and the lines joined with line breaks.
// Button 1 publishes, Enter chooses it; button 0 and Escape leave the feed alone.
struct PublishConfirmation {
    std::string title;
    std::string message;
    std::array<std::string, 2> buttons{"Cancel", "Publish now"};
    std::size_t default_index = 1, cancel_index = 0;
};
PublishConfirmation publish_confirmation(std::string_view topic, std::string_view channel, float size,
                                         float line_height, float width, ui_paint::FontSystem& fonts);

inline constexpr std::array<std::string_view, 2> kSegmentLabels = {"Subscriptions", "Signals"};

// The confirmation prompt's metrics in the look's type and spacing (width 440 and padding 16 kept).
ui_frames::PromptMetrics prompt_metrics(const wire::Look& look);

// What the confirmation asks before an action goes out.
struct PendingConfirm {
    enum class Kind : std::uint8_t { kPublishNow, kCancelSchedule };
    Kind kind = Kind::kPublishNow;
    std::string id;
    std::string topic, channel;
};

class WirePane {
public:
    explicit WirePane(ui_paint::FontSystem& fonts);

    // Adopts a look that differs from the held one; true when it did.
    bool set_look(const wire::Look& look, ui_paint::FontSystem& fonts);
    // `directory_gen` moves whenever the directory's people change: the owners are looked up again.
    void sync(const wire::WireModel& model, const principals::Directory* directory, std::uint64_t directory_gen,
              ui_paint::FontSystem& fonts);
    void set_bounds(const Rect& bounds, ui_paint::FontSystem& fonts);
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts);
    // The create form and the confirmation, in a pass of their own over the base.
    void paint_overlays(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts);
    // The create form's open list, in a last pass over the overlays.
    void paint_popups(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts) {
        form_.paint_lists(sink, theme, fonts);
    }

    // Device pixels a point, for the detail's and the form's hairlines.
    void set_pixel_scale(float scale) noexcept {
        pixel_scale_ = scale;
        form_.set_pixel_scale(scale);
    }
    bool hover(Point at);
    // The pointer left the pane: every hover and press ends; true when any was on.
    bool pointer_left();
    // Fonts or the scale changed: every shaped text is shaped again at the next sync and paint.
    void reshape_text(ui_paint::FontSystem& fonts);
    bool press(Point at, ui_paint::FontSystem& fonts);
    bool release(Point at, ui_paint::FontSystem& fonts);
    // A secondary click in the list: the row menu of the row under the point, or just "Refresh".
    bool secondary_press(Point at, ui_paint::FontSystem& fonts);
    // The wheel over the list scrolls it by three rows a notch.
    bool scroll(Point at, float delta);
    // 0 over the divider between the list and the detail (horizontal resize), else 2.
    std::uint8_t cursor_kind(Point at) const;
    // Both report whether the pane used the input; what it leaves is the host's.
    bool type(std::string_view text, ui_paint::FontSystem& fonts);
    // `type` has a use for text: the confirmation, the form or the focused filter holds the keys.
    bool takes_text() const { return confirm_ || form_.is_open() || filter_focused_; }
    bool key(FormKey key, ui_paint::FontSystem& fonts);
    // The text field whose caret shows: 1 the filter, 2 to 4 the form's fields; none without one.
    std::optional<std::uint8_t> caret_field() const {
        if (form_.focused_index() != 0) return static_cast<std::uint8_t>(1 + form_.focused_index());
        if (filter_focused_) return std::uint8_t{1};
        return std::nullopt;
    }
    // The blink's phase for that caret.
    void set_caret_visible(bool visible) {
        caret_visible_ = visible;
        form_.set_caret_visible(visible);
    }

    // Opens the create form as the two buttons do.
    void open_form(FormKind kind, ui_paint::FontSystem& fonts);
    // The user's selection: an id that is not listed changes nothing; a feed of the other kind
    // switches the list. Reported as a Select intent.
    void set_selection(std::optional<std::string> id);
    // The host reveals a feed, unreported; an id not listed yet waits for its row.
    bool select(std::optional<std::string> id, ui_paint::FontSystem& fonts);
    bool select_feed(const dataview::FeedAddress& address, ui_paint::FontSystem& fonts);
    // The create form for a subscription of this view.
    void open_form_with_view(const wire::ViewOffer& offer, ui_paint::FontSystem& fonts);

    std::vector<wire::WireIntent> take_intents() { return std::exchange(intents_, {}); }
    // A form seeded with a view (`open_form_with_view`) was cancelled without creating; taken once.
    bool take_seeded_form_closed() { return std::exchange(seeded_form_closed_, false); }

    const std::optional<std::string>& selected() const noexcept { return selected_; }
    const std::vector<FeedListRow>& display_rows() const noexcept { return display_rows_; }
    const std::optional<PendingConfirm>& confirmation() const noexcept { return confirm_; }
    const ui_core::Menu& menu() const noexcept { return menu_; }
    const WireForm& form() const noexcept { return form_; }
    WireForm& form() noexcept { return form_; }
    const WireDetail& detail() const noexcept { return detail_; }
    WireDetail& detail() noexcept { return detail_; }
    std::uint8_t segment() const noexcept { return static_cast<std::uint8_t>(segments_.selected.value_or(0)); }
    const std::string& banner() const noexcept { return banner_; }
    const Rect& list_rect() const noexcept { return list_rect_; }
    const table::TableState& table_state() const noexcept { return table_.state(); }
    const Rect& subscription_button() const noexcept { return new_subscription_.rect; }
    // Where a listed row (scrolled into the list's body) and an item of the open row menu
    // stand, for the host's state line.
    std::optional<Rect> row_rect(std::size_t row) const;
    std::optional<Rect> menu_item_rect(std::string_view id) const;
    bool dirty() const noexcept { return dirty_; }
    std::uint64_t input_generation() const noexcept { return input_generation_; }
    void clear_dirty() noexcept { dirty_ = false; }
    // One animation step: true when the pane must be painted again, because a row still glides or
    // something changed since the last step (which this step consumes).
    bool animate(float dt);
    bool animating() const noexcept { return animating_; }

private:
    struct NoticeRow {
        NoticeChip chip;
        std::vector<std::string> lines;  // the text wrapped beside its close button
        float top = 0.0f, height = 0.0f;
        Rect close{};
        bool hovered = false, pressed = false;
    };
    struct PaneButton {
        Rect rect{};
        bool hovered = false, pressed = false, active = false, enabled = true;
    };

    void apply_look(ui_paint::FontSystem& fonts);
    void measure_texts(ui_paint::FontSystem& fonts);
    void rebuild_rows(ui_paint::FontSystem& fonts);
    bool apply_selection(std::optional<std::string> id, bool report);
    bool move_selection(int step, ui_paint::FontSystem& fonts);
    void rebuild_detail(ui_paint::FontSystem& fonts);
    void layout_detail(ui_paint::FontSystem& fonts);
    std::array<float, 5> column_widths() const;
    // Writes the fitted widths of the named columns into the table's state, each only when it
    // differs from the stored one.
    void fit_columns();
    std::optional<std::size_t> row_at(Point at);
    // The handlers behind press, release, secondary_press and key, which count what they handle.
    bool press_inside(Point at, ui_paint::FontSystem& fonts);
    bool release_inside(Point at, ui_paint::FontSystem& fonts);
    bool secondary_press_inside(Point at, ui_paint::FontSystem& fonts);
    bool key_inside(FormKey key, ui_paint::FontSystem& fonts);
    void paint_confirm(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts);
    void confirm_publish(const std::string& id, ui_paint::FontSystem& fonts);
    void confirm_cancel(const std::string& id, ui_paint::FontSystem& fonts);
    void open_prompt(PendingConfirm purpose, ui_frames::PromptSpec spec, ui_paint::FontSystem& fonts);
    // The prompt's answer, when it gave one: button 1 sends the stored purpose; anything else drops it.
    void prompt_done(std::optional<ui_frames::PromptOutcome> outcome);
    void open_form_over(FormKind kind, const std::optional<wire::ViewOffer>& offer, ui_paint::FontSystem& fonts);
    void emit_form_outcomes();
    void run_menu_item(std::string_view id, ui_paint::FontSystem& fonts);
    void paint_menu(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts);

    wire::Look look_ = wire::Look::for_density(1);
    ui_splits::Segmented segments_{2};
    ui_edit::TextField filter_;
    bool filter_focused_ = false;
    bool caret_visible_ = true;
    table::Table table_;
    std::optional<FeedCellStyle> cell_style_;  // what the installed cell painters draw with
    std::vector<FeedListRow> display_rows_;
    PaneButton new_signal_, new_subscription_;
    bool seeded_form_closed_ = false;
    std::array<float, 2> button_widths_{};  // "New signal…", "New subscription…"
    WireDetail detail_;
    WireForm form_;
    std::optional<PendingConfirm> confirm_;  // the open prompt's purpose
    ui_frames::Prompt prompt_;
    std::optional<ui_frames::PromptTexts> prompt_texts_;  // shaped once per opening
    ui_core::Menu menu_;
    std::optional<std::string> menu_target_;
    ui_core::MenuMetrics menu_metrics_{};  // sized to the items when the menu opens
    bool menu_pressed_ = false;

    // The model mirror: copies, and the counters last seen.
    std::vector<feed_service::FeedEntry> rows_;
    std::vector<std::string> busy_;
    wire::ChannelLabels channel_labels_;
    std::vector<wire::ViewOffer> views_;
    std::unordered_map<std::string, std::string> next_runs_;
    const principals::Directory* directory_ = nullptr;
    std::optional<std::uint64_t> seen_entries_, seen_busy_, seen_inputs_, seen_notices_, seen_next_runs_,
        seen_connection_, seen_directory_gen_;
    bool refilter_ = true;
    std::string banner_;
    std::vector<NoticeRow> notices_;

    std::optional<std::string> selected_;
    std::optional<std::string> pending_select_;
    std::vector<wire::WireIntent> intents_;

    Rect bounds_{}, list_side_{}, detail_side_{}, list_rect_{};
    // The list side and the detail side, one hairline between them.
    ui_splits::Split split_;
    bool split_initialised_ = false;  // the fraction follows the look until the user moves the divider
    bool split_dragged_ = false;      // the user moved the divider: the look no longer resets it
    float list_width_ = 0.0f;         // the list side's width the columns were last fitted to
    std::optional<float> notice_wrap_;  // the width the notices' lines were wrapped to
    bool dirty_ = true;
    bool animating_ = false;
    float pixel_scale_ = 1.0f;
    std::uint64_t form_generation_ = 0;   // the create form's generation at the last frame
    std::uint64_t input_generation_ = 0;  // one more for every handled press, release, secondary click and key
    ui_edit::EditPaint edit_paint_;
    FrameLabels labels_;
};

}  // namespace velmar::wire_pane
