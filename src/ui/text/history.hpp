#pragma once
// The undo and redo steps of one editor. The editor records every finished edit with its kind and
// the cursor before and after; a run of typed characters, or of backspaces, grows one step so it
// undoes at once. At most kMaxSteps are kept, the oldest dropped first.
//   history.record(change, EditKind::kTyping, before, after);
//   if (auto step = history.take_undo()) { apply(step->change); cursor = step->cursor; }
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace velmar::text {

// The side of a wrap point a position belongs to.
enum class Affinity : std::uint8_t { kBefore = 0, kAfter = 1 };

struct TextPosition {
    std::size_t line = 0;
    std::size_t index = 0;  // byte offset into the line
    Affinity affinity = Affinity::kBefore;

    friend bool operator==(const TextPosition&, const TextPosition&) = default;
    // Positions order by line, then index; the affinity does not take part.
    friend bool operator<(const TextPosition& a, const TextPosition& b) {
        return a.line != b.line ? a.line < b.line : a.index < b.index;
    }
};

struct ChangeItem {
    std::string text;  // what was inserted or deleted
    TextPosition start;
    TextPosition end;
    bool inserted = true;
    friend bool operator==(const ChangeItem&, const ChangeItem&) = default;
};

// The items of one edit in the order the buffer performed them.
using TextChange = std::vector<ChangeItem>;

// The same items in the opposite order, each inserted where it was deleted and the other way
// round: applying it undoes the change.
TextChange reversed(const TextChange& change);

enum class EditKind : std::uint8_t {
    kTyping,      // one typed character that is not a line feed; merges with typing
    kErasing,     // a backspace; merges with backspaces
    kStandalone,  // pastes, line breaks, delete forward, indent, cut: never merges
};

struct HistoryEntry {
    TextChange change;
    TextPosition before;  // the cursor before the step's first edit
    TextPosition after;   // the cursor after its last edit
};

struct HistoryStep {
    TextChange change;      // to apply as it is
    TextPosition cursor;    // where the cursor goes afterwards
};

class EditHistory {
public:
    static constexpr std::size_t kMaxSteps = 1000;

    void record(TextChange change, EditKind kind, TextPosition before, TextPosition after);
    std::optional<HistoryStep> take_undo();
    std::optional<HistoryStep> take_redo();
    void clear();
    // A cursor move ends the step being typed: the next edit starts a new one.
    void forget_kind() noexcept { last_kind_.reset(); }

    std::size_t undo_count() const noexcept { return undo_.size(); }
    std::size_t redo_count() const noexcept { return redo_.size(); }

private:
    std::deque<HistoryEntry> undo_;  // oldest first
    std::vector<HistoryEntry> redo_;  // most recently undone last
    std::optional<EditKind> last_kind_;
};

}  // namespace velmar::text
