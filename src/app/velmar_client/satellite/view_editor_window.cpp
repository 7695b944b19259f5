#include "app/velmar_client/satellite/view_editor_window.hpp"

#include "app/velmar_client/windows/keys.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::velmar_client {

ViewEditorWindow::ViewEditorWindow(std::shared_ptr<ui_paint::FontSystem> fonts,
                                   std::shared_ptr<const ui_paint::IconSource> icons)
    : SatelliteContent(std::move(fonts), std::move(icons)) {}

void ViewEditorWindow::open_document(asset_editor::EditorDocument document, bool view_only) {
    if (view_only) editor_.open_view(std::move(document), metrics_, fonts());
    else editor_.load(std::move(document), metrics_, fonts());
    shown_ = true;
    show_requested_ = true;
}

bool ViewEditorWindow::step(FrameRect area, float dt, float) {
    host_ = {area.x, area.y, area.width, area.height};
    const bool moving = editor_.animate(dt);
    collect_outcome();
    return moving;
}

void ViewEditorWindow::paint_body(ui_paint::PaintSink& sink, const ui_paint::Rect& host) {
    host_ = host;
    editor_.paint(sink, host, metrics_, satellite_theme(), fonts());
}

void ViewEditorWindow::paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Rect& host) {
    editor_.paint_overlay(sink, host, metrics_, satellite_theme(), fonts());
}

bool ViewEditorWindow::pointer_moved(float x, float y) { return editor_.pointer_move(host_, metrics_, x, y, fonts()); }

std::optional<std::uint8_t> ViewEditorWindow::cursor_kind(float x, float y) {
    const auto cursor = editor_.cursor_at(host_, metrics_, x, y);
    if (!cursor) return std::nullopt;
    return static_cast<std::uint8_t>(*cursor);
}

void ViewEditorWindow::press(float x, float y, bool shift) {
    editor_.press(host_, metrics_, x, y, fonts(), shift);
    collect_outcome();
}

void ViewEditorWindow::release(float x, float y, std::uint64_t) {
    editor_.pointer_up(x, y);
    collect_outcome();
}

bool ViewEditorWindow::wheel(float x, float y, float delta, bool, bool shift) {
    // Three lines a notch; up the wheel is up the text.
    const float pixels = -delta * metrics_.line_height * 3.0f;
    if (shift) editor_.scroll_horizontal(pixels);
    else editor_.scroll(host_, metrics_, x, y, pixels);
    return true;
}

void ViewEditorWindow::editor_key(const EditorKey& key) {
    using Kind = EditorKey::Kind;
    using text::Motion;
    ui_paint::FontSystem& f = fonts();
    // While the discard question is up, Enter discards and Escape keeps editing.
    if (editor_.asking_to_discard()) {
        if (key.kind == Kind::kNewline) editor_.confirm_discard();
        else if (key.kind == Kind::kEscape) editor_.keep_editing();
        collect_outcome();
        return;
    }
    switch (key.kind) {
    case Kind::kMoveLeft: editor_.move_cursor(Motion::kLeft, key.flag, f); break;
    case Kind::kMoveRight: editor_.move_cursor(Motion::kRight, key.flag, f); break;
    case Kind::kMoveUp: editor_.move_cursor(Motion::kUp, key.flag, f); break;
    case Kind::kMoveDown: editor_.move_cursor(Motion::kDown, key.flag, f); break;
    case Kind::kHome: editor_.move_cursor(Motion::kLineStart, key.flag, f); break;
    case Kind::kEnd: editor_.move_cursor(Motion::kLineEnd, key.flag, f); break;
    case Kind::kPageUp: editor_.move_cursor(Motion::kPageUp, key.flag, f); break;
    case Kind::kPageDown: editor_.move_cursor(Motion::kPageDown, key.flag, f); break;
    case Kind::kInsert: editor_.insert_text(key.text, f); break;
    case Kind::kNewline: editor_.newline(f); break;
    case Kind::kBackspace: editor_.backspace(f); break;
    case Kind::kDelete: editor_.delete_forward(f); break;
    case Kind::kIndent:
        if (key.flag) editor_.unindent(f);
        else editor_.indent(f);
        break;
    case Kind::kSelectAll: editor_.select_all(); break;
    case Kind::kUndo: editor_.undo(f); break;
    case Kind::kRedo: editor_.redo(f); break;
    case Kind::kCopy: clipboard_ = editor_.copy(); break;
    case Kind::kCut: clipboard_ = editor_.cut(f); break;
    case Kind::kEscape: editor_.dismiss(); break;
    }
    collect_outcome();
}

void ViewEditorWindow::collect_outcome() {
    auto outcome = editor_.take_outcome();
    if (!std::holds_alternative<asset_editor::NoOutcome>(outcome)) outcome_ = std::move(outcome);
}

bool ViewEditorWindow::close_window() {
    // Changed text is never dropped by closing the window: the editor asks first.
    if (editor_.is_open() && editor_.changed() && !editor_.read_only()) {
        editor_.dismiss();
        collect_outcome();
        return false;
    }
    if (editor_.is_open()) editor_.dismiss();
    collect_outcome();
    shown_ = false;
    return true;
}

bool ViewEditorWindow::take_hide_request() {
    // The editor closed itself (Discard answered, Cancel, a commit landed): its window goes too.
    if (!shown_ || editor_.is_open()) return false;
    shown_ = false;
    return true;
}

}  // namespace velmar::velmar_client
