// The create form's geometry, painting and pointer input.
#include <algorithm>
#include <cmath>

#include "base/unicode.hpp"
#include "feeds/wire_pane/pane_shapes.hpp"
#include "feeds/wire_pane/wire_form.hpp"
#include "paint/ui_paint/fade_sink.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "ui/table/paint/table_palette.hpp"
#include "ui/ui_lists/list_paint.hpp"

namespace velmar::wire_pane {
namespace {

// The order follows PublishMode: release casts the index of the released segment straight to the
// enum, so entry 0 must stay the live mode and entry 1 the scheduled one.
constexpr std::array<std::string_view, 2> kPublishLabels = {"Live", "On a schedule"};
// The kit's window title type, as its prompts use it.
constexpr float kTitleSize = 15.0f, kTitleLine = 20.0f;
// The close button's hover fill stands this far inside its square.
constexpr float kCloseInset = 6.0f;

// Takes the lighter luminance over the darker, each raised by 0.05, so the order of the arguments
// does not matter and black does not divide by zero. Equal colours give 1; luminances of 0.20 and
// 0.15 give 0.25 / 0.20 = 1.25.
float contrast(const ui_paint::Linear& a, const ui_paint::Linear& b) {
    const float la = ui_paint::luminance(a), lb = ui_paint::luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace

// Works from the top down: it fits the width to the host, wraps the warning, adds up the height,
// asks the window for its frame and then places the rows, the status block and the buttons.
// Pointer input and painting read the rectangles left here, so a change of rows, warning or look
// shows only after another layout.
void WireForm::layout(const Rect& host, ui_paint::FontSystem& fonts) {
    // Kept before the early return, because dragging, opening a list and the backdrop all work
    // from the last host rectangle.
    host_ = host;
    row_rects_.clear();
    if (!kind_) {
        frame_ = close_ = create_rect_ = cancel_rect_ = status_ = warning_rect_ = channel_.anchor = view_.anchor = {};
        return;
    }
    const FormMetrics& m = metrics_;
    // Must come before the wrap test and the row placement: it resets the wrap cache and supplies
    // the segment and button widths used further down.
    if (!measured_) measure_texts(fonts);
    const float padding = window_.content_inset;
    // A narrow host shrinks the form but leaves the inset free on both sides. With a form width of
    // 520 and, say, an inset of 16, a host 400 wide gives min(520, 368) = 368, and 336 for the
    // content. Both widths stop at zero.
    const float width = std::min(m.form_width, std::max(host.width - 2 * padding, 0.0f));
    const float content_width = std::max(width - 2 * padding, 0.0f);
    // The warning is wrapped again only when it or the room for it changed.
    if (warning_ != wrapped_warning_ || content_width != wrapped_width_) {
        wrapped_warning_ = warning_;
        wrapped_width_ = content_width;
        // Wrapping uses at least 80 points even when the content is narrower, so a tiny host does
        // not break the warning into a long column of fragments.
        warning_lines_ = warning_.empty() ? std::vector<std::string>{}
                                          : ui_paint::wrap_text(warning_, m.hint_size, m.hint_line,
                                                                std::max(content_width, 80.0f), fonts);
    }
    const std::vector<Row> shown = rows();
    // One row's slot is its control and the gap after it, 28 + 8 = 36 at the default sizes.
    const float step = m.control_height + m.row_gap;
    // This sum must match the walk with `below` further down, or the buttons would not end one
    // inset above the frame's lower edge. At the default sizes five rows take 5 * 36 + 4 + 14 + 16
    // + 28 = 242, and a two-line warning adds 2 * 14 + 8 = 36.
    float content_height = static_cast<float>(shown.size()) * step + m.status_gap + m.hint_line + m.button_gap +
                           m.control_height;
    if (!warning_lines_.empty()) content_height += static_cast<float>(warning_lines_.size()) * m.hint_line + m.row_gap;
    const float height = window_.title_height + 2 * padding + content_height;
    // The window centres itself in the host and keeps the user's move; its size follows the rows.
    window_.placement.width = width;
    window_.placement.height = height;
    window_.min_size = {width, height};
    const ui_frames::FrameRects rects = window_.frame_rect(host);
    frame_ = rects.frame;
    close_ = rects.close;

    const float x = rects.content.x, y = frame_.y + window_.title_height + padding;
    const float control_x = x + m.caption_width + m.row_gap;
    const float control_width = std::max(x + rects.content.width - control_x, 0.0f);
    const float right = x + rects.content.width;
    // All controls are emptied before the shown rows are placed. Press tests every text field and
    // box without asking which rows are shown, so a hidden one that kept its old rectangle would
    // still take presses there.
    channel_.anchor = view_.anchor = {};
    topic_.rect = description_.rect = cron_.rect = {};
    publish_.rect = presets_.rect = {};
    for (std::size_t index = 0; index < shown.size(); ++index) {
        const Rect control{control_x, y + static_cast<float>(index) * step, control_width, m.control_height};
        row_rects_.emplace_back(shown[index], control);
        switch (shown[index]) {
            case Row::kView: view_.anchor = control; break;
            case Row::kChannel: channel_.anchor = control; break;
            case Row::kTopic: topic_.rect = control; break;
            case Row::kDescription: description_.rect = control; break;
            case Row::kCron: cron_.rect = control; break;
            case Row::kPublish:
                // The segments take their measured width and leave the rest of the column free;
                // they are cut to the column when it is narrower.
                publish_.rect = {control.x, control.y, std::min(publish_.total_width(), control_width), control.height};
                break;
            case Row::kPresets:
                presets_.rect = {control.x, control.y, std::min(presets_.total_width(), control_width), control.height};
                break;
        }
    }
    // Each row's slot ends with its gap; the status block follows the last slot.
    float below = y + static_cast<float>(shown.size()) * step;
    status_ = {x, below + m.status_gap, rects.content.width, m.hint_line};
    below += m.status_gap + m.hint_line;
    warning_rect_ = {};
    if (!warning_lines_.empty()) {
        warning_rect_ = {x, below + m.row_gap, rects.content.width, static_cast<float>(warning_lines_.size()) * m.hint_line};
        below = warning_rect_.y + warning_rect_.height;
    }
    const float button_y = below + m.button_gap;
    // The buttons are set from the right edge inwards: Create ends at the content's right side and
    // Cancel stands one row gap to its left. Their widths come from measure_texts in that same
    // order.
    create_rect_ = {right - button_widths_[0], button_y, button_widths_[0], m.control_height};
    cancel_rect_ = {create_rect_.x - m.row_gap - button_widths_[1], button_y, button_widths_[1], m.control_height};
    // An open list stays under its box when the host or the look moved it.
    if (Picker* picker = open_combo()) picker->place_list(host);
    // Runs last because it needs the warning lines wrapped above and reads which list is open.
    shape_texts(fonts);
}

// Shapes the texts that depend on the look and the form's kind but not on what the user enters,
// and derives the segment and button widths from them. The title follows the kind, so a form
// reopened as the other kind needs this run again.
void WireForm::measure_texts(ui_paint::FontSystem& fonts) {
    const FormMetrics& m = metrics_;
    // The order is that of the Row enum, since painting looks a caption up by the row's numeric
    // value. "Schedule" belongs to the presets row.
    constexpr std::array<std::string_view, 6> kCaptions = {"Data view", "Channel", "Topic", "Description", "Publish",
                                                          "Schedule"};
    // A relabel may follow a font change under the same sizes: everything is shaped afresh.
    for (ShapedText& text : caption_labels_) text.shaped = false;
    for (ShapedText& text : publish_labels_) text.shaped = false;
    for (ShapedText& text : preset_labels_) text.shaped = false;
    for (ShapedText* text : {&title_label_, &pick_label_, &cancel_label_, &create_label_, &placeholder_labels_[0],
                             &placeholder_labels_[1]})
        text->shaped = false;
    for (std::size_t index = 0; index < kCaptions.size(); ++index)
        shape(caption_labels_[index], kCaptions[index], m.caption_size, m.caption_line, 400, fonts);
    std::vector<float> widths;
    for (std::size_t index = 0; index < kPublishLabels.size(); ++index) {
        shape(publish_labels_[index], kPublishLabels[index], m.caption_size, m.caption_line, 400, fonts);
        widths.push_back(publish_labels_[index].buffer.first_line_width() + 2 * m.button_pad);
    }
    // Each publish segment is its text plus a pad on both sides: a text 30 wide becomes 30 + 2 *
    // 12 = 54 at the default sizes. The presets below use the smaller pad, which makes the same
    // text 42.
    publish_.set_widths(widths);
    widths.clear();
    for (std::size_t index = 0; index < kSchedulePresets.size(); ++index) {
        shape(preset_labels_[index], kSchedulePresets[index].first, m.hint_size, m.hint_line, 400, fonts);
        widths.push_back(preset_labels_[index].buffer.first_line_width() + 2 * m.preset_pad);
    }
    presets_.set_widths(widths);
    shape(title_label_, kind_ == FormKind::kSubscription ? "New subscription" : "New signal", kTitleSize, kTitleLine, 600,
          fonts);
    shape(pick_label_, "Pick…", m.caption_size, m.caption_line, 400, fonts);
    shape(placeholder_labels_[0], kTopicPlaceholder, m.caption_size, m.caption_line, 400, fonts);
    shape(placeholder_labels_[1], kDescriptionPlaceholder, m.caption_size, m.caption_line, 400, fonts);
    shape(cancel_label_, "Cancel", m.caption_size, m.caption_line, 400, fonts);
    shape(create_label_, "Create", m.caption_size, m.caption_line, 400, fonts);
    // Two points beyond the pad are added on each side, so a text 40 wide gives a button of 40 + 2
    // * (2 + 12) = 68 at the default pad. Layout reads index 0 as Create and index 1 as Cancel.
    button_widths_ = {create_label_.buffer.first_line_width() + 2 * (2 + m.button_pad),
                      cancel_label_.buffer.first_line_width() + 2 * (2 + m.button_pad)};
    // The wrap depends on the fonts too, which its cache key does not hold. A width of -1 cannot
    // equal a content width, which is at least zero, so the next layout wraps again even if the
    // warning is unchanged.
    wrapped_warning_.clear();
    wrapped_width_ = -1;
    measured_ = true;
}

// Brings the field-dependent texts in line with the current state. It reads the wrapped lines
// rather than the warning itself, so it has to follow the wrap in layout.
void WireForm::shape_texts(ui_paint::FontSystem& fonts) {
    const FormMetrics& m = metrics_;
    // A borrowed view of a literal or of one of the cron strings; it has to be used before those
    // strings change, as the call to shape below does.
    std::string_view status;
    // The single status line shows the publishing hint while no schedule is shown, and otherwise
    // the cron error or, without one, the description. Paint chooses the ink by the same tests, so
    // the two must change together.
    if (!schedule_shown())
        status = views_.empty() ? "Open a dashboard with a data view to publish it" : "Publishes whenever the data changes";
    else
        status = cron_error_.empty() ? std::string_view(cron_description_) : std::string_view(cron_error_);
    shape(status_label_, status, m.hint_size, m.hint_line, 400, fonts);
    warning_labels_.resize(warning_lines_.size());
    for (std::size_t line = 0; line < warning_lines_.size(); ++line)
        shape(warning_labels_[line], warning_lines_[line], m.hint_size, m.hint_line, 400, fonts);
    // No choice, or an index past the end of the options, yields an empty text, which paint_box
    // takes as the sign to show the "Pick…" label.
    const auto chosen = [](const Picker& picker, const Options& options) {
        const std::optional<std::size_t> index = picker.current;
        return index && *index < options.names.size() ? std::string_view(options.names[*index]) : std::string_view();
    };
    shape(channel_text_, chosen(channel_, *channel_options_), m.caption_size, m.caption_line, 400, fonts);
    shape(view_text_, chosen(view_, *view_options_), m.caption_size, m.caption_line, 400, fonts);
    // Only the open list's rows are shaped; they are shaped again when the other list opens.
    const Picker* picker = open_combo();
    const std::vector<std::string>* options =
        picker == &channel_ ? &channel_options_->names : picker == &view_ ? &view_options_->names : nullptr;
    // With no list open `picker` is null and matches neither address, so `options` stays null and
    // the row labels are dropped. Otherwise there is one label per option, in option order, which
    // paint_lists relies on when it looks them up by id.
    list_labels_.resize(options != nullptr ? options->size() : 0);
    for (std::size_t index = 0; index < list_labels_.size(); ++index)
        shape(list_labels_[index], (*options)[index], m.caption_size, m.caption_line, 400, fonts);
}

// Moves the finished geometry during a drag, so no text is measured or shaped for it. A rectangle
// added to layout has to be added here as well, or it would stay behind until the next layout. The
// open list is not among them: a title-bar press closes it before the drag starts.
void WireForm::shift(float dx, float dy) {
    const auto move = [&](Rect& rect) {
        // Empty rectangles stand for controls that are not shown; they stay at zero instead of
        // drifting with the window.
        if (rect.width <= 0.0f && rect.height <= 0.0f) return;
        rect.x += dx;
        rect.y += dy;
    };
    for (Rect* rect : {&frame_, &close_, &create_rect_, &cancel_rect_, &status_, &warning_rect_, &view_.anchor,
                       &channel_.anchor, &topic_.rect, &description_.rect, &cron_.rect, &publish_.rect, &presets_.rect})
        move(*rect);
    for (auto& [row, rect] : row_rects_) move(rect);
}

// Opening fades the window in; a cancel or a submit fades it out, taking no more input meanwhile.
// An open list fades its scrollbar in while the pointer is over it.
bool WireForm::advance(float dt) {
    // The window and the list each get their tick, and either one still moving keeps the result
    // true, so the caller goes on stepping until both have settled.
    bool moving = window_.tick(dt);
    if (Picker* picker = open_combo()) moving |= picker->list()->rows.tick(dt);
    return moving;
}

Rect WireForm::open_list() const noexcept {
    const Picker* picker = open_combo();
    return picker != nullptr ? picker->list()->frame : Rect{};
}

// Returns true when something visible changed, and moves the generation in just those cases.
bool WireForm::hover(Point at) {
    if (!open_) return false;
    // While the title bar is dragged the move goes to the window alone; the hover marks are left
    // as they are.
    if (window_.drag.kind == ui_frames::DragState::Kind::Moving) {
        (void)window_.drag_to(host_.x, host_.y, at.x, at.y);
        // The step is the difference from the frame as last placed, not from the pointer: a frame
        // at x 100 that now belongs at 112 shifts everything by 12. shift updates `frame_` too, so
        // the next move starts from there.
        const Rect moved = window_.frame_rect(host_).frame;
        const float dx = moved.x - frame_.x, dy = moved.y - frame_.y;
        if (dx == 0.0f && dy == 0.0f) return false;
        shift(dx, dy);
        ++generation_;
        return true;
    }
    const bool close_was = window_.close_button.hovered;
    // While the close button is held, the window's own drag handling decides its hover mark; the
    // plain hit test applies the rest of the time.
    if (window_.drag.kind == ui_frames::DragState::Kind::ClosePressed) (void)window_.drag_to(host_.x, host_.y, at.x, at.y);
    else window_.close_button.hovered = inside(close_, at);
    bool changed = window_.close_button.hovered != close_was;
    // The compound assignment evaluates its right side even when `changed` is already true. A
    // short-circuiting test would keep later controls from seeing the move and leave their old
    // marks lit.
    changed |= publish_.hover(at);
    changed |= presets_.hover(at);
    if (Picker* picker = open_combo()) changed |= picker->pointer_move(at.x, at.y);
    const bool over_create = inside(create_rect_, at), over_cancel = inside(cancel_rect_, at);
    const bool over_channel = inside(channel_.anchor, at);
    // Without any views the box cannot be opened, so it does not light up either; press uses the
    // same condition.
    const bool over_view = kind_ == FormKind::kSubscription && !views_.empty() && inside(view_.anchor, at);
    changed |= over_create != create_hovered_ || over_cancel != cancel_hovered_ || over_channel != channel_hovered_ ||
               over_view != view_hovered_;
    create_hovered_ = over_create;
    cancel_hovered_ = over_cancel;
    channel_hovered_ = over_channel;
    view_hovered_ = over_view;
    if (changed) ++generation_;
    return changed;
}

// Tries the open list, then the window's own parts, then the text fields, then the remaining
// controls. While the form is open it returns true even for a press on blank space, so nothing
// beneath it gets the press.
bool WireForm::press(Point at, ui_paint::FontSystem& fonts) {
    if (!open_) return false;
    ++generation_;
    // An open list takes the press first: a row picks, its scrollbar scrolls, and a press
    // outside it closes it and goes on.
    if (Picker* picker = open_combo()) {
        // Tested before the press is passed on, because the press may close the list and its frame
        // would then be gone.
        const bool in_list = inside(picker->list()->frame, at);
        picked(*picker, picker->press(at.x, at.y, fonts));
        if (in_list) return true;
    }
    // A press starts from no marks: the buttons' and segments' hover comes back with the next move.
    pressed_ = Pressed::kNone;
    create_hovered_ = cancel_hovered_ = false;
    for (ui_splits::Segmented* segments : {&publish_, &presets_}) {
        segments->pressed.reset();
        segments->hovered.reset();
    }
    // Only a press inside the window's body goes past this switch; one on the title bar, the close
    // button or the backdrop leaves the focus where it was.
    switch (window_.press(frame_, at)) {
        case ui_frames::PressResult::ClosePressed:
            pressed_ = Pressed::kClose;
            return true;
        case ui_frames::PressResult::DragStarted: return true;  // the title bar moves it; the focus stays
        case ui_frames::PressResult::Outside: return true;      // the sheet is modal
        case ui_frames::PressResult::Inside: break;
    }
    for (ui_edit::TextField* field : {&topic_, &description_, &cron_}) {
        if (!inside(field->rect, at)) continue;
        // A text field acts on the press itself, taking the focus and placing its caret, while the
        // boxes and buttons below wait for the release.
        focus_ = field == &topic_ ? Focus::kTopic : field == &description_ ? Focus::kDescription : Focus::kCron;
        field->click_at_x(at.x, fonts);
        return true;
    }
    // A press in the body away from the text fields takes the keyboard from them, and
    // wants_keyboard turns false.
    focus_ = Focus::kNone;
    // The boxes and buttons are only marked here. Release carries the action out if the pointer is
    // still over the same control, so sliding off before letting go abandons it.
    if (kind_ == FormKind::kSubscription && !views_.empty() && inside(view_.anchor, at)) pressed_ = Pressed::kViewBox;
    else if (inside(channel_.anchor, at)) pressed_ = Pressed::kChannelBox;
    else if (publish_.press(at) || presets_.press(at)) return true;
    else if (create_enabled_ && inside(create_rect_, at)) pressed_ = Pressed::kCreate;
    else if (inside(cancel_rect_, at)) pressed_ = Pressed::kCancel;
    return true;
}

bool WireForm::release(Point at, ui_paint::FontSystem& fonts) {
    if (!open_) return false;
    ++generation_;
    // Read and cleared in one step, so whatever the release triggers starts with no control marked
    // as pressed.
    const Pressed pressed = std::exchange(pressed_, Pressed::kNone);
    channel_.release();  // a scrollbar drag ends
    view_.release();
    // The window's release stands on the left of the test so that it runs for every release and a
    // title-bar drag ends there too. The other order would skip it unless the close button had
    // been pressed.
    if (window_.release(at) && pressed == Pressed::kClose) {
        cancel();
        return true;
    }
    if (pressed == Pressed::kChannelBox && inside(channel_.anchor, at)) {
        open_picker(channel_, fonts);
    } else if (pressed == Pressed::kViewBox && inside(view_.anchor, at)) {
        open_picker(view_, fonts);
    } else if (pressed == Pressed::kCreate && create_enabled_ && inside(create_rect_, at)) {
        submit();
    } else if (pressed == Pressed::kCancel && inside(cancel_rect_, at)) {
        cancel();
    }
    // Both segmented controls are told of every release, whatever the press had marked. The index
    // counts only when `same` is set; for the presets it is a position in kSchedulePresets.
    if (auto [same, index] = publish_.release(at); same) choose_publish(static_cast<PublishMode>(index));
    if (auto [same, index] = presets_.release(at); same) choose_preset(index, fonts);
    return true;
}

// The list opens under its box with the chosen option lit and in view; the other list closes.
void WireForm::open_picker(Picker& picker, ui_paint::FontSystem& fonts) {
    (&picker == &channel_ ? view_ : channel_).close_list();
    // Needs the box rectangle and the host from an earlier layout, since the list is placed from
    // them.
    picker.open_list(fonts, host_);
    layout(host_, fonts);  // shapes the list's rows
}

// A wheel notch moves the open list three rows; the row then under the pointer is the lit one.
bool WireForm::scroll(Point at, float delta) {
    Picker* picker = open_ && kind_ ? open_combo() : nullptr;
    if (picker == nullptr) return false;
    const float before = picker->list()->rows.offset();
    // The 4 is the amount by which a list row is higher than a control. At a control height of 28,
    // a delta of 1 becomes -3 * 32 = -96 points.
    picker->wheel(at.x, at.y, -3.0f * delta * (metrics_.control_height + 4));
    // Comparing offsets tells a real move from a wheel turn that had no effect, as at the end of
    // the list; in that case the generation stays and the caller hears false.
    if (picker->list()->rows.offset() == before) return false;
    (void)picker->pointer_move(at.x, at.y);
    ++generation_;
    return true;
}

void WireForm::paint_box(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& rect,
                         const ShapedText& text, bool pressed, bool hovered) const {
    const FormMetrics& m = metrics_;
    // The pressed look needs the pointer over the box as well, so it goes away when the pointer
    // slides off. The button gets no label of its own; the text is drawn below, from the left
    // edge.
    ui_paint::paint_button(sink, rect, ui_paint::ButtonStyle::Plain, button_look(pressed && hovered, hovered), 1.0f, 1.0f,
                           nullptr, m.caption_line, theme);
    const bool empty = text.text.empty();
    // The clip leaves room for both pads and the caret icon: a box 200 wide keeps 200 - 24 - 14 =
    // 162 for the text at the default sizes. A long name is cut there instead of running under the
    // icon.
    const Rect clip{rect.x + m.button_pad, rect.y, std::max(rect.width - 2 * m.button_pad - m.icon_size, 0.0f), rect.height};
    sink.text(empty ? pick_label_.buffer : text.buffer, clip.x, rect.y + (rect.height - m.caption_line) * 0.5f, clip,
              ui_paint::from_word(empty ? theme.muted_text_word : theme.text_word));
    sink.icon("caret-down",
              {rect.x + rect.width - m.button_pad - m.icon_size, rect.y + (rect.height - m.icon_size) * 0.5f, m.icon_size,
               m.icon_size},
              rect, ui_paint::from_word(theme.secondary_text_word));
}

// An empty field shows what it is for, in the caption type rather than the field's own.
void WireForm::paint_placeholder(ui_paint::PaintSink& sink, const ui_edit::TextField& field, const ShapedText& text,
                                 ui_paint::Rgba ink) const {
    // A field holding only blanks counts as empty and keeps its placeholder. A field whose row is
    // not shown has no width and draws nothing.
    if (field.rect.width <= 0.0f || !unicode::trim(field.text()).empty()) return;
    const float pad = field.style.padding;
    const Rect inner{field.rect.x + pad, field.rect.y, std::max(field.rect.width - 2 * pad, 0.0f), field.rect.height};
    sink.text(text.buffer, inner.x, field.rect.y + (field.rect.height - metrics_.caption_line) * 0.5f, inner, ink);
}

// The kit's open list in the theme's colours; the chosen option carries a check at the right.
void WireForm::paint_lists(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts) {
    const Picker* picker = open_ ? open_combo() : nullptr;
    if (picker == nullptr) return;
    const FormMetrics& m = metrics_;
    const ui_lists::ComboList& list = *picker->list();
    // Declared outside the lambda because the lambda returns it by reference; it has to live until
    // the list has been painted.
    const ui_paint::TextBuffer empty(m.caption_size, m.caption_line);  // a row not yet shaped
    ui_lists::paint_combo_list(
        sink, theme, list, picker->current,
        [&](std::uint64_t id) -> const ui_paint::TextBuffer& {
            return id < list_labels_.size() ? list_labels_[id].buffer : empty;
        },
        list_field_look_, fonts, m.button_pad);
    if (!picker->current) return;
    const ui_lists::RowList& rows = list.rows;
    for (std::size_t row : rows.visible_range()) {
        // `row` is a position in the list, while the entry stored there is the option's index, and
        // only that may be compared with the current choice.
        if (rows.rows()[row] != *picker->current) continue;
        const Rect rect = rows.row_rect(row);
        // Clipped to the rows' area, so the check of a row scrolled halfway out does not show
        // beyond the list.
        sink.icon("check",
                  {rect.x + rect.width - m.button_pad - m.icon_size, rect.y + (rect.height - m.icon_size) * 0.5f,
                   m.icon_size, m.icon_size},
                  rows.rect(), ui_paint::from_linear(theme.accent));
    }
}

// Draws from back to front with the geometry and labels that layout prepared, so layout has to run
// first. An open list is not drawn here but in paint_lists, which the caller runs afterwards.
void WireForm::paint(ui_paint::PaintSink& target, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts) {
    // A form that is already closed goes on painting until its window has faded out; input is
    // refused meanwhile, because hover, press and release test `open_`.
    if (!kind_ || (!open_ && window_.hidden())) return;
    // Everything the window draws while it opens fades by the eased progress.
    ui_paint::FadeSink sink(target, opened());
    // The text fields keep their own shaped rows and scroll; they bring them up to date here.
    for (ui_edit::TextField* field : {&topic_, &description_, &cron_}) field->prepare(fonts);
    const FormMetrics& m = metrics_;
    const ui_paint::Rgba secondary = ui_paint::from_word(theme.secondary_text_word);
    const ui_edit::FieldLook field_look = ui_edit::FieldLook::from_theme(theme);
    const ui_paint::Rgba placeholder_ink = ui_paint::from_word(theme.muted_text_word);
    const ui_paint::Rgba warning = ui_paint::from_word(theme.warning_ink);
    const ui_paint::Rgba error = table::table_palette_for_theme(theme).negative_text;

    // The backdrop goes through the fade sink like everything after it; drawing straight to
    // `target` would make it appear at full strength at once.
    sink.fill_rect(host_, ui_paint::Rgba{0, 0, 0, 0.45f});
    // A sheet of a fixed size: the kit's shadowed fill, its close button and the two inks that
    // read on that fill (the fade sink carries the opening, so each goes at full strength).
    const float title_height = window_.title_height, padding = window_.content_inset;
    ui_paint::paint_pill(sink, /*selected=*/true, frame_, theme, 1.0f);
    const auto [title_ink, muted] = ui_paint::pill_colours(/*selected=*/true, theme, 1.0f);
    // The title's clip ends half an inset before the close button, so a long title is cut instead
    // of running under it.
    sink.text(title_label_.buffer, frame_.x + padding, frame_.y + (title_height - kTitleLine) * 0.5f,
              Rect{frame_.x, frame_.y, std::max(close_.x - frame_.x - padding / 2, 0.0f), title_height}, title_ink);
    // The view takes the rectangle from layout, so the button is drawn exactly where hover tests
    // for it.
    ui_paint::ButtonView close = window_.close_button.view();
    close.rect = close_;
    ui_paint::paint_chip_close(sink, /*selected=*/true, frame_, close, kCloseInset, theme, 1.0f);
    // One device pixel under the title bar, its lower edge on the pixel grid; a divider too faint
    // against the sheet's fill gives way to the stronger line.
    const float scale = std::max(pixel_scale_, 0.01f);
    // The floor of 0.01 on the scale keeps this division finite when the host reports zero.
    const float line = 1.0f / scale;
    // At scale 2, with the title bar's lower edge at 140.3, round(280.6) / 2 gives 140.5, and the
    // half-point line covers 140.0 to 140.5, one whole device pixel.
    const float bottom = std::round((frame_.y + title_height) * scale) / scale;
    const ui_paint::Linear fill = ui_paint::pill_base(/*selected=*/true, theme);
    // Luminances of 0.17 and 0.15 give 0.22 / 0.20 = 1.10, which is under the limit, so the
    // stronger line is drawn; a ratio of 1.25 keeps the theme's divider.
    const ui_paint::Linear& divider = contrast(theme.divider, fill) >= 1.15f ? theme.divider : theme.line_strong;
    sink.fill_rect({frame_.x, bottom - line, frame_.width, line}, ui_paint::from_linear(divider));

    for (const auto& [row, rect] : row_rects_) {
        // The cron row continues the schedule row above it and has no caption. Its enum value is
        // 6, one past the six labels, so the lookup must not run for it.
        if (row != Row::kCron)
            sink.text(caption_labels_[static_cast<std::size_t>(row)].buffer, frame_.x + padding,
                      rect.y + (rect.height - m.caption_line) * 0.5f, frame_, secondary);
        switch (row) {
            case Row::kView:
                paint_box(sink, theme, rect, view_text_, pressed_ == Pressed::kViewBox, view_hovered_);
                break;
            case Row::kChannel:
                paint_box(sink, theme, rect, channel_text_, pressed_ == Pressed::kChannelBox, channel_hovered_);
                break;
            case Row::kTopic:
                // Each field keeps its own entry of `edit_paints_`, because the entry holds that
                // field's shaped rows between frames.
                edit_paints_[0].paint_text_field(sink, topic_, std::nullopt, focus_ == Focus::kTopic ? 1 : 0, caret_visible_,
                                                 field_look, placeholder_ink, 1.0f, fonts);
                paint_placeholder(sink, topic_, placeholder_labels_[0], placeholder_ink);
                break;
            case Row::kDescription:
                edit_paints_[1].paint_text_field(sink, description_, std::nullopt,
                                                 focus_ == Focus::kDescription ? 1 : 0, caret_visible_, field_look,
                                                 placeholder_ink, 1.0f, fonts);
                paint_placeholder(sink, description_, placeholder_labels_[1], placeholder_ink);
                break;
            case Row::kCron:
                edit_paints_[2].paint_text_field(sink, cron_, std::nullopt, focus_ == Focus::kCron ? 1 : 0, caret_visible_,
                                                 field_look, placeholder_ink, 1.0f, fonts);
                break;
            case Row::kPublish: {
                const ui_paint::TextBuffer* texts[] = {&publish_labels_[0].buffer, &publish_labels_[1].buffer};
                publish_.paint(sink, texts, m.caption_line, theme, 1.0f);
                break;
            }
            case Row::kPresets: {
                std::vector<const ui_paint::TextBuffer*> texts;
                for (const ShapedText& text : preset_labels_) texts.push_back(&text.buffer);
                presets_.paint(sink, texts, m.hint_line, theme, 1.0f);
                break;
            }
        }
    }

    // Muted for the ordinary hint or description, the warning ink when there is no view to
    // publish, and the error ink for a cron text that was refused.
    ui_paint::Rgba status_ink = muted;
    if (!schedule_shown()) {
        if (views_.empty()) status_ink = warning;
    } else if (!cron_error_.empty()) {
        status_ink = error;
    }
    sink.text(status_label_.buffer, status_.x, status_.y, frame_, status_ink);
    for (std::size_t line_index = 0; line_index < warning_labels_.size(); ++line_index)
        sink.text(warning_labels_[line_index].buffer, warning_rect_.x,
                  warning_rect_.y + static_cast<float>(line_index) * m.hint_line, frame_, warning);

    ui_paint::paint_button(sink, cancel_rect_, ui_paint::ButtonStyle::Plain,
                           button_look(pressed_ == Pressed::kCancel, cancel_hovered_), 1.0f, 1.0f, &cancel_label_.buffer,
                           m.caption_line, theme);
    // A disabled Create button stays in its resting look at 0.4 opacity even under the pointer,
    // since hover goes on tracking it regardless of whether it can be pressed.
    ui_paint::paint_button(sink, create_rect_, ui_paint::ButtonStyle::Primary,
                           create_enabled_ ? button_look(pressed_ == Pressed::kCreate, create_hovered_) : ui_paint::LookState::Rest,
                           1.0f, create_enabled_ ? 1.0f : 0.4f, &create_label_.buffer, m.caption_line, theme);
}

}  // namespace velmar::wire_pane
