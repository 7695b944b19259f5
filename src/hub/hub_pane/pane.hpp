#pragma once
// The hub pane: the rail of sections and channels on the left, the selected channel's header,
// transcript, status strip and composer in the middle, and its members in a side panel on the
// right; the question card, the mention list and a notice float above. It changes nothing outside
// itself: every effect leaves as a `HubPaneOutput` the host drains after input and each frame.
//
//   HubPane pane(config);
//   pane.update(model);                  // after every model build
//   pane.tick(dt);                       // animations; true: repaint
//   pane.layout(rect, fonts, scale);     // once a frame, before painting
//   pane.paint(sink);
//   pane.paint_overlays(overlay_sink);   // a later pass, over every pane
//   host.apply(pane.take_outputs());     // the rail's actions of the frame come with them
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hub/hub/mention.hpp"
#include "hub/hub/metrics.hpp"
#include "hub/hub/model.hpp"
#include "hub/hub/pane_output.hpp"
#include "hub/hub_pane/composer.hpp"
#include "hub/hub_pane/dialogs.hpp"
#include "hub/hub_pane/glyphs.hpp"
#include "hub/hub_pane/header_strip.hpp"
#include "hub/hub_pane/member_list.hpp"
#include "hub/hub_pane/question_card.hpp"
#include "hub/hub_pane/rail.hpp"
#include "hub/hub_pane/transcript_view.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "hub/hub_pane/hub_theme.hpp"
#include "ui/ui_splits/split.hpp"

namespace velmar::hub_pane {

using ui_paint::Point;
using ui_paint::Rect;
using ui_paint::Rgba;

// What the host saves of the pane; it reads it again after a `ViewStateChanged`.
struct HubViewState {
    std::optional<std::uint64_t> selected;
    std::optional<float> composer_height;  // none: the composer sizes itself to its text
    float rail_fraction = 0.5f;
    float side_fraction = 0.25f;  // the side panel's share of what the rail leaves
    bool side_open = true;
    bool rail_open = true;
    friend bool operator==(const HubViewState&, const HubViewState&) = default;
};

// A press the transcript view took: whether the markdown view consumed it (a body, link, toggle
// or selection), and the item its body asked to open at once.
struct TranscriptPress {
    bool consumed = false;
    std::optional<std::uint64_t> opened;
};

// Who decides the shown channel: the rail, or the host pinning none or one channel.
enum class PinKind : std::uint8_t { kRail = 0, kNone = 1, kChannel = 2 };

struct HubPaneConfig {
    HubViewState view;
    PinKind pin = PinKind::kRail;
    std::uint64_t pin_channel = 0;
    bool has_rail = true;
    bool has_composer = true;
    bool has_side_panel = true;
    // Small hosts with their own title bar: no header strips, and a taller footer with a text
    // "Send" button.
    bool compact = false;
    // The registry that turns entries into item bodies; hosts of one hub may share one. None:
    // the pane makes its own, filled through `renderers()`.
    std::shared_ptr<ItemRenderers> item_kinds;
};

// The pane's colours, taken from the widget theme: the twelve its frame paints with, then the
// canvas, the side panel, the hover fill and the needs-you mark.
struct HubPaneLook {
    Rgba divider_colour, border_colour, fill_colour, send_off_colour, rail_colour, text_colour, label_colour,
        accent_colour, on_accent_colour, notice_text_colour, notice_fill_colour, notice_border_colour;
    Rgba canvas, side, hover, needs_you;
    static HubPaneLook from_theme(const ui_paint::Theme& theme);
};

class HubPane {
public:
    static constexpr float kMinComposer = 36.0f;
    static constexpr float kStatusHeight = 26.0f;
    static constexpr float kFooterHeight = 36.0f;
    static constexpr float kSplitSeconds = 0.28f;
    static constexpr float kNoticeFade = 0.25f;

    explicit HubPane(HubPaneConfig config = {},
                     hub::HubMetrics metrics = hub::HubMetrics::preset(hub::HubTextSize::kMedium));

    // The pane's colours, its rail's and its question card's come from the widget theme.
    // `dark` and `base` are the host's choice of the pane's mode and base colour; without them the
    // theme's own light test and background decide.
    void set_theme(const ui_paint::Theme& theme, markdown::StyleHandle style, std::optional<bool> dark = std::nullopt,
                   std::optional<ui_paint::Linear> base = std::nullopt);
    // The style the transcript's markdown bodies share.
    const markdown::StyleHandle& markdown_style() const { return style_; }
    void set_metrics(const hub::HubMetrics& metrics);
    // After a change of fonts or look: the composer, the cards, the strip, the lists and the
    // dialogs shape their texts again and every transcript item is measured again.
    void invalidate_layout(ui_paint::FontSystem& fonts);
    ItemRenderers& renderers() { return *item_kinds_; }
    // The glyphs transcript bodies draw by code; the host installs them as its sink's delegate.
    TranscriptTheme& glyphs() { return glyphs_; }
    const HubTheme& hub_theme() const { return hub_theme_; }
    // The cell the message bodies read the look's letter colour from; follows every set_theme.
    BodyInkCell inks() const { return inks_; }

    // Folds a fresh model in; the model may be dropped afterwards.
    void update(const hub::HubModel& model);
    // Pins the shown channel (hosts of one fixed channel); a pin kRail does nothing.
    void select(PinKind kind, std::uint64_t channel = 0);
    // The rail's choice; ignored while the selection is pinned.
    void set_selected(std::optional<std::uint64_t> channel);
    // A notice over the transcript's foot until dismissed; none fades the current one out.
    void set_notice(std::optional<std::string> text);
    // Outputs wait for the host to take them.
    std::size_t pending_outputs() const noexcept { return outputs_.size(); }
    // Takes the read marks among the outputs waiting, leaving the rest in their order.
    std::vector<hub::HubPaneOutput> take_read_marks();
    // Advances the splits, the notice fade and the status dots; true while anything moves.
    bool tick(float dt);
    // Lays the parts out in the pane rectangle, then prepares the frame at the host's device
    // pixel scale (device pixels per logical pixel).
    void layout(const Rect& rect, ui_paint::FontSystem& fonts, float scale);
    // The frame's labels (shaped when missing, fitted to this frame's widths), the parts' text
    // measurement and the splits' pixel scale. `layout` runs it; a host that changes only the
    // scale may call it alone.
    void prepare(ui_paint::FontSystem& fonts, float scale = 1.0f);
    // Drops the pane's shaped labels; the next `prepare` shapes them again. A notice stays up.
    void drop_labels();
    void paint(ui_paint::PaintSink& sink) const;
    // The current channel's transcript; `paint` draws it first, under the header strip, since
    // the bodies' coded glyphs take no clip.
    void paint_transcript(ui_paint::PaintSink& sink) const;
    // The question card, the notice and the mention list float over the pane: the host paints
    // them in a pass after every pane's, so that no text below shows through them.
    void paint_overlays(ui_paint::PaintSink& sink) const;

    // Pointer input. A press starts a split or composer drag, or goes to the first part under
    // it; the release completes it (clicks count where they are released over the pressed part).
    bool pointer_moved(Point at);
    // Present when the press reached the current transcript view: the view's answer to it.
    std::optional<TranscriptPress> pointer_pressed(Point at);
    void pointer_dragged(Point at);
    // The transcript view's leftover event: none, the handled marker (kConsumed; a click on an
    // item, which emits `Inspect`, gives it too), or a link's target, which opens no inspector.
    markdown::ViewClick pointer_released();
    void cancel_pointer();
    void scroll(Point at, float delta);
    void toggle_rail();
    void toggle_side_panel();
    // A secondary click: closes an open dialog, or opens the channel menu of the rail row under
    // the point. True when it did either.
    bool open_context_menu(Point at);
    // The host's own items at the head of a channel's menu.
    void set_menu_extras(std::uint64_t channel, std::vector<hub::MenuExtra> extras);
    // The rail's channel row under the point, while the rail is shown: the host builds its
    // extra menu items from it.
    std::optional<RailChannelHit> rail_row_at(Point at);

    // The composer's keys: typed text (a lone tab takes the highlighted mention), Enter (Shift:
    // a line break), backspace, Up and Down over the mention list or the question's choices,
    // and Escape, which clears a highlighted choice, then closes the mention list.
    void insert_text(std::string_view text);
    void key_enter(bool shift = false);
    void backspace();
    void delete_forward();
    void select_all();
    // Up and Down move through an open mention list, or through the question's choices while the
    // composer is blank; other motions, and every motion with Shift, move the caret.
    void move_cursor(ui_edit::Motion motion, bool shift = false);
    void arrow(int step) { move_cursor(step < 0 ? ui_edit::Motion::Up : ui_edit::Motion::Down); }
    std::optional<std::string> copy() const;
    std::optional<std::string> cut();
    bool key_escape();
    // Whether Escape has something to do here: a choice highlighted from the keyboard, the
    // mention popup, or an open dialog. The host reports the key used only then.
    bool wants_escape() const { return card_.highlighted() || mentions_.open() || dialogs_.any_open(); }
    bool can_send() const;
    // A menu, dialog, mention list or drag is under way: the pane is not idle.
    bool interaction_open() const { return dialogs_.any_open() || !mentions_.rows().empty() || press_ != Press::kNone; }
    // A dialog, menu or the mention list floats over the hub; a press elsewhere closes it.
    bool popup_open() const { return dialogs_.any_open() || mentions_.open(); }
    // Closes what floats; true when something did.
    bool close_popups();
    // That, or an unsent draft: Escape has something to close.
    bool is_busy() const { return interaction_open() || !composer_.blank(); }
    // The host's focus: the caret shows only while both the window and the composer have it.
    void set_focus(bool window_focused, bool composer_focused);
    // Bumped whenever the composer's or a dialog field's text or caret may have changed.
    std::uint64_t edit_revision() const noexcept { return edit_revision_; }
    // The composer's caret as the host blinks it: a key that changes with every edit and caret
    // move (the edit revision) while the composer holds the focus and no dialog covers it.
    std::optional<std::uint64_t> caret_owner() const;
    // Typed text has a place to go: an open dialog's field, or the composer.
    bool takes_text() const { return dialogs_.any_open() || has_composer_; }
    void show_caret(bool visible) { caret_lit_ = visible; }

    std::vector<hub::HubPaneOutput> take_outputs();
    const HubViewState& view_state() const noexcept { return view_; }
    std::optional<std::uint64_t> selected() const noexcept { return selected_; }
    PinKind pin_kind() const noexcept { return pin_; }
    const hub::HubMetrics& metrics() const noexcept { return metrics_; }
    // Over a shown divider (within 4.5 px) while no dialog is open: the host's resize cursor.
    bool over_divider(Point at) const;
    // The channel the host's next model should select: the pinned one, or the rail's choice.
    std::optional<std::uint64_t> wanted_selection() const noexcept {
        if (pin_ == PinKind::kChannel) return pin_channel_;
        if (pin_ == PinKind::kNone) return std::nullopt;
        return view_.selected;
    }
    std::string composer_text() const { return composer_.text(); }
    const hub::MentionPopup& mentions() const noexcept { return mentions_; }
    const TranscriptView* transcript() const;
    TranscriptView* transcript_mut();
    const HubRail& rail() const { return rail_; }
    const QuestionCard& card() const { return card_; }
    const HeaderStrip& header() const { return header_; }
    const MemberList& member_list() const { return member_list_; }
    const HubDialogs& dialogs() const { return dialogs_; }
    // The "…" button at the right of the rail header; nowhere while the rail is hidden.
    Rect more_button_rect() const;

    // Geometry of the last layout; a rail or side panel rectangle only while it is shown.
    std::optional<Rect> rail_rect() const;
    std::optional<Rect> side_rect() const;
    Rect rail_divider_rect() const { return rail_split_.divider_rect(); }
    Rect side_divider_rect() const { return side_split_.divider_rect(); }
    const Rect& transcript_rect() const { return transcript_rect_; }
    const Rect& composer_rect() const { return box_rect_; }
    const Rect& handle_rect() const { return handle_rect_; }
    const Rect& send_button_rect() const { return send_rect_; }
    std::optional<Rect> notice_rect() const;
    // Where the mention popup opens: above the composer, at the caret.
    Rect mention_rect() const;
    const std::string& notice_text() const noexcept { return notice_text_; }
    // The header strip's parts over the rail, the transcript column and the side panel.
    Rect rail_header_rect() const;
    Rect middle_header_rect() const;
    std::optional<Rect> side_header_rect() const;

private:
    struct ComposerDrag {
        float start_y = 0.0f;
        float start_height = 0.0f;
        std::optional<float> start_user_height;
    };
    enum class Press : std::uint8_t {
        kNone, kMentions, kDialogs, kRailSplit, kSideSplit, kComposer, kComposerText, kSend, kCard, kRail, kMembers,
        kTranscript
    };

    void push(hub::HubPaneOutput::Change change) { outputs_.push_back(hub::HubPaneOutput{std::move(change)}); }
    void push_change(hub::HubChange change);
    void view_changed() { outputs_.push_back(hub::HubPaneOutput{hub::HubPaneOutput::ViewStateChanged{}}); }
    void draft_changed();
    // At the head of every tick: saves the text of the channel left and shows the new one's draft.
    void follow_drafts();
    void refresh_mentions();
    Rect inner_box() const;
    void accept_mention(const std::string& handle);
    void submit();
    void answer(std::optional<std::string> choice, std::optional<std::string> text);
    void end_drags();
    void apply(DialogAction action);
    std::vector<RemovableSection> removable_sections() const;
    void take_rail_actions();
    // Reports the items the user opened or closed in the shown transcript, each once.
    void emit_item_states();
    void lay_out_parts();
    float composer_height();
    bool rail_shown() const { return has_rail_ && rail_split_.first_size() > 0.5f; }
    bool side_shown() const { return has_side_panel_ && side_split_.second_rect().width > 0.5f; }
    void prepare_mentions(ui_paint::FontSystem& fonts);
    void prepare_notice(ui_paint::FontSystem& fonts);
    void paint_rail(ui_paint::PaintSink& sink) const;
    void paint_composer(ui_paint::PaintSink& sink) const;
    void paint_side(ui_paint::PaintSink& sink) const;
    void paint_mentions(ui_paint::PaintSink& sink) const;
    void paint_notice(ui_paint::PaintSink& sink) const;

    HubViewState view_;
    PinKind pin_;
    std::uint64_t pin_channel_;
    bool has_rail_, has_composer_, has_side_panel_, compact_;
    float header_height() const { return compact_ ? 0.0f : metrics_.header_height; }
    float footer_height() const { return compact_ ? metrics_.button_height + 2 * metrics_.footer_pad : kFooterHeight; }
    hub::HubMetrics metrics_;
    HubPaneLook look_{};
    ui_paint::Theme theme_ = ui_paint::Theme::light();
    TranscriptTheme glyphs_ = TranscriptTheme::from_palette(ui_paint::Theme::light());
    std::shared_ptr<BodyInks> inks_ = std::make_shared<BodyInks>();
    HubTheme hub_theme_ = HubTheme::from_palette(ui_paint::Theme::light(), false, ui_paint::Theme::light().background);
    markdown::StyleHandle style_;
    std::shared_ptr<ItemRenderers> item_kinds_;

    std::vector<hub::MemberRow> members_;
    std::optional<std::uint64_t> selected_;
    std::unordered_map<std::uint64_t, TranscriptView> views_;  // one a channel once shown
    HubRail rail_;
    QuestionCard card_;
    HeaderStrip header_;
    MemberList member_list_;
    // Painting a dialog updates its button states and shaping caches, nothing the pane reads.
    mutable HubDialogs dialogs_;
    std::unordered_map<std::uint64_t, std::vector<hub::MenuExtra>> menu_extras_;
    std::optional<std::string> section_path_;  // of the shown channel, when not its kind's own
    // Drafts follow the channel at the next tick: the composer's text is saved for the channel
    // it was typed in (`draft_owner_`) and the new channel's draft (`draft_in_`) is shown.
    std::optional<std::uint64_t> draft_owner_;
    std::optional<std::string> draft_in_;
    bool selection_changed_ = false;
    Composer composer_;
    bool window_focused_ = true, composer_focused_ = false;
    bool caret_lit_ = true;  // the host's blink phase
    bool composer_selecting_ = false;
    std::uint64_t edit_revision_ = 0;
    hub::MentionPopup mentions_;
    std::uint8_t agent_status_ = 0;  // 0 idle, 1 processing, 2 waiting for the user
    float dots_clock_ = 0.0f;
    std::string notice_text_;
    float notice_shown_ = 0.0f, notice_target_ = 0.0f;
    bool notice_close_hover_ = false;  // the pointer is over a notice a press would dismiss
    std::vector<hub::HubPaneOutput> outputs_;

    ui_splits::Split rail_split_, side_split_;
    Press press_ = Press::kNone;
    Point last_pointer_{-10000.0f, -10000.0f};
    std::optional<ComposerDrag> composer_drag_;
    std::unordered_set<std::uint64_t> expanded_;  // the model's, changed here when the user toggles
    Rect rect_{}, middle_{}, transcript_area_{}, transcript_rect_{}, status_rect_{}, handle_rect_{}, box_rect_{},
        footer_rect_{}, send_rect_{};
    ui_paint::FontSystem* fonts_ = nullptr;
    // The pane's own labels, shaped once by `prepare` and kept until `drop_labels`.
    struct PaneLabels {
        std::optional<ui_paint::Label> send, message_hint, reply_hint, processing, waiting, close, notice;
    };
    PaneLabels labels_;
    // The mention popup's rows ("@handle", name), shaped for the handles in `label_handles_`.
    std::vector<std::pair<ui_paint::TextBuffer, ui_paint::TextBuffer>> mention_labels_;
    std::vector<std::string> label_handles_;
    bool dots_shown_ = false;  // the agent is busy and there is a composer to show it over
};

// The rail's sizes as the pane's metrics carry them for the table widget.
RailMetrics rail_metrics(const hub::HubTableSizes& sizes);

}  // namespace velmar::hub_pane
