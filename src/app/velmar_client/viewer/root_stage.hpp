#pragma once
// The root window's stage and prompt as the keyboard vocabulary reaches them: `RootStage` puts the
// root viewer behind `StageControls`, `RootPrompt` is the main window's prompt dialog (the
// gallery's sample dialog opens on it), drawn over the stage and answered through its keys.
// Frame thread only.
#include <memory>
#include <optional>

#include "app/velmar_client/viewer/stage_keys.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "app/velmar_client/persist/dialog_paint.hpp"
#include "ui/ui_frames/prompt.hpp"

namespace velmar::velmar_client {

class RootViewer;

class RootStage final : public StageControls {
public:
    explicit RootStage(RootViewer& viewer) : viewer_(viewer) {}

    std::size_t panel_count() const override;
    ViewerPanel panel(std::size_t index) const override;
    std::optional<std::size_t> selected() const override;
    void select(std::size_t index) override;
    bool flat() const override;
    bool escape_selected() override;
    void step_flat(int step) override;
    void step_ring(std::size_t to) override;
    // The ring stands in one row: up and down step a pane the docked dashboard carries.
    void step_vertical(int step) override;
    void go_home() override;
    void cycle_focus(int step) override;
    bool escape_target() const override;
    std::optional<std::size_t> escape_target_index() const override;
    void dismiss_all() override;
    bool finish_input() override;
    // Pasted text goes to the docked dashboard's data view under the pointer as typed text would.
    bool route_paste(const std::string& text) override;
    Toggles toggles() const override;
    void set_auto_rotate(bool on) override;
    void set_curve(bool on) override;
    void set_grid(bool on) override;
    void set_labels(bool on) override;
    void set_pane_overlay_on(bool on) override;
    void set_deep_zoom(bool on) override;

private:
    RootViewer& viewer_;
};

// Any of the kit's prompts behind the keys, for one call: the main window's, a persistence question.
class PromptEditor final : public PromptKeys {
public:
    PromptEditor(ui_frames::Prompt& prompt, ui_paint::FontSystem& fonts) : prompt_(prompt), fonts_(fonts) {}
    bool open() const override { return prompt_.is_open(); }
    bool has_field() const override { return prompt_.input().has_value(); }
    void confirm() override { prompt_.confirm(); }
    void cancel() override { prompt_.cancel(); }
    void paste(std::string_view text) override { prompt_.paste(text, fonts_); }
    void move(MoveDirection direction, bool extend) override;
    void move_word(bool forward, bool extend) override;
    void backspace() override;
    void delete_forward() override;
    void select_all() override;
    std::optional<std::string> copy() override;
    std::optional<std::string> cut() override;

private:
    ui_frames::Prompt& prompt_;
    ui_paint::FontSystem& fonts_;
};

class RootPrompt final : public PromptKeys {
public:
    explicit RootPrompt(std::shared_ptr<ui_paint::FontSystem> fonts) : fonts_(std::move(fonts)) {}

    void open_dialog(ui_frames::PromptSpec spec);
    void dismiss() { prompt_.dismiss(); }
    // A recorded answer, taken once (the prompt closes).
    std::optional<ui_frames::PromptOutcome> take_outcome() { return prompt_.take_outcome(); }
    // True while it animates.
    bool tick(float dt) { return prompt_.tick(dt); }
    bool visible() const { return prompt_.window.progress > 0.0f && texts_.has_value(); }
    // The dimmed stage and the dialog over it.
    void paint(ui_paint::PaintSink& sink, const ui_paint::Rect& stage, const ui_paint::Theme& theme);
    // Pointer input over `stage`; true when the prompt took it.
    bool press(const ui_paint::Rect& stage, float x, float y);
    void release(const ui_paint::Rect& stage, float x, float y);
    bool hover(const ui_paint::Rect& stage, float x, float y);
    bool forget_pointer() { return prompt_.forget_pointer(); }

    ui_frames::Prompt& prompt() { return prompt_; }
    // What the viewer paints the prompt with: its shaped texts (none before it first opens) and fonts.
    DialogTexts* texts() { return texts_ ? &*texts_ : nullptr; }
    ui_paint::FontSystem& fonts() const { return *fonts_; }

    // ---- PromptKeys
    bool open() const override { return prompt_.is_open(); }
    bool has_field() const override { return prompt_.input().has_value(); }
    void confirm() override { prompt_.confirm(); }
    void cancel() override { prompt_.cancel(); }
    void paste(std::string_view text) override { prompt_.paste(text, *fonts_); }
    void move(MoveDirection direction, bool extend) override { PromptEditor(prompt_, *fonts_).move(direction, extend); }
    void move_word(bool forward, bool extend) override { PromptEditor(prompt_, *fonts_).move_word(forward, extend); }
    void backspace() override { PromptEditor(prompt_, *fonts_).backspace(); }
    void delete_forward() override { PromptEditor(prompt_, *fonts_).delete_forward(); }
    void select_all() override { PromptEditor(prompt_, *fonts_).select_all(); }
    std::optional<std::string> copy() override { return PromptEditor(prompt_, *fonts_).copy(); }
    std::optional<std::string> cut() override { return PromptEditor(prompt_, *fonts_).cut(); }


private:
    std::shared_ptr<ui_paint::FontSystem> fonts_;
    ui_frames::Prompt prompt_;
    std::optional<DialogTexts> texts_;  // kept through the closing fade
};

}  // namespace velmar::velmar_client
