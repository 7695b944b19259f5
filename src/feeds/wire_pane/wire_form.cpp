/*
 * Holds the state of the form that creates a signal or a subscription, from opening to the outcome
 * it leaves in the outbox. Opening loads the choices and resets the fields. Typing, picks and
 * presets then change the raw inputs, and one validation pass derives the schedule text, the
 * warning and whether creating is allowed. Submitting relies on the result of that pass, so a path
 * that changes an input has to run it afterwards. While a picker's list is open it takes the
 * keyboard, ahead of the form's own keys and the focused field.
 */
#include "feeds/wire_pane/wire_form.hpp"

#include <algorithm>

#include "base/unicode.hpp"
#include "feeds/feed_service/cron_expr.hpp"
#include "feeds/feed_service/feed_summary.hpp"
#include "feeds/wire_pane/pane_shapes.hpp"
#include "paint/ui_paint/widgets.hpp"

namespace velmar::wire_pane {
namespace {

using feed_service::CronExpr;

// Validation and submission both read the fields through this, so the text that was checked is the
// text that is sent.
std::string trimmed(const ui_edit::TextField& field) { return std::string(unicode::trim(field.text())); }

// With everything selected, one backspace removes the whole text; an empty replacement stops
// there, leaving the field empty.
void replace_text(ui_edit::TextField& field, std::string_view text, ui_paint::FontSystem& fonts) {
    field.edit.select_all(fonts);
    field.edit.backspace(fonts);
    if (!text.empty()) field.insert_text(text, fonts);
}

// The fields differ only in font family; their sizes come from the metrics, so a new look reaches
// them by building the style again.
ui_edit::FieldStyle field_style(const FormMetrics& metrics, std::string family) {
    ui_edit::FieldStyle style;
    style.family = std::move(family);
    style.font_size = metrics.field_size;
    style.line_height = metrics.field_line;
    style.height = metrics.control_height;
    return style;
}

// The open list of either picker is at most this high.
constexpr float kListHeight = 220.0f;

}  // namespace

// The numbers are matched to the members by position, so reordering or inserting a member of
// FormMetrics shifts them. Density 0 gives the small set, 1 the member defaults, and anything else
// the large one: 2 and 7 look the same.
FormMetrics FormMetrics::for_density(std::uint64_t density) {
    FormMetrics small{12, 16, 10, 13, 12.5f, 18, 26, 7, 3, 14, 96, 460, 11, 5, 12};
    FormMetrics large{14, 20, 12, 16, 16, 23, 30, 9, 5, 18, 124, 580, 14, 7, 16};
    return density == 0 ? small : density == 1 ? FormMetrics{} : large;
}

// These initialisers read metrics_ and dereference both option lists, and members are initialised
// in declaration order, so those three must be declared before the fields and pickers.
WireForm::WireForm(ui_paint::FontSystem& fonts)
    : topic_(std::string(kTopicPlaceholder), "", ui_edit::printable_char, field_style(metrics_, "sans-serif"), fonts),
      description_(std::string(kDescriptionPlaceholder), "", ui_edit::printable_char, field_style(metrics_, "sans-serif"),
                   fonts),
      cron_("", kDefaultCron, ui_edit::printable_char, field_style(metrics_, "monospace"), fonts),
      channel_(*channel_options_, field_style(metrics_, "sans-serif"), {kListHeight, false}, 0),
      view_(*view_options_, field_style(metrics_, "sans-serif"), {kListHeight, false}, 0) {
    publish_.set_selected(0);
    presets_.set_selected(2);
    window_.resize_edges = ui_frames::ResizeEdges::None;
}

// Fills the form afresh, whatever the last use left in it. The existing feeds are copied, so the
// caller's span need not outlive the call. Validation comes last because it reads the kind, the
// choices and the fields set before it.
void WireForm::open(FormKind kind, std::vector<ChannelChoice> channels, std::vector<ViewChoice> views,
                    std::span<const feed_service::FeedEntry> existing, ui_paint::FontSystem& fonts) {
    kind_ = kind;
    open_ = true;
    ++generation_;
    // Every opening starts centred.
    window_.custom_position.reset();
    window_.end_drag();
    window_.close_button.hovered = false;
    window_.open();
    channel_hovered_ = view_hovered_ = false;
    existing_.assign(existing.begin(), existing.end());
    channels_ = std::move(channels);
    views_ = std::move(views);
    channel_options_->names.clear();
    for (const ChannelChoice& choice : channels_) channel_options_->names.push_back(choice.name);
    view_options_->names.clear();
    for (const ViewChoice& choice : views_) view_options_->names.push_back(choice.group + " › " + choice.name);
    // The old picks index the previous lists and could lie past the end of the new ones, so they
    // are dropped before validation uses them as indexes.
    for (Picker* picker : {&channel_, &view_}) {
        picker->close_list();
        picker->current.reset();
    }
    channel_.option_count = channels_.size();
    view_.option_count = views_.size();
    // Cleared on each opening; open_for_view sets it again once this returns.
    seeded_ = false;
    // A single channel leaves nothing to decide and is picked at once; with none or several the
    // pick stays empty and creating stays disabled.
    if (channels_.size() == 1) channel_.current = 0;
    replace_text(topic_, "", fonts);
    replace_text(description_, "", fonts);
    replace_text(cron_, kDefaultCron, fonts);
    // A schedule-only view in the last use may have switched the first segment off.
    publish_.segment_enabled = {true, true};
    publish_.set_selected(0);
    focus_ = Focus::kTopic;
    pressed_ = Pressed::kNone;
    create_hovered_ = cancel_hovered_ = false;
    for (ui_splits::Segmented* segments : {&publish_, &presets_}) {
        segments->hovered.reset();
        segments->pressed.reset();
    }
    relabel(fonts);
    revalidate();
}

// Opens a subscription with the given view already picked. A view missing from the list is put in
// front: D with A, B, C gives D, A, B, C and index 0, while B is simply found at index 1. The pick
// must follow open, which clears both pickers and the seeded mark.
void WireForm::open_for_view(ViewChoice view, std::vector<ChannelChoice> channels, std::vector<ViewChoice> views,
                             std::span<const feed_service::FeedEntry> existing, ui_paint::FontSystem& fonts) {
    auto found = std::ranges::find_if(views, [&](const ViewChoice& other) { return other.same_view(view); });
    std::size_t index = static_cast<std::size_t>(found - views.begin());
    if (found == views.end()) {
        views.insert(views.begin(), std::move(view));
        index = 0;
    }
    open(FormKind::kSubscription, std::move(channels), std::move(views), existing, fonts);
    seeded_ = true;
    choose_view(index);
}

// Reports nothing itself: cancel and submit each add their own outcome to the outbox. The fields
// keep their text until the next opening replaces it.
void WireForm::close() {
    open_ = false;
    ++generation_;
    channel_.close_list();
    view_.close_list();
    focus_ = Focus::kNone;
    pressed_ = Pressed::kNone;
    // The window fades out under the pointer: none of its marks may stay lit meanwhile.
    create_hovered_ = cancel_hovered_ = channel_hovered_ = view_hovered_ = false;
    for (ui_splits::Segmented* segments : {&publish_, &presets_}) {
        segments->hovered.reset();
        segments->pressed.reset();
    }
    window_.close();
}

// The outcome tells whether the form was opened for a particular view. A second call finds the
// form closed and adds nothing.
void WireForm::cancel() {
    if (!open_) return;
    close();
    outbox_.push_back({FormOutcome::Cancelled{seeded_}});
}

// Trusts create_enabled_ from the last validation but checks the indexes again before using them.
// A refused submit leaves the form open with its contents; a successful one queues a single
// outcome and closes, so a repeated Enter does nothing.
void WireForm::submit() {
    const std::optional<std::size_t> chosen = channel_.current;
    if (!open_ || !create_enabled_ || !chosen || *chosen >= channels_.size()) return;
    const std::string& channel = channels_[*chosen].id;
    if (kind_ == FormKind::kSignal) {
        outbox_.push_back({feed_service::NewSignal{channel, trimmed(topic_), trimmed(description_), trimmed(cron_)}});
    } else {
        const std::optional<std::size_t> view_index = view_.current;
        if (!view_index || *view_index >= views_.size()) return;
        const ViewChoice& view = views_[*view_index];
        // Stays empty for a live subscription, even though the hidden schedule field still holds
        // text.
        std::optional<std::string> cron;
        if (publish() == PublishMode::kOnSchedule) cron = trimmed(cron_);
        outbox_.push_back({feed_service::NewSubscription{channel, trimmed(topic_), view.spec, std::move(cron),
                                                         view.schedule_only}});
    }
    close();
}

// An index past the end counts as no choice: with three channels, 3 clears the pick. Validation
// indexes channels_ with this value unchecked, so the bound has to be kept here.
void WireForm::choose_channel(std::optional<std::size_t> index) {
    channel_.current = index && *index < channels_.size() ? index : std::nullopt;
    revalidate();
}

void WireForm::choose_view(std::optional<std::size_t> index) {
    view_.current = index && *index < views_.size() ? index : std::nullopt;
    apply_view();
}

// A schedule-only view turns the live segment off and moves the selection to the schedule. Picking
// an ordinary view later enables live again but leaves the schedule selected.
void WireForm::apply_view() {
    const std::optional<std::size_t> view = view_.current;
    const bool live_allowed = !view || !views_[*view].schedule_only;
    publish_.segment_enabled = {live_allowed, true};
    if (!live_allowed) {
        if (publish_.hovered == 0) publish_.hovered.reset();
        if (publish_.pressed == 0) publish_.pressed.reset();
        publish_.set_selected(1);
    }
    revalidate();
}

// The mode's numeric value doubles as the segment index. A mode whose segment is off is ignored,
// which keeps live out of reach for a schedule-only view.
void WireForm::choose_publish(PublishMode mode) {
    if (!publish_.segment_on(static_cast<std::size_t>(mode))) return;
    publish_.set_selected(static_cast<std::size_t>(mode));
    revalidate();
}

// Only writes the schedule text; the lit preset follows from validation, which compares that text
// with the presets.
void WireForm::choose_preset(std::size_t index, ui_paint::FontSystem& fonts) {
    if (index >= kSchedulePresets.size()) return;
    replace_text(cron_, kSchedulePresets[index].second, fonts);
    revalidate();
}

WireForm::Picker* WireForm::open_combo() noexcept {
    return channel_.is_open() ? &channel_ : view_.is_open() ? &view_ : nullptr;
}

const WireForm::Picker* WireForm::open_combo() const noexcept {
    return channel_.is_open() ? &channel_ : view_.is_open() ? &view_ : nullptr;
}

// The picker is told apart by its address, so callers must pass the member itself and not a copy.
void WireForm::picked(const Picker& picker, const ui_lists::ComboPick& pick) {
    if (!pick.picked) return;
    if (&picker == &channel_) choose_channel(pick.value);
    else choose_view(pick.value);
}

bool WireForm::schedule_shown() const {
    return kind_ == FormKind::kSignal || publish() == PublishMode::kOnSchedule;
}

// Rebuilds everything derived from the inputs, so it can run after any change and as often as
// needed. Before the first opening there is no kind, and it does nothing.
void WireForm::revalidate() {
    if (!kind_) return;
    const std::string cron = trimmed(cron_);
    cron_description_.clear();
    cron_error_.clear();
    // The parser checks the shape only; the values are the server's to judge, and a schedule it
    // refuses comes back as a rejected request.
    const auto checked = CronExpr::parse(cron);
    if (checked) cron_description_ = CronExpr::describe(cron);
    else cron_error_ = checked.error();

    // The preset is lit by comparing text, not by remembering a click: typing a preset's exact
    // schedule lights it, and one changed character puts it out.
    presets_.selected.reset();
    for (std::size_t index = 0; index < kSchedulePresets.size(); ++index) {
        if (kSchedulePresets[index].second != cron) continue;
        presets_.selected = index;
        break;
    }

    const std::string topic = trimmed(topic_);
    const std::optional<std::size_t> channel = channel_.current, view = view_.current;
    // An overlap only warns; it does not enter the decision below on whether creating is allowed.
    warning_.clear();
    if (channel && !topic.empty() && feed_service::find_feed_row(existing_, channels_[*channel].id, topic) != nullptr)
        warning_ = "‘" + topic + "’ already publishes on " + channels_[*channel].name +
                   " — the new feed will overlap it until the old one is cancelled";

    // A bad schedule blocks a signal or a scheduled subscription, but not a live one, where the
    // field is hidden and its text is not sent.
    const bool cron_ok = cron_error_.empty();
    bool enabled = channel.has_value() && !topic.empty();
    if (kind_ == FormKind::kSignal) enabled = enabled && cron_ok;
    else if (publish() == PublishMode::kOnSchedule) enabled = enabled && view && cron_ok;
    else enabled = enabled && view && !views_[*view].schedule_only;
    create_enabled_ = enabled;
}

// Focus can still name a field that is no longer shown, such as the schedule after switching to
// live; the null result then makes typing and editing keys do nothing.
ui_edit::TextField* WireForm::focused_field() {
    switch (focus_) {
        case Focus::kTopic: return &topic_;
        case Focus::kDescription: return kind_ == FormKind::kSignal ? &description_ : nullptr;
        case Focus::kCron: return schedule_shown() ? &cron_ : nullptr;
        case Focus::kNone: return nullptr;
    }
    return nullptr;
}

void WireForm::type(std::string_view text, ui_paint::FontSystem& fonts) {
    if (!open_ || open_combo() != nullptr) return;
    ++generation_;
    ui_edit::TextField* field = focused_field();
    if (field == nullptr) return;
    field->insert_text(text, fonts);
    revalidate();
}

// Keys pass through three stages: an open list, then the form's own keys, then the focused field.
// With a list open, the first Escape closes the list and the second cancels the form.
void WireForm::key(FormKey key, ui_paint::FontSystem& fonts) {
    if (!open_) return;
    ++generation_;
    if (Picker* picker = open_combo()) {
        if (key == FormKey::kEnter) {
            picked(*picker, picker->pick_highlighted());
        } else if (key == FormKey::kEscape) {
            channel_.close_list();
            view_.close_list();
        } else if (key == FormKey::kUp || key == FormKey::kDown) {
            picker->move_highlight(key == FormKey::kUp ? -1 : 1);
        }
        // Keys the list has no use for, such as Tab or Backspace, end here too and do not reach
        // the fields behind it.
        return;
    }
    switch (key) {
        case FormKey::kEnter: submit(); return;
        case FormKey::kEscape: cancel(); return;
        case FormKey::kUp:
        case FormKey::kDown: return;
        case FormKey::kTab:
            // A signal cycles topic, description, schedule; a scheduled subscription alternates
            // topic and schedule; a live one stays on the topic.
            if (focus_ == Focus::kTopic)
                focus_ = kind_ == FormKind::kSignal ? Focus::kDescription
                                                    : (schedule_shown() ? Focus::kCron : Focus::kTopic);
            else if (focus_ == Focus::kDescription) focus_ = Focus::kCron;
            else focus_ = Focus::kTopic;
            return;
        default: break;
    }
    ui_edit::TextField* field = focused_field();
    if (field == nullptr) return;
    switch (key) {
        case FormKey::kBackspace: field->edit.backspace(fonts); break;
        case FormKey::kDelete: field->edit.delete_forward(fonts); break;
        case FormKey::kHome: field->edit.motion(ui_edit::Motion::Home, false, fonts); break;
        case FormKey::kEnd: field->edit.motion(ui_edit::Motion::End, false, fonts); break;
        case FormKey::kLeft: field->edit.motion(ui_edit::Motion::Left, false, fonts); break;
        case FormKey::kRight: field->edit.motion(ui_edit::Motion::Right, false, fonts); break;
        default: return;
    }
    revalidate();
}

// The new metrics must be stored first, since the row height and the field styles below are
// computed from them.
void WireForm::set_look(const FormMetrics& metrics, ui_paint::FontSystem& fonts) {
    if (metrics == metrics_) return;
    metrics_ = metrics;
    // The lists' rows follow the control height; an open list takes it at once and follows its
    // box at the next layout.
    channel_options_->height = view_options_->height = metrics_.control_height + 4;
    if (Picker* picker = open_combo()) picker->place_list(host_);
    restyle(fonts);
    if (open_) revalidate();
}

void WireForm::restyle(ui_paint::FontSystem& fonts) {
    topic_.set_style(field_style(metrics_, "sans-serif"), fonts);
    description_.set_style(field_style(metrics_, "sans-serif"), fonts);
    cron_.set_style(field_style(metrics_, "monospace"), fonts);
    relabel(fonts);
}

// Opening uses this too, because new choices make the rows shaped for the previous lists stale.
void WireForm::relabel(ui_paint::FontSystem& fonts) {
    // Fonts or sizes changed: every text, the lists' rows included, is shaped again.
    for (ShapedText* text : {&status_label_, &channel_text_, &view_text_}) text->shaped = false;
    warning_labels_.clear();
    list_labels_.clear();
    measure_texts(fonts);
    ++generation_;
}

// The rows in display order. A signal gives channel, topic, description, presets and schedule; a
// live subscription gives view, channel, topic and publish, and a scheduled one adds the last two.
std::vector<WireForm::Row> WireForm::rows() const {
    std::vector<Row> shown;
    if (kind_ == FormKind::kSubscription) shown.push_back(Row::kView);
    shown.push_back(Row::kChannel);
    shown.push_back(Row::kTopic);
    shown.push_back(kind_ == FormKind::kSignal ? Row::kDescription : Row::kPublish);
    if (schedule_shown()) {
        shown.push_back(Row::kPresets);
        shown.push_back(Row::kCron);
    }
    return shown;
}

}  // namespace velmar::wire_pane
