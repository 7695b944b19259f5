/*
 * Feeds Markdown to MarkdownTree, whole and in pieces, and compares the block tree, its events and
 * its offsets with expected values. dump renders a tree as one string, and one table of cases
 * serves both the whole-text test and the test that repeats each case at every piece size. The
 * tree takes text line by line: push_text holds back an unfinished line and finish takes what is
 * left, so a test that reads the tree before finish ends its input with a line feed. The last
 * tests send very deep and random input through MarkdownBody as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "ui/markdown/body.hpp"
#include "ui/markdown/tests/fakes.hpp"
#include "ui/markdown_model/tree.hpp"

namespace velmar::markdown {
namespace {

using Kind = MarkdownBlockKind;

// A line feed becomes the two characters backslash and n, which is how the raw literals in the
// case table spell it. Nothing else is escaped, so a text ending in a backslash prints as "x\"
// with the closing quote right after it.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + "\"";
}

// A compact picture of the tree: kinds, the fields that matter for each, texts and children.
std::string dump(const MarkdownTree& tree, NodeId id = 0) {
    const MarkdownNode& node = tree.node(id);
    std::string out;
    switch (node.kind) {
        case Kind::kDocument: out = "doc"; break;
        case Kind::kParagraph: out = "p" + quoted(node.text); break;
        case Kind::kHeading: out = "h" + std::to_string(node.level) + quoted(node.text); break;
        case Kind::kSetextHeading: out = "sh" + std::to_string(node.level) + quoted(node.text); break;
        case Kind::kFencedCode: out = "code(" + node.info + ")" + quoted(node.text); break;
        case Kind::kThematicBreak: out = "hr"; break;
        case Kind::kBlockQuote: out = "quote"; break;
        case Kind::kBulletList: out = "ul"; break;
        case Kind::kOrderedList:
            // The delimiter is stored as its character, so a list opened by "3)" prints as "ol3)".
            // Only the list's first number shows; later items print as plain "li".
            out = "ol" + std::to_string(node.start_number) + static_cast<char>(node.delimiter);
            break;
        case Kind::kListItem:
            // State 0 is an item without a task box, 1 an open box, and any other value prints as
            // checked.
            out = node.task_state == 0 ? "li" : node.task_state == 1 ? "li[ ]" : "li[x]";
            break;
        case Kind::kTable: {
            out = "table(";
            // The enum's value indexes this string, so the letters must keep the order of
            // ColumnAlign. The row "|:---|---:|---|" gives "lrn": left, right, none.
            for (ColumnAlign align : node.alignments) out += "nlcr"[static_cast<int>(align)];
            out += ")";
            break;
        }
        case Kind::kTableRow: out = "tr"; break;
        case Kind::kTableCell: out = "td" + quoted(node.text); break;
    }
    if (!node.children.empty()) {
        out += "[";
        // Children print in the order of the parent's list, not by id. The two differ once a
        // paragraph is split in front of a table, where the earlier sibling has the larger id.
        for (std::size_t at = 0; at < node.children.size(); ++at) {
            if (at > 0) out += " ";
            out += dump(tree, node.children[at]);
        }
        out += "]";
    }
    return out;
}

// finish is needed even for a complete parse: many cases end without a line feed, and their last
// line would otherwise still be pending and absent from the dump.
std::string parse_whole(std::string_view text) {
    MarkdownTree tree;
    TreeEvents events;
    tree.push_text(text, events);
    tree.finish(events);
    return dump(tree);
}

struct ParseCase {
    const char* name;
    const char* text;
    const char* tree;
};

// The trees are raw literals with a ~ delimiter because they contain quotes and parentheses. The
// UTF-8 case is an ordinary literal, since a raw one would keep \xC3 as four characters instead of
// one byte. Inline markup stays untouched in the node text: "`c|d`" is split at its bar, and each
// cell keeps its own backtick.
constexpr ParseCase kParseCases[] = {
    {"two lines join", "a\nb\n", R"~(doc[p"a\nb"])~"},
    {"blank line splits", "a\n\nb", R"~(doc[p"a" p"b"])~"},
    {"crlf", "a\r\nb\r\n", R"~(doc[p"a\nb"])~"},
    {"lone cr is stripped", "a\r", R"~(doc[p"a"])~"},
    {"indent kept in paragraph", "a\n    b", R"~(doc[p"a\n    b"])~"},
    {"four spaces are text", "    code?", R"~(doc[p"    code?"])~"},
    {"setext 2", "Title\n---\n", R"~(doc[sh2"Title"])~"},
    {"setext 1 single", "Title\n=\n", R"~(doc[sh1"Title"])~"},
    {"setext dash spaced is break", "Title\n- - -\n", R"~(doc[p"Title" hr])~"},
    {"break without paragraph", "---\n", R"~(doc[hr])~"},
    {"spaced break not a list", "- - -\n", R"~(doc[hr])~"},
    {"underscore break", "___", R"~(doc[hr])~"},
    {"atx with closing run", "## Head ##\n", R"~(doc[h2"Head ##"])~"},
    {"seven hashes", "####### x", R"~(doc[p"####### x"])~"},
    {"lone hash", "#", R"~(doc[h1""])~"},
    {"hash without space", "#tag", R"~(doc[p"#tag"])~"},
    {"heading interrupts paragraph", "a\n# b\nc", R"~(doc[p"a" h1"b" p"c"])~"},
    {"fence with info", "```py\nx = 1\n~~~\n```\nafter",
     R"~(doc[code(py)"x = 1\n~~~" p"after"])~"},
    {"fence closed by longer run", "```\na\n`````\n", R"~(doc[code()"a"])~"},
    {"tilde fence with backtick info", "~~~ a`b\nx", R"~(doc[p"~~~ a`b\nx"])~"},
    {"backtick info ends fence test", "``` a`b", R"~(doc[p"``` a`b"])~"},
    {"fence indent removed", "  ```\n    x\n y\n  ```", R"~(doc[code()"  x\ny"])~"},
    {"unclosed fence runs to end", "```\na\n\nb", R"~(doc[code()"a\n\nb"])~"},
    {"bullet list", "- a\n- b\n", R"~(doc[ul[li[p"a"] li[p"b"]]])~"},
    {"mixed markers continue", "* a\n- b\n+ c", R"~(doc[ul[li[p"a"] li[p"b"] li[p"c"]]])~"},
    {"bullet then ordered", "- a\n1. b", R"~(doc[ul[li[p"a"]] ol1.[li[p"b"]]])~"},
    {"unindented line closes list", "- a\nb", R"~(doc[ul[li[p"a"]] p"b"])~"},
    {"item continuation", "- a\n  b", R"~(doc[ul[li[p"a\nb"]]])~"},
    {"blank inside list", "- a\n\n- b", R"~(doc[ul[li[p"a"] li[p"b"]]])~"},
    {"blank then text ends list", "- a\n\nb", R"~(doc[ul[li[p"a"]] p"b"])~"},
    {"ordered start and delimiter", "3) a\n7. b", R"~(doc[ol3)[li[p"a"] li[p"b"]]])~"},
    {"bare number is paragraph", "1.", R"~(doc[p"1."])~"},
    {"ten digits is paragraph", "1234567890. a", R"~(doc[p"1234567890. a"])~"},
    {"task items", "- [ ] a\n- [x] b\n- [X] c\n- [y] d",
     R"~(doc[ul[li[ ][p"a"] li[x][p"b"] li[x][p"c"] li[p"[y] d"]]])~"},
    {"empty item", "-  \n- b", R"~(doc[ul[li li[p"b"]]])~"},
    {"nested list", "- a\n  - b\n  - c\n- d", R"~(doc[ul[li[p"a" ul[li[p"b"] li[p"c"]]] li[p"d"]]])~"},
    {"marker inside item text", "- - a", R"~(doc[ul[li[ul[li[p"a"]]]]])~"},
    {"quote joins lines", "> a\n> b", R"~(doc[quote[p"a\nb"]])~"},
    {"quote then plain", "> a\nb", R"~(doc[quote[p"a"] p"b"])~"},
    {"double marker one quote", ">> a", R"~(doc[quote[p"a"]])~"},
    {"quote holding list", "> - a\n> - b\n> c", R"~(doc[quote[ul[li[p"a"] li[p"b"]] p"c"]])~"},
    {"quote with fence", "> ```\n> x\n> ```\n> y", R"~(doc[quote[code()"x" p"y"]])~"},
    {"quote ends fence", "> ```\n> x\ny", R"~(doc[quote[code()"x"] p"y"])~"},
    {"list item with fence", "- ```\n  a\n\n  b\n  ```", R"~(doc[ul[li[code()"a\n\nb"]]])~"},
    {"table", "a | b\n--- | :---:\n1 | 2\n", R"~(doc[table(nc)[tr[td"a" td"b"] tr[td"1" td"2"]]])~"},
    {"table outer bars and aligns", "| a | b | c |\n|:---|---:|---|\n| 1 | 2 |\n",
     R"~(doc[table(lrn)[tr[td"a" td"b" td"c"] tr[td"1" td"2"]]])~"},
    {"table splits earlier lines", "intro\nmore\na | b\n---|---\n1|2",
     R"~(doc[p"intro\nmore" table(nn)[tr[td"a" td"b"] tr[td"1" td"2"]]])~"},
    {"short delimiter stays paragraph", "a | b\n-- | --\n1 | 2", R"~(doc[p"a | b\n-- | --\n1 | 2"])~"},
    {"header needs a bar", "a\n---|---", R"~(doc[p"a\n---|---"])~"},
    {"table ends at line without bar", "a|b\n---|---\n1|2\nplain", R"~(doc[table(nn)[tr[td"a" td"b"] tr[td"1" td"2"]] p"plain"])~"},
    {"table ends at blank", "a|b\n---|---\n\n1|2", R"~(doc[table(nn)[tr[td"a" td"b"]] p"1|2"])~"},
    {"escaped bar still splits", "a|b\n---|---\nx\\|y|`c|d`", R"~(doc[table(nn)[tr[td"a" td"b"] tr[td"x\" td"y" td"`c" td"d`"]]])~"},
    {"block start ends table", "a|b\n---|---\n# h | x\n- i | j",
     R"~(doc[table(nn)[tr[td"a" td"b"]] h1"h | x" ul[li[p"i | j"]]])~"},
    {"table in list item", "- a|b\n  ---|---\n  1|2", R"~(doc[ul[li[table(nn)[tr[td"a" td"b"] tr[td"1" td"2"]]]]])~"},
    {"marker break ends list", "- a\n* * *\nb", R"~(doc[ul[li[p"a"]] hr p"b"])~"},
    {"utf8 text", "caf\xC3\xA9 \xE2\x9C\x93\n", "doc[p\"caf\xC3\xA9 \xE2\x9C\x93\"]"},
};

TEST(BlockParser, BuildsTreesFromWholeText) {
    for (const ParseCase& test : kParseCases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(parse_whole(test.text), test.tree);
    }
}

// Streaming in pieces of every size, and pieces that cut a "\r\n" pair, must give the same tree,
// the same node texts and the same offsets as the whole text at once.
TEST(BlockParser, PiecesOfEverySizeGiveTheSameTree) {
    for (const ParseCase& test : kParseCases) {
        const std::string text = test.text;
        MarkdownTree whole;
        TreeEvents whole_events;
        whole.push_text(text, whole_events);
        whole.finish(whole_events);
        // Piece sizes run from one byte up to the whole text, so every line feed, marker and
        // multi-byte character is cut somewhere. The last piece may be shorter, as substr stops at
        // the end.
        for (std::size_t piece = 1; piece <= text.size(); ++piece) {
            SCOPED_TRACE(::testing::Message() << test.name << " piece=" << piece);
            MarkdownTree tree;
            TreeEvents events;
            for (std::size_t at = 0; at < text.size(); at += piece) tree.push_text(text.substr(at, piece), events);
            tree.finish(events);
            ASSERT_EQ(dump(tree), test.tree);
            // The events must match too, not only the final tree. A tree that reported text as
            // each piece arrived would end with the same dump but a longer event list.
            ASSERT_EQ(events, whole_events);
            // dump shows no offsets, so they are compared node by node. The equal event lists
            // above mean ids were handed out in the same order, which makes the same id name the
            // same block in both trees.
            for (NodeId id = 0; id < tree.node_count(); ++id) {
                EXPECT_EQ(tree.node(id).start, whole.node(id).start);
                EXPECT_EQ(tree.node(id).end, whole.node(id).end);
            }
        }
    }
    const std::string crlf = "a\r\n- b\r\n> c\r\n";
    // The first and last cuts push an empty piece, which must change nothing. Cut 2 leaves "a\r"
    // in the first push and starts the second with the line feed, so the carriage return has to be
    // dropped across the two calls.
    for (std::size_t cut = 0; cut <= crlf.size(); ++cut) {
        MarkdownTree tree;
        TreeEvents events;
        tree.push_text(crlf.substr(0, cut), events);
        tree.push_text(crlf.substr(cut), events);
        tree.finish(events);
        EXPECT_EQ(dump(tree), R"~(doc[p"a" ul[li[p"b"]] quote[p"c"]])~") << "cut=" << cut;
    }
}

TEST(BlockParser, PendingLineWaitsForItsLineFeed) {
    MarkdownTree tree;
    TreeEvents events;
    // A new tree already holds the document node, with id 0, so the first block gets id 1.
    EXPECT_EQ(tree.node_count(), 1u);
    tree.push_text("no line", events);
    tree.push_text(" feed", events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(tree.node(0).children.size(), 0u);
    EXPECT_EQ(tree.pending_line(), "no line feed");
    tree.finish(events);
    EXPECT_EQ(dump(tree), R"~(doc[p"no line feed"])~");
    EXPECT_TRUE(tree.node(1).closed);
    // finish closes the paragraph but leaves the document itself on the open list.
    EXPECT_EQ(tree.open_ids(), std::vector<NodeId>{0});
}

TEST(BlockParser, ReportsEventsInOrder) {
    MarkdownTree tree;
    TreeEvents events;
    tree.push_text("- a\n  b\n", events);
    using C = TreeEventCode;
    // The list is 1, the item 2 and the paragraph 3. The two numbers after the id bound the added
    // part of the node's text: "a" is 0 to 1, and the second line adds "\nb", 1 to 3, with the
    // joining line feed but without the item's indent.
    const TreeEvents expected_first{
        {C::kOpened, 1}, {C::kOpened, 2}, {C::kOpened, 3}, {C::kTextAppended, 3, 0, 1}, {C::kTextAppended, 3, 1, 3}};
    EXPECT_EQ(events, expected_first);
    events.clear();
    // Closing the item while its paragraph is open closes the paragraph first.
    tree.push_text("c\n", events);
    ASSERT_GE(events.size(), 3u);
    // An unindented line ends the whole list, innermost block first: paragraph, item, list. The
    // events that open the new paragraph follow, hence the check for at least three.
    EXPECT_EQ(events[0], (TreeEvent{C::kClosed, 3}));
    EXPECT_EQ(events[1], (TreeEvent{C::kClosed, 2}));
    EXPECT_EQ(events[2], (TreeEvent{C::kClosed, 1}));
    // Offsets count bytes of all input so far: 4 for "- a\n", 4 for "  b\n" and 2 for "c\n" make
    // 10.
    EXPECT_EQ(tree.node(3).end, 10u) << "closed during the line: end is just past it";
    events.clear();
    tree.close(2, events);
    EXPECT_TRUE(events.empty()) << "closing a closed node emits nothing";
}

TEST(BlockParser, ParagraphTurnsIntoTable) {
    MarkdownTree tree;
    TreeEvents events;
    tree.push_text("intro\na|b\n", events);
    events.clear();
    tree.push_text("-|-\n", events);
    // No finish is needed here, as every line has its feed. The refused row simply joins the
    // paragraph as a third line.
    EXPECT_EQ(dump(tree), R"~(doc[p"intro\na|b\n-|-"])~") << "one dash is not a delimiter row";
    MarkdownTree table;
    events.clear();
    table.push_text("intro\na|b\n---|---\n", events);
    // The split paragraph has the larger id but stands first.
    const auto& doc = table.node(0);
    ASSERT_EQ(doc.children.size(), 2u);
    EXPECT_EQ(table.node(doc.children[0]).kind, Kind::kParagraph);
    // The original paragraph, id 1, becomes the table in place, so ids already reported stay
    // valid. The lines above the header move to a new node, which is put before it.
    EXPECT_GT(doc.children[0], doc.children[1]);
    // The split paragraph ends after "intro", without the line feed that follows it.
    EXPECT_EQ(table.node(doc.children[0]).end, 5u);
    const auto kind_changed = std::find_if(events.begin(), events.end(), [](const TreeEvent& event) {
        return event.code == TreeEventCode::kKindChanged;
    });
    ASSERT_NE(kind_changed, events.end());
    EXPECT_EQ(kind_changed->old_kind, Kind::kParagraph);
    // Node 1 is now the table. Its former text lives on in the new paragraph and the header cells,
    // so keeping it here would hold the same words twice.
    EXPECT_TRUE(table.node(1).text.empty());
    table.push_text("1|2\n3|4\n", events);
    const auto rows = table.table_rows(1);
    // The header counts as a row but the delimiter line does not, so row 2 is "3|4" and its second
    // cell is "4".
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(table.node(rows[2][1]).text, "4");
}

TEST(BlockParser, RefusesContainersPastTheDepthLimit) {
    std::string deep;
    // Each round asks for three containers, a quote, a list and an item, so the line requests
    // 15000 levels.
    for (int level = 0; level < 5000; ++level) deep += "> - ";
    deep += "end\n";
    MarkdownTree tree;
    TreeEvents events;
    tree.push_text(deep, events);
    // The extra one is the document, which is on the open list but is not counted as depth.
    EXPECT_LE(tree.open_ids().size(), MarkdownTree::kMaxOpenDepth + 1);
    std::size_t depth = 0;
    // Counts by parent links as well, so the limit holds for the tree itself and not just for the
    // open list. The walk stops at id 0 and leaves the document out.
    for (NodeId id = tree.open_ids().back(); id != 0; id = tree.node(id).parent) ++depth;
    EXPECT_LE(depth, MarkdownTree::kMaxOpenDepth);
    const MarkdownNode& innermost = tree.node(tree.open_ids().back());
    EXPECT_EQ(innermost.kind, Kind::kParagraph);
    // Markers past the limit are not dropped: they stay as literal text in the innermost
    // paragraph.
    EXPECT_TRUE(innermost.text.ends_with("> - end"));
    tree.finish(events);
}

TEST(BlockParser, DeepestNestingStillLaysOutAndPaints) {
    std::string deep;
    // The indent before each quote marker cycles through 0, 1 and 2 spaces, so the nested items do
    // not all start at the same step.
    for (int level = 0; level < 5000; ++level) deep += std::string(static_cast<std::size_t>(level % 3), ' ') + "> - ";
    deep += "end\n";
    MarkdownBody body(std::make_shared<const MarkdownStyle>(MarkdownStyle::light()), deep);
    body.finish();
    EXPECT_GT(body.layout(200, testing::MonospaceFonts()), 0.0f);
    testing::RecordingSink sink;
    body.paint(0, 0, Rect{0, 0, 200, 1e6f}, sink);
    EXPECT_FALSE(sink.ops.empty());
    // The innermost text must still come out of the body, however little width the nesting leaves
    // for it.
    EXPECT_NE(body.text().find("end"), std::string::npos);
}

}  // namespace
}  // namespace velmar::markdown


namespace velmar::markdown {
namespace {

// Markup-dense noise in random pieces: the tree keeps its invariants and the whole pipeline
// (inline runs, layout, paint, selection) accepts whatever arrives.
TEST(BlockParser, RandomInputKeepsInvariants) {
    // The last two bytes form one character but are drawn separately, so the text often holds
    // broken UTF-8. Spaces, tabs, carriage returns and line feeds are drawn as well, giving blank
    // lines, indents and stray returns.
    constexpr std::string_view kAlphabet = " \t\n\r>-*+_#`~|:![]()<>&;\\x1.)\xC3\xA9";
    // The seed is fixed, so a failing round gives the same text on each run.
    std::mt19937 random(7);
    const testing::MonospaceFonts fonts;
    const auto style = std::make_shared<const MarkdownStyle>(MarkdownStyle::light());
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const std::size_t length = random() % 400;
        for (std::size_t at = 0; at < length; ++at) text += kAlphabet[random() % kAlphabet.size()];
        MarkdownBody body(style);
        for (std::size_t at = 0; at < text.size();) {
            // Pieces are 1 to 9 bytes. The position may step past the end on the last one, where
            // substr has already cut the piece short, and that ends the loop.
            const std::size_t piece = 1 + random() % 9;
            body.push_text(std::string_view(text).substr(at, piece));
            at += piece;
            // One round in four lays out between pieces, at widths from 0 to 299, so provisional
            // slots are reused while the tree grows. The other rounds lay out once, after finish.
            if (round % 4 == 0) body.layout(static_cast<float>(random() % 300), fonts);
        }
        body.finish();
        body.layout(250, fonts);
        const MarkdownTree& tree = body.tree();
        // Starts at 1 because the document has no parent entry to check and stays open after
        // finish.
        for (NodeId id = 1; id < tree.node_count(); ++id) {
            const MarkdownNode& node = tree.node(id);
            ASSERT_TRUE(node.closed);
            const auto& siblings = tree.node(node.parent).children;
            // A block must stand in its parent's list exactly once. Splitting a paragraph for a
            // table inserts a node among existing siblings, a step that could lose or repeat one.
            ASSERT_EQ(std::count(siblings.begin(), siblings.end(), id), 1) << text;
            ASSERT_TRUE(is_container(tree.node(node.parent).kind));
        }
        testing::RecordingSink sink;
        body.paint(0, 0, Rect{0, 0, 250, 1e6f}, sink);
        const std::string plain = body.text();
        std::vector<Rect> rects;
        body.selection_rects(0, plain.size(), rects);
        // There is no index when the body has no text, for instance when the random length is 0.
        // An index equal to the length is valid and means the end of the text.
        if (const auto index = body.index_at(100, 50)) {
            ASSERT_LE(*index, plain.size());
        }
    }
}

}  // namespace
}  // namespace velmar::markdown
