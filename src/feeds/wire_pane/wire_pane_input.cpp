// The feeds pane's painting, pointer, keys and the confirmation of an action.
#include <algorithm>
#include <cmath>

#include "feeds/wire_pane/pane_shapes.hpp"
#include "feeds/wire_pane/wire_pane.hpp"
#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/fade_sink.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "ui/table/paint/table_palette.hpp"

namespace velmar::wire_pane {
namespace {

constexpr ui_paint::Rgba kDangerInk{200, 40, 40, 1.0f};

// Each luminance is raised by 0.05 and the lighter one is divided by the darker, so the argument
// order does not matter and black never divides by zero: luminances 1 and 0 give 1.05 / 0.05 = 21,
// equal ones give 1.
float menu_contrast(const ui_paint::Linear& a, const ui_paint::Linear& b) {
    const float la = ui_paint::luminance(a), lb = ui_paint::luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The strings are returned by value for the prompt to keep while rows_ may change. They serve the
// wording alone: an id with no row yields two dashes, and the intent later goes out by id.
std::pair<std::string, std::string> names_of(const std::vector<feed_service::FeedEntry>& rows,
                                             const wire::ChannelLabels& labels, std::string_view id) {
    const auto found = std::ranges::find(rows, id, &feed_service::FeedEntry::id);
    if (found == rows.end()) return {"—", "—"};
    return {found->address.topic.empty() ? "—" : found->address.topic, channel_label(labels, found->address.channel)};
}

std::string confirm_title(const PendingConfirm& confirm) {
    return confirm.kind == PendingConfirm::Kind::kPublishNow ? "Publish now?" : "Cancel ‘" + confirm.topic + "’?";
}
// Shared by the pane's own prompt and publish_confirmation, so the two cannot drift apart in
// wording.
std::string publish_message(std::string_view topic, std::string_view channel) {
    return "‘" + std::string(topic) + "’ publishes to " + std::string(channel) + " at once, outside its schedule.";
}
std::string confirm_message(const PendingConfirm& confirm) {
    if (confirm.kind == PendingConfirm::Kind::kPublishNow) return publish_message(confirm.topic, confirm.channel);
    return "Its readers on " + confirm.channel + " stop receiving it. This cannot be undone.";
}

// The values are passed by position, so a change to the order of ViewChoice's members has to be
// matched here.
ViewChoice view_choice(const wire::ViewOffer& offer) {
    return {offer.dashboard, offer.title, offer.spec, offer.schedule_only};
}

// A side's quiet ink: the secondary text where it reads on the side's fill at 4.5:1 or better,
// else the primary text.
ui_paint::Rgba side_ink(const ui_paint::Theme& theme, const ui_paint::Linear& fill) {
    const ui_paint::Rgba secondary = ui_paint::from_word(theme.secondary_text_word);
    const float a = ui_paint::luminance(secondary), b = ui_paint::luminance(fill);
    const float ratio = (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
    // On a white fill (luminance 1) the test is 1.05 / (L + 0.05) >= 4.5, so the secondary ink is
    // kept up to a luminance of about 0.183; a lighter grey falls back to the primary text.
    return ratio >= 4.5f ? secondary : ui_paint::from_word(theme.text_word);
}

}  // namespace

// Gives the publish prompt's title and broken message without a pane. Lines are joined as in
// open_prompt, with the same 40 floor on the width, so equal type and width give equal text. The
// title literal has to stay equal to the one in confirm_title.
PublishConfirmation publish_confirmation(std::string_view topic, std::string_view channel, float size,
                                         float line_height, float width, ui_paint::FontSystem& fonts) {
    PublishConfirmation prompt;
    prompt.title = "Publish now?";
    for (const std::string& line :
         ui_paint::wrap_text(publish_message(topic, channel), size, line_height, std::max(width, 40.0f), fonts)) {
        if (!prompt.message.empty()) prompt.message += '\n';
        prompt.message += line;
    }
    return prompt;
}

void WirePane::open_form(FormKind kind, ui_paint::FontSystem& fonts) { open_form_over(kind, std::nullopt, fonts); }

void WirePane::open_form_with_view(const wire::ViewOffer& offer, ui_paint::FontSystem& fonts) {
    open_form_over(FormKind::kSubscription, offer, fonts);
}

// Both ways of opening a form end here. With an offer the form is opened for that view and kind is
// not passed on; without one, kind decides.
void WirePane::open_form_over(FormKind kind, const std::optional<wire::ViewOffer>& offer, ui_paint::FontSystem& fonts) {
    std::vector<ChannelChoice> channels;
    // The labels are copied, not moved out: names_of still reads channel_labels_ for the prompts.
    for (const auto& [id, name] : channel_labels_) channels.push_back({id, name});
    std::vector<ViewChoice> views;
    for (const wire::ViewOffer& each : views_) views.push_back(view_choice(each));
    if (offer) form_.open_for_view(view_choice(*offer), std::move(channels), std::move(views), rows_, fonts);
    else form_.open(kind, std::move(channels), std::move(views), rows_, fonts);
    form_.layout(bounds_, fonts);
    // Focus is taken from the filter so that typing does not land in it again once the form
    // closes; the menu is shut because the form takes over the pointer.
    filter_focused_ = false;
    menu_.open = false;
    dirty_ = true;
}

// Drains what the form has finished and turns it into intents. It runs after each press, release
// and key handed to the form, so an outcome is queued in the same event that produced it.
void WirePane::emit_form_outcomes() {
    for (FormOutcome& outcome : form_.take_outcomes()) {
        // The payload is moved out, which is fine because take_outcomes has handed the outcomes
        // over and each is read once.
        if (auto* signal = std::get_if<feed_service::NewSignal>(&outcome.value))
            intents_.push_back({wire::WireIntent::CreateSignal{std::move(*signal)}});
        else if (auto* subscription = std::get_if<feed_service::NewSubscription>(&outcome.value))
            intents_.push_back({wire::WireIntent::CreateSubscription{std::move(*subscription)}});
        else if (std::get<FormOutcome::Cancelled>(outcome.value).seeded)
            seeded_form_closed_ = true;
    }
}

// Derives the prompt's sizes from the look, so it follows the density. A body of 13 on a line of
// 18 gives a title of 15 on 20 and an input 30 high.
ui_frames::PromptMetrics prompt_metrics(const wire::Look& look) {
    ui_frames::PromptMetrics metrics;
    metrics.message_size = look.body_size, metrics.message_line = look.body_line;
    metrics.title_size = look.body_size + 2, metrics.title_line = look.body_line + 2;
    metrics.button_height = look.control_height();
    metrics.button_label_inset = look.space[4] + 2, metrics.button_gap = look.space[3], metrics.section_gap = look.space[4];
    metrics.input_height = look.body_line + 12;
    return metrics;
}

// The prompt's texts in the look's type: the title at weight 600, the message, one label a button.
ui_frames::PromptTexts shape_prompt(const ui_frames::PromptSpec& spec, const ui_frames::PromptMetrics& m,
                                    ui_paint::FontSystem& fonts) {
    ui_frames::PromptTexts texts;
    ui_paint::TextAttrs bold;
    bold.weight = 600;
    texts.title = ui_paint::TextBuffer(m.title_size, m.title_line);
    texts.title.set_text(spec.title, bold);
    texts.title.shape(fonts);
    texts.message = ui_paint::TextBuffer(m.message_size, m.message_line);
    texts.message.set_text(spec.message, {});
    texts.message.shape(fonts);
    // Labels are pushed in the order of spec.buttons, so a label and its button share an index.
    for (const ui_frames::DialogButton& button : spec.buttons) {
        ui_paint::TextBuffer label(m.message_size, m.message_line);
        label.set_text(button.label, {});
        label.shape(fonts);
        texts.buttons.push_back(std::move(label));
    }
    return texts;
}

// The topmost layer takes the pointer: prompt, then form, then menu, then the pane's own parts. A
// layer that is up returns early, so nothing beneath it lights up. The result says whether
// something changed.
bool WirePane::hover(Point at) {
    if (confirm_) {
        // The prompt's title strip drags it; otherwise its buttons follow the pointer.
        const bool changed = prompt_.hover(bounds_, at);
        dirty_ |= changed;
        return changed;
    }
    if (form_.is_open()) return form_.hover(at);
    if (menu_.open) return menu_.hover(at, menu_metrics_, bounds_);
    // A divider drag moves the split; the other parts still follow the pointer.
    const bool dragging = split_.drag.has_value();
    if (dragging) {
        split_.drag_to(at);
        dirty_ = true;
    }
    // Outside the list the table is given no pointer at all, rather than a stale one from the last
    // move inside.
    table_.pointer = inside(list_rect_, at) ? std::optional(at) : std::nullopt;
    // The single | is needed: both sides must run on each move, since the part the pointer has
    // just left has to drop its highlight even when the other one has already reported a change.
    bool changed = segments_.hover(at) | detail_.hover(at);
    for (PaneButton* button : {&new_signal_, &new_subscription_}) {
        const bool over = inside(button->rect, at);
        changed |= over != button->hovered;
        button->hovered = over;
    }
    for (NoticeRow& notice : notices_) {
        const bool over = inside(notice.close, at);
        changed |= over != notice.hovered;
        notice.hovered = over;
    }
    dirty_ |= changed;
    // A drag counts as a change even when no highlight moved, because the split itself has.
    return changed || dragging;
}

// Clears hover and disarms whatever was pressed, since a later release must not act on a press
// that left the pane. An open menu stays open and loses its highlight alone. The result is true
// when there was something to undo, and also whenever a prompt or form is open.
bool WirePane::pointer_left() {
    bool had = confirm_.has_value() || form_.is_open() || split_.drag.has_value() || menu_pressed_ || menu_.hovered.has_value() ||
               segments_.hovered.has_value() || segments_.pressed.has_value();
    menu_.hovered.reset();
    menu_pressed_ = false;
    split_.drag.reset();
    segments_.hovered.reset();
    segments_.pressed.reset();
    table_.pointer.reset();
    for (PaneButton* button : {&new_signal_, &new_subscription_}) {
        had |= button->hovered || button->pressed;
        button->hovered = button->pressed = false;
    }
    for (NoticeRow& notice : notices_) {
        had |= notice.hovered || notice.pressed;
        notice.hovered = notice.pressed = false;
    }
    if (confirm_) {
        prompt_.window.end_drag();  // the window stays where the pointer left it
        // A point this far off lies over no button, so the highlight goes. The drag has to end
        // first: hover moves a dragged window, and this point would carry it away.
        prompt_.hover(bounds_, {-1e9f, -1e9f});
    }
    // The compound assignment does not short-circuit, so the detail is told of the departure even
    // when had is already true.
    had |= detail_.hover({-1e9f, -1e9f});
    (void)detail_.release({-1e9f, -1e9f});  // disarms without acting
    if (form_.is_open()) {
        form_.end_move();  // the window stays where the pointer left it
        form_.hover({-1e9f, -1e9f});
    }
    dirty_ |= had;
    return had;
}

// Drops everything shaped or measured with the old type, then builds it anew. The caches are
// emptied and the texts measured before the rows and the detail are rebuilt from them.
void WirePane::reshape_text(ui_paint::FontSystem& fonts) {
    filter_.restyle(fonts);
    labels_.forget();
    prompt_texts_.reset();
    notice_wrap_.reset();
    measure_texts(fonts);
    // With no stored style, the next paint finds a difference and installs the cell renderers
    // again.
    cell_style_.reset();
    form_.set_look(FormMetrics::for_density(look_.density), fonts);
    form_.restyle(fonts);
    detail_.set_look(WireDetail::metrics_for_density(look_), fonts);
    detail_.reshape(fonts);
    // Set before rebuild_rows, so the rows are filtered afresh although neither the filter text
    // nor the segment has changed.
    refilter_ = true;
    rebuild_rows(fonts);
    rebuild_detail(fonts);
    dirty_ = true;
}

bool WirePane::press(Point at, ui_paint::FontSystem& fonts) {
    const bool handled = press_inside(at, fonts);
    // The generation moves on for handled input alone; release, secondary_press and key count in
    // the same way around their inner methods.
    if (handled) ++input_generation_;
    return handled;
}

// Offers the press to the layers from top to bottom. Buttons, segments and notices are merely
// armed here and act in release_inside; choosing a list row and placing the filter's caret happen
// at once.
bool WirePane::press_inside(Point at, ui_paint::FontSystem& fonts) {
    dirty_ = true;
    if (confirm_) {
        // Modal: a press beside the window answers it as its plain button, one on the title strip
        // moves it; a button acts on the release over the one pressed.
        prompt_.press(bounds_, at, fonts);
        prompt_done(prompt_.take_outcome());
        return true;
    }
    // A press in the menu arms it and the item runs on release. A press beside it closes the menu
    // and falls through, so the same press also reaches what lies beneath, such as a row.
    if (menu_.open) {
        if (menu_.press(at, menu_metrics_, bounds_) == ui_core::MenuPress::kInside) {
            menu_pressed_ = true;
            return true;
        }
        menu_.open = false;
    }
    if (form_.is_open()) {
        const bool taken = form_.press(at, fonts);
        emit_form_outcomes();
        return taken;
    }
    // Focus is dropped for each press that gets this far and given back below if the press is in
    // the filter, so a click elsewhere blurs it.
    filter_focused_ = false;
    if (split_.press(at)) {
        // Sticky: once a press has begun a drag, later presses on the divider do not clear the
        // flag here.
        split_dragged_ |= split_.drag.has_value();
        return true;
    }
    if (inside(filter_.rect, at)) {
        filter_focused_ = true;
        filter_.click_at_x(at.x, fonts);
        return true;
    }
    if (segments_.press(at)) return true;
    for (PaneButton* button : {&new_signal_, &new_subscription_})
        if (inside(button->rect, at)) {
            button->pressed = true;
            return true;
        }
    for (NoticeRow& notice : notices_)
        if (inside(notice.close, at)) {
            notice.pressed = true;
            return true;
        }
    if (detail_.press(at)) return true;
    if (const std::optional<std::size_t> row = row_at(at)) {
        set_selection(display_rows_[*row].id);
        rebuild_rows(fonts);
        rebuild_detail(fonts);
        return true;
    }
    // A press on an empty spot still counts as handled inside the pane; one outside is left to the
    // caller.
    return inside(bounds_, at);
}

bool WirePane::release(Point at, ui_paint::FontSystem& fonts) {
    const bool handled = release_inside(at, fonts);
    if (handled) ++input_generation_;
    return handled;
}

// Completes what press_inside armed. Each pressed flag is cleared wherever the pointer is let go,
// and the action follows if that is still over the same control.
bool WirePane::release_inside(Point at, ui_paint::FontSystem& fonts) {
    dirty_ = true;
    if (confirm_) {
        prompt_.release(bounds_, at);
        prompt_done(prompt_.take_outcome());
        return true;
    }
    if (form_.is_open()) {
        const bool taken = form_.release(at, fonts);
        emit_form_outcomes();
        return taken;
    }
    split_.drag.reset();
    // The flag tells a release that began in the menu from others, so one with no press in the
    // menu picks nothing. Let go off an item, click yields no id and the menu stays open.
    if (std::exchange(menu_pressed_, false)) {
        if (const std::optional<std::string> id = menu_.click(at, menu_metrics_, bounds_)) {
            menu_.open = false;
            run_menu_item(*id, fonts);
        }
        return true;
    }
    // A release on another segment than the one pressed does nothing, and choosing the segment
    // already shown skips the rebuild.
    if (auto [same, index] = segments_.release(at); same && index != segment()) {
        segments_.set_selected(index);
        refilter_ = true;
        rebuild_rows(fonts);
    }
    // The exchange stands left of && so that the flag is cleared even when the pointer has slid
    // off the button; the other way round it would stay pressed.
    const bool open_signal = std::exchange(new_signal_.pressed, false) && inside(new_signal_.rect, at);
    const bool open_subscription = std::exchange(new_subscription_.pressed, false) && inside(new_subscription_.rect, at);
    if (open_signal) open_form(FormKind::kSignal, fonts);
    if (open_subscription) open_form(FormKind::kSubscription, fonts);
    for (std::size_t index = 0; index < notices_.size(); ++index) {
        if (!std::exchange(notices_[index].pressed, false) || !inside(notices_[index].close, at)) continue;
        // The notice is named by its position in notices_, not by an id, so the index has meaning
        // only for the list as it stands now. One press arms at most one notice, hence the break.
        intents_.push_back({wire::WireIntent::DismissNotice{index}});
        break;
    }
    const DetailAction action = detail_.release(at);
    // Nothing is sent yet: both branches open a prompt first. Kinds other than publish and none go
    // to the cancel prompt, so a new DetailAction kind needs its own branch.
    if (action.kind == DetailAction::Kind::kPublishNow) confirm_publish(action.id, fonts);
    else if (action.kind != DetailAction::Kind::kNone) confirm_cancel(action.id, fonts);
    return true;
}

void WirePane::confirm_publish(const std::string& id, ui_paint::FontSystem& fonts) {
    auto [topic, channel] = names_of(rows_, channel_labels_, id);
    PendingConfirm purpose{PendingConfirm::Kind::kPublishNow, id, std::move(topic), std::move(channel)};
    ui_frames::PromptSpec spec;
    // Title and message are read from purpose before it is moved into open_prompt below.
    spec.title = confirm_title(purpose);
    spec.message = confirm_message(purpose);
    // The acting button must stay at index 1 and the harmless one at 0: prompt_done tells them
    // apart by index alone. The same holds in confirm_cancel.
    spec.buttons = {ui_frames::DialogButton::plain("Cancel"), ui_frames::DialogButton::primary("Publish now")};
    spec.default_index = 1, spec.cancel_index = 0;
    open_prompt(std::move(purpose), std::move(spec), fonts);
}

void WirePane::confirm_cancel(const std::string& id, ui_paint::FontSystem& fonts) {
    auto [topic, channel] = names_of(rows_, channel_labels_, id);
    PendingConfirm purpose{PendingConfirm::Kind::kCancelSchedule, id, std::move(topic), std::move(channel)};
    ui_frames::PromptSpec spec;
    spec.title = confirm_title(purpose);
    spec.message = confirm_message(purpose);
    spec.buttons = {ui_frames::DialogButton::plain("Keep"), ui_frames::DialogButton::danger("Cancel schedule")};
    spec.default_index = 0, spec.cancel_index = 0;  // Enter and Escape both keep the schedule
    open_prompt(std::move(purpose), std::move(spec), fonts);
}

// Breaks the message to the window's width, then makes the pane modal by setting confirm_, which
// the input methods test first.
void WirePane::open_prompt(PendingConfirm purpose, ui_frames::PromptSpec spec, ui_paint::FontSystem& fonts) {
    const ui_frames::PromptMetrics& m = prompt_.metrics;
    // The window's width depends on the pane alone, so the layout before opening gives it.
    const float width = std::max(prompt_.layout(bounds_).window.width - 2 * m.inset, 40.0f);
    std::string wrapped;
    for (const std::string& line : ui_paint::wrap_text(spec.message, m.message_size, m.message_line, width, fonts)) {
        if (!wrapped.empty()) wrapped += '\n';
        wrapped += line;
    }
    spec.message = std::move(wrapped);
    // paint_confirm shapes texts when there are none, so those of an earlier prompt, perhaps still
    // fading out, would otherwise be drawn for this one.
    prompt_texts_.reset();
    confirm_ = std::move(purpose);
    prompt_.scale = pixel_scale_;
    prompt_.open(std::move(spec), fonts);
    menu_.open = false;
    filter_focused_ = false;
    dirty_ = true;
}

// Called after each event handed to the prompt; without an outcome the prompt stays up. An answer
// clears confirm_ first, so the pane takes input again at once, even while the window may still be
// fading.
void WirePane::prompt_done(std::optional<ui_frames::PromptOutcome> outcome) {
    if (!outcome) return;
    const std::optional<PendingConfirm> purpose = std::exchange(confirm_, std::nullopt);
    dirty_ = true;
    // Index 0 is "Cancel" or "Keep" and ends here with no intent. Index 1 goes on and sends the id
    // stored when the prompt was opened.
    if (outcome->index != 1 || !purpose) return;
    if (purpose->kind == PendingConfirm::Kind::kPublishNow) intents_.push_back({wire::WireIntent::PublishNow{purpose->id}});
    else intents_.push_back({wire::WireIntent::CancelSchedule{purpose->id}});
}


bool WirePane::secondary_press(Point at, ui_paint::FontSystem& fonts) {
    const bool handled = secondary_press_inside(at, fonts);
    if (handled) ++input_generation_;
    return handled;
}

// Opens the menu over the list and selects the row beneath. A prompt or form swallows the press;
// outside the list an open menu is still closed, but the press is reported as unhandled.
bool WirePane::secondary_press_inside(Point at, ui_paint::FontSystem& fonts) {
    dirty_ = true;
    if (confirm_ || form_.is_open()) return true;
    menu_.open = false;
    if (!inside(list_rect_, at)) return false;
    std::vector<ui_core::MenuItem> items;
    // Cleared first, so a menu opened on the blank part of the list holds no row from an earlier
    // one and offers "Refresh" alone.
    menu_target_.reset();
    if (const std::optional<std::size_t> row = row_at(at)) {
        // A copy: selecting rebuilds the rows the menu is opened for.
        const FeedListRow target = display_rows_[*row];
        set_selection(target.id);
        rebuild_rows(fonts);
        rebuild_detail(fonts);
        menu_target_ = target.id;
        // A busy row keeps its publish and cancel entries but disabled, so the menu does not
        // change shape; the dashboard entry is left out for a signal.
        items.push_back({"publish", "Publish now…", "arrow-clockwise", !target.busy});
        if (!target.is_signal) items.push_back({"show", "Show on dashboard…", "squares-four", true});
        items.push_back({"cancel", "Cancel…", "trash", !target.busy});
    }
    items.push_back({"refresh", "Refresh", "arrow-clockwise", true});
    // The menu's width starts from 160 and grows to the longest label; icon and gap are added
    // after. An icon of 16, a gap of 8 and short labels give 184.
    float widest = 160;
    for (const ui_core::MenuItem& item : items)
        widest = std::max(widest, ui_paint::text_width(item.label, look_.body_size, look_.body_line, fonts));
    menu_metrics_ = {look_.menu_item_height(), look_.space[4], look_.space[1], look_.icon_size() + look_.space[2] + widest};
    menu_.open_at(std::move(items), at);
    return true;
}

// An open form takes the wheel wherever the pointer is, and the pane is marked dirty only if the
// form moved. Otherwise the detail is asked before the list.
bool WirePane::scroll(Point at, float delta) {
    if (!confirm_ && form_.is_open()) {
        dirty_ |= form_.scroll(at, delta);
        return true;
    }
    if (!confirm_ && !form_.is_open() && detail_.wheel(at, delta)) {
        dirty_ = true;
        return true;
    }
    if (confirm_ || form_.is_open() || !inside(list_rect_, at)) return confirm_.has_value() || form_.is_open();
    // One wheel unit is three rows with the sign reversed: a delta of 1 on rows 24 high scrolls by
    // -72.
    table_.scroll_by(-3.0f * delta * look_.row_height());
    dirty_ = true;
    return true;
}

std::uint8_t WirePane::cursor_kind(Point at) const {
    // The drag is tested beside the hit because a fast pointer can run ahead of the divider; the
    // cursor then keeps its divider shape, 0, until the drag ends.
    return !confirm_ && !form_.is_open() && !menu_.open && (split_.hit_divider(at) || split_.drag) ? 0 : 2;
}

// The ids are those pushed in secondary_press_inside, and paint_menu also tests for "cancel"; a
// renamed id has to change in all three. Refresh comes before the target check because it needs no
// row.
void WirePane::run_menu_item(std::string_view id, ui_paint::FontSystem& fonts) {
    if (id == "refresh") {
        intents_.push_back({wire::WireIntent::Refresh{}});
        return;
    }
    if (!menu_target_) return;
    if (id == "show") {
        // The row is looked up again because rows_ may have changed while the menu was open; if it
        // has gone, nothing is sent.
        const auto found = std::ranges::find(rows_, *menu_target_, &feed_service::FeedEntry::id);
        if (found != rows_.end()) intents_.push_back({wire::WireIntent::ShowOnDashboard{found->address}});
    } else if (id == "publish") {
        confirm_publish(*menu_target_, fonts);
    } else if (id == "cancel") {
        confirm_cancel(*menu_target_, fonts);
    }
}

void WirePane::paint_menu(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts) {
    if (!menu_.open) return;
    const ui_paint::MenuView view = menu_.view(menu_metrics_, bounds_);
    const Rect& popup = view.popup;
    const float radius = theme.corner_radius;
    sink.fill_framed_rect(popup, 1.0f, {radius, radius, radius, radius}, ui_paint::from_linear(theme.border),
                          ui_paint::from_linear(theme.surface));
    // The destructive entry stands apart: a line above it, and its label in the danger ink.
    const ui_paint::Linear& divider = menu_contrast(theme.divider, theme.surface) >= 1.15f ? theme.divider : theme.border;
    const float icon = look_.icon_size(), gap = look_.space[2];
    for (std::size_t index = 0; index < view.items.size(); ++index) {
        // The view's rects and menu_.items run in parallel, so one index serves both.
        const ui_core::MenuItem& item = menu_.items[index];
        const Rect& row = view.items[index].rect;
        const bool danger = item.id == "cancel";
        if (danger && index > 0)
            sink.fill_rect({popup.x + gap, row.y - 1.0f, std::max(popup.width - 2.0f * gap, 0.0f), 1.0f},
                           ui_paint::from_linear(divider));
        if (view.hovered == index && item.enabled)
            sink.fill_rounded_rect_uniform(row, std::min(radius, row.height / 2.0f), ui_paint::from_linear(theme.hover));
        ui_paint::Rgba ink = danger && item.enabled ? kDangerInk : ui_paint::from_word(theme.text_word);
        if (!item.enabled) ink.a *= 0.4f;
        // Without an icon the label starts at the row's edge; with one of 16 and a gap of 8 it
        // starts 24 further in.
        float label_x = row.x;
        if (!item.icon.empty()) {
            sink.icon(item.icon, {row.x, row.y + (row.height - icon) / 2.0f, icon, icon}, popup, ink);
            label_x += icon + gap;
        }
        const ui_paint::TextBuffer& label = labels_.shaped(item.label, look_.body_size, look_.body_line, 400, fonts);
        sink.text(label, label_x, row.y + (row.height - look_.body_line) / 2.0f, popup, ink);
    }
}

bool WirePane::type(std::string_view text, ui_paint::FontSystem& fonts) {
    // A prompt has no use for text, but it must swallow it, or the filter underneath would change.
    if (confirm_) return true;
    if (form_.is_open()) {
        form_.type(text, fonts);
        return true;
    }
    if (!filter_focused_) return false;
    filter_.insert_text(text, fonts);
    refilter_ = true;
    rebuild_rows(fonts);
    return true;
}

bool WirePane::key(FormKey key, ui_paint::FontSystem& fonts) {
    const bool handled = key_inside(key, fonts);
    if (handled) ++input_generation_;
    return handled;
}

bool WirePane::key_inside(FormKey key, ui_paint::FontSystem& fonts) {
    dirty_ = true;
    if (confirm_) {
        // Enter chooses the default button (the publish; for a cancel, "Keep"), Escape the plain one.
        if (key == FormKey::kEnter) prompt_.confirm();
        if (key == FormKey::kEscape) prompt_.cancel();
        prompt_done(prompt_.take_outcome());
        return true;
    }
    if (form_.is_open()) {
        form_.key(key, fonts);
        emit_form_outcomes();
        return true;
    }
    // These keys work whether or not the filter has focus; the editing keys further down need it.
    switch (key) {
        case FormKey::kTab: filter_focused_ = !filter_focused_; return true;
        case FormKey::kUp: return move_selection(-1, fonts);
        case FormKey::kDown: return move_selection(1, fonts);
        // Escape undoes one layer a press. With a focused filter holding text and a row selected,
        // the first press drops the focus, the second empties the filter, the third clears the
        // selection, and the fourth returns false for the caller to use.
        case FormKey::kEscape:
            if (menu_.open) {
                menu_.open = false;
            } else if (filter_focused_) {
                filter_focused_ = false;
            } else if (!filter_.text().empty()) {
                filter_.edit.select_all(fonts);
                filter_.edit.backspace(fonts);
                refilter_ = true;
                rebuild_rows(fonts);
            } else if (selected_) {
                set_selection(std::nullopt);
                rebuild_rows(fonts);
                rebuild_detail(fonts);
            } else {
                return false;
            }
            return true;
        default: break;
    }
    if (!filter_focused_) return false;
    switch (key) {
        case FormKey::kBackspace: filter_.edit.backspace(fonts); break;
        case FormKey::kDelete: filter_.edit.delete_forward(fonts); break;
        // Caret motions return here because the text is unchanged; the two deletions break out of
        // the switch and filter the rows again.
        case FormKey::kLeft: filter_.edit.motion(ui_edit::Motion::Left, false, fonts); return true;
        case FormKey::kRight: filter_.edit.motion(ui_edit::Motion::Right, false, fonts); return true;
        case FormKey::kHome: filter_.edit.motion(ui_edit::Motion::Home, false, fonts); return true;
        case FormKey::kEnd: filter_.edit.motion(ui_edit::Motion::End, false, fonts); return true;
        default: return false;
    }
    refilter_ = true;
    rebuild_rows(fonts);
    return true;
}

void WirePane::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts) {
    labels_.clear();
    const ui_paint::Rgba list_ink = side_ink(theme, theme.panel);
    const ui_paint::Rgba detail_ink = side_ink(theme, theme.background);
    // The list's fill runs up to the detail's left edge, not to list_side_'s own width, so no gap
    // is left between them. The divider is then drawn over its last unit.
    sink.fill_rect({list_side_.x, list_side_.y, detail_side_.x - list_side_.x, list_side_.height},
                   ui_paint::from_linear(theme.panel));
    sink.fill_rect(detail_side_, ui_paint::from_linear(theme.background));
    sink.fill_rect({detail_side_.x - 1, detail_side_.y, 1, detail_side_.height}, ui_paint::from_linear(theme.divider));

    // Pointers to both labels are held together, so the cache has to keep the first buffer in
    // place while it shapes the second.
    const ui_paint::TextBuffer* segment_labels[] = {&labels_.shaped(kSegmentLabels[0], look_.body_size, look_.body_line, 400, fonts),
                                                    &labels_.shaped(kSegmentLabels[1], look_.body_size, look_.body_line, 400, fonts)};
    segments_.paint(sink, segment_labels, look_.body_line, theme, 1.0f);
    filter_.prepare(fonts);
    edit_paint_.paint_text_field(sink, filter_, "Filter", filter_focused_ ? 1 : 0, caret_visible_, ui_edit::FieldLook::from_theme(theme),
                                 ui_paint::from_word(theme.muted_text_word), 1.0f, fonts);
    if (!banner_.empty())
        sink.text(labels_.shaped(banner_, look_.small_size, look_.small_line, 400, fonts), filter_.rect.x,
                  filter_.rect.y + filter_.rect.height + look_.space[3], list_side_, list_ink);

    const FeedCellStyle style{look_.small_size, look_.small_line, list_ink, look_.tail[1], look_.space[3], look_.icon_size()};
    // The style carries the ink chosen from the theme, so it can be compared only here, at paint.
    // Renderers are installed again on a difference, not on each frame.
    if (cell_style_ != style) {
        install_feed_cell_renderers(table_, style);
        cell_style_ = style;
    }
    const table::TablePalette palette =
        table::TablePalette::from_style(table::table_palette_for_theme(theme), theme);
    table_.paint(fonts, palette, 1.0f);
    table_.paint_overlay(sink);
    const float header = table_.settings.header_row_height;
    // Snaps the caption to a whole device pixel: at scale 1.5 and a list at 10.3, 18.3 × 1.5 =
    // 27.45 rounds to 27, which is 18 again in pane units. A scale of zero skips the division.
    const float topic_x = pixel_scale_ > 0 ? std::round((list_rect_.x + 8) * pixel_scale_) / pixel_scale_ : list_rect_.x + 8;
    if (header > 0)
        sink.text(labels_.shaped("Topic", look_.body_size, look_.body_line, 600, fonts), topic_x,
                  list_rect_.y + (header - look_.body_line) * 0.5f, list_rect_, palette.group_text);
    if (display_rows_.empty())
        sink.text(labels_.shaped("Nothing here yet", look_.body_size, look_.body_line, 400, fonts), list_rect_.x + look_.space[4],
                  list_rect_.y + header + look_.space[3], list_rect_, list_ink);

    const auto paint_pane_button = [&](const PaneButton& button, std::string_view caption, ui_paint::ButtonStyle style) {
        const ui_paint::TextBuffer& text = labels_.shaped(caption, look_.body_size, look_.body_line, 400, fonts);
        // A disabled button shows at 40 %.
        ui_paint::paint_button(sink, button.rect, style, button_look(button.pressed, button.hovered, button.active),
                               button.enabled ? 1.0f : 0.4f, 1.0f, &text, look_.body_line, theme);
    };
    paint_pane_button(new_signal_, "New signal…", ui_paint::ButtonStyle::Plain);
    paint_pane_button(new_subscription_, "New subscription…", ui_paint::ButtonStyle::Primary);

    for (NoticeRow& notice : notices_) {
        const float x = detail_side_.x + look_.space[5];
        // The text is cut off before the close button, and the width is held at zero when the
        // button leaves no room.
        const Rect clip{x, notice.top, std::max(notice.close.x - x - look_.space[3], 0.0f), notice.height};
        // Centres the block of lines in the row: two lines of 16 in a height of 60 start 14 below
        // the top.
        float line_y = notice.top + (notice.height - static_cast<float>(notice.lines.size()) * look_.small_line) * 0.5f;
        for (const std::string& line : notice.lines) {
            sink.text(labels_.shaped(line, look_.small_size, look_.small_line, 400, fonts), x, line_y, clip,
                      notice.chip.error ? kDangerInk : detail_ink);
            line_y += look_.small_line;
        }
        ui_paint::ButtonView close{notice.close, notice.hovered, notice.pressed, false, true};
        ui_paint::paint_icon_button(sink, close, notice.chip.close_icon, notice.close, look_.icon_size(), ui_paint::from_linear(theme.background),
                                    ui_paint::from_word(theme.secondary_text_word), theme, 1.0f);
    }
    // The pane learns the theme when it paints: the request lists' colours are fitted to it here,
    // and a new device scale places the detail again before it is drawn.
    detail_.paint_request(fonts, theme, pixel_scale_);
    detail_.paint(sink, theme, fonts);
}

// Drawn from lowest to highest, each over the one before. It belongs after paint, which empties
// the label cache that the menu's labels are then shaped into.
void WirePane::paint_overlays(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts) {
    detail_.paint_overlay(sink, theme);
    paint_menu(sink, theme, fonts);
    paint_confirm(sink, theme, fonts);
    form_.paint(sink, theme, fonts);
}

// The scrim over the pane at 0.45 e of the eased opening e = (3 − 2t)t², the kit's prompt over it.
void WirePane::paint_confirm(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts) {
    // Closing alone does not drop the texts: they are still drawn while the window fades, and go
    // once its progress has reached zero.
    if (!prompt_.is_open() && prompt_.window.progress <= 0.0f) prompt_texts_.reset();
    if (!prompt_.spec() || prompt_.window.progress <= 0.0f) return;
    if (!prompt_texts_) prompt_texts_ = shape_prompt(*prompt_.spec(), prompt_.metrics, fonts);
    const float t = std::clamp(prompt_.window.progress, 0.0f, 1.0f);
    // Smoothstep, flat at both ends: t = 0.25 gives 2.5 × 0.0625 ≈ 0.16, and t = 0.5 gives 0.5, a
    // scrim of 0.225. The clamp above keeps the curve within 0 to 1.
    const float eased = (3.0f - 2.0f * t) * t * t;
    sink.fill_rect(bounds_, ui_paint::Rgba{0, 0, 0, 0.45f * eased});
    // The window, its texts and buttons fade by e as the scrim does; the message is in the primary ink.
    ui_frames::paint_prompt(sink, prompt_, prompt_.layout(bounds_), *prompt_texts_, theme, fonts,
                            {.opacity = eased, .primary_message = true, .label_line = prompt_.metrics.message_line});
}

}  // namespace velmar::wire_pane
