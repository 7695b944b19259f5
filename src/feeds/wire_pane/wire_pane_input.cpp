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

float menu_contrast(const ui_paint::Linear& a, const ui_paint::Linear& b) {
    const float la = ui_paint::luminance(a), lb = ui_paint::luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::pair<std::string, std::string> names_of(const std::vector<feed_service::FeedEntry>& rows,
                                             const wire::ChannelLabels& labels, std::string_view id) {
    const auto found = std::ranges::find(rows, id, &feed_service::FeedEntry::id);
    if (found == rows.end()) return {"—", "—"};
    return {found->address.topic.empty() ? "—" : found->address.topic, channel_label(labels, found->address.channel)};
}

std::string confirm_title(const PendingConfirm& confirm) {
    return confirm.kind == PendingConfirm::Kind::kPublishNow ? "Publish now?" : "Cancel ‘" + confirm.topic + "’?";
}
std::string publish_message(std::string_view topic, std::string_view channel) {
    return "‘" + std::string(topic) + "’ publishes to " + std::string(channel) + " at once, outside its schedule.";
}
std::string confirm_message(const PendingConfirm& confirm) {
    if (confirm.kind == PendingConfirm::Kind::kPublishNow) return publish_message(confirm.topic, confirm.channel);
    return "Its readers on " + confirm.channel + " stop receiving it. This cannot be undone.";
}

ViewChoice view_choice(const wire::ViewOffer& offer) {
    return {offer.dashboard, offer.title, offer.spec, offer.schedule_only};
}

// A side's quiet ink: the secondary text where it reads on the side's fill at 4.5:1 or better,
// else the primary text.
ui_paint::Rgba side_ink(const ui_paint::Theme& theme, const ui_paint::Linear& fill) {
    const ui_paint::Rgba secondary = ui_paint::from_word(theme.secondary_text_word);
    const float a = ui_paint::luminance(secondary), b = ui_paint::luminance(fill);
    const float ratio = (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
    return ratio >= 4.5f ? secondary : ui_paint::from_word(theme.text_word);
}

}  // namespace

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

void WirePane::open_form_over(FormKind kind, const std::optional<wire::ViewOffer>& offer, ui_paint::FontSystem& fonts) {
    std::vector<ChannelChoice> channels;
    for (const auto& [id, name] : channel_labels_) channels.push_back({id, name});
    std::vector<ViewChoice> views;
    for (const wire::ViewOffer& each : views_) views.push_back(view_choice(each));
    if (offer) form_.open_for_view(view_choice(*offer), std::move(channels), std::move(views), rows_, fonts);
    else form_.open(kind, std::move(channels), std::move(views), rows_, fonts);
    form_.layout(bounds_, fonts);
    filter_focused_ = false;
    menu_.open = false;
    dirty_ = true;
}

void WirePane::emit_form_outcomes() {
    for (FormOutcome& outcome : form_.take_outcomes()) {
        if (auto* signal = std::get_if<feed_service::NewSignal>(&outcome.value))
            intents_.push_back({wire::WireIntent::CreateSignal{std::move(*signal)}});
        else if (auto* subscription = std::get_if<feed_service::NewSubscription>(&outcome.value))
            intents_.push_back({wire::WireIntent::CreateSubscription{std::move(*subscription)}});
        else if (std::get<FormOutcome::Cancelled>(outcome.value).seeded)
            seeded_form_closed_ = true;
    }
}

ConfirmMetrics ConfirmMetrics::from_look(const wire::Look& look) {
    ConfirmMetrics metrics;
    metrics.message_size = look.body_size, metrics.message_line = look.body_line;
    metrics.title_size = look.body_size + 2, metrics.title_line = look.body_line + 2;
    metrics.button_height = look.control_height();
    metrics.label_inset = look.space[4] + 2, metrics.button_gap = look.space[3], metrics.section_gap = look.space[4];
    metrics.input_height = look.body_line + 12;
    return metrics;
}

// A prompt's layout: the title, the message's lines, and the buttons at the right end of the
// bottom row, each its label's width plus the inset on both sides, the gap between them.
void WirePane::confirm_layout(ui_paint::FontSystem& fonts) {
    if (!confirm_shown_) return;
    const ConfirmMetrics& m = confirm_metrics_;
    const float width = std::max(std::min(m.width, bounds_.width - 32.0f), 120.0f);
    confirm_lines_ = ui_paint::wrap_text(confirm_message(*confirm_shown_), m.message_size, m.message_line,
                                         std::max(width - 2 * m.padding, 40.0f), fonts);
    const float lines = static_cast<float>(std::max<std::size_t>(confirm_lines_.size(), 1));
    const float content = m.padding + m.title_line + m.section_gap + lines * m.message_line + m.section_gap +
                          m.button_height + m.padding;
    const float height = std::min(content, bounds_.height);
    confirm_rect_ = {bounds_.x + (bounds_.width - width) * 0.5f, bounds_.y + (bounds_.height - height) * 0.5f, width, height};
    const bool publish = confirm_shown_->kind == PendingConfirm::Kind::kPublishNow;
    const auto button_width = [&](std::string_view label) {
        return ui_paint::text_width(label, m.message_size, m.message_line, fonts) + 2 * m.label_inset;
    };
    const float buttons_y = confirm_rect_.y + height - m.padding - m.button_height;
    const float ok_width = button_width(publish ? "Publish now" : "Cancel schedule");
    confirm_ok_ = {confirm_rect_.x + width - m.padding - ok_width, buttons_y, ok_width, m.button_height};
    const float keep_width = button_width(publish ? "Cancel" : "Keep");
    confirm_keep_ = {confirm_ok_.x - m.button_gap - keep_width, buttons_y, keep_width, m.button_height};
}

std::optional<std::size_t> WirePane::confirm_button_at(Point at) const {
    if (inside(confirm_keep_, at)) return 0;
    if (inside(confirm_ok_, at)) return 1;
    return std::nullopt;
}

bool WirePane::confirm_hover(Point at) {
    const std::optional<std::size_t> over = confirm_button_at(at);
    if (over == confirm_hovered_) return false;
    confirm_hovered_ = over;
    dirty_ = true;
    return true;
}

void WirePane::close_confirm() {
    confirm_.reset();
    confirm_hovered_.reset();
    confirm_pressed_.reset();
}

bool WirePane::hover(Point at) {
    if (confirm_) return confirm_hover(at);
    if (form_.is_open()) return form_.hover(at);
    if (menu_.open) return menu_.hover(at, menu_metrics_, bounds_);
    if (divider_dragged_ && bounds_.width > 0) {
        split_fraction_ = std::clamp((at.x - bounds_.x) / bounds_.width, 0.1f, 0.9f);
        dirty_ = true;
        return true;
    }
    table_.pointer = inside(list_rect_, at) ? std::optional(at) : std::nullopt;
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
    return changed;
}

bool WirePane::pointer_left() {
    bool had = confirm_.has_value() || form_.is_open() || divider_dragged_ || menu_pressed_ || menu_.hovered.has_value() ||
               segments_.hovered.has_value() || segments_.pressed.has_value();
    menu_.hovered.reset();
    menu_pressed_ = divider_dragged_ = false;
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
    had |= confirm_hovered_.has_value() || confirm_pressed_.has_value();
    confirm_hovered_.reset();
    confirm_pressed_.reset();
    had |= detail_.hover({-1e9f, -1e9f});
    (void)detail_.release({-1e9f, -1e9f});  // disarms without acting
    if (form_.is_open()) {
        form_.end_move();  // the window stays where the pointer left it
        form_.hover({-1e9f, -1e9f});
    }
    dirty_ |= had;
    return had;
}

void WirePane::reshape_text(ui_paint::FontSystem& fonts) {
    filter_.restyle(fonts);
    labels_.forget();
    measure_texts(fonts);
    cell_style_.reset();
    form_.set_metrics(FormMetrics::for_density(look_.density), fonts);
    detail_.set_metrics(DetailMetrics::from_set(WireDetail::metrics_for_density(look_)));
    refilter_ = true;
    rebuild_rows(fonts);
    rebuild_detail(fonts);
    dirty_ = true;
}

bool WirePane::press(Point at, ui_paint::FontSystem& fonts) {
    const bool handled = press_inside(at, fonts);
    if (handled) ++input_generation_;
    return handled;
}

bool WirePane::press_inside(Point at, ui_paint::FontSystem& fonts) {
    dirty_ = true;
    if (confirm_) {
        // Modal: a press beside the window answers it as its plain button; a button acts on the
        // release over the one pressed.
        if (!inside(confirm_rect_, at)) close_confirm();
        else confirm_pressed_ = confirm_button_at(at);
        return true;
    }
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
    filter_focused_ = false;
    if (cursor_kind(at) == 0) {
        divider_dragged_ = true;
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
    return inside(bounds_, at);
}

bool WirePane::release(Point at, ui_paint::FontSystem& fonts) {
    const bool handled = release_inside(at, fonts);
    if (handled) ++input_generation_;
    return handled;
}

bool WirePane::release_inside(Point at, ui_paint::FontSystem& fonts) {
    dirty_ = true;
    if (confirm_) {
        const std::optional<std::size_t> pressed = std::exchange(confirm_pressed_, std::nullopt);
        if (!pressed || confirm_button_at(at) != pressed) return true;
        if (*pressed == 1) {
            if (confirm_->kind == PendingConfirm::Kind::kPublishNow)
                intents_.push_back({wire::WireIntent::PublishNow{confirm_->id}});
            else
                intents_.push_back({wire::WireIntent::CancelSchedule{confirm_->id}});
        }
        close_confirm();
        return true;
    }
    if (form_.is_open()) {
        const bool taken = form_.release(at, fonts);
        emit_form_outcomes();
        return taken;
    }
    divider_dragged_ = false;
    if (std::exchange(menu_pressed_, false)) {
        if (const std::optional<std::string> id = menu_.click(at, menu_metrics_, bounds_)) {
            menu_.open = false;
            run_menu_item(*id, fonts);
        }
        return true;
    }
    if (auto [same, index] = segments_.release(at); same && index != segment()) {
        segments_.set_selected(index);
        refilter_ = true;
        rebuild_rows(fonts);
    }
    const bool open_signal = std::exchange(new_signal_.pressed, false) && inside(new_signal_.rect, at);
    const bool open_subscription = std::exchange(new_subscription_.pressed, false) && inside(new_subscription_.rect, at);
    if (open_signal) open_form(FormKind::kSignal, fonts);
    if (open_subscription) open_form(FormKind::kSubscription, fonts);
    for (std::size_t index = 0; index < notices_.size(); ++index) {
        if (!std::exchange(notices_[index].pressed, false) || !inside(notices_[index].close, at)) continue;
        intents_.push_back({wire::WireIntent::DismissNotice{index}});
        break;
    }
    const DetailAction action = detail_.release(at);
    if (action.kind != DetailAction::Kind::kNone)
        confirm(action.kind == DetailAction::Kind::kPublishNow ? PendingConfirm::Kind::kPublishNow
                                                               : PendingConfirm::Kind::kCancelSchedule,
                action.id, fonts);
    return true;
}

void WirePane::confirm(PendingConfirm::Kind kind, const std::string& id, ui_paint::FontSystem& fonts) {
    auto [topic, channel] = names_of(rows_, channel_labels_, id);
    confirm_ = PendingConfirm{kind, id, std::move(topic), std::move(channel)};
    confirm_shown_ = confirm_;  // a window still closing opens again from where it stands
    confirm_hovered_.reset();
    confirm_pressed_.reset();
    menu_.open = false;
    filter_focused_ = false;
    confirm_layout(fonts);
}


bool WirePane::secondary_press(Point at, ui_paint::FontSystem& fonts) {
    const bool handled = secondary_press_inside(at, fonts);
    if (handled) ++input_generation_;
    return handled;
}

bool WirePane::secondary_press_inside(Point at, ui_paint::FontSystem& fonts) {
    dirty_ = true;
    if (confirm_ || form_.is_open()) return true;
    menu_.open = false;
    if (!inside(list_rect_, at)) return false;
    std::vector<ui_core::MenuItem> items;
    menu_target_.reset();
    if (const std::optional<std::size_t> row = row_at(at)) {
        // A copy: selecting rebuilds the rows the menu is opened for.
        const FeedListRow target = display_rows_[*row];
        set_selection(target.id);
        rebuild_rows(fonts);
        rebuild_detail(fonts);
        menu_target_ = target.id;
        items.push_back({"publish", "Publish now…", "arrow-clockwise", !target.busy});
        if (!target.is_signal) items.push_back({"show", "Show on dashboard…", "squares-four", true});
        items.push_back({"cancel", "Cancel…", "trash", !target.busy});
    }
    items.push_back({"refresh", "Refresh", "arrow-clockwise", true});
    float widest = 160;
    for (const ui_core::MenuItem& item : items)
        widest = std::max(widest, ui_paint::text_width(item.label, look_.body_size, look_.body_line, fonts));
    menu_metrics_ = {look_.menu_item_height(), look_.space[4], look_.space[1], look_.icon_size() + look_.space[2] + widest};
    menu_.open_at(std::move(items), at);
    return true;
}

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
    table_.scroll_by(-3.0f * delta * look_.row_height());
    dirty_ = true;
    return true;
}

std::uint8_t WirePane::cursor_kind(Point at) const {
    const bool on_divider = std::abs(at.x - (detail_side_.x - 0.5f)) <= 3.0f && at.y >= bounds_.y &&
                            at.y < bounds_.y + bounds_.height;
    return !confirm_ && !form_.is_open() && !menu_.open && (on_divider || divider_dragged_) ? 0 : 2;
}

void WirePane::run_menu_item(std::string_view id, ui_paint::FontSystem& fonts) {
    if (id == "refresh") {
        intents_.push_back({wire::WireIntent::Refresh{}});
        return;
    }
    if (!menu_target_) return;
    if (id == "show") {
        const auto found = std::ranges::find(rows_, *menu_target_, &feed_service::FeedEntry::id);
        if (found != rows_.end()) intents_.push_back({wire::WireIntent::ShowOnDashboard{found->address}});
    } else if (id == "publish") {
        confirm(PendingConfirm::Kind::kPublishNow, *menu_target_, fonts);
    } else if (id == "cancel") {
        confirm(PendingConfirm::Kind::kCancelSchedule, *menu_target_, fonts);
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
        // Enter confirms a publish; for a cancel both keys keep the schedule.
        if (key == FormKey::kEnter && confirm_->kind == PendingConfirm::Kind::kPublishNow)
            intents_.push_back({wire::WireIntent::PublishNow{confirm_->id}});
        if (key == FormKey::kEnter || key == FormKey::kEscape) close_confirm();
        return true;
    }
    if (form_.is_open()) {
        form_.key(key, fonts);
        emit_form_outcomes();
        return true;
    }
    switch (key) {
        case FormKey::kTab: filter_focused_ = !filter_focused_; return true;
        case FormKey::kUp: return move_selection(-1, fonts);
        case FormKey::kDown: return move_selection(1, fonts);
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
    sink.fill_rect({list_side_.x, list_side_.y, detail_side_.x - list_side_.x, list_side_.height},
                   ui_paint::from_linear(theme.panel));
    sink.fill_rect(detail_side_, ui_paint::from_linear(theme.background));
    sink.fill_rect({detail_side_.x - 1, detail_side_.y, 1, detail_side_.height}, ui_paint::from_linear(theme.divider));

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
    if (cell_style_ != style) {
        install_feed_cell_renderers(table_, style);
        cell_style_ = style;
    }
    const table::TablePalette palette =
        table::table_palette_from_style(table::table_palette_for_theme(theme), theme);
    table_.paint(fonts, palette, 1.0f);
    table_.replay_ops(sink);
    const float header = table_.settings.header_row_height;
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
        const Rect clip{x, notice.top, std::max(notice.close.x - x - look_.space[3], 0.0f), notice.height};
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
    detail_.paint(sink, theme, fonts);
}

void WirePane::paint_overlays(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts) {
    detail_.paint_overlay(sink, theme);
    paint_menu(sink, theme, fonts);
    paint_confirm(sink, theme, fonts);
    form_.paint(sink, theme, fonts);
}

// The window fades in with the eased opening e = (3 − 2t)t²: the scrim at 0.45 e, the rest at e.
void WirePane::paint_confirm(ui_paint::PaintSink& target, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts) {
    if (!confirm_shown_ || confirm_progress_ <= 0.0f) return;
    const float t = std::clamp(confirm_progress_, 0.0f, 1.0f);
    const float eased = (3.0f - 2.0f * t) * t * t;
    target.fill_rect(bounds_, ui_paint::Rgba{0, 0, 0, 0.45f * eased});
    ui_paint::FadeSink sink(target, eased);
    const ConfirmMetrics& m = confirm_metrics_;
    const float radius = theme.corner_radius;
    sink.fill_framed_rect(confirm_rect_, 1.0f, {radius, radius, radius, radius}, ui_paint::from_linear(theme.border),
                          ui_paint::from_linear(theme.surface));
    const float x = confirm_rect_.x + m.padding;
    float y = confirm_rect_.y + m.padding;
    sink.text(labels_.shaped(confirm_title(*confirm_shown_), m.title_size, m.title_line, 600, fonts), x, y, confirm_rect_,
              ui_paint::from_word(theme.text_word));
    y += m.title_line + m.section_gap;
    for (const std::string& line : confirm_lines_) {
        sink.text(labels_.shaped(line, m.message_size, m.message_line, 400, fonts), x, y, confirm_rect_,
                  ui_paint::from_word(theme.text_word));
        y += m.message_line;
    }
    const bool publish = confirm_shown_->kind == PendingConfirm::Kind::kPublishNow;
    const auto state_of = [&](std::size_t button) {
        return button_look(confirm_pressed_ == button, confirm_hovered_ == button);
    };
    const ui_paint::TextBuffer& keep = labels_.shaped(publish ? "Cancel" : "Keep", m.message_size, m.message_line, 400, fonts);
    ui_paint::paint_button(sink, confirm_keep_, ui_paint::ButtonStyle::Plain, state_of(0), 1.0f, 1.0f, &keep,
                           m.message_line, theme);
    const ui_paint::TextBuffer& act =
        labels_.shaped(publish ? "Publish now" : "Cancel schedule", m.message_size, m.message_line, 400, fonts);
    ui_paint::paint_button(sink, confirm_ok_, publish ? ui_paint::ButtonStyle::Primary : ui_paint::ButtonStyle::Danger,
                           state_of(1), 1.0f, 1.0f, &act, m.message_line, theme);
}

}  // namespace velmar::wire_pane
