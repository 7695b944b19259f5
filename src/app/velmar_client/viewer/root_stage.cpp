/*
 * Carries keyboard commands and prompt input to the objects that do the work. `RootStage` keeps no
 * state of its own: it asks the viewer or its stage on each call, and turns "set to this" requests
 * into the viewer's toggles. `RootPrompt` owns a prompt and its shaped texts, and passes pointer
 * events on only while the prompt is open. Its editing keys go through a temporary `PromptEditor`,
 * which edits the prompt's field in place.
 */
#include "app/velmar_client/viewer/root_stage.hpp"

#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "dashboard/dashboard/layout/arrangement.hpp"
#include "ui/ui_edit/editor.hpp"

namespace velmar::velmar_client {

std::size_t RootStage::panel_count() const { return viewer_.panel_count(); }

// `panels()` builds a fresh list of ids and captions on each call, and `at` throws for an index
// past its end.
ViewerPanel RootStage::panel(std::size_t index) const { return viewer_.panels().at(index); }

std::optional<std::size_t> RootStage::selected() const { return viewer_.stage().viewer().selected; }

void RootStage::select(std::size_t index) { viewer_.stage().select_panel(index); }

bool RootStage::flat() const { return viewer_.stage().is_flat(); }

bool RootStage::escape_selected() { return viewer_.stage().escape_selected(viewer_.fonts()); }

void RootStage::step_flat(int step) { viewer_.stage().step_flat(step, viewer_.fonts()); }

void RootStage::step_ring(std::size_t to) {
    // With no panels, `panel_count() - 1` would wrap to the largest `size_t` and the clamp below
    // would let any index through.
    if (viewer_.panel_count() == 0) return;
    // A target past the end lands on the last panel: with 5 panels, 9 becomes 4.
    viewer_.stage().select_panel(std::min(to, viewer_.panel_count() - 1));
}

void RootStage::step_vertical(int step) { viewer_.stage().nudge_gesture(step); }

void RootStage::go_home() {
    dashboard_view::Stage& stage = viewer_.stage();
    // The selected panel is left first, so the fit that follows starts with the stage asked to let
    // go of it.
    if (stage.viewer().selected) stage.escape_selected(viewer_.fonts());
    stage.fit_all();
}

void RootStage::cycle_focus(int step) { viewer_.cycle_focus(step); }

bool RootStage::escape_target() const { return viewer_.first_escape_target().has_value(); }

void RootStage::dismiss_all() { viewer_.dismiss_all(); }

std::optional<std::size_t> RootStage::escape_target_index() const { return viewer_.stage().escape_target_index(); }

bool RootStage::finish_input() { return viewer_.stage().finish_input(viewer_.fonts()); }

// Sends the paste as a single text event, which a modal tab takes, or else the focused pane. The
// result is false when no panel is docked flat, a deck section covers it or holds the keyboard, or
// no pane takes the text.
bool RootStage::route_paste(const std::string& text) {
    ui_shell_gfx::RunnerEvent typed;
    typed.kind = ui_shell_gfx::RunnerKind::kText;
    typed.text = text;
    return viewer_.forward_to_flat_view(typed);
}

StageControls::Toggles RootStage::toggles() const {
    const dashboard::Viewer& viewer = viewer_.stage().viewer();
    // Filled by position, so the order here must match the fields of `Toggles`.
    return {viewer.auto_rotate, viewer.curve_on, viewer_.grid(), viewer_.name_labels(), viewer_.pane_overlay_on(), viewer.deep_zoom};
}

void RootStage::set_auto_rotate(bool on) {
    // The viewer only offers a flip, so it is called just when the state differs; setting an
    // already matching value would otherwise reverse it. The flip also refreshes the footer's
    // marks.
    if (viewer_.stage().viewer().auto_rotate != on) viewer_.toggle_auto_rotate();
}

void RootStage::set_curve(bool on) {
    if (viewer_.stage().viewer().curve_on != on) viewer_.toggle_curve();
}

// Both ways go through the viewer's own arrangement switch: a drag under way ends, the panels
// repose, and the footer's marks follow.
void RootStage::set_grid(bool on) { set_grid_layout(viewer_, on); }

// The stage draws a hovered panel's caption by this flag; the footer's check mark follows.
void RootStage::set_labels(bool on) {
    if (viewer_.name_labels() != on) viewer_.toggle_name_labels();
}

void RootStage::set_pane_overlay_on(bool on) { viewer_.set_pane_overlay_on(on); }

void RootStage::set_deep_zoom(bool on) { viewer_.stage().set_deep_zoom(on); }

void RootPrompt::open_dialog(ui_frames::PromptSpec spec) {
    // Shape the texts before the next line moves `spec` away.
    texts_ = DialogTexts::shape(spec, prompt_.metrics, *fonts_);
    prompt_.open(std::move(spec), *fonts_);
}

void RootPrompt::paint(ui_paint::PaintSink& sink, const ui_paint::Rect& stage, const ui_paint::Theme& theme) {
    // Tests the texts rather than `is_open()`, so a prompt that is closing is still painted as it
    // fades.
    if (texts_) paint_dialog(sink, prompt_, *texts_, stage, theme, *fonts_);
}

bool RootPrompt::press(const ui_paint::Rect& stage, float x, float y) {
    if (!prompt_.is_open()) return false;
    prompt_.press(stage, {x, y}, *fonts_);
    return true;  // modal: a press outside answers Cancel
}

void RootPrompt::release(const ui_paint::Rect& stage, float x, float y) {
    if (prompt_.is_open()) prompt_.release(stage, {x, y});
}

bool RootPrompt::hover(const ui_paint::Rect& stage, float x, float y) {
    if (!prompt_.is_open()) return false;
    // A selection being dragged follows the pointer before the hover is worked out for the same
    // position.
    if (prompt_.selecting()) prompt_.drag(stage, {x, y}, *fonts_);
    return prompt_.hover(stage, {x, y});
}

void PromptEditor::move(MoveDirection direction, bool extend) {
    // Bound by reference so that the motion changes the prompt's own field, not a copy; it is
    // empty for a prompt without one.
    auto& input = prompt_.input();
    if (!input) return;
    using ui_edit::Motion;
    // Any direction other than left, right or home falls through to `End`, so a new
    // `MoveDirection` needs its own branch here.
    const Motion motion = direction == MoveDirection::kLeft    ? Motion::Left
                          : direction == MoveDirection::kRight ? Motion::Right
                          : direction == MoveDirection::kHome  ? Motion::Home
                                                               : Motion::End;
    input->motion(motion, extend, fonts_);
}

void PromptEditor::move_word(bool forward, bool extend) {
    if (auto& input = prompt_.input())
        input->motion(forward ? ui_edit::Motion::NextWord : ui_edit::Motion::PreviousWord, extend, fonts_);
}

void PromptEditor::backspace() {
    if (auto& input = prompt_.input()) input->backspace(fonts_);
}

void PromptEditor::delete_forward() {
    if (auto& input = prompt_.input()) input->delete_forward(fonts_);
}

void PromptEditor::select_all() {
    if (auto& input = prompt_.input()) input->select_all(fonts_);
}

std::optional<std::string> PromptEditor::copy() {
    const auto& input = prompt_.input();
    return input ? input->copy_selection() : std::nullopt;
}

std::optional<std::string> PromptEditor::cut() {
    auto& input = prompt_.input();
    // Without a field there is nothing to cut, and the caller gets nullopt just as from `copy`.
    return input ? input->cut_selection(fonts_) : std::nullopt;
}

}  // namespace velmar::velmar_client
