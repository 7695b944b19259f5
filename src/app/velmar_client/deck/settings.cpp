/*
 * Builds, lays out, paints and steers a modal sheet of four segmented rows and two buttons, and
 * hands its choices to the App. draw() measures the labels when layout_dirty is set and places the
 * control rectangles, which paint(), hover(), press() and release() then read, so it has to run
 * before them. A release only records a pending choice or the teams request;
 * apply_settings_choices() later takes these, applies them and writes the resulting selection back
 * into the rows. open_ gates keys, hovering and presses, while the frame's progress governs what
 * is painted, so a closing sheet can still be visible after it has stopped taking input.
 */
#include "app/velmar_client/deck/settings.hpp"

#include <algorithm>
#include <cmath>

#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/slots/small_helpers.hpp"
#include "base/ease.hpp"
#include "paint/ui_paint/widgets.hpp"

namespace velmar::velmar_client {

using ui_paint::Point;
using ui_paint::Rect;
using ui_paint::Rgba;

namespace {

constexpr float kTextSize = 13.0f, kTextLine = 18.0f;
constexpr float kButtonWidth = 76.0f, kMargin = 16.0f;
constexpr std::string_view kCloseGlyphFamily = "JetBrains Mono";

// All four edges count as inside, so a point on an edge shared by two rectangles hits both.
bool within(const Rect& rect, Point at) {
    return at.x >= rect.x && at.x <= rect.x + rect.width && at.y >= rect.y && at.y <= rect.y + rect.height;
}

ui_paint::Label fitted(std::string_view text, float max_width, FontSystem& fonts, float size = kTextSize,
                       float line = kTextLine) {
    ui_paint::Label label(text, size, line, fonts);
    label.max_width = max_width;
    label.fit(fonts);
    return label;
}

// The colour arrives by value, so the theme's own stays as it was. The fade multiplies the alpha
// it already has: 0.5 at half fade gives 0.25.
Rgba faded(ui_paint::Linear colour, float alpha) {
    colour[3] *= alpha;
    return ui_paint::from_linear(colour);
}

Rgba faded_word(std::uint32_t word, float alpha) {
    return ui_paint::from_word(ui_paint::scale_word_alpha(word, alpha));
}

// Grows on all four sides about the same centre: {10, 10, 100, 50} by 2 gives {8, 8, 104, 54}.
Rect grown(const Rect& rect, float by) { return {rect.x - by, rect.y - by, rect.width + 2 * by, rect.height + 2 * by}; }

// A button pressed and then dragged off goes back to Rest, matching release(), which would not act
// there; moving back over it shows Down again.
ui_paint::LookState look_state(const Settings::Button& button) {
    if (button.pressed && button.hovered) return ui_paint::LookState::Down;
    return button.hovered && !button.pressed ? ui_paint::LookState::Hover : ui_paint::LookState::Rest;
}

}  // namespace

Settings Settings::build() { return Settings(); }

// The rows stand in SettingsRow order, as the enum's value indexes them, and a segment's place is
// the number the App receives: "Terminal" is theme 2, "Reduced" is motion 1. kWidth is only the
// starting width; make_labels() may widen the sheet.
Settings::Settings() : frame_(ui_frames::FloatWindow::new_centered("Settings", kWidth, kHeight)) {
    frame_.min_size = {kWidth, kHeight};
    frame_.has_close = true;
    frame_.resize_edges = ui_frames::ResizeEdges::None;
    rows[0] = Row{ui_splits::Segmented(3), "Theme", {"Light", "Dark", "Terminal"}, {}, {}, {}};
    rows[1] = Row{ui_splits::Segmented(3), "Size", {"S", "M", "L"}, {}, {}, {}};
    rows[2] = Row{ui_splits::Segmented(3), "Font", {"IBM Plex Sans", "Geist", "System default"}, {}, {}, {}};
    rows[3] = Row{ui_splits::Segmented(2), "Motion", {"Full", "Reduced"}, {}, {}, {}};
}

bool Settings::begin_edit(std::uint64_t theme, std::uint64_t size, std::uint64_t font, bool reduced_motion) {
    if (open_) return false;
    open_ = true;
    // Same order as the rows, since the loop pairs them by index.
    const std::array<std::uint64_t, 4> selected{theme, size, font, reduced_motion ? 1u : 0u};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        rows[row].control.set_selected(selected[row]);
        rows[row].control.pressed.reset();
        // A choice left over from an earlier showing must not be applied after this one opens.
        rows[row].choice_pending.reset();
    }
    for (Button* button : {&teams_, &done_}) button->hovered = button->pressed = false;
    teams_requested = false;
    frame_.open();
    return true;
}

// Input stops at once, while shown() stays true until the frame's target and progress are both
// down to zero. Pending choices and teams_requested are left alone, so the App can still take them
// afterwards.
void Settings::close() {
    open_ = false;
    frame_.close();
}

bool Settings::key(std::string_view key_name) {
    if (!open_) return false;
    if (key_name == "Escape") close();
    return true;
}

// --- layout -----------------------------------------------------------------------------------

void Settings::make_labels(FontSystem& fonts) {
    title_ = fitted(frame_.title, kWidth, fonts, 15.0f, 20.0f);
    title_->set_weight(600, fonts);
    // The heavier weight changes the glyph widths, so the title is fitted a second time.
    title_->fit(fonts);
    // The close glyph comes from the embedded code face: the body faces (and Geist Mono) lack U+2715.
    close_.emplace("\xE2\x9C\x95", kTextSize, kTextLine, fonts);
    close_->family = std::string(kCloseGlyphFamily);
    close_->touch();
    close_->max_width = 20.0f;
    close_->fit(fonts);
    done_.label = fitted(done_.text, kButtonWidth, fonts);
    people_ = fitted("People", 72.0f, fonts);
    teams_.label = fitted(teams_.text, 300.0f, fonts);
    // 28 is the padding around the text, and the button is never narrower than "Done": a 90.3 wide
    // label gives 119, a 40 wide one gives 76.
    const float teams_width = std::max(kButtonWidth, std::ceil(teams_.label->shown_width() + 28.0f));
    teams_.rect.width = teams_width;
    float widest = teams_width;
    for (Row& row : rows) {
        row.label_text = fitted(row.label, 72.0f, fonts);
        row.segment_texts.clear();
        std::vector<float> widths;
        for (const std::string_view segment : row.segments) {
            row.segment_texts.push_back(fitted(segment, 200.0f, fonts));
            // Segments follow the same pattern with a floor of 64: a 30 wide text gets 64, an 80
            // wide one 108.
            widths.push_back(std::max(64.0f, row.segment_texts.back().shown_width() + 28.0f));
        }
        row.control.set_widths(widths);
        widest = std::max(widest, row.control.total_width());
    }
    // The label column and right margin take 104, so the sheet stays 380 wide until the widest
    // control passes 276; one of 320 makes it 424.
    const float width = std::max(kWidth, std::ceil(kLabelColumn + widest + kMargin));
    frame_.placement = {ui_frames::Placement::Kind::Centered, width, kHeight};
    frame_.min_size = {width, kHeight};
}

void Settings::draw(const Rect& host, FontSystem& fonts) {
    if (layout_dirty) {
        layout_dirty = false;
        make_labels(fonts);
    }
    // Placed afresh on each call, because the sheet can be dragged and the host can change size
    // without the labels becoming dirty.
    const Rect sheet = rects(host).frame;
    const float top = sheet.y + frame_.title_height;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        ui_splits::Segmented& control = rows[index].control;
        control.rect = {sheet.x + kLabelColumn, top + kMargin + kRowPitch * static_cast<float>(index),
                        control.total_width(), kControlHeight};
    }
    // Sits where a fifth row would, 168 below the title bar (16 + 4 × 38). Its width is the one
    // make_labels() measured.
    teams_.rect = {sheet.x + kLabelColumn, top + kMargin + kRowPitch * 4.0f, teams_.rect.width, kControlHeight};
    done_.rect = {sheet.x + sheet.width - kMargin - kButtonWidth, sheet.y + sheet.height - kMargin - kControlHeight,
                  kButtonWidth, kControlHeight};
}

// --- paint ------------------------------------------------------------------------------------

void Settings::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& host) const {
    // title_ stands for all the labels, which make_labels() fills together; the dereferences below
    // rely on this check when no draw() has run yet.
    if (!shown() || !title_) return;
    const float p = std::clamp(frame_.progress, 0.0f, 1.0f);
    const float e = smoothstep(p);
    const ui_frames::FrameRects placed = rects(host);
    const Rect& sheet = placed.frame;
    const float r = theme.corner_radius;

    sink.fill_rect(host, Rgba{0, 0, 0, 0.45f * e});
    struct Shadow {
        float grow, drop, alpha;
    };
    // Each layer reaches further and fainter, and the drop pushes it down: the first shows 1 above
    // the sheet and 3 below, the last 10 above and 18 below. They overlap, so the shadow is
    // darkest at the sheet's edge.
    constexpr Shadow kShadows[] = {{2, 1, 0.10f}, {5, 2, 0.07f}, {9, 3, 0.045f}, {14, 4, 0.025f}};
    for (const Shadow& shadow : kShadows) {
        Rect spread = grown(sheet, shadow.grow);
        spread.y += shadow.drop;
        sink.fill_rounded_rect_uniform(spread, r + shadow.grow, Rgba{0, 0, 0, shadow.alpha * e});
    }
    // The border is a shape one unit larger painted under the body, so the order of these two
    // fills matters.
    sink.fill_rounded_rect_uniform(grown(sheet, 1.0f), r + 1.0f, faded(theme.border, e));
    const Rgba body = theme.is_light() ? Rgba{255, 255, 255, e} : faded(theme.surface, e);
    sink.fill_rounded_rect_uniform(sheet, r, body);

    const float bar = frame_.title_height;
    sink.text(title_->buffer(), sheet.x + kMargin, sheet.y + (bar - title_->line_height()) / 2.0f, sheet,
              faded_word(theme.primary_text_word, e));
    const Rect close{sheet.x + sheet.width - bar, sheet.y, bar, bar};
    if (frame_.close_button.hovered) {
        const ui_paint::LookState state =
            frame_.close_button.pressed ? ui_paint::LookState::Down : ui_paint::LookState::Hover;
        const ui_paint::ButtonLook look = ui_paint::ButtonLook::for_style(theme, ui_paint::ButtonStyle::Plain, state);
        sink.fill_rounded_rect_uniform(close, std::min(r, bar / 2.0f), faded(look.fill, e));
    }
    constexpr float kGlyphBox = 13.0f;  // the label's box, centred in the square
    sink.text(close_->buffer(), close.x + (close.width - kGlyphBox) / 2.0f, close.y + (close.height - kTextLine) / 2.0f,
              close, faded_word(theme.secondary_text_word, e));

    const Rgba secondary = faded_word(theme.secondary_text_word, e);
    for (const Row& row : rows) {
        const Rect& at = row.control.rect;
        // The 18 high line is centred on the 28 high control, 5 below its top.
        sink.text(row.label_text->buffer(), sheet.x + kMargin, at.y + (at.height - kTextLine) / 2.0f, sheet, secondary);
        std::vector<const ui_paint::TextBuffer*> labels;
        for (const ui_paint::Label& label : row.segment_texts) labels.push_back(&label.buffer());
        row.control.paint(sink, labels, kTextLine, theme, e);
    }
    sink.text(people_->buffer(), sheet.x + kMargin, teams_.rect.y + (teams_.rect.height - kTextLine) / 2.0f, sheet,
              secondary);
    for (const Button* button : {&teams_, &done_}) {
        ui_paint::paint_button(sink, button->rect, ui_paint::ButtonStyle::Plain, look_state(*button), e, 1.0f,
                               &button->label->buffer(), kTextLine, theme);
    }
}

// --- pointer ----------------------------------------------------------------------------------

bool Settings::hover(Point at, const Rect& host) {
    // A sheet that is fading out ignores the pointer.
    if (!open_) return false;
    // While the frame is being dragged the move belongs to it alone, and the controls keep their
    // hover state.
    if (frame_.drag.kind != ui_frames::DragState::Kind::None) return frame_.drag_to(host.x, host.y, at.x, at.y);
    const ui_frames::FrameRects placed = rects(host);
    bool changed = false;
    const bool over_close = within(placed.close, at);
    changed |= over_close != frame_.close_button.hovered;
    frame_.close_button.hovered = over_close;
    // The |= calls hover() on every row even once something has changed; a short-circuiting ||
    // would leave the row the pointer came from highlighted.
    for (Row& row : rows) changed |= row.control.hover(at);
    for (Button* button : {&teams_, &done_}) {
        if (!button->enabled) continue;
        const bool over = within(button->rect, at);
        changed |= over != button->hovered;
        button->hovered = over;
    }
    return changed;
}

ui_frames::PressResult Settings::press(Point at, const Rect& host) {
    if (!open_) return ui_frames::PressResult::Outside;
    // The frame judges the press first, and only one it reports as Inside reaches the rows and
    // buttons. Inside is returned even when no control lies under the point.
    const ui_frames::PressResult result = frame_.press(rects(host).frame, at);
    if (result != ui_frames::PressResult::Inside) return result;
    for (Row& row : rows) {
        if (row.control.press(at)) return result;
    }
    for (Button* button : {&teams_, &done_}) {
        if (button->enabled && within(button->rect, at)) button->pressed = true;
    }
    return result;
}

void Settings::release(Point at) {
    // There is no check of open_ here, so a release that comes after closing still clears the
    // pressed flags. A frame drag takes the release whole, and no control beneath it is clicked.
    if (frame_.drag.kind != ui_frames::DragState::Kind::None) {
        if (frame_.release(at)) open_ = false;  // the armed close square closes it
        return;
    }
    for (Row& row : rows) {
        const auto [clicked, index] = row.control.release(at);
        // Clicking the segment already selected records nothing: with M selected, M leaves the row
        // without a choice and L stores 2.
        if (clicked && row.control.selected != index) row.choice_pending = index;
    }
    // The press ends wherever the pointer is let go, but acts only over the same button, so
    // dragging off cancels it.
    const auto clicked = [&](Button& button) {
        const bool acts = button.pressed && button.enabled && within(button.rect, at);
        button.pressed = false;
        return acts;
    };
    if (clicked(done_)) close();
    if (clicked(teams_)) {
        // The request outlives close() but not the next begin_edit(), so the App has to take it
        // before the sheet opens again.
        teams_requested = true;
        close();
    }
}

// --- the App's side ---------------------------------------------------------------------------

void apply_settings_choices(App& app, Settings& settings, const std::function<bool()>& show_teams,
                            const std::function<void(std::string_view)>& say) {
    // Reading a choice also empties it, so it is applied once.
    const auto take = [&](SettingsRow row) {
        return std::exchange(settings.rows[static_cast<std::size_t>(row)].choice_pending, std::nullopt);
    };
    // The App mirrors what it applied into every window's pop-over; this one is set here as well,
    // as a choice equal to what stands applies nothing.
    if (const std::optional<std::size_t> theme = take(SettingsRow::kTheme)) {
        set_app_theme(app, *theme, "input");
        settings.select(SettingsRow::kTheme, *theme);
    }
    const std::optional<std::size_t> size = take(SettingsRow::kSize);
    const std::optional<std::size_t> font = take(SettingsRow::kFont);
    const std::optional<std::size_t> motion = take(SettingsRow::kMotion);
    if (size || font || motion) {
        // A copy, not a reference: the look is about to change, and the old font is needed below
        // to tell whether the labels must be measured again.
        const LookCell before = *app_look(app);
        // Rows without a choice pass on the value that stands, so picking only a size keeps the
        // font and motion.
        apply_app_look(app, size.value_or(before.ui_size), font.value_or(before.font),
                       motion ? *motion == 1 : before.reduced_motion, "input");
        const LookCell& now = *app_look(app);
        settings.mirror_look(now.ui_size, now.font, now.reduced_motion, now.font != before.font);
    }
    // The flag is cleared first, whatever follows, and show_teams is called only if it was set. An
    // empty show_teams counts as having no Teams window and leads to the message.
    if (std::exchange(settings.teams_requested, false) && !(show_teams && show_teams())) {
        say_or_stderr(say)(
            "[access] Teams & people: this session has no Teams window (refused at boot; the layer arm is owed)");
    }
}

}  // namespace velmar::velmar_client
