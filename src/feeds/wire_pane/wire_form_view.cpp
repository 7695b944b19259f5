// The create form's geometry, painting and pointer input.
#include <algorithm>
#include <cmath>

#include "feeds/wire_pane/pane_shapes.hpp"
#include "feeds/wire_pane/wire_form.hpp"
#include "paint/ui_paint/fade_sink.hpp"
#include "paint/ui_paint/widgets.hpp"

namespace velmar::wire_pane {
namespace {

constexpr std::array<std::string_view, 2> kPublishLabels = {"Live", "On a schedule"};

std::string_view caption_of(int row) {
    constexpr std::array<std::string_view, 7> kCaptions = {"Data view", "Channel", "Topic", "Description",
                                                           "Publish", "Schedule", ""};
    return kCaptions[static_cast<std::size_t>(row)];
}

float contrast(const ui_paint::Linear& a, const ui_paint::Linear& b) {
    const float la = ui_paint::luminance(a), lb = ui_paint::luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace

void WireForm::layout(const Rect& host, ui_paint::FontSystem& fonts) {
    host_ = host;
    row_rects_.clear();
    if (!kind_) {
        window_ = close_ = create_rect_ = cancel_rect_ = status_ = warning_rect_ = view_box_ = channel_box_ = {};
        return;
    }
    const FormMetrics& m = metrics_;
    if (!measured_) measure_texts(fonts);
    const float width = std::min(m.form_width, std::max(host.width - 2 * m.padding, 0.0f));
    const float content_width = std::max(width - 2 * m.padding, 0.0f);
    // The warning is wrapped again only when it or the room for it changed.
    if (warning_ != wrapped_warning_ || content_width != wrapped_width_) {
        wrapped_warning_ = warning_;
        wrapped_width_ = content_width;
        warning_lines_ = warning_.empty() ? std::vector<std::string>{}
                                          : ui_paint::wrap_text(warning_, m.hint_size, m.hint_line,
                                                                std::max(content_width, 80.0f), fonts);
    }
    const std::vector<Row> shown = rows();
    const float step = m.control_height + m.row_gap;
    float content_height = static_cast<float>(shown.size()) * step + m.status_gap + m.hint_line + m.button_gap +
                           m.control_height;
    if (!warning_lines_.empty()) content_height += static_cast<float>(warning_lines_.size()) * m.hint_line + m.row_gap;
    const float height = m.title_height + 2 * m.padding + content_height;
    window_ = {host.x + (host.width - width) * 0.5f, host.y + std::max((host.height - height) * 0.5f, 0.0f), width,
               height};
    // A window the user moved keeps its place, held inside the host by its title bar.
    offset_ = clamped_offset(offset_);
    window_.x += offset_.x;
    window_.y += offset_.y;
    close_ = {window_.x + width - m.padding - m.icon_size - 8, window_.y + (m.title_height - m.icon_size - 8) * 0.5f,
              m.icon_size + 8, m.icon_size + 8};

    const float x = window_.x + m.padding, y = window_.y + m.title_height + m.padding;
    const float control_x = x + m.caption_width + m.row_gap;
    const float control_width = std::max(x + content_width - control_x, 0.0f);
    view_box_ = channel_box_ = {};
    topic_.rect = description_.rect = cron_.rect = {};
    publish_.rect = presets_.rect = {};
    for (std::size_t index = 0; index < shown.size(); ++index) {
        const Rect control{control_x, y + static_cast<float>(index) * step, control_width, m.control_height};
        row_rects_.emplace_back(shown[index], control);
        switch (shown[index]) {
            case Row::kView: view_box_ = control; break;
            case Row::kChannel: channel_box_ = control; break;
            case Row::kTopic: topic_.rect = control; break;
            case Row::kDescription: description_.rect = control; break;
            case Row::kCron: cron_.rect = control; break;
            case Row::kPublish:
                publish_.rect = {control.x, control.y, std::min(publish_.total_width(), control_width), control.height};
                break;
            case Row::kPresets:
                presets_.rect = {control.x, control.y, std::min(presets_.total_width(), control_width), control.height};
                break;
        }
    }
    float below = y + static_cast<float>(shown.size()) * step - m.row_gap + m.status_gap;
    status_ = {x, below, content_width, m.hint_line};
    below += m.hint_line;
    warning_rect_ = {};
    if (!warning_lines_.empty()) {
        warning_rect_ = {x, below + m.row_gap, content_width, static_cast<float>(warning_lines_.size()) * m.hint_line};
        below = warning_rect_.y + warning_rect_.height;
    }
    const float button_y = below + m.button_gap;
    create_rect_ = {x + content_width - button_widths_[0], button_y, button_widths_[0], m.control_height};
    cancel_rect_ = {create_rect_.x - m.row_gap - button_widths_[1], button_y, button_widths_[1], m.control_height};
    const float row_height = m.control_height + 4;
    const Rect& box = list_ == OpenList::kViews ? view_box_ : channel_box_;
    const std::size_t count = list_ == OpenList::kViews ? views_.size() : channels_.size();
    list_rect_ = list_ == OpenList::kNone
                     ? Rect{}
                     : Rect{box.x, box.y + box.height + 2, box.width,
                            std::min(static_cast<float>(count) * row_height, 220.0f)};
}

void WireForm::measure_texts(ui_paint::FontSystem& fonts) {
    const FormMetrics& m = metrics_;
    std::vector<float> widths;
    for (std::string_view text : kPublishLabels)
        widths.push_back(ui_paint::text_width(text, m.caption_size, m.caption_line, fonts) + 2 * m.button_pad);
    publish_.set_widths(widths);
    widths.clear();
    for (const auto& [text, cron] : kSchedulePresets)
        widths.push_back(ui_paint::text_width(text, m.hint_size, m.hint_line, fonts) + 2 * m.preset_pad);
    presets_.set_widths(widths);
    button_widths_ = {ui_paint::text_width("Create", m.caption_size, m.caption_line, fonts) + 2 * (2 + m.button_pad),
                      ui_paint::text_width("Cancel", m.caption_size, m.caption_line, fonts) + 2 * (2 + m.button_pad)};
    wrapped_warning_.clear();
    wrapped_width_ = -1;
    measured_ = true;
}

std::vector<std::string> WireForm::list_options() const {
    std::vector<std::string> options;
    if (list_ == OpenList::kChannels)
        for (const ChannelChoice& choice : channels_) options.push_back(choice.name);
    if (list_ == OpenList::kViews)
        for (const ViewChoice& choice : views_) options.push_back(choice.group + " › " + choice.name);
    return options;
}

// The offset keeps the whole title bar inside the host, so the window can always be moved back.
Point WireForm::clamped_offset(Point offset) const {
    const float width = window_.width, height = window_.height;
    const float centred_x = host_.x + (host_.width - width) * 0.5f;
    const float centred_y = host_.y + std::max((host_.height - height) * 0.5f, 0.0f);
    const float x = std::clamp(centred_x + offset.x, host_.x, std::max(host_.x, host_.x + host_.width - width));
    const float y = std::clamp(centred_y + offset.y, host_.y, std::max(host_.y, host_.y + host_.height - metrics_.title_height));
    return {x - centred_x, y - centred_y};
}

void WireForm::shift(float dx, float dy) {
    const auto move = [&](Rect& rect) {
        if (rect.width <= 0.0f && rect.height <= 0.0f) return;
        rect.x += dx;
        rect.y += dy;
    };
    for (Rect* rect : {&window_, &close_, &create_rect_, &cancel_rect_, &status_, &warning_rect_, &view_box_, &channel_box_,
                       &list_rect_, &topic_.rect, &description_.rect, &cron_.rect, &publish_.rect, &presets_.rect})
        move(*rect);
    for (auto& [row, rect] : row_rects_) move(rect);
}

// Opening fades the window in; a cancel or a submit fades it out, taking no more input meanwhile.
bool WireForm::advance(float dt) {
    const float target = open_ ? 1.0f : 0.0f;
    if (open_progress_ == target) return false;
    const float step = dt / (open_ ? kOpenSeconds : kCloseSeconds);
    open_progress_ = open_ ? std::min(1.0f, open_progress_ + step) : std::max(0.0f, open_progress_ - step);
    return true;
}

bool WireForm::hover(Point at) {
    if (!open_) return false;
    if (move_grab_) {
        const Point centred{window_.x - offset_.x, window_.y - offset_.y};
        const Point wanted = clamped_offset({at.x - move_grab_->x - centred.x, at.y - move_grab_->y - centred.y});
        const float dx = wanted.x - offset_.x, dy = wanted.y - offset_.y;
        if (dx == 0.0f && dy == 0.0f) return false;
        offset_ = wanted;
        shift(dx, dy);
        return true;
    }
    bool changed = publish_.hover(at);
    changed |= presets_.hover(at);
    if (const std::optional<std::size_t> row = list_row_at(at)) {
        changed |= list_hover_ != row;
        list_hover_ = row;
    }
    const bool over_create = inside(create_rect_, at), over_cancel = inside(cancel_rect_, at);
    const bool over_channel = inside(channel_box_, at);
    const bool over_view = kind_ == FormKind::kSubscription && !views_.empty() && inside(view_box_, at);
    const bool over_close = inside(close_, at);
    changed |= over_create != create_hovered_ || over_cancel != cancel_hovered_ || over_channel != channel_hovered_ ||
               over_view != view_hovered_ || over_close != close_hovered_;
    create_hovered_ = over_create;
    cancel_hovered_ = over_cancel;
    channel_hovered_ = over_channel;
    view_hovered_ = over_view;
    close_hovered_ = over_close;
    if (changed) ++generation_;
    return changed;
}

bool WireForm::press(Point at, ui_paint::FontSystem& fonts) {
    if (!open_) return false;
    ++generation_;
    if (list_ != OpenList::kNone) {
        if (inside(list_rect_, at)) {
            if (const std::optional<std::size_t> row = list_row_at(at)) {
                if (list_ == OpenList::kChannels) choose_channel(row);
                else choose_view(row);
            }
            list_ = OpenList::kNone;
            return true;
        }
        list_ = OpenList::kNone;
    }
    // A press starts from no marks: the buttons' and segments' hover comes back with the next move.
    pressed_ = Pressed::kNone;
    create_hovered_ = cancel_hovered_ = false;
    for (ui_splits::Segmented* segments : {&publish_, &presets_}) {
        segments->pressed.reset();
        segments->hovered.reset();
    }
    if (inside(close_, at)) {
        pressed_ = Pressed::kClose;
        return true;
    }
    if (!inside(window_, at)) return true;  // the sheet is modal
    if (at.y < window_.y + metrics_.title_height) {
        // The title bar moves the window; the focus stays where it was.
        move_grab_ = Point{at.x - window_.x, at.y - window_.y};
        return true;
    }
    for (ui_edit::TextField* field : {&topic_, &description_, &cron_}) {
        if (!inside(field->rect, at)) continue;
        focus_ = field == &topic_ ? Focus::kTopic : field == &description_ ? Focus::kDescription : Focus::kCron;
        field->click_at_x(at.x, fonts);
        return true;
    }
    focus_ = Focus::kNone;
    if (kind_ == FormKind::kSubscription && !views_.empty() && inside(view_box_, at)) pressed_ = Pressed::kViewBox;
    else if (inside(channel_box_, at)) pressed_ = Pressed::kChannelBox;
    else if (publish_.press(at) || presets_.press(at)) return true;
    else if (create_enabled_ && inside(create_rect_, at)) pressed_ = Pressed::kCreate;
    else if (inside(cancel_rect_, at)) pressed_ = Pressed::kCancel;
    return true;
}

bool WireForm::release(Point at, ui_paint::FontSystem& fonts) {
    if (!open_) return false;
    ++generation_;
    const Pressed pressed = std::exchange(pressed_, Pressed::kNone);
    move_grab_.reset();
    if (pressed == Pressed::kClose && inside(close_, at)) {
        cancel();
        return true;
    }
    if (pressed == Pressed::kChannelBox && inside(channel_box_, at)) {
        list_ = OpenList::kChannels;
        list_hover_ = channel_;
        list_first_ = 0;
        layout(host_, fonts);
        show_list_row(channel_);
    } else if (pressed == Pressed::kViewBox && inside(view_box_, at)) {
        list_ = OpenList::kViews;
        list_hover_ = view_;
        list_first_ = 0;
        layout(host_, fonts);
        show_list_row(view_);
    } else if (pressed == Pressed::kCreate && create_enabled_ && inside(create_rect_, at)) {
        submit();
    } else if (pressed == Pressed::kCancel && inside(cancel_rect_, at)) {
        cancel();
    }
    if (auto [same, index] = publish_.release(at); same) choose_publish(static_cast<PublishMode>(index));
    if (auto [same, index] = presets_.release(at); same) choose_preset(index, fonts);
    return true;
}

std::size_t WireForm::list_count() const {
    if (list_ == OpenList::kChannels) return channels_.size();
    return list_ == OpenList::kViews ? views_.size() : 0;
}

std::size_t WireForm::list_rows_shown() const {
    const float row_height = metrics_.control_height + 4;
    return row_height > 0 ? static_cast<std::size_t>(std::floor(list_rect_.height / row_height + 0.001f)) : 0;
}

std::optional<std::size_t> WireForm::list_row_at(Point at) const {
    if (list_ == OpenList::kNone || !inside(list_rect_, at)) return std::nullopt;
    // Only whole rows are shown; the strip under the last of them holds none.
    const auto shown_row = static_cast<std::size_t>((at.y - list_rect_.y) / (metrics_.control_height + 4));
    const std::size_t row = list_first_ + shown_row;
    return shown_row < list_rows_shown() && row < list_count() ? std::optional(row) : std::nullopt;
}

// Moves the open list so that `row` is among its shown rows.
void WireForm::show_list_row(std::optional<std::size_t> row) {
    const std::size_t shown = std::max<std::size_t>(list_rows_shown(), 1);
    if (!row) return;
    if (*row < list_first_) list_first_ = *row;
    else if (*row >= list_first_ + shown) list_first_ = *row + 1 - shown;
}

bool WireForm::scroll(Point at, float delta) {
    if (!open_ || list_ == OpenList::kNone || !inside(list_rect_, at)) return false;
    const std::size_t count = list_count(), shown = list_rows_shown();
    const std::size_t last = count > shown ? count - shown : 0;
    const long long step = std::llround(-3.0f * delta);
    const long long moved = std::clamp<long long>(static_cast<long long>(list_first_) + step, 0, static_cast<long long>(last));
    if (static_cast<std::size_t>(moved) == list_first_) return false;
    list_first_ = static_cast<std::size_t>(moved);
    list_hover_ = list_row_at(at);
    return true;
}

void WireForm::paint_box(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& rect,
                         std::string_view text, bool pressed, bool hovered, ui_paint::FontSystem& fonts) {
    const FormMetrics& m = metrics_;
    ui_paint::paint_button(sink, rect, ui_paint::ButtonStyle::Plain, button_look(pressed && hovered, hovered), opened(), opened(),
                           nullptr, m.caption_line, theme);
    const bool empty = text.empty();
    const ui_paint::TextBuffer& shown = labels_.shaped(empty ? "Pick…" : text, m.caption_size, m.caption_line, 400, fonts);
    const Rect clip{rect.x + m.button_pad, rect.y, std::max(rect.width - 2 * m.button_pad - m.icon_size, 0.0f), rect.height};
    sink.text(shown, clip.x, rect.y + (rect.height - m.caption_line) * 0.5f, clip,
              ui_paint::from_word(empty ? theme.muted_text_word : theme.text_word));
    sink.icon("caret-down",
              {rect.x + rect.width - m.button_pad - m.icon_size, rect.y + (rect.height - m.icon_size) * 0.5f, m.icon_size,
               m.icon_size},
              rect, ui_paint::from_word(theme.secondary_text_word));
}

void WireForm::paint_lists(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts) {
    list_labels_.clear();
    if (!open_ || list_ == OpenList::kNone) return;
    const FormMetrics& m = metrics_;
    const float row_height = m.control_height + 4;
    sink.fill_framed_rect(list_rect_, 1.0f, {theme.corner_radius, theme.corner_radius, theme.corner_radius, theme.corner_radius},
                          ui_paint::from_linear(theme.border), ui_paint::from_linear(theme.surface));
    const std::vector<std::string> options = list_options();
    const std::optional<std::size_t> chosen = list_ == OpenList::kChannels ? channel_ : view_;
    for (std::size_t index = list_first_; index < options.size(); ++index) {
        const Rect row{list_rect_.x, list_rect_.y + static_cast<float>(index - list_first_) * row_height, list_rect_.width,
                       row_height};
        if (row.y + row.height > list_rect_.y + list_rect_.height) break;
        if (list_hover_ == index)
            sink.fill_rounded_rect_uniform(inset_rect(row, 2, 2), std::min(theme.corner_radius, row_height / 2),
                                           ui_paint::from_linear(theme.hover));
        const ui_paint::TextBuffer& text = list_labels_.shaped(options[index], m.caption_size, m.caption_line, 400, fonts);
        sink.text(text, row.x + m.button_pad, row.y + (row_height - m.caption_line) * 0.5f, row,
                  ui_paint::from_word(theme.text_word));
        if (chosen == index)
            sink.icon("check",
                      {row.x + row.width - m.button_pad - m.icon_size, row.y + (row_height - m.icon_size) * 0.5f,
                       m.icon_size, m.icon_size},
                      row, ui_paint::from_linear(theme.accent));
    }
}

void WireForm::paint(ui_paint::PaintSink& target, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts) {
    if (!kind_ || (!open_ && open_progress_ <= 0.0f)) return;
    // Everything the window draws while it opens fades by the eased progress.
    ui_paint::FadeSink sink(target, opened());
    labels_.clear();
    for (ui_edit::TextField* field : {&topic_, &description_, &cron_}) field->prepare(fonts);
    const FormMetrics& m = metrics_;
    const ui_paint::Rgba ink = ui_paint::from_word(theme.text_word);
    const ui_paint::Rgba secondary = ui_paint::from_word(theme.secondary_text_word);
    const ui_paint::Rgba muted = ui_paint::from_word(theme.muted_text_word);
    const ui_edit::FieldLook field_look = ui_edit::FieldLook::from_theme(theme);
    const ui_paint::Rgba warning{176, 110, 0, 1.0f};
    const ui_paint::Rgba error{200, 40, 40, 1.0f};

    sink.fill_rect(host_, ui_paint::Rgba{0, 0, 0, 0.45f});
    const float radius = theme.corner_radius * 2;
    // The window's shadow, a few pixels below it, then its border and fill.
    sink.fill_rounded_rect_uniform({window_.x - 2, window_.y + 2, window_.width + 4, window_.height + 6}, radius + 2,
                                   ui_paint::Rgba{0, 0, 0, 0.08f});
    sink.fill_rounded_rect_uniform({window_.x - 1, window_.y + 1, window_.width + 2, window_.height + 3}, radius + 1,
                                   ui_paint::Rgba{0, 0, 0, 0.12f});
    sink.fill_framed_rect(window_, 1.0f, {radius, radius, radius, radius}, ui_paint::from_linear(theme.border),
                          ui_paint::from_linear(theme.surface));
    // The title's ink is the one that reads best on the window's fill.
    const ui_paint::Linear fill = theme.surface;
    const ui_paint::Rgba title_ink = contrast(ui_paint::to_linear(ink), fill) >= 4.5f ? ink
                                     : ui_paint::luminance(fill) >= 0.5f    ? ui_paint::Rgba{0, 0, 0, 1.0f}
                                                                            : ui_paint::Rgba{255, 255, 255, 1.0f};
    const ui_paint::TextBuffer& title = labels_.shaped(kind_ == FormKind::kSignal ? "New signal" : "New subscription",
                                              m.caption_size + 2, m.caption_line + 2, 600, fonts);
    sink.text(title, window_.x + m.padding, window_.y + (m.title_height - m.caption_line - 2) * 0.5f,
              Rect{window_.x, window_.y, std::max(close_.x - window_.x - m.padding / 2, 0.0f), m.title_height}, title_ink);
    // The close button lights under the pointer and doubles its fill while pressed.
    const bool close_pressed = pressed_ == Pressed::kClose && close_hovered_;
    if (close_hovered_) sink.fill_rounded_rect_uniform(close_, theme.corner_radius, ui_paint::from_linear(theme.hover));
    if (close_pressed) sink.fill_rounded_rect_uniform(close_, theme.corner_radius, ui_paint::from_linear(theme.hover));
    sink.icon("x", inset_rect(close_, 4, 4), window_, close_hovered_ ? title_ink : secondary);
    // One device pixel under the title bar, its lower edge on the pixel grid; a divider too faint
    // against the window's fill gives way to the stronger border line.
    const float scale = std::max(pixel_scale_, 0.01f);
    const float line = 1.0f / scale;
    const float bottom = std::round((window_.y + m.title_height) * scale) / scale;
    const ui_paint::Linear judged =
        ui_paint::luminance(theme.surface) >= 0.5f ? ui_paint::Linear{1.0f, 1.0f, 1.0f, 1.0f} : theme.surface_alt;
    const ui_paint::Linear& divider = contrast(theme.divider, judged) >= 1.15f ? theme.divider : theme.border;
    sink.fill_rect({window_.x, bottom - line, window_.width, line}, ui_paint::from_linear(divider));

    for (const auto& [row, rect] : row_rects_) {
        const std::string_view caption = caption_of(static_cast<int>(row));
        if (!caption.empty()) {
            const ui_paint::TextBuffer& text = labels_.shaped(caption, m.caption_size, m.caption_line, 400, fonts);
            sink.text(text, window_.x + m.padding, rect.y + (rect.height - m.caption_line) * 0.5f, window_, secondary);
        }
        switch (row) {
            case Row::kView:
                paint_box(sink, theme, rect, view_ ? views_[*view_].group + " › " + views_[*view_].name : "",
                          pressed_ == Pressed::kViewBox, view_hovered_, fonts);
                break;
            case Row::kChannel:
                paint_box(sink, theme, rect, channel_ ? channels_[*channel_].name : "", pressed_ == Pressed::kChannelBox,
                          channel_hovered_, fonts);
                break;
            case Row::kTopic:
                edit_paints_[0].paint_text_field(sink, topic_, std::nullopt, focus_ == Focus::kTopic ? 1 : 0, caret_visible_,
                                                 field_look, muted, 1.0f, fonts);
                break;
            case Row::kDescription:
                edit_paints_[1].paint_text_field(sink, description_, std::nullopt,
                                                 focus_ == Focus::kDescription ? 1 : 0, caret_visible_, field_look, muted, 1.0f,
                                                 fonts);
                break;
            case Row::kCron:
                edit_paints_[2].paint_text_field(sink, cron_, std::nullopt, focus_ == Focus::kCron ? 1 : 0, caret_visible_,
                                                 field_look, muted, 1.0f, fonts);
                break;
            case Row::kPublish: {
                const ui_paint::TextBuffer* texts[] = {&labels_.shaped(kPublishLabels[0], m.caption_size, m.caption_line, 400, fonts),
                                                       &labels_.shaped(kPublishLabels[1], m.caption_size, m.caption_line, 400, fonts)};
                publish_.paint(sink, texts, m.caption_line, theme, 1.0f);
                break;
            }
            case Row::kPresets: {
                std::vector<const ui_paint::TextBuffer*> texts;
                for (const auto& [text, cron] : kSchedulePresets)
                    texts.push_back(&labels_.shaped(text, m.hint_size, m.hint_line, 400, fonts));
                presets_.paint(sink, texts, m.hint_line, theme, 1.0f);
                break;
            }
        }
    }

    std::string_view status;
    ui_paint::Rgba status_ink = muted;
    if (!schedule_shown()) {
        status = views_.empty() ? "Open a dashboard with a data view to publish it" : "Publishes whenever the data changes";
        if (views_.empty()) status_ink = warning;
    } else if (!cron_error_.empty()) {
        status = cron_error_;
        status_ink = error;
    } else {
        status = cron_description_;
    }
    sink.text(labels_.shaped(status, m.hint_size, m.hint_line, 400, fonts), status_.x, status_.y, window_, status_ink);
    for (std::size_t line = 0; line < warning_lines_.size(); ++line)
        sink.text(labels_.shaped(warning_lines_[line], m.hint_size, m.hint_line, 400, fonts), warning_rect_.x,
                  warning_rect_.y + static_cast<float>(line) * m.hint_line, window_, warning);

    const ui_paint::TextBuffer& cancel_text = labels_.shaped("Cancel", m.caption_size, m.caption_line, 400, fonts);
    ui_paint::paint_button(sink, cancel_rect_, ui_paint::ButtonStyle::Plain,
                           button_look(pressed_ == Pressed::kCancel, cancel_hovered_), 1.0f, 1.0f, &cancel_text,
                           m.caption_line, theme);
    const ui_paint::TextBuffer& create_text = labels_.shaped("Create", m.caption_size, m.caption_line, 600, fonts);
    ui_paint::paint_button(sink, create_rect_, ui_paint::ButtonStyle::Primary,
                           create_enabled_ ? button_look(pressed_ == Pressed::kCreate, create_hovered_) : ui_paint::LookState::Rest,
                           1.0f, create_enabled_ ? 1.0f : 0.4f, &create_text, m.caption_line, theme);
}

}  // namespace velmar::wire_pane
