/*
 * Puts the text-changing commands through one sequence: snapshot, change the editor, shape it,
 * then pass the snapshot to commit_edit, which records it if the text differs. A recorded edit
 * empties the redo list. Undo and redo share step, which moves states between the two lists. Caret
 * and selection moves leave the history alone.
 */
#include "explorer/asset_editor/undo_text.hpp"

#include <algorithm>

namespace velmar::asset_editor {

void UndoText::set_text(std::string_view text) {
    editor_.set_text(text);
    editor_.set_anchor(std::nullopt);
    editor_.set_cursor({});
    undo_.clear();
    redo_.clear();
}

void UndoText::commit_edit(Snapshot before) {
    // An edit that left the text as it was, such as unindenting a line with no leading spaces,
    // adds no undo step and keeps the redo list.
    if (before.text == editor_.text()) return;
    undo_.push_back(std::move(before));
    redo_.clear();
}

void UndoText::restore(const Snapshot& state, ui_edit::FontSystem& fonts) {
    // The text goes in first because the saved cursor and anchor are positions within it.
    editor_.set_text(state.text);
    editor_.set_cursor(state.cursor);
    editor_.set_anchor(state.anchor);
    editor_.shape(fonts);
}

void UndoText::insert_text(std::string_view text, ui_edit::FontSystem& fonts) {
    Snapshot before = snapshot();
    editor_.insert_text(text);
    editor_.shape(fonts);
    commit_edit(std::move(before));
}

void UndoText::backspace(ui_edit::FontSystem& fonts) {
    Snapshot before = snapshot();
    if (!editor_.delete_selection()) editor_.backspace();
    editor_.shape(fonts);
    commit_edit(std::move(before));
}

void UndoText::delete_forward(ui_edit::FontSystem& fonts) {
    Snapshot before = snapshot();
    if (!editor_.delete_selection()) editor_.delete_forward();
    editor_.shape(fonts);
    commit_edit(std::move(before));
}

void UndoText::shift_lines(bool in, ui_edit::FontSystem& fonts) {
    Snapshot before = snapshot();
    std::size_t first = editor_.cursor().line, last = first;
    if (const auto bounds = editor_.selection_bounds()) {
        first = bounds->first.line;
        last = bounds->second.line;
    }
    std::vector<std::string> lines = editor_.lines();
    std::vector<int> moved(lines.size(), 0);
    for (std::size_t line = first; line <= last && line < lines.size(); ++line) {
        if (in) {
            lines[line].insert(0, "  ");
            moved[line] = 2;
        } else {
            // On an empty or all-space line find_first_not_of gives npos, which becomes 2 here;
            // the next line then limits the cut to the line's length, so a line of one space loses
            // one.
            const std::size_t spaces = std::min<std::size_t>(lines[line].find_first_not_of(' '), 2);
            const std::size_t cut = std::min(spaces, lines[line].size());
            lines[line].erase(0, cut);
            moved[line] = -static_cast<int>(cut);
        }
    }
    std::string joined;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (line > 0) joined += '\n';
        joined += lines[line];
    }
    // Keeps a position on the same character: index 5 becomes 7 on indent, and index 1 becomes 0
    // when two spaces are cut.
    const auto shifted = [&](ui_edit::Cursor at) {
        const int delta = at.line < moved.size() ? moved[at.line] : 0;
        at.index = static_cast<std::size_t>(std::max<long>(static_cast<long>(at.index) + delta, 0));
        return at;
    };
    const ui_edit::Cursor cursor = shifted(editor_.cursor());
    const std::optional<ui_edit::Cursor> anchor =
        editor_.anchor() ? std::optional<ui_edit::Cursor>(shifted(*editor_.anchor())) : std::nullopt;
    editor_.set_text(joined);
    editor_.set_cursor(cursor);
    editor_.set_anchor(anchor);
    editor_.shape(fonts);
    commit_edit(std::move(before));
}

void UndoText::indent(ui_edit::FontSystem& fonts) { shift_lines(true, fonts); }
void UndoText::unindent(ui_edit::FontSystem& fonts) { shift_lines(false, fonts); }

bool UndoText::step(std::vector<Snapshot>& from, std::vector<Snapshot>& to, ui_edit::FontSystem& fonts) {
    if (from.empty()) return false;
    // The current state is saved before restore overwrites it, and the pop comes last because
    // restore reads from.back() by reference.
    to.push_back(snapshot());
    restore(from.back(), fonts);
    from.pop_back();
    return true;
}

bool UndoText::undo(ui_edit::FontSystem& fonts) { return step(undo_, redo_, fonts); }

bool UndoText::redo(ui_edit::FontSystem& fonts) { return step(redo_, undo_, fonts); }

std::optional<std::string> UndoText::cut(ui_edit::FontSystem& fonts) {
    std::optional<std::string> taken = editor_.copy_selection();
    if (!taken) return std::nullopt;
    Snapshot before = snapshot();
    editor_.delete_selection();
    editor_.shape(fonts);
    commit_edit(std::move(before));
    return taken;
}

void UndoText::select_all() {
    const auto& lines = editor_.lines();
    // Needs at least one line, since size() - 1 and back() have no meaning on an empty list.
    editor_.set_anchor(ui_edit::Cursor{0, 0});
    editor_.set_cursor(ui_edit::Cursor{lines.size() - 1, lines.back().size()});
}

void UndoText::move_cursor(ui_edit::Motion motion, bool extend, ui_edit::FontSystem& fonts) {
    // The anchor is set before the motion, so the selection starts where the caret stood; later
    // extending moves keep it.
    if (extend && !editor_.anchor()) editor_.set_anchor(editor_.cursor());
    if (!extend) editor_.set_anchor(std::nullopt);
    editor_.motion(motion, fonts);
}

}  // namespace velmar::asset_editor
