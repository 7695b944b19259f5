// Which keys the pane leaves to its host, where a press on a control leaves the keyboard focus,
// what "Load more" keeps of the picked rows, and the result area's message over a failed read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "agentdata/sql_pane/tests/pane_rig.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::sql_pane {
namespace keys_focus_paging {

using testing_rig::PaneRig;

// Ordered by id, so a further page goes below the rows already shown and their places don't
// change.
constexpr std::string_view kPeople = "SELECT id, name, team FROM person ORDER BY id";

// The click comes first because typed text goes to the focused field, and selecting all makes the
// new text replace the old. The focus stays in the editor afterwards, which focus() relies on when
// it starts with Escape.
void run_query(PaneRig& rig, std::string_view text) {
    rig.click(rig.pane.control_rect(Control::kEditor));
    rig.press(Key::kSelectAll);
    rig.type(text);
    rig.press(Key::kEnter, true);
}

// A click on the shown row `shown` of the result (a 28 px header, 24 px rows at the middle size).
void click_row(PaneRig& rig, int shown, PressMods mods = {}) {
    // Row 3, for example, is clicked at 28 + 24 × 3.5 = 112 px below the table's top. The sum
    // assumes rows that are not scrolled.
    const Rect table = rig.pane.table_rect();
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * (static_cast<float>(shown) + 0.5f), mods);
}

// Names the way the focus is reached, not the outcome: the key test states the expected PaneFocus
// beside it and asserts it before pressing anything.
enum class Start : std::uint8_t { kNone, kRelationFilter, kResultFilter, kResultTable, kEditor };

// The pane with its rows shown and the focus put where `start` says, as a user's clicks put it.
void focus(PaneRig& rig, Start start) {
    switch (start) {
    case Start::kNone: rig.press(Key::kEscape); break;
    case Start::kRelationFilter: rig.click(rig.pane.control_rect(Control::kRelationFilter)); break;
    case Start::kResultFilter: {
        rig.press(Key::kEscape);  // off the editor: typing over the rows goes to their filter
        const Rect table = rig.pane.table_rect();
        // With no field focused, the pointer's place over the table makes the typed letter go to
        // the rows' filter.
        rig.pane.pointer_move(table.x + 150.0f, table.y + 100.0f);
        rig.type("a");  // typing over the rows opens their filter
        break;
    }
    case Start::kResultTable: click_row(rig, 0); break;
    case Start::kEditor: rig.click(rig.pane.control_rect(Control::kEditor)); break;
    }
}

// Each case puts the focus somewhere, sends one key and checks two things: whether handle_key
// reports it as consumed, and that the focus has not moved. A false result is what lets the host
// use the key for itself.
TEST(SqlPaneKeys, KeysNoneOfTheFieldsTakeAreLeftToTheHost) {
    struct Case {
        const char* what;
        Start start;
        PaneFocus focus;
        SqlPaneInput key;
        bool consumed;
    };
    using namespace input;
    // The two filters take editing keys such as Left and Backspace but leave Enter and the
    // vertical arrows. The relation filter is empty here, so it takes Backspace even with nothing
    // to delete; the rows' filter holds the "a" typed by focus(). Tab there is consumed and the
    // focus stays in the filter.
    const Case cases[] = {
        {"Tab with no focus", Start::kNone, PaneFocus::kNone, Indent{}, false},
        {"Enter with no focus", Start::kNone, PaneFocus::kNone, Enter{}, false},
        {"an arrow with no focus", Start::kNone, PaneFocus::kNone, Motion{Direction::kDown}, false},
        {"Backspace over the rows", Start::kResultTable, PaneFocus::kResultTable, Backspace{}, false},
        {"Enter over the rows", Start::kResultTable, PaneFocus::kResultTable, Enter{}, false},
        {"Copy of the picked rows", Start::kResultTable, PaneFocus::kResultTable, Copy{}, true},
        {"Copy with no focus", Start::kNone, PaneFocus::kNone, Copy{}, false},
        {"Up in the relation filter", Start::kRelationFilter, PaneFocus::kRelationFilter, Motion{Direction::kUp}, false},
        {"Enter in the relation filter", Start::kRelationFilter, PaneFocus::kRelationFilter, Enter{}, false},
        {"Undo in the relation filter", Start::kRelationFilter, PaneFocus::kRelationFilter, Undo{}, false},
        {"Left in the relation filter", Start::kRelationFilter, PaneFocus::kRelationFilter, Motion{Direction::kLeft}, true},
        {"Backspace in the relation filter", Start::kRelationFilter, PaneFocus::kRelationFilter, Backspace{}, true},
        {"Enter in the rows' filter", Start::kResultFilter, PaneFocus::kResultFilter, Enter{}, false},
        {"Down in the rows' filter", Start::kResultFilter, PaneFocus::kResultFilter, Motion{Direction::kDown}, false},
        {"Backspace in the rows' filter", Start::kResultFilter, PaneFocus::kResultFilter, Backspace{}, true},
        {"Tab in the rows' filter", Start::kResultFilter, PaneFocus::kResultFilter, Indent{}, true},
        {"Enter in the editor", Start::kEditor, PaneFocus::kEditor, Enter{}, true},
    };
    // A new rig for each case, because a consumed key changes the pane: Backspace edits the filter
    // and Enter the query, which would leak into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaneRig rig;
        rig.settle();
        run_query(rig, kPeople);
        ASSERT_TRUE(rig.pane.table_shown());
        focus(rig, c.start);
        // Checked first, since a wrong start would make the consumed result below meaningless.
        ASSERT_EQ(rig.pane.focus(), c.focus);
        EXPECT_EQ(rig.pane.handle_key(c.key), c.consumed);
        EXPECT_EQ(rig.pane.focus(), c.focus) << "a key the pane leaves moves nothing";
    }
}

// Covers a press without its release on the control, so what is tested is the focus rule and not
// the control's action. It runs once from the editor and once from the rows.
TEST(SqlPaneFocus, APressOnAControlLeavesTheKeysWhereTheyWere) {
    PaneRig rig;
    // Five rows a page leave more people to fetch, so "Load more" is there to be pressed.
    rig.workspace.set_page_size_override(5);
    rig.settle();
    run_query(rig, kPeople);
    // Picking a row opens the dock, which the next check confirms before the loop presses the
    // dock's controls.
    click_row(rig, 0);
    ASSERT_TRUE(rig.workspace.row_dock().is_open());
    struct Case {
        const char* what;
        Control control;
    };
    const Case kept[] = {
        {"Explain", Control::kExplain},      {"Load more", Control::kLoadMore},   {"Copy", Control::kCopy},
        {"Export CSV", Control::kExport},    {"More…", Control::kMore},           {"the dock toggle", Control::kDockToggle},
        {"Open in Define", Control::kOpenInDefine},
    };
    for (const Start start : {Start::kEditor, Start::kResultTable}) {
        for (const Case& c : kept) {
            SCOPED_TRACE(c.what);
            // Set again for each control, because the Escape that closes a menu or an earlier
            // press must not decide where the next one starts.
            focus(rig, start);
            const PaneFocus before = rig.pane.focus();
            ASSERT_NE(before, PaneFocus::kNone);
            const Rect rect = rig.pane.control_rect(c.control);
            // A control that is not laid out would have no area, and the press would then say
            // nothing about it.
            ASSERT_GT(rect.width, 0.0f);
            rig.pane.pointer_move(rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f);
            (void)rig.pane.pointer_press(rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f, 1);
            EXPECT_EQ(rig.pane.focus(), before);
            (void)rig.pane.pointer_release(-100.0f, -100.0f);  // off the control: nothing acts
            // An open menu would stand in the way of the next press. The condition matters: with
            // no menu open, Escape would take the focus out of the editor.
            if (rig.pane.menu_open()) rig.press(Key::kEscape);
        }
    }
    // The tab strip keeps it too; the dock's heading, no control, does not.
    focus(rig, Start::kEditor);
    rig.click(rig.pane.tab_chips().front().rect);
    EXPECT_EQ(rig.pane.focus(), PaneFocus::kEditor);
    const Rect dock = rig.pane.dock_rect();
    ASSERT_GT(dock.width, 0.0f);
    rig.click_at(dock.x + 12.0f, dock.y + 10.0f);
    EXPECT_EQ(rig.pane.focus(), PaneFocus::kNone);
}

// Selected rows are compared as indices. They survive "Load more" because the first five rows keep
// their places, 5 growing to 10, but not a rerun, even of the same text.
TEST(SqlPanePaging, LoadMoreKeepsThePickedRowsAndARerunDropsThem) {
    PaneRig rig;
    rig.workspace.set_page_size_override(5);
    rig.settle();
    run_query(rig, kPeople);
    ASSERT_EQ(rig.pane.shown_row_count(), 5u);
    click_row(rig, 1);
    // Ctrl adds row 3 to the selection; a plain click would leave it alone there.
    click_row(rig, 3, PressMods{.ctrl = true});
    ASSERT_EQ(rig.pane.selected_rows(), (std::vector<std::size_t>{1, 3}));
    const std::optional<std::size_t> docked = rig.pane.dock_row();
    // Without this, the comparison after "Load more" would also pass if both sides were empty.
    ASSERT_TRUE(docked);

    rig.click(rig.pane.control_rect(Control::kLoadMore));
    ASSERT_EQ(rig.pane.shown_row_count(), 10u);
    EXPECT_EQ(rig.pane.selected_rows(), (std::vector<std::size_t>{1, 3})) << "the same rows stand at the same places";
    EXPECT_EQ(rig.pane.dock_row(), docked);

    // The focus is still over the rows after the clicks. Plain Enter is left to the host there,
    // but with this flag it runs the query from outside the editor as well.
    rig.press(Key::kEnter, true);  // the same query again: new rows, whatever they hold
    EXPECT_TRUE(rig.pane.selected_rows().empty());
    EXPECT_FALSE(rig.pane.dock_row());
}

// The error and the empty result area are separate: the status line carries the failure, while the
// area keeps its usual invitation to run a query.
TEST(SqlPanePaging, AFailedReadLeavesTheResultAreasOwnMessage) {
    PaneRig rig;
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kNewTab));  // a tab with no rows yet
    run_query(rig, "SELECT nope FROM nowhere");
    ASSERT_FALSE(rig.pane.table_shown());
    ASSERT_FALSE(rig.pane.status_text().empty()) << "the error speaks in the status line";
    test_support::RecordingSink sink;
    rig.pane.paint_body(sink, rig.theme);
    const std::vector<std::string> texts = sink.texts();
    EXPECT_NE(std::ranges::find(texts, "Run a query to see rows here."), texts.end());
}

// Rows have consecutive ids from first on and names made from them: (4, 2, false) gives 4 "r4" and
// 5 "r5". The last argument only marks that further rows exist.
agentdata::QueryPage numbered_page(int first, int count, bool more) {
    agentdata::QueryPage page;
    page.columns = {{"id", agentdata::ColumnType::of(agentdata::ColumnType::Kind::kInt)},
                    {"name", agentdata::ColumnType::of(agentdata::ColumnType::Kind::kText)}};
    for (int k = 0; k < count; ++k)
        page.rows.push_back({agentdata::Value::integer(first + k), agentdata::Value::text("r" + std::to_string(first + k))});
    page.more = more;
    return page;
}

// Row ids find their page row through the rows' own index, in page order and in a sorted view;
// a page appended to a result carries its lineage, a new read starts another.
TEST(SqlPaneRowIndex, RowIdsFindTheirRowAndLoadMoreExtendsTheResult) {
    using sql_workspace::ResultSnapshot;
    // The same three rows are built twice, with "id" as key and with none, to show both forms of
    // row id. A keyed row goes by its key's text, an unkeyed one by "#" and its place counted from
    // 1, so "#2" is index 1.
    const sql_workspace::SharedPage keyed = ResultSnapshot::build(numbered_page(1, 3, true), std::vector<std::string>{"id"});
    // Sorted downwards, the view shows 3, 2, 1, yet source_of still answers with the place in the
    // page: "3" gives 2, not 0.
    const sql_workspace::SharedView down = ResultSnapshot::view(keyed, sql_workspace::ResultSort{"id", true}, {});
    const sql_workspace::SharedPage plain = ResultSnapshot::build(numbered_page(1, 3, true), std::nullopt);
    struct Case {
        const char* id;
        std::optional<std::size_t> in_page, in_view, unkeyed;
    };
    // The first and last id, an id of the unkeyed form, and one past the end. Each form is found
    // only in the result that uses it.
    const Case cases[] = {
        {"1", 0, 0, std::nullopt},  {"3", 2, 2, std::nullopt}, {"#2", std::nullopt, std::nullopt, 1},
        {"4", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(keyed->source_of(c.id), c.in_page);
        EXPECT_EQ(down->source_of(c.id), c.in_view);
        EXPECT_EQ(plain->source_of(c.id), c.unkeyed);
    }
    EXPECT_EQ(down->source_row(0), std::optional<std::size_t>(2)) << "the highest id shows first";
    // Three rows allow 0 to 2; a place past the end gives no value, in the view as in the page.
    EXPECT_FALSE(down->source_row(3));
    EXPECT_FALSE(keyed->source_row(3));

    const sql_workspace::SharedPage grown = ResultSnapshot::append(*keyed, numbered_page(4, 2, false));
    ASSERT_TRUE(grown);
    EXPECT_TRUE(grown->extends(*keyed));
    // Id 5 exists only in the appended page: three old rows plus its index 1 there give 4, so the
    // index covers the new rows as well.
    EXPECT_EQ(grown->source_of("5"), std::optional<std::size_t>(4));
    EXPECT_FALSE(keyed->extends(*grown)) << "fewer rows than the result it would extend";
    // This build holds the same ids 1 to 5 as the grown page, so comparing rows could not tell
    // them apart; only append passes the lineage on.
    EXPECT_FALSE(ResultSnapshot::build(numbered_page(1, 5, false), std::vector<std::string>{"id"})->extends(*keyed))
        << "a new read is another result, whatever rows it holds";
}

}  // namespace keys_focus_paging
}  // namespace velmar::sql_pane
