#pragma once
// One markdown document as a tree of block nodes, built line by line while the text streams in.
// Nodes are only added, changed in place or closed, never removed, so a consumer can keep one
// slot per node id; every change is reported as a TreeEvent into the caller's list.
//
//   MarkdownTree tree;
//   std::vector<TreeEvent> events;
//   tree.push_text("# Title\nfirst li", events);   // the heading is parsed, "first li" pends
//   tree.push_text("ne\n", events);
//   tree.finish(events);                           // closes every open block
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::markdown {

using NodeId = std::uint32_t;

enum class MarkdownBlockKind : std::uint8_t {
    kDocument = 0,
    kParagraph = 1,
    kHeading = 2,
    kSetextHeading = 3,
    kFencedCode = 4,
    kThematicBreak = 5,
    kBlockQuote = 6,
    kBulletList = 7,
    kOrderedList = 8,
    kListItem = 9,
    kTable = 10,
    kTableRow = 11,
    kTableCell = 12,
};

enum class ColumnAlign : std::uint8_t { kNone = 0, kLeft = 1, kCenter = 2, kRight = 3 };

bool is_container(MarkdownBlockKind kind);
// Leaf blocks that carry text or a rule: what painting, links and selection visit.
bool is_leaf_block(MarkdownBlockKind kind);

struct MarkdownNode {
    std::vector<NodeId> children;
    std::string text;
    std::string info;
    std::vector<ColumnAlign> alignments;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t fence_len = 0;
    std::uint64_t fence_indent = 0;
    std::uint64_t content_indent = 0;
    char32_t fence_char = U'`';
    char32_t delimiter = U'.';
    NodeId parent = 0;
    std::uint32_t start_number = 1;
    bool closed = false;
    std::uint8_t task_state = 0;
    MarkdownBlockKind kind = MarkdownBlockKind::kDocument;
    std::uint8_t level = 0;
};

enum class TreeEventCode : std::uint8_t { kOpened = 0, kClosed = 1, kTextAppended = 2, kKindChanged = 3 };

struct TreeEvent {
    TreeEventCode code = TreeEventCode::kOpened;
    NodeId node = 0;
    std::uint64_t from = 0;  // kTextAppended: old text length (the "\n" separator is inside the range)
    std::uint64_t to = 0;    // kTextAppended: new text length
    MarkdownBlockKind old_kind = MarkdownBlockKind::kDocument;  // kKindChanged
    bool operator==(const TreeEvent&) const = default;
};

using TreeEvents = std::vector<TreeEvent>;

class MarkdownTree {
public:
    // Containers nest at most this deep (the Document counts); a marker that would open a deeper
    // container is paragraph text, so hostile input cannot make the recursive layout and paint
    // walks overflow the stack.
    static constexpr std::size_t kMaxOpenDepth = 48;

    MarkdownTree();

    // Streaming entry points: any UTF-8 piece; only complete lines are parsed.
    void push_text(std::string_view text, TreeEvents& events);
    // Parses the unterminated last line, then closes every open node but the Document.
    void finish(TreeEvents& events);

    std::string_view pending_line() const { return pending_; }
    const MarkdownNode& node(NodeId id) const;
    std::size_t node_count() const { return nodes_.size(); }
    const std::vector<NodeId>& open_ids() const { return open_; }
    std::uint64_t consumed() const { return consumed_; }

    NodeId add_child(MarkdownBlockKind kind, NodeId parent, std::uint64_t start);
    NodeId insert_before(MarkdownBlockKind kind, NodeId parent, NodeId sibling, std::uint64_t start);
    // Closes the node and, when it is open, every node above it (innermost first).
    void close(NodeId id, TreeEvents& events);
    // Cell ids of each TableRow child of the table, in order.
    std::vector<std::vector<NodeId>> table_rows(NodeId table) const;

private:
    MarkdownNode& mut(NodeId id);
    void process_line(std::string_view line, TreeEvents& events);
    bool continue_fence(NodeId fence, std::string_view rest, TreeEvents& events);
    bool try_table_delimiter(NodeId paragraph, std::string_view rest, TreeEvents& events);
    void start_blocks(std::string_view text, std::uint64_t line_start, TreeEvents& events);
    NodeId innermost_container() const;
    NodeId container_for_block(TreeEvents& events);
    void close_open_paragraph(TreeEvents& events);
    void open_list(MarkdownBlockKind kind, std::uint32_t number, char32_t delimiter,
                   std::uint64_t line_start, TreeEvents& events);
    void add_table_row(NodeId table, std::string_view line, std::uint64_t line_start, TreeEvents& events);
    void append_text(NodeId id, std::string_view text, TreeEvents& events);
    NodeId open_node(MarkdownBlockKind kind, NodeId parent, std::uint64_t start, TreeEvents& events);

    // A deque: ids index in constant time and growth never moves the nodes already made, so a long
    // reply does not stall a frame copying its whole tree.
    std::deque<MarkdownNode> nodes_;
    std::vector<NodeId> open_;
    std::string pending_;
    std::uint64_t consumed_ = 0;
};

}  // namespace velmar::markdown
