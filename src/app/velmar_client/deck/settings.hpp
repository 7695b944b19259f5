#pragma once
// The settings pop-over: a small modal sheet in a window's host with four rows of segments
// (Theme, Size, Font, Motion), a "Teams & people…" button and "Done". It changes nothing
// itself: a click records a pending choice, which the App takes after each input event
// (`apply_settings_choices`), applies to every window and mirrors back, so the rows always show
// what the App has applied.
//
//   settings.begin_edit(theme, size, font, reduced);    // from the shell's "Settings" entry
//   settings.tick(dt);  settings.draw(host, fonts);  settings.paint(sink, theme, host);
//   settings.press(at, host);  settings.hover(at, host);  settings.release(at);
//   apply_settings_choices(app, settings, show_teams);
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_frames/float_window.hpp"
#include "ui/ui_splits/segmented.hpp"

namespace velmar::velmar_client {

class App;
using ui_paint::FontSystem;

enum class SettingsRow : std::uint8_t { kTheme = 0, kSize, kFont, kMotion };

class Settings {
public:
    static constexpr float kWidth = 380.0f, kHeight = 290.0f;
    static constexpr float kLabelColumn = 88.0f, kRowPitch = 38.0f, kControlHeight = 28.0f;

    struct Row {
        ui_splits::Segmented control;
        std::string_view label;
        std::vector<std::string_view> segments;
        std::optional<ui_paint::Label> label_text;
        std::vector<ui_paint::Label> segment_texts;
        std::optional<std::size_t> choice_pending;
    };
    struct Button {
        std::string_view text;
        std::optional<ui_paint::Label> label;
        ui_paint::Rect rect{};
        bool hovered = false, pressed = false, enabled = true;
    };

    // The closed pop-over: every row without a choice, every flag clear. Its host builds it once.
    static Settings build();

    // False while it is open already; the host also refuses while another modal of its is open.
    bool begin_edit(std::uint64_t theme, std::uint64_t size, std::uint64_t font, bool reduced_motion);
    void close();
    bool is_open() const noexcept { return open_; }
    // Painted and taking releases: open, or still fading out.
    bool shown() const noexcept { return frame_.target > 0.0f || frame_.progress > 0.0f; }
    // True when the fade moved: the step that lands on fully open (or gone) changes the picture
    // too, though the frame's own tick calls the fade over by then.
    bool tick(float dt) {
        const float before = frame_.progress;
        frame_.tick(dt);
        return frame_.progress != before;
    }
    // Reduced motion: the sheet appears and goes at once.

    void draw(const ui_paint::Rect& host, FontSystem& fonts);
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ui_paint::Rect& host) const;
    bool hover(ui_paint::Point at, const ui_paint::Rect& host);
    ui_frames::PressResult press(ui_paint::Point at, const ui_paint::Rect& host);
    void release(ui_paint::Point at);
    // Escape closes it; every other key is swallowed while it is open.
    bool key(std::string_view key_name);

    // The App's mirror of what it applied.
    void select(SettingsRow row, std::optional<std::size_t> index) {
        rows[static_cast<std::size_t>(row)].control.set_selected(index);
    }
    // The look the App applied, whichever pop-over chose it; a new font measures the labels
    // again, open or not.
    void mirror_look(std::uint64_t size, std::uint64_t font, bool reduced_motion, bool font_changed) {
        select(SettingsRow::kSize, size);
        select(SettingsRow::kFont, font);
        select(SettingsRow::kMotion, reduced_motion ? 1 : 0);
        if (font_changed) layout_dirty = true;
    }

    std::array<Row, 4> rows;
    bool teams_requested = false;
    bool layout_dirty = true;

    const ui_frames::FloatWindow& frame() const noexcept { return frame_; }
    const Button& teams_button() const noexcept { return teams_; }
    const Button& done_button() const noexcept { return done_; }
    float sheet_width() const noexcept { return frame_.placement.width; }

private:
    Settings();
    void make_labels(FontSystem& fonts);
    ui_frames::FrameRects rects(const ui_paint::Rect& host) const { return frame_.frame_rect(host); }

    ui_frames::FloatWindow frame_;
    std::optional<ui_paint::Label> title_, close_, people_;
    Button teams_{"Teams & people\xE2\x80\xA6"};
    Button done_{"Done"};
    bool open_ = false;
};

// The App's step after an input event of a window whose host carries `settings`: the theme,
// then size, font and motion together, then the Teams request. `show_teams` answers false when
// this session has no Teams window. Lines go to `say` (standard error when empty).
void apply_settings_choices(App& app, Settings& settings, const std::function<bool()>& show_teams,
                            const std::function<void(std::string_view)>& say = {});

}  // namespace velmar::velmar_client
