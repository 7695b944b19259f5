/*
 * Keeps finished edits as entries on an undo and a redo side and turns them into steps ready to
 * apply. Taking a step moves its entry to the other side, so it can go back and forth until a new
 * edit empties the redo side. The kind remembered from the last record decides whether the next
 * may join it; taking a step or clearing forgets it.
 */
#include "ui/text/history.hpp"

#include <algorithm>

namespace velmar::text {

TextChange reversed(const TextChange& change) {
    TextChange out(change.rbegin(), change.rend());
    for (ChangeItem& item : out) item.inserted = !item.inserted;
    return out;
}

void EditHistory::record(TextChange change, EditKind kind, TextPosition before, TextPosition after) {
    // Returns before redo_ is cleared, so an edit without effect costs no redo steps.
    if (change.empty()) return;
    redo_.clear();
    const bool has_line_feed = std::any_of(change.begin(), change.end(), [](const ChangeItem& item) {
        return item.text.find('\n') != std::string::npos;
    });
    // A step grows only where the last edit left the cursor, and a joined or broken line ends it.
    if (kind != EditKind::kStandalone && last_kind_ == kind && !undo_.empty() && undo_.back().after == before &&
        !has_line_feed) {
        HistoryEntry& newest = undo_.back();
        newest.change.insert(newest.change.end(), std::make_move_iterator(change.begin()),
                             std::make_move_iterator(change.end()));
        // The entry's before stays that of the run's first edit, which is where undo returns the
        // cursor.
        newest.after = after;
        return;
    }
    if (undo_.size() == kMaxSteps) undo_.pop_front();
    undo_.push_back(HistoryEntry{std::move(change), before, after});
    last_kind_ = kind == EditKind::kStandalone ? std::nullopt : std::optional<EditKind>(kind);
}

std::optional<HistoryStep> EditHistory::take_undo() {
    last_kind_.reset();
    if (undo_.empty()) return std::nullopt;
    HistoryEntry entry = std::move(undo_.back());
    undo_.pop_back();
    // Built before the entry is moved away on the next line.
    HistoryStep step{reversed(entry.change), entry.before};
    redo_.push_back(std::move(entry));
    return step;
}

std::optional<HistoryStep> EditHistory::take_redo() {
    last_kind_.reset();
    if (redo_.empty()) return std::nullopt;
    HistoryEntry entry = std::move(redo_.back());
    redo_.pop_back();
    HistoryStep step{entry.change, entry.after};
    undo_.push_back(std::move(entry));
    return step;
}

void EditHistory::clear() {
    undo_.clear();
    redo_.clear();
    last_kind_.reset();
}

}  // namespace velmar::text
