/*
 * Turns pointer, key and text input into DialogAction values and keeps the state of the layers
 * drawn over the host rect. Input is offered to the topmost layer first (prompt, channel menu,
 * name dialog, section popup), and paint draws them in the reverse order. A delete takes several
 * steps: pointer_released parks the target in pending_delete_, prepare turns it into the prompt,
 * and prompt_outcome yields the action once the prompt is answered. The stored pointer position
 * links the calls, since a release, the popup's row highlight and the prompt's first hover read it
 * instead of taking a position.
 */
#include "hub/hub_pane/dialogs.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ease.hpp"
#include "hub/hub_pane/pane_helpers.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/widgets.hpp"

namespace velmar::hub_pane {
namespace {

using ui_paint::Point;
using ui_paint::Rect;
using ui_paint::Rgba;

constexpr std::string_view kDeleteId = "delete-channel";
constexpr std::string_view kAccessId = "channel-access";
// A menu id starting with this prefix leaves as a MenuCommand with the prefix cut off, so
// "extra:pin" becomes the command "pin".
constexpr std::string_view kExtraPrefix = "extra:";

bool inside(const Rect& rect, Point at) { return within(rect, at); }

ui_paint::TextBuffer dialog_label(std::string_view text, ui_paint::FontSystem& fonts) {
    return shaped_label(text, 13.0f, 19.0f, fonts);
}

render_core::RectF as_rectf(const Rect& r) { return {r.x, r.y, r.width, r.height}; }
Rect as_rect(const render_core::RectF& r) { return {r.x, r.y, r.width, r.height}; }

// Only alpha is multiplied; the colour channels stay as they are, so a fade needs no second
// colour.
Rgba scaled(Rgba colour, float factor) {
    colour.a *= factor;
    return colour;
}

}  // namespace

// The reset replaces the in-class defaults, so the row height and the prompt's text sizes follow
// the metrics from the start.
HubDialogs::HubDialogs(const hub::HubMetrics& metrics) : metrics_(metrics) { reset(); }

void HubDialogs::set_metrics(const hub::HubMetrics& metrics) {
    // Equal metrics must return early: reset closes every dialog and discards a half-typed name,
    // which a repeated call with the same sizes would otherwise do.
    if (metrics == metrics_) return;
    metrics_ = metrics;
    reset();
}

bool HubDialogs::any_open() const {
    // A pending delete counts as open although nothing is drawn for it yet; this covers the time
    // between the menu release and the next prepare.
    return popup_open() || name_dialog_open() || menu_open() || pending_delete_.has_value() || prompt_.is_open();
}

// The rows are built in the order they are shown, and that order is also what pointer_pressed
// indexes into. Each remove row carries its own copy of the section path, so the span need not
// outlive the call. With two removable sections there are five rows.
void HubDialogs::open_section_popup(std::span<const RemovableSection> removable, ui_paint::FontSystem& fonts) {
    std::vector<PopupRow> rows;
    rows.push_back({dialog_label("Add Section", fonts), PopupRow::Kind::kAddSection, {}});
    rows.push_back({dialog_label("Add Channel", fonts), PopupRow::Kind::kAddChannel, {}});
    for (const RemovableSection& section : removable) {
        rows.push_back({dialog_label("Remove '" + section.label + "'", fonts), PopupRow::Kind::kRemoveSection,
                        section.path});
    }
    rows.push_back({dialog_label("Hide channels", fonts), PopupRow::Kind::kHideChannels, {}});
    popup_ = std::move(rows);
}

void HubDialogs::open_name_dialog(NameDialogKind kind, ui_paint::FontSystem& fonts) {
    // Kept because the submitted text alone does not tell a section from a channel;
    // pointer_pressed and enter read it to choose the action.
    name_kind_ = kind;
    // The input is built on first use and kept when the dialog closes. Only reset drops it, so
    // everything that depends on the kind has to be set again below on each opening.
    if (!input_) {
        input_.emplace(metrics_.input_font, metrics_.input_line, metrics_.input_pad, std::string(ui_paint::kSansSerif),
                       fonts);
    }
    input_->button_label = kind == NameDialogKind::kSection ? "Add" : "Create";
    input_->note = kind == NameDialogKind::kSection ? "Section name" : "Channel name";
    input_->width = 340.0f;
    input_->open_with(kind == NameDialogKind::kSection ? "New section" : "New channel", "", fonts);
    input_->input.focused = true;
}

bool HubDialogs::open_channel_menu(Point at, std::uint64_t channel, std::string name, bool administrable,
                                   std::span<const hub::MenuExtra> extras, const Rect& host, ui_paint::FontSystem& fonts) {
    pointer_ = {std::round(at.x), std::round(at.y)};
    // Has to run before the new menu is set up, because it clears menu_target_ and closes the
    // menu.
    close_all();
    if (!administrable && extras.empty()) return false;
    std::vector<ui_core::MenuItem> items;
    for (const hub::MenuItem& extra : hub::channel_menu_extras(extras)) {
        items.push_back(ui_core::MenuItem{extra.id, extra.label, {}, extra.enabled});
    }
    if (administrable) {
        items.push_back(ui_core::MenuItem{std::string(kAccessId), "Who has access…", {}, true});
        items.push_back(ui_core::MenuItem{std::string(kDeleteId), "Delete Channel", {}, true});
    }
    menu_labels_.clear();
    // The minimum width wins over a narrow host: a 300 wide host gives a cap of 268, while a 150
    // wide one gives 118 and so uses 146.
    const float cap = std::max(host.width - 32.0f, kMenuMinWidth);
    float widest = 0.0f;
    for (const ui_core::MenuItem& item : items) {
        ui_paint::TextBuffer label = dialog_label(item.label, fonts);
        if (label.first_line_width() > cap) {
            // Too wide for the host: cut to the menu's width and ended with "…".
            ui_paint::Label fitted(item.label, label.font_size(), label.line_height(), fonts);
            fitted.max_width = cap;
            fitted.fit(fonts);
            label = fitted.buffer();
        }
        widest = std::max(widest, label.first_line_width());
        // One label is pushed per item and in the same order, as paint hands the labels to the
        // menu painter as a plain list beside the menu's view.
        menu_labels_.push_back(std::move(label));
    }
    menu_width_ = std::max(std::min(widest, cap), kMenuMinWidth);
    menu_target_.emplace(channel, std::move(name));
    menu_.open_at(std::move(items), pointer_);
    return true;
}

// The name input is only marked closed, not destroyed, unlike in reset. Clearing confirming_ means
// that an outcome still taken from the prompt afterwards deletes nothing.
void HubDialogs::close_all() {
    popup_.reset();
    if (input_) input_->open = false;
    menu_.open = false;
    menu_.hovered.reset();
    menu_target_.reset();
    pending_delete_.reset();
    confirming_.reset();
    if (prompt_.is_open()) prompt_.dismiss();
}

// Takes the prompt's answer, if there is one, and turns it into an action. Without an answer
// confirming_ is left alone, so this may be called after any prompt event. With one, the channel
// is moved out whichever button was chosen, so a single confirmation cannot delete twice.
DialogAction HubDialogs::prompt_outcome() {
    const std::optional<ui_frames::PromptOutcome> outcome = prompt_.take_outcome();
    if (!outcome) return dialog_action::Handled{};
    const std::optional<std::uint64_t> channel = std::exchange(confirming_, std::nullopt);
    // Index 1 is the "Delete" button in the list that prepare builds; the two must change
    // together.
    if (channel && outcome->index == 1) return dialog_action::DeleteChannel{*channel};
    return dialog_action::Handled{};
}

// Right-aligns the popup with the button and drops it 4 below, then keeps it 4 inside the host.
// For a button at {200, 10, 24, 24}, a host of {0, 0, 240, 600} and four short rows of 26, the
// size is 170 by 114, x is min(54, 66) = 54 and y is min(38, 482) = 38. If the host is too narrow,
// the left margin wins. With the popup closed the result has no rows, only the minimum width and
// the padding.
Rect HubDialogs::popup_rect(const Rect& more, const Rect& host) const {
    float widest = 0.0f;
    const std::size_t rows = popup_ ? popup_->size() : 0;
    if (popup_) {
        for (const PopupRow& row : *popup_) widest = std::max(widest, row.label.first_line_width());
    }
    const float width = std::max(widest + 24.0f, kPopupMinWidth);
    const float height = static_cast<float>(rows) * row_height_ + 10.0f;
    const float x = std::max(std::min(more.x + more.width - width, host.x + host.width - width - 4.0f), host.x + 4.0f);
    const float y = std::min(more.y + more.height + 4.0f, std::max(host.y + host.height - height - 4.0f, host.y + 4.0f));
    return {x, y, width, height};
}

std::optional<ui_edit::InputBoxGeometry> HubDialogs::name_dialog_rect(const Rect& more, const Rect& host) const {
    if (!name_dialog_open()) return std::nullopt;
    return input_->geometry(as_rectf(more), as_rectf(host));
}

DialogAction HubDialogs::pointer_pressed(Point at, const Rect& more, const Rect& host,
                                         std::span<const RemovableSection> removable, ui_paint::FontSystem& fonts) {
    pointer_ = at;
    if (prompt_.is_open() || pending_delete_) {
        if (prompt_.is_open()) prompt_.press(host, at, fonts);
        // While a delete is pending but its prompt is not built, there is nothing to press, yet
        // the click is still swallowed so that it cannot reach the pane below.
        return prompt_outcome();
    }
    if (menu_.open) {
        (void)menu_.press(at, menu_metrics(), host);
        // A press never chooses an item here; pointer_released does that through click.
        return dialog_action::Handled{};
    }
    if (name_dialog_open()) {
        const ui_edit::InputOutcome outcome = input_->press(as_rectf(more), as_rectf(host), at.x, at.y, fonts);
        // Later drags extend the text selection only if this press landed in the field itself. The
        // dialog is checked again because its geometry is wanted only if it is still open after
        // the press.
        input_selecting_ = outcome.kind == ui_edit::InputOutcome::Kind::Consumed && name_dialog_open() &&
                           inside(as_rect(input_->geometry(as_rectf(more), as_rectf(host)).field), at);
        if (outcome.kind != ui_edit::InputOutcome::Kind::Submitted) return dialog_action::Handled{};
        if (name_kind_ == NameDialogKind::kSection) return dialog_action::AddSection{outcome.text};
        return dialog_action::CreateChannel{outcome.text};
    }
    // With nothing open, the button is the only target, and a press elsewhere is the one case here
    // reported as NotHandled.
    if (!popup_) {
        if (!inside(more, at)) return dialog_action::NotHandled{};
        open_section_popup(removable, fonts);
        return dialog_action::Handled{};
    }
    // The rect is measured before the rows are moved out, since popup_rect reads popup_. The popup
    // is then closed whatever was hit, so a press outside it, or on its padding, just dismisses
    // it.
    const Rect rect = popup_rect(more, host);
    std::vector<PopupRow> rows = std::move(*popup_);
    popup_.reset();
    if (!inside(rect, at)) return dialog_action::Handled{};
    const float offset = (at.y - rect.y - 5.0f) / row_height_;
    // Tested before the cast, which truncates towards zero: with rows of 26, a press 2 below the
    // popup's top gives (2 - 5) / 26 = -0.12, which would become row 0.
    if (offset < 0.0f) return dialog_action::Handled{};
    const auto index = static_cast<std::size_t>(offset);
    // The bottom padding lands here: with four rows of 26, a press 112 below the top gives 107 /
    // 26 = 4.1, so index 4, one past the last row.
    if (index >= rows.size()) return dialog_action::Handled{};
    switch (rows[index].kind) {
        case PopupRow::Kind::kAddSection: open_name_dialog(NameDialogKind::kSection, fonts); return dialog_action::Handled{};
        case PopupRow::Kind::kAddChannel: open_name_dialog(NameDialogKind::kChannel, fonts); return dialog_action::Handled{};
        case PopupRow::Kind::kRemoveSection: return dialog_action::RemoveSection{std::move(rows[index].path)};
        case PopupRow::Kind::kHideChannels: return dialog_action::HideChannels{};
    }
    return dialog_action::Handled{};
}

// Acts at the stored pointer position, so the caller has to report moves and presses first. A
// release over the name dialog or the section popup returns NotHandled, because both act on the
// press.
DialogAction HubDialogs::pointer_released(const Rect& host) {
    input_selecting_ = false;
    if (prompt_.is_open()) {
        prompt_.release(host, pointer_);
        return prompt_outcome();
    }
    if (pending_delete_) return dialog_action::Handled{};
    if (!menu_.open && !menu_.pressed) return dialog_action::NotHandled{};
    const std::optional<std::string> id = menu_.click(pointer_, menu_metrics(), host);
    DialogAction action = dialog_action::Handled{};
    if (id == kDeleteId) {
        // The prompt cannot be opened here, as shaping its texts needs the font system, which this
        // method is not given. The target waits for prepare instead.
        pending_delete_ = std::exchange(menu_target_, std::nullopt);
    } else if (id == kAccessId && menu_target_) {
        auto [channel, name] = *std::exchange(menu_target_, std::nullopt);
        action = dialog_action::ShowAccess{channel, std::move(name)};
    } else if (id && id->size() > kExtraPrefix.size() - 1 && id->starts_with(kExtraPrefix) && menu_target_) {
        const std::uint64_t channel = std::exchange(menu_target_, std::nullopt)->first;
        action = dialog_action::MenuCommand{channel, id->substr(kExtraPrefix.size())};
    }
    // A menu that is still open keeps its target for a later click; a closed one must not leave it
    // behind.
    if (!menu_.open) menu_target_.reset();
    return action;
}

bool HubDialogs::pointer_dragged(Point at, const Rect& more, const Rect& host, ui_paint::FontSystem& fonts) {
    pointer_ = at;
    if (prompt_.is_open() || pending_delete_) {
        if (prompt_.is_open()) prompt_.drag(host, at, fonts);
        return true;
    }
    if (menu_.open) {
        (void)menu_.hover(at, menu_metrics(), host);
        return true;
    }
    if (input_selecting_ && name_dialog_open()) {
        input_->drag_to(as_rectf(more), as_rectf(host), at.x, at.y, fonts);
        return true;
    }
    return false;
}

void HubDialogs::cancel_pointer(const Rect& host) {
    // Comparisons with NaN are false, so a range test against this position fails for any rect,
    // wherever the host lies.
    constexpr float kNowhere = std::numeric_limits<float>::quiet_NaN();
    pointer_ = {kNowhere, kNowhere};
    input_selecting_ = false;
    // Without this, a later release with the menu closed would still be passed to the menu as a
    // click.
    menu_.pressed.reset();
    menu_.hovered.reset();
    // A release nowhere ends the prompt's press, drag and selection and chooses no button.
    if (prompt_.is_open()) prompt_.release(host, pointer_);
}

bool HubDialogs::pointer_moved(Point at, bool reveal, const Rect& more, const Rect& host) {
    pointer_ = at;
    // The fade is still running until it equals its target. The exact comparison works because
    // tick clamps to exactly 0 or 1.
    const bool fading = reveal != reveal_ || more_fade_ != (reveal ? 1.0f : 0.0f);
    reveal_ = reveal;
    const bool was_hovered = std::exchange(more_hovered_, inside(more, at));
    // Both hovers are stored in locals so that they run on each move; written inside the return
    // expression, they would be skipped whenever an earlier term was true.
    const bool menu_changed = menu_.open && menu_.hover(at, menu_metrics(), host);
    const bool prompt_changed = prompt_.is_open() && prompt_.hover(host, at);
    return was_hovered != more_hovered_ || fading || any_open() || menu_changed || prompt_changed;
}

// Goes to the topmost layer only. A pending delete, an open menu or the section popup swallows the
// key without acting, and NotHandled comes back only when nothing is open.
DialogAction HubDialogs::enter(ui_paint::FontSystem& fonts) {
    if (prompt_.is_open()) {
        prompt_.confirm();
        return prompt_outcome();
    }
    if (!pending_delete_ && !menu_.open) {
        if (name_dialog_open()) {
            const ui_edit::InputOutcome outcome = input_->take_answer(fonts);
            if (outcome.kind != ui_edit::InputOutcome::Kind::Submitted) return dialog_action::Handled{};
            if (name_kind_ == NameDialogKind::kSection) return dialog_action::AddSection{outcome.text};
            return dialog_action::CreateChannel{outcome.text};
        }
        if (!popup_) return dialog_action::NotHandled{};
    }
    return dialog_action::Handled{};
}

// Closes one layer per call, topmost first, so a stack of dialogs needs several presses.
bool HubDialogs::escape() {
    if (prompt_.is_open()) {
        // The outcome is taken right after the cancel and its action dropped, so that it does not
        // wait for the next pointer event.
        prompt_.cancel();
        (void)prompt_outcome();
        return true;
    }
    if (pending_delete_) {
        pending_delete_.reset();
        return true;
    }
    if (menu_.open) {
        menu_.open = false;
        menu_.hovered.reset();
        menu_target_.reset();
        return true;
    }
    if (name_dialog_open()) {
        input_->open = false;
        return true;
    }
    if (popup_) {
        popup_.reset();
        return true;
    }
    return false;
}

// The editing calls below share this guard: input_focused() is true only when input_ holds a
// value, which is what permits the dereference.
bool HubDialogs::insert_text(std::string_view text, ui_paint::FontSystem& fonts) {
    if (!input_focused()) return false;
    input_->input.insert_str(text, fonts);
    return true;
}

bool HubDialogs::backspace(ui_paint::FontSystem& fonts) {
    if (!input_focused()) return false;
    input_->input.edit.backspace(fonts);
    return true;
}

bool HubDialogs::delete_forward(ui_paint::FontSystem& fonts) {
    if (!input_focused()) return false;
    input_->input.edit.delete_forward(fonts);
    return true;
}

bool HubDialogs::select_all(ui_paint::FontSystem& fonts) {
    if (!input_focused()) return false;
    input_->input.edit.select_all(fonts);
    return true;
}

bool HubDialogs::move_cursor(ui_edit::Motion motion, bool shift, ui_paint::FontSystem& fonts) {
    if (!input_focused()) return false;
    input_->input.edit.motion(motion, shift, fonts);
    return true;
}

std::optional<std::string> HubDialogs::copy() const {
    if (!input_focused()) return std::nullopt;
    return input_->input.edit.copy_selection();
}

std::optional<std::string> HubDialogs::cut(ui_paint::FontSystem& fonts) {
    if (!input_focused()) return std::nullopt;
    return input_->input.edit.cut_selection(fonts);
}

void HubDialogs::prepare(ui_paint::FontSystem& fonts, const Rect& more, const Rect& host, float scale) {
    prompt_.scale = scale;
    // The name dialog's field wraps, scrolls and places its caret at the width it is shown at.
    if (name_dialog_open()) input_->layout(input_->geometry(as_rectf(more), as_rectf(host)).field, fonts);
    if (!pending_delete_) return;
    // Moving the target out makes this run once per delete, although prepare is called each frame.
    auto [channel, name] = *std::exchange(pending_delete_, std::nullopt);
    ui_frames::PromptSpec confirm;
    confirm.title = "Delete '" + name + "'?";
    confirm.message = "This cannot be undone.";
    // The default and cancel indexes below, and the test in prompt_outcome, all refer to positions
    // in this list.
    confirm.buttons = {ui_frames::DialogButton::plain("Cancel"), ui_frames::DialogButton::danger("Delete")};
    confirm.default_index = 1;
    confirm.cancel_index = 0;
    // Shaped before the spec is moved into the prompt, after which it can no longer be read.
    prompt_texts_ = ui_frames::PromptTexts::shape(confirm, fonts);
    prompt_.open(std::move(confirm), fonts);
    confirming_ = channel;
    (void)prompt_.hover(host, pointer_);
}

void HubDialogs::reset() {
    popup_.reset();
    // The name dialog's input is built again from the metrics when it next opens.
    input_.reset();
    input_selecting_ = false;
    menu_ = ui_core::Menu{};
    menu_labels_.clear();
    menu_target_.reset();
    menu_width_ = kMenuMinWidth;
    row_height_ = metrics_.mention_row;
    // The display scale does not come from the metrics, so it is carried over into the fresh
    // prompt. The "…" button's fade and hover and the pointer position are not touched by a reset
    // either.
    const float scale = prompt_.scale;
    prompt_ = ui_frames::Prompt{};
    prompt_.scale = scale;
    prompt_.metrics.title_size = 15.0f;
    prompt_.metrics.title_line = 21.0f;
    prompt_.metrics.message_size = 13.0f;
    prompt_.metrics.message_line = 18.0f;
    prompt_.metrics.button_height = prompt_.metrics.message_line + 10.0f;
    pending_delete_.reset();
    confirming_.reset();
    prompt_texts_.reset();
}

bool HubDialogs::tick(float dt) {
    const float before = more_fade_;
    // The button fades in over 0.24 and out over 0.6, in the units of dt: a step of 0.06 adds 0.25
    // when revealing and takes away 0.1 when hiding.
    more_fade_ = reveal_ ? std::min(more_fade_ + dt / 0.24f, 1.0f) : std::max(more_fade_ - dt / 0.6f, 0.0f);
    const bool prompt_moving = prompt_.tick(dt);
    return before != more_fade_ || prompt_moving;
}

void HubDialogs::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& host, const Rect& more,
                       ui_paint::FontSystem& fonts, bool show_caret) {
    const Rgba border = ui_paint::from_linear(theme.border), fill = ui_paint::from_linear(theme.surface);
    const Rgba hover = ui_paint::from_linear(theme.hover), text = ui_paint::from_word(theme.text_word);
    if (popup_) {
        const Rect rect = popup_rect(more, host);
        sink.fill_rounded_rect_uniform(rect, 8.0f, border);
        sink.fill_rounded_rect_uniform({rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2}, 7.0f, fill);
        for (std::size_t index = 0; index < popup_->size(); ++index) {
            // The 5 above the first row and the row height must match the arithmetic in
            // pointer_pressed, or the highlighted row is not the one chosen. The press looks only
            // at y within the popup, so the 3 wide strips beside the highlight choose the row too.
            const Rect row{rect.x + 3, rect.y + 5 + static_cast<float>(index) * row_height_, rect.width - 6, row_height_};
            if (inside(row, pointer_)) sink.fill_rounded_rect_uniform(row, 5.0f, hover);
            const ui_paint::TextBuffer& label = (*popup_)[index].label;
            sink.text(label, rect.x + 12, row.y + (row_height_ - label.line_height()) * 0.5f, row, text);
        }
    }
    if (name_dialog_open()) edit_paint_.paint_input_box(sink, theme, *input_, more, host, fonts, show_caret);
    if (menu_.open) {
        std::vector<const ui_paint::TextBuffer*> labels;
        for (const ui_paint::TextBuffer& label : menu_labels_) labels.push_back(&label);
        ui_paint::paint_menu_plain(sink, theme, menu_.view(menu_metrics(), host), labels, 14.0f, 12.0f, 1.0f);
    }
    // Drawn while it eases in and, once answered, while it eases away.
    if (prompt_.window.progress > 0.0f && prompt_.spec() && prompt_texts_) {
        const ui_frames::PromptLayout placed = prompt_.layout(host);
        prompt_.prepare_input(placed, fonts);
        // The pane waits for the answer under a scrim that fades with the prompt.
        const float opened = prompt_.window.progress;
        const float eased = smoothstep(opened);
        sink.fill_rect(host, Rgba{0, 0, 0, 0.45f * eased});
        // The panel fades on the same eased curve: the kit's painter takes its opacity from the
        // open fraction, so it is handed the eased one for this paint.
        prompt_.window.progress = eased;
        ui_frames::paint_prompt(sink, prompt_, placed, *prompt_texts_, theme, fonts);
        // The true value is put back, because tick goes on animating from it; leaving the eased
        // one would distort the motion a little more each frame.
        prompt_.window.progress = opened;
    }
}

void HubDialogs::paint_more_button(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& more) const {
    // While its popup or the name dialog is open, the button stays fully shown whatever the fade
    // says, as the dialogs are placed against it.
    const bool open = popup_open() || name_dialog_open();
    const float smooth = smoothstep(more_fade_);
    const float shown = open ? 1.0f : smooth;
    if (shown <= 0.0f) return;
    if (open || more_hovered_) sink.fill_rounded_rect_uniform(more, 6.0f, scaled(ui_paint::from_linear(theme.hover), shown));
    const float cx = more.x + more.width * 0.5f, cy = more.y + more.height * 0.5f;
    const Rgba dots = scaled(ui_paint::from_word(theme.muted_text_word), 0.85f * shown);
    // Three dots of 3 by 3, spaced 5 apart around the centre: for a button at {200, 10, 24, 24}
    // their left edges are at 205.5, 210.5 and 215.5.
    for (const float dx : {-5.0f, 0.0f, 5.0f}) sink.fill_rounded_rect_uniform({cx + dx - 1.5f, cy - 1.5f, 3, 3}, 1.5f, dots);
}

}  // namespace velmar::hub_pane
