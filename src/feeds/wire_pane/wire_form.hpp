#pragma once
// The create form of the feeds pane: a sheet over the pane that creates a signal (a topic on a
// channel that fires on a cron schedule) or a subscription (a data view published to a channel,
// live or on a schedule). It keeps its fields valid as the user types: the cron text is checked
// for its shape and for each field's range and described in words, the schedule presets follow
// the text, and a topic that the channel already carries is warned about. "Create" queues the
// request in the outbox; the pane turns it into the model's intent.
//
//   form.open(FormKind::kSignal, channels, views, model.entries, fonts);
//   form.layout(pane_rect);
//   form.press(at); form.release(at);  form.key(FormKey::kEnter, fonts);
//   for (FormOutcome& outcome : form.take_outcomes()) ...;
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "feeds/feed_service/publication.hpp"
#include "feeds/wire_pane/shaped_text.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_edit/edit_paint.hpp"
#include "ui/ui_edit/text_field.hpp"
#include "ui/ui_frames/float_window.hpp"
#include "ui/ui_lists/combo_box.hpp"
#include "ui/ui_splits/segmented.hpp"

namespace velmar::wire_pane {

using ui_paint::Point;
using ui_paint::Rect;

enum class FormKind : std::uint8_t { kSignal, kSubscription };
enum class PublishMode : std::uint8_t { kLive = 0, kOnSchedule = 1 };
enum class FormKey : std::uint8_t { kBackspace, kDelete, kEnter, kEscape, kUp, kDown, kTab, kHome, kEnd, kLeft, kRight };

struct ChannelChoice {
    std::string id;
    std::string name;
};
struct ViewChoice {
    std::string group;
    std::string name;
    dataview::DataViewSpec spec;
    bool schedule_only = false;
    bool same_view(const ViewChoice& other) const { return group == other.group && name == other.name; }
};

struct FormOutcome {
    struct Cancelled {
        bool seeded = false;  // the form had been opened with a view chosen for it
    };
    std::variant<feed_service::NewSignal, feed_service::NewSubscription, Cancelled> value;
};

// (label, cron expression), in segment order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kSchedulePresets = {{
    {"Every minute", "0 * * * * ?"},
    {"Every hour", "0 0 * * * ?"},
    {"Every day", "0 0 0 * * ?"},
    {"Every weekday", "0 0 9 ? * MON-FRI"},
    {"Monthly", "0 0 0 1 * ?"},
}};
inline constexpr std::string_view kDefaultCron = "0 0 0 * * ?";
inline constexpr std::string_view kTopicPlaceholder = "The topic each event carries";
inline constexpr std::string_view kDescriptionPlaceholder = "What the triggered agent sees";

// The form's sizes for a text size setting of 0, 1 or 2.
struct FormMetrics {
    float caption_size = 13, caption_line = 18, hint_size = 11, hint_line = 14;
    float field_size = 14, field_line = 20;
    float control_height = 28, row_gap = 8, status_gap = 4, button_gap = 16;
    float caption_width = 110, form_width = 520, button_pad = 12, preset_pad = 6, icon_size = 14;

    static FormMetrics for_density(std::uint64_t density);
    // Exact float comparison: a NaN never equals, so a look holding one is always adopted again.
    friend bool operator==(const FormMetrics&, const FormMetrics&) = default;
};

class WireForm {
public:
    explicit WireForm(ui_paint::FontSystem& fonts);

    void open(FormKind kind, std::vector<ChannelChoice> channels, std::vector<ViewChoice> views,
              std::span<const feed_service::FeedEntry> existing, ui_paint::FontSystem& fonts);
    // A subscription with `view` chosen; the view goes first in the list when it is not there.
    void open_for_view(ViewChoice view, std::vector<ChannelChoice> channels, std::vector<ViewChoice> views,
                       std::span<const feed_service::FeedEntry> existing, ui_paint::FontSystem& fonts);
    void cancel();
    void submit();

    // Choices as the pointer makes them; each revalidates.
    void choose_channel(std::optional<std::size_t> index);
    void choose_view(std::optional<std::size_t> index);
    void choose_publish(PublishMode mode);
    void choose_preset(std::size_t index, ui_paint::FontSystem& fonts);

    // Typed text goes to the focused field.
    void type(std::string_view text, ui_paint::FontSystem& fonts);
    void key(FormKey key, ui_paint::FontSystem& fonts);

    // A new look: the fields take its styles, the texts are shaped again and an open form is
    // validated afresh. The same look again does nothing.
    void set_look(const FormMetrics& metrics, ui_paint::FontSystem& fonts);
    // Fonts changed under the same look: the fields and texts are shaped again.
    void restyle(ui_paint::FontSystem& fonts);
    // The texts are shaped afresh (a text reshape, or an opening): labels and the lists' rows.
    void relabel(ui_paint::FontSystem& fonts);
    void layout(const Rect& host, ui_paint::FontSystem& fonts);
    bool hover(Point at);
    // A wheel turn of `delta` notches over the open channel or view list moves it three rows a
    // notch; true when the list moved.
    bool scroll(Point at, float delta);
    // A title-bar drag ends where it is (the pointer left the pane).
    void end_move() noexcept { window_.end_drag(); }
    // Steps the opening or closing by `dt` seconds; true while the window still fades.
    bool advance(float dt);
    // Device pixels a point, for the divider under the title bar.
    void set_pixel_scale(float scale) noexcept { pixel_scale_ = scale; }
    bool press(Point at, ui_paint::FontSystem& fonts);
    bool release(Point at, ui_paint::FontSystem& fonts);
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts);
    // The open channel or view list, in a pass over the form's own.
    void paint_lists(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts);

    std::vector<FormOutcome> take_outcomes() { return std::exchange(outbox_, {}); }

    bool is_open() const noexcept { return open_; }
    std::optional<FormKind> kind() const noexcept { return kind_; }
    bool create_enabled() const noexcept { return create_enabled_; }
    std::optional<std::size_t> preset() const noexcept { return presets_.selected; }
    const std::string& cron_description() const noexcept { return cron_description_; }
    const std::string& cron_error() const noexcept { return cron_error_; }
    const std::string& warning() const noexcept { return warning_; }
    std::string cron_text() const { return cron_.text(); }
    std::optional<std::size_t> channel() const noexcept { return channel_.current; }
    const std::vector<ViewChoice>& views() const noexcept { return views_; }
    PublishMode publish() const noexcept { return static_cast<PublishMode>(publish_.selected.value_or(0)); }
    const Rect& window() const noexcept { return frame_; }
    // Texts shaped since the form was made: layout and look changes shape, painting never does.
    std::uint64_t shaped_count() const noexcept { return shaped_count_; }
    bool any_hover() const noexcept {
        return create_hovered_ || cancel_hovered_ || channel_hovered_ || view_hovered_ || window_.close_button.hovered ||
               publish_.hovered || presets_.hovered || (open_combo() != nullptr && open_combo()->highlighted());
    }
    const Rect& channel_box() const noexcept { return channel_.anchor; }
    const Rect& view_box() const noexcept { return view_.anchor; }
    // The open channel or view list's frame; empty while no list is open.
    Rect open_list() const noexcept;
    bool wants_keyboard() const noexcept { return open_ && focus_ != Focus::kNone; }
    // The text field that has the keyboard (1 topic, 2 description, 3 schedule); 0 with none.
    // Moves on every opening, closing, press, release, key, typed text and hover change.
    std::uint64_t generation() const noexcept { return generation_; }
    std::uint8_t focused_index() const noexcept { return wants_keyboard() ? static_cast<std::uint8_t>(focus_) : 0; }
    // The blink's phase for the focused field's caret, set by the host.
    void set_caret_visible(bool visible) noexcept { caret_visible_ = visible; }

private:
    enum class Focus : std::uint8_t { kNone, kTopic, kDescription, kCron };
    enum class Row : std::uint8_t { kView, kChannel, kTopic, kDescription, kPublish, kPresets, kCron };
    enum class Pressed : std::uint8_t { kNone, kChannelBox, kViewBox, kCreate, kCancel, kClose };
    // A picker's options as its list shows them; each row is as high as a control plus 4.
    struct Options {
        float height = 32;
        std::vector<std::string> names;
        float row_height() const { return height; }
        std::string_view label(std::size_t option) const { return names[option]; }
    };
    using Picker = ui_lists::ComboBox<Options>;

    void revalidate();
    void apply_view();
    void close();
    bool schedule_shown() const;
    std::vector<Row> rows() const;
    ui_edit::TextField* focused_field();
    // The picker whose list is open, if any; opening one closes the other.
    Picker* open_combo() noexcept;
    const Picker* open_combo() const noexcept;
    void open_picker(Picker& picker, ui_paint::FontSystem& fonts);
    // A pick in a list: the channel revalidates, the view adapts the publish modes.
    void picked(const Picker& picker, const ui_lists::ComboPick& pick);
    void paint_box(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& rect, const ShapedText& text,
                   bool pressed, bool hovered) const;
    void paint_placeholder(ui_paint::PaintSink& sink, const ui_edit::TextField& field, const ShapedText& text,
                           ui_paint::Rgba ink) const;
    void shift(float dx, float dy);
    // The eased opening, 0 to 1.
    float opened() const noexcept {
        const float t = window_.progress;
        return (3.0f - 2.0f * t) * t * t;
    }
    // Measured once a metrics or font change; layout only adds the numbers up.
    void measure_texts(ui_paint::FontSystem& fonts);
    // The texts that follow the fields (status, warning, chosen options, list rows), shaped again
    // where they changed; layout runs it, so painting only reads them.
    void shape_texts(ui_paint::FontSystem& fonts);
    void shape(ShapedText& text, std::string_view wanted, float size, float line, std::uint16_t weight,
               ui_paint::FontSystem& fonts) {
        if (text.set(wanted, size, line, weight, fonts)) ++shaped_count_;
    }

    FormMetrics metrics_;
    std::optional<FormKind> kind_;
    bool open_ = false;
    bool seeded_ = false;  // opened by `open_for_view`
    std::vector<ChannelChoice> channels_;
    std::vector<ViewChoice> views_;
    std::vector<feed_service::FeedEntry> existing_;
    ui_edit::TextField topic_, description_, cron_;
    // The pickers keep the chosen index (`current`), the box rectangle (`anchor`) and the open
    // list; their options live apart so that the boxes keep their address when the form moves.
    std::unique_ptr<Options> channel_options_ = std::make_unique<Options>();
    std::unique_ptr<Options> view_options_ = std::make_unique<Options>();
    Picker channel_, view_;
    ui_edit::EditPaint list_field_look_;  // the kit's list painter asks for one; the lists have no filter
    ui_splits::Segmented publish_{2}, presets_{kSchedulePresets.size()};
    Focus focus_ = Focus::kTopic;
    bool caret_visible_ = true;
    std::string cron_description_, cron_error_, warning_;
    std::vector<std::string> warning_lines_;  // the warning wrapped to the window
    std::string wrapped_warning_;
    float wrapped_width_ = -1;
    std::array<float, 2> button_widths_{};  // "Create", "Cancel"
    bool measured_ = false;
    bool create_enabled_ = false;
    std::vector<FormOutcome> outbox_;

    Pressed pressed_ = Pressed::kNone;
    bool create_hovered_ = false, cancel_hovered_ = false;
    bool channel_hovered_ = false, view_hovered_ = false;
    std::uint64_t generation_ = 0;  // one more for every change of the form's state
    float pixel_scale_ = 1.0f;
    // Centred, moved by its title bar, closed by its button, never resized; it keeps the opening
    // and closing progress and the user's move.
    ui_frames::FloatWindow window_ = ui_frames::FloatWindow::new_centered("", 520, 400);

    Rect host_{}, frame_{}, close_{}, create_rect_{}, cancel_rect_{}, status_{}, warning_rect_{};
    std::vector<std::pair<Row, Rect>> row_rects_;  // the shown rows, top to bottom
    std::array<ui_edit::EditPaint, 3> edit_paints_;  // one a field: each keeps its shaped rows

    // Shaped by measure_texts (the look's texts) and shape_texts (those that follow the fields).
    std::uint64_t shaped_count_ = 0;
    std::array<ShapedText, 6> caption_labels_;  // by row: "Data view" .. "Schedule"
    std::array<ShapedText, 2> publish_labels_;
    std::array<ShapedText, kSchedulePresets.size()> preset_labels_;
    ShapedText title_label_, pick_label_, cancel_label_, create_label_;
    std::array<ShapedText, 2> placeholder_labels_;  // topic, description
    ShapedText status_label_, channel_text_, view_text_;
    std::vector<ShapedText> warning_labels_, list_labels_;
};

}  // namespace velmar::wire_pane
