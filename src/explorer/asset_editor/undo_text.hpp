#pragma once
// The editor's text with undo: the editing core's buffer, cursor and selection, and a history of
// whole-text snapshots, one an editing command, so undo and redo restore text and selection
// together. Asset payloads are small documents; a snapshot costs one copy of the text.
//
//   UndoText text(13, 18);
//   text.set_text("a: 1");
//   text.insert_text("x", fonts);
//   text.undo(fonts);   // back to "a: 1", caret where it was
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui_edit/editor.hpp"

namespace velmar::asset_editor {

class UndoText {
public:
    UndoText(float font_size, float line_height) : editor_(font_size, line_height) {}

    // Replaces the text and forgets the history.
    void set_text(std::string_view text);
    std::string text() const { return editor_.text(); }

    void insert_text(std::string_view text, ui_edit::FontSystem& fonts);
    void newline(ui_edit::FontSystem& fonts) { insert_text("\n", fonts); }
    void backspace(ui_edit::FontSystem& fonts);
    void delete_forward(ui_edit::FontSystem& fonts);
    void indent(ui_edit::FontSystem& fonts);    // two spaces before the selected lines, or the caret's line
    void unindent(ui_edit::FontSystem& fonts);  // up to two leading spaces off them
    bool undo(ui_edit::FontSystem& fonts);
    bool redo(ui_edit::FontSystem& fonts);
    std::optional<std::string> cut(ui_edit::FontSystem& fonts);
    std::optional<std::string> copy() const { return editor_.copy_selection(); }
    void select_all();
    void move_cursor(ui_edit::Motion motion, bool extend, ui_edit::FontSystem& fonts);

    ui_edit::Editor& editor() noexcept { return editor_; }
    const ui_edit::Editor& editor() const noexcept { return editor_; }

private:
    struct Snapshot {
        std::string text;
        ui_edit::Cursor cursor;
        std::optional<ui_edit::Cursor> anchor;
    };
    Snapshot snapshot() const { return {editor_.text(), editor_.cursor(), editor_.anchor()}; }
    void restore(const Snapshot& state, ui_edit::FontSystem& fonts);
    // Keeps the state before an edit, when the edit changed the text.
    void commit_edit(Snapshot before);
    void shift_lines(bool in, ui_edit::FontSystem& fonts);
    // Undo or redo: the newest state of `from` replaces the text, the current one goes on `to`.
    bool step(std::vector<Snapshot>& from, std::vector<Snapshot>& to, ui_edit::FontSystem& fonts);

    ui_edit::Editor editor_;
    std::vector<Snapshot> undo_;
    std::vector<Snapshot> redo_;
};

}  // namespace velmar::asset_editor
