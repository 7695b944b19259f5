/*
 * Buffers streamed text until a newline arrives, hands each whole line to process_line, and keeps
 * the block nodes plus the stack of open ones. A node's id is its index in nodes_, and node 0, the
 * document, sits at the bottom of open_ from construction. add_child and insert_before only link a
 * node into the tree; they neither put it on open_ nor report an event. finish flushes the
 * buffered tail, then unwinds open_ through close until one entry is left.
 */
#include "ui/markdown_model/tree.hpp"

#include <algorithm>

#include "base/panic.hpp"

namespace velmar::markdown {

bool is_container(MarkdownBlockKind kind) {
    switch (kind) {
        case MarkdownBlockKind::kDocument:
        case MarkdownBlockKind::kBlockQuote:
        case MarkdownBlockKind::kBulletList:
        case MarkdownBlockKind::kOrderedList:
        case MarkdownBlockKind::kListItem:
        case MarkdownBlockKind::kTable:
        case MarkdownBlockKind::kTableRow: return true;
        default: return false;
    }
}

// Each kind is in exactly one of this list and is_container's. The default case answers false for
// a kind missing from both, so a new kind has to be added to one of them by hand.
bool is_leaf_block(MarkdownBlockKind kind) {
    switch (kind) {
        case MarkdownBlockKind::kParagraph:
        case MarkdownBlockKind::kHeading:
        case MarkdownBlockKind::kSetextHeading:
        case MarkdownBlockKind::kFencedCode:
        case MarkdownBlockKind::kThematicBreak:
        case MarkdownBlockKind::kTableCell: return true;
        default: return false;
    }
}

MarkdownTree::MarkdownTree() {
    nodes_.emplace_back();
    open_.push_back(0);
}

const MarkdownNode& MarkdownTree::node(NodeId id) const {
    VELMAR_ASSERT(id < nodes_.size(), "a markdown node id names an existing node");
    return nodes_[id];
}

MarkdownNode& MarkdownTree::mut(NodeId id) {
    VELMAR_ASSERT(id < nodes_.size(), "a markdown node id names an existing node");
    return nodes_[id];
}

NodeId MarkdownTree::add_child(MarkdownBlockKind kind, NodeId parent, std::uint64_t start) {
    VELMAR_ASSERT(parent < nodes_.size(), "a new markdown node's parent exists");
    const auto id = static_cast<NodeId>(nodes_.size());
    MarkdownNode& added = nodes_.emplace_back();
    added.kind = kind;
    added.parent = parent;
    added.start = start;
    // The reference added and the parent's node both stay valid here because growing a deque at
    // its end moves no element.
    nodes_[parent].children.push_back(id);
    return id;
}

NodeId MarkdownTree::insert_before(MarkdownBlockKind kind, NodeId parent, NodeId sibling, std::uint64_t start) {
    VELMAR_ASSERT(parent < nodes_.size(), "a new markdown node's parent exists");
    const auto id = static_cast<NodeId>(nodes_.size());
    MarkdownNode& added = nodes_.emplace_back();
    added.kind = kind;
    added.parent = parent;
    added.start = start;
    auto& siblings = nodes_[parent].children;
    // The new id is the highest so far, so children follow document order, not id order. A sibling
    // that is not found yields end(), and the node is appended.
    siblings.insert(std::find(siblings.begin(), siblings.end(), sibling), id);
    return id;
}

void MarkdownTree::close(NodeId id, TreeEvents& events) {
    MarkdownNode& target = mut(id);
    if (target.closed) return;
    target.closed = true;
    target.end = consumed_;
    const auto at = std::find(open_.begin(), open_.end(), id);
    if (at != open_.end()) {
        // With open_ at 0, 1, 2, 3, close(1) reports 3, 2, 1 and leaves only 0. A node that is not
        // on open_ skips this and is closed alone.
        while (open_.back() != id) {
            MarkdownNode& above = nodes_[open_.back()];
            if (!above.closed) {
                above.closed = true;
                above.end = consumed_;
                events.push_back({TreeEventCode::kClosed, open_.back()});
            }
            open_.pop_back();
        }
        open_.pop_back();
    }
    events.push_back({TreeEventCode::kClosed, id});
}

std::vector<std::vector<NodeId>> MarkdownTree::table_rows(NodeId table) const {
    std::vector<std::vector<NodeId>> rows;
    for (NodeId child : node(table).children)
        if (nodes_[child].kind == MarkdownBlockKind::kTableRow) rows.push_back(nodes_[child].children);
    return rows;
}

void MarkdownTree::push_text(std::string_view text, TreeEvents& events) {
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        if (feed == std::string_view::npos) {
            pending_.append(text);
            return;
        }
        // The newline stays on the line: "ab\ncd" passes "ab\n" to process_line and leaves "cd"
        // pending.
        pending_.append(text.substr(0, feed + 1));
        text.remove_prefix(feed + 1);
        // Parse out of a moved buffer so the line may be handed on while pending_ starts over.
        std::string line = std::move(pending_);
        // A moved-from string has unspecified contents, so it must be emptied before reuse.
        pending_.clear();
        process_line(line, events);
        // Gives the larger buffer back to pending_, so the next line need not allocate again.
        if (pending_.capacity() < line.capacity()) {
            line.clear();
            pending_ = std::move(line);
        }
    }
}

void MarkdownTree::finish(TreeEvents& events) {
    if (!pending_.empty()) {
        std::string line = std::move(pending_);
        pending_.clear();
        process_line(line, events);
    }
    while (open_.size() > 1) close(open_.back(), events);
}

}  // namespace velmar::markdown
