// The streaming block parser: each complete line continues, closes or opens blocks of the tree
// in one pass over the open stack, and is never looked at again.
#include <algorithm>
#include <optional>

#include "base/unicode.hpp"
#include "ui/markdown_model/tree.hpp"

namespace velmar::markdown {
namespace {

using Kind = MarkdownBlockKind;

// Blanks within a line: line ends are the block scanner's business.
constexpr std::string_view kBlankChars = " \t\r\v\f";

bool is_blank_char(char c) { return kBlankChars.find(c) != std::string_view::npos; }

// The result is a view into the caller's buffer, as with the other helpers here, so it must not
// outlive the line or the string it was cut from.
std::string_view trim(std::string_view text) { return unicode::trim_ascii(text, kBlankChars); }

bool is_blank(std::string_view text) { return trim(text).empty(); }

// Counts only ' ', never a tab, and stops at the limit. With limit 3, a line indented by five
// spaces gives 3 and keeps two spaces in front.
std::size_t leading_spaces(std::string_view text, std::size_t limit) {
    std::size_t count = 0;
    while (count < text.size() && count < limit && text[count] == ' ') ++count;
    return count;
}

std::string_view skip_blanks(std::string_view text) {
    while (!text.empty() && is_blank_char(text.front())) text.remove_prefix(1);
    return text;
}

// The item text behind a bullet marker ("*", "+" or "-" and at least one blank).
std::optional<std::string_view> bullet_marker(std::string_view text) {
    if (text.size() < 2 || (text[0] != '*' && text[0] != '+' && text[0] != '-') || !is_blank_char(text[1]))
        return std::nullopt;
    return skip_blanks(text.substr(1));
}

// A parsed "12) text" marker: number 12, delimiter ')', and item_text pointing at "text" inside
// the scanned line.
struct OrderedMarker {
    std::uint32_t number = 0;
    char delimiter = '.';
    std::string_view item_text;
};

std::optional<OrderedMarker> ordered_marker(std::string_view text) {
    std::size_t digits = 0;
    std::uint32_t number = 0;
    // Reads up to ten digits so that a number that is too long can be told from a nine-digit one.
    // Ten digits may wrap the unsigned value, but that result is thrown away below; nine digits
    // (at most 999999999) fit.
    while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9')
        number = number * 10 + static_cast<std::uint32_t>(text[digits++] - '0');
    // The delimiter and one blank must both follow the digits, so "1." at the very end of a line
    // is not a marker.
    if (digits == 0 || digits > 9 || digits + 1 >= text.size()) return std::nullopt;
    const char delimiter = text[digits];
    if ((delimiter != '.' && delimiter != ')') || !is_blank_char(text[digits + 1])) return std::nullopt;
    return OrderedMarker{number, delimiter, skip_blanks(text.substr(digits + 1))};
}

// The text must not be empty, since front() is read unchecked; start_blocks rules out blank text
// first. Blanks between the marks are allowed, so "* * *" counts three marks and passes, while
// "**a" fails at the 'a'.
bool is_thematic_break(std::string_view text) {
    const char mark = text.front();
    if (mark != '*' && mark != '-' && mark != '_') return false;
    std::size_t marks = 0;
    for (char c : text) {
        if (c == mark) ++marks;
        else if (!is_blank_char(c)) return false;
    }
    return marks >= 3;
}

// Cells of a table line: trimmed, one outer "|" removed on each side, split at every "|".
std::vector<std::string_view> split_cells(std::string_view line) {
    // Only the line as a whole is trimmed. The pieces keep their inner blanks, so callers trim
    // each cell: "| a | b |" gives " a " and " b ".
    line = trim(line);
    if (!line.empty() && line.front() == '|') line.remove_prefix(1);
    if (!line.empty() && line.back() == '|') line.remove_suffix(1);
    std::vector<std::string_view> cells;
    // Each bar ends a cell and the last piece is added before returning, so there is at least one
    // cell even for an empty line, and "a||b" yields an empty cell in the middle.
    for (;;) {
        const std::size_t bar = line.find('|');
        cells.push_back(line.substr(0, bar));
        if (bar == std::string_view::npos) return cells;
        line.remove_prefix(bar + 1);
    }
}

// Tells a table's delimiter row from other lines and reads the column alignments:
// "|:---|:---:|---|" gives left, center and none. A single cell that does not fit rejects the
// whole line.
std::optional<std::vector<ColumnAlign>> delimiter_row(std::string_view line) {
    // Without this test a bare "---" would pass as a one-column table.
    if (line.find('|') == std::string_view::npos) return std::nullopt;
    std::vector<ColumnAlign> alignments;
    for (std::string_view cell : split_cells(line)) {
        std::string_view piece = trim(cell);
        const bool left = !piece.empty() && piece.front() == ':';
        if (left) piece.remove_prefix(1);
        // Looked up after the left colon is gone, so a lone ":" is not counted for both sides. It
        // then leaves an empty piece, which the length test rejects.
        const bool right = !piece.empty() && piece.back() == ':';
        if (right) piece.remove_suffix(1);
        if (piece.size() < 3 || piece.find_first_not_of('-') != std::string_view::npos) return std::nullopt;
        alignments.push_back(left && right ? ColumnAlign::kCenter
                             : left        ? ColumnAlign::kLeft
                             : right       ? ColumnAlign::kRight
                                           : ColumnAlign::kNone);
    }
    return alignments;
}

}  // namespace

// Adds the node and reports it but does not push it on open_. Callers push the blocks that can
// take later lines; blocks finished within one line are closed right away instead.
NodeId MarkdownTree::open_node(MarkdownBlockKind kind, NodeId parent, std::uint64_t start, TreeEvents& events) {
    const NodeId id = add_child(kind, parent, start);
    events.push_back({TreeEventCode::kOpened, id});
    return id;
}

void MarkdownTree::append_text(NodeId id, std::string_view text, TreeEvents& events) {
    std::string& own = mut(id).text;
    // Taken before the joining line feed is added, so the reported range covers it: appending "cd"
    // to "ab" gives "ab\ncd" and the range 2 to 5.
    const std::uint64_t from = own.size();
    if (!own.empty()) own.push_back('\n');
    own.append(text);
    events.push_back({TreeEventCode::kTextAppended, id, from, own.size()});
}

NodeId MarkdownTree::innermost_container() const {
    // The deepest open block is at the back, so the search runs from there and passes over leaves
    // such as paragraphs. Node 0 is the fallback when no container is found.
    for (auto at = open_.rbegin(); at != open_.rend(); ++at)
        if (is_container(nodes_[*at].kind)) return *at;
    return 0;
}

// A table holds rows and a list holds items only: a block that starts while one of them is the
// innermost container ends it and goes beside it, where layout and painting can see it.
NodeId MarkdownTree::container_for_block(TreeEvents& events) {
    // An open paragraph is not a container and is not closed here. Callers that start another
    // block must close it first, or it would stay on the stack beneath the new one.
    for (;;) {
        const NodeId inner = innermost_container();
        const Kind kind = nodes_[inner].kind;
        if (kind != Kind::kTable && kind != Kind::kBulletList && kind != Kind::kOrderedList) return inner;
        close(inner, events);
    }
}

void MarkdownTree::close_open_paragraph(TreeEvents& events) {
    // Looking at the top is enough: a paragraph holds no blocks, so nothing is ever stacked above
    // it.
    if (nodes_[open_.back()].kind == Kind::kParagraph) close(open_.back(), events);
}

// Works in three stages: match the line's prefix against the open blocks, let a still open
// paragraph turn into a heading or table, then hand what is left to start_blocks. Only a fence or
// such a conversion ends the work early.
void MarkdownTree::process_line(std::string_view line, TreeEvents& events) {
    const std::uint64_t line_start = consumed_;
    // Counts the full line, terminator included, before it is stripped below, so that line_start
    // values remain offsets into the whole input.
    consumed_ += line.size();
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    // Continuation: each open node may take a prefix of the line; the first that does not
    // continue is closed below together with everything above it.
    std::size_t pos = 0;
    // Zero can mean "nothing failed" because the loop starts at depth 1 and never tests the bottom
    // entry.
    std::size_t failed = 0;
    // Runs from the outside in, because pos must already be past the quote marks and item indents
    // of the outer blocks when an inner one is tested.
    for (std::size_t depth = 1; depth < open_.size(); ++depth) {
        const NodeId id = open_[depth];
        const MarkdownNode& open_node = nodes_[id];
        const std::string_view rest = line.substr(pos);
        bool continues = true;
        switch (open_node.kind) {
            case Kind::kParagraph: continues = !is_blank(rest); break;
            // Nothing inside a fence is read as markup, so the line ends here. Outer quotes and
            // items have already taken their prefix from it.
            case Kind::kFencedCode: continue_fence(id, rest, events); return;
            case Kind::kBlockQuote: {
                const std::size_t spaces = leading_spaces(rest, 3);
                continues = spaces < rest.size() && rest[spaces] == '>';
                if (continues) {
                    pos += spaces + 1;
                    if (pos < line.size() && line[pos] == ' ') ++pos;
                }
                break;
            }
            case Kind::kListItem:
                // A blank line keeps the item open but leaves nothing for the blocks inside, so a
                // paragraph in it fails next and closes. Later indented text can then start a new
                // paragraph in the same item.
                if (is_blank(rest)) pos = line.size();
                else if (leading_spaces(rest, open_node.content_indent) >= open_node.content_indent)
                    pos += open_node.content_indent;
                else continues = false;
                break;
            // A pipe only keeps the table open; start_blocks still decides whether the line is a
            // row or starts another block.
            case Kind::kTable: continues = !is_blank(rest) && rest.find('|') != std::string_view::npos; break;
            default: break;
        }
        if (!continues) {
            failed = depth;
            break;
        }
    }
    const std::string_view rest = line.substr(pos);

    // Only when every open block continued is the paragraph on top still the one this line
    // follows.
    if (failed == 0) {
        const NodeId top = open_.back();
        if (nodes_[top].kind == Kind::kParagraph && !nodes_[top].text.empty()) {
            // Runs before start_blocks, so "---" under a paragraph makes a level 2 heading rather
            // than a thematic break. All lines gathered in the paragraph become the heading.
            const std::string_view underline = trim(rest);
            if (!underline.empty() && (underline[0] == '=' || underline[0] == '-') &&
                underline.find_first_not_of(underline[0]) == std::string_view::npos) {
                MarkdownNode& heading = mut(top);
                heading.kind = Kind::kSetextHeading;
                heading.level = underline[0] == '=' ? 1 : 2;
                // The node keeps its id and text; the event carries the former kind so that
                // listeners can convert what they hold.
                events.push_back({TreeEventCode::kKindChanged, top, 0, 0, Kind::kParagraph});
                close(top, events);
                return;
            }
            if (try_table_delimiter(top, rest, events)) return;
        }
    } else {
        close(open_[failed], events);
    }

    // A list ends at a line that is neither blank nor another item of some list.
    const NodeId inner = innermost_container();
    const Kind inner_kind = nodes_[inner].kind;
    if (inner_kind == Kind::kBulletList || inner_kind == Kind::kOrderedList) {
        const std::string_view stripped = rest.substr(leading_spaces(rest, 3));
        // A marker of the other list kind also passes here; open_list then closes this list and
        // starts the new one.
        if (!is_blank(stripped) && !bullet_marker(stripped) && !ordered_marker(stripped)) close(inner, events);
    }
    start_blocks(rest, line_start, events);
}

// Returns true when the line closed the fence and false when it was added as code.
bool MarkdownTree::continue_fence(NodeId fence, std::string_view rest, TreeEvents& events) {
    const MarkdownNode& code = nodes_[fence];
    const char mark = static_cast<char>(code.fence_char);
    const std::string_view stripped = rest.substr(leading_spaces(rest, 3));
    std::size_t run = 0;
    while (run < stripped.size() && stripped[run] == mark) ++run;
    if (run >= 3 && is_blank(stripped.substr(run))) {
        close(fence, events);
        return true;
    }
    // Removes at most the fence's own indent, so relative indentation survives: with a fence
    // indented by 2, "    x" is stored as "  x".
    rest.remove_prefix(leading_spaces(rest, code.fence_indent));
    append_text(fence, rest, events);
    return false;
}

bool MarkdownTree::try_table_delimiter(NodeId paragraph, std::string_view rest, TreeEvents& events) {
    const std::string& text = nodes_[paragraph].text;
    const std::size_t last_feed = text.rfind('\n');
    // Only the paragraph's last line can be the header. For "intro\na | b" the feed is at 5 and
    // the header starts at 6; "intro" is split off below.
    const std::size_t header_at = last_feed == std::string::npos ? 0 : last_feed + 1;
    if (text.find('|', header_at) == std::string::npos) return false;
    auto alignments = delimiter_row(rest);
    if (!alignments) return false;

    // Moved into a local that outlives the loop below, because the cell views point into it while
    // nodes are being added and the paragraph's own text is emptied.
    const std::string old_text = std::move(mut(paragraph).text);
    mut(paragraph).text.clear();
    const std::uint64_t start = nodes_[paragraph].start;
    if (last_feed != std::string::npos) {
        const NodeId parent = nodes_[paragraph].parent;
        const NodeId before = insert_before(Kind::kParagraph, parent, paragraph, start);
        events.push_back({TreeEventCode::kOpened, before});
        append_text(before, std::string_view(old_text).substr(0, last_feed), events);
        close(before, events);
        // By now consumed_ also counts the header and delimiter lines, so the end comes from the
        // length of the text split off, and is set after close() so that this value stands.
        mut(before).end = start + nodes_[before].text.size();
    }
    // The paragraph's node becomes the table in place. It is already on top of open_, so following
    // lines meet it there as an open table without another push.
    MarkdownNode& table = mut(paragraph);
    table.kind = Kind::kTable;
    table.alignments = std::move(*alignments);
    events.push_back({TreeEventCode::kKindChanged, paragraph, 0, 0, Kind::kParagraph});

    const NodeId row = open_node(Kind::kTableRow, paragraph, start, events);
    for (std::string_view cell_text : split_cells(std::string_view(old_text).substr(header_at))) {
        const NodeId cell = open_node(Kind::kTableCell, row, start, events);
        append_text(cell, trim(cell_text), events);
        close(cell, events);
        mut(cell).end = start;
    }
    close(row, events);
    return true;
}

void MarkdownTree::add_table_row(NodeId table, std::string_view line, std::uint64_t line_start,
                                 TreeEvents& events) {
    // A row is complete within its line, so it and its cells are closed at once and never enter
    // open_.
    const NodeId row = open_node(Kind::kTableRow, table, line_start, events);
    for (std::string_view cell_text : split_cells(line)) {
        const NodeId cell = open_node(Kind::kTableCell, row, line_start, events);
        append_text(cell, trim(cell_text), events);
        close(cell, events);
    }
    close(row, events);
}

void MarkdownTree::open_list(MarkdownBlockKind kind, std::uint32_t number, char32_t delimiter,
                             std::uint64_t line_start, TreeEvents& events) {
    const NodeId inner = innermost_container();
    const Kind inner_kind = nodes_[inner].kind;
    // The new item joins the list already open, so start_number stays that of the first item: "3.
    // a" followed by "7. b" still starts at 3.
    if (inner_kind == kind) return;
    if (inner_kind == Kind::kBulletList || inner_kind == Kind::kOrderedList) close(inner, events);
    else close_open_paragraph(events);
    // container_for_block runs before the node is created, so an open table is closed, and its
    // event queued, ahead of the list's own opening.
    const NodeId list = open_node(kind, container_for_block(events), line_start, events);
    if (kind == Kind::kOrderedList) {
        mut(list).start_number = number;
        mut(list).delimiter = delimiter;
    }
    open_.push_back(list);
}

void MarkdownTree::start_blocks(std::string_view text, std::uint64_t line_start, TreeEvents& events) {
    // Each pass takes one quote or item marker and scans the remainder again: "> - # T" opens a
    // quote, then a list item, then a heading. The text gets shorter on each repeat, so the loop
    // ends.
    for (;;) {
        // At most three spaces are skipped. With four or more, body still begins with a space and
        // matches no marker below, so the line is taken as text or as a row of an open table.
        const std::size_t spaces = leading_spaces(text, 3);
        std::string_view body = text.substr(spaces);
        if (is_blank(body)) {
            close_open_paragraph(events);
            return;
        }
        // Must come before the bullet test, which would otherwise read "- - -" as nested list
        // items.
        if (is_thematic_break(body)) {
            close_open_paragraph(events);
            close(open_node(Kind::kThematicBreak, container_for_block(events), line_start, events), events);
            return;
        }
        std::size_t hashes = 0;
        while (hashes < body.size() && body[hashes] == '#') ++hashes;
        // The hashes must be followed by a blank or the line's end: "#tag" and seven hashes stay
        // text, while a lone "#" is an empty heading.
        if (hashes >= 1 && hashes <= 6 && (hashes == body.size() || is_blank_char(body[hashes]))) {
            close_open_paragraph(events);
            const NodeId heading = open_node(Kind::kHeading, container_for_block(events), line_start, events);
            mut(heading).level = static_cast<std::uint8_t>(hashes);
            append_text(heading, trim(body.substr(hashes)), events);
            close(heading, events);
            return;
        }
        if (body[0] == '`' || body[0] == '~') {
            std::size_t run = 0;
            while (run < body.size() && body[run] == body[0]) ++run;
            const std::string_view after = body.substr(run);
            // A backtick later in the line rules a fence out, so a line such as "```x```" is left
            // as text with a code span.
            if (run >= 3 && after.find('`') == std::string_view::npos) {
                close_open_paragraph(events);
                const NodeId code = open_node(Kind::kFencedCode, container_for_block(events), line_start, events);
                MarkdownNode& fence = mut(code);
                fence.fence_char = static_cast<char32_t>(body[0]);
                fence.fence_len = run;
                fence.info = std::string(trim(after));
                fence.fence_indent = spaces;
                open_.push_back(code);
                return;
            }
        }
        // An item may push two entries, its list and itself, hence the 2. Once the stack is full
        // the marker is not taken and stays as part of the text, which bounds nesting however many
        // markers a line has.
        const bool room_for_quote = open_.size() + 1 <= kMaxOpenDepth;
        const bool room_for_item = open_.size() + 2 <= kMaxOpenDepth;
        if (body[0] == '>' && room_for_quote) {
            if (nodes_[innermost_container()].kind != Kind::kBlockQuote) {
                close_open_paragraph(events);
                open_.push_back(open_node(Kind::kBlockQuote, container_for_block(events), line_start, events));
            }
            body.remove_prefix(1);
            if (!body.empty() && body.front() == ' ') body.remove_prefix(1);
            text = body;
            continue;
        }
        std::optional<std::string_view> item_text;
        if (room_for_item) {
            if ((item_text = bullet_marker(body))) {
                open_list(Kind::kBulletList, 1, U'.', line_start, events);
            } else if (auto ordered = ordered_marker(body)) {
                item_text = ordered->item_text;
                open_list(Kind::kOrderedList, ordered->number, static_cast<char32_t>(ordered->delimiter),
                          line_start, events);
            }
        }
        if (item_text) {
            // Here the innermost container is a list of the right kind: open_list either found it
            // open or has just pushed it.
            const NodeId item = open_node(Kind::kListItem, innermost_container(), line_start, events);
            MarkdownNode& list_item = mut(item);
            // The width up to the item's text, leading spaces included: "10. a" gives 5 - 1 = 4.
            // It is measured before a task box is removed, so "- [ ] a" gives 2 and later lines
            // align with the box.
            list_item.content_indent = std::max<std::uint64_t>(2, text.size() - item_text->size());
            const std::string_view task = *item_text;
            if (task.size() >= 4 && task[0] == '[' && (task[1] == ' ' || task[1] == 'x' || task[1] == 'X') &&
                task[2] == ']' && is_blank_char(task[3])) {
                // 1 stands for an empty box and 2 for a ticked one. The box is then cut off and
                // does not show up in the item's text.
                list_item.task_state = task[1] == ' ' ? 1 : 2;
                item_text = skip_blanks(task.substr(3));
            }
            open_.push_back(item);
            text = *item_text;
            continue;
        }
        const NodeId inner = innermost_container();
        // Rows are tried after all block starts, so "- a | b" under a table opens a list and ends
        // the table.
        if (nodes_[inner].kind == Kind::kTable && body.find('|') != std::string_view::npos) {
            add_table_row(inner, body, line_start, events);
            return;
        }
        // If a paragraph is still on top, the line joins it. Otherwise a new one is opened and
        // pushed, so that the next line can continue it or turn it into a heading or table.
        NodeId paragraph = open_.back();
        if (nodes_[paragraph].kind != Kind::kParagraph) {
            paragraph = open_node(Kind::kParagraph, container_for_block(events), line_start, events);
            open_.push_back(paragraph);
        }
        append_text(paragraph, text, events);
        return;
    }
}

}  // namespace velmar::markdown
