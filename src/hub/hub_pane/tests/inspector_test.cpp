// The payload inspector: what a payload prepares into (document, Raw fence, Tree rows), how modes
// and tabs follow the payload, its geometry, and off-thread preparation on a worker pool with
// stale results handed back.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "hub/hub_pane/inspector/inspector.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/markdown/shaping_fonts.hpp"
#include "ui/markdown/style.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::hub_pane {
namespace {

using inspect::prepare_payload;

markdown::StyleHandle inspector_style() {
    return std::make_shared<const markdown::MarkdownStyle>(
        markdown::MarkdownStyle::from_theme(ui_paint::Theme::light(), false));
}

// "depth label" lines of the tree, depth first.
std::vector<std::string> tree_lines(const inspect::JsonTree& tree) {
    // The lambda takes itself as a parameter because it cannot name itself to recurse. The
    // invisible root node is not listed, so the payload's own value "$" appears at depth 1. Groups
    // are labelled by their path segment, leaves by their row label.
    std::vector<std::string> lines;
    const auto walk = [&](const auto& self, table::NodeId node) -> void {
        for (const table::NodeId child : tree.children(node)) {
            const std::string label = tree.is_group(child) ? tree.segment_of(child) : tree.row(child).label;
            lines.push_back(std::to_string(tree.depth(child)) + " " + label);
            if (tree.is_group(child)) self(self, child);
        }
    };
    walk(walk, table::kRootNode);
    return lines;
}

// Scalars such as 42 or null are valid JSON but have no members to show, so they count as plain
// text, as do cut-off JSON and JSON with text after it.
TEST(InspectPayload, OnlyAnArrayOrObjectMakesADocument) {
    for (const auto& [text, document] : std::vector<std::pair<std::string, bool>>{
             {"[1, 2]", true}, {" {\"a\": 1} ", true}, {"42", false}, {"\"s\"", false},
             {"true", false}, {"null", false}, {"{\"a\": 1", false}, {"hello", false}, {"[1] x", false}}) {
        SCOPED_TRACE(text);
        const inspect::PreparedPayload prepared = prepare_payload(text);
        // The payload is kept byte for byte, with its outer spaces, whether or not it parses.
        EXPECT_EQ(*prepared.payload, text);
        EXPECT_EQ(prepared.len, text.size());
        EXPECT_EQ(prepared.document != nullptr, document);
    }
}

// The fence is one backtick longer than the longest run that starts a line, indented or not, and
// never shorter than three. Here the runs are 3 and 4 long, so the fence has 5 and the text cannot
// close it early. CRLF becomes LF, and an empty payload still gets a blank line between its
// fences.
TEST(InspectPayload, RawFenceOutrunsEveryLeadingBacktickRun) {
    EXPECT_EQ(inspect::raw_markdown("```js\n  ````x\r\nend"), "`````\n```js\n  ````x\r\nend\n`````");
    EXPECT_EQ(inspect::raw_markdown("plain"), "```\nplain\n```");
    EXPECT_EQ(inspect::raw_markdown(""), "```\n\n```");
}

TEST(InspectPayload, TreeRowsFollowTheValuesWithMembersInByteOrder) {
    // Copies the document out of the temporary result. It must be given an array or object, since
    // other text leaves the pointer null.
    const auto doc = [](std::string_view text) { return *prepare_payload(text).document; };
    // A group shows its member count in its own brackets, {2} for an object and [2] for an array,
    // and array elements are labelled by index. The source has "b" first, yet "a" and its subtree
    // come out ahead of it.
    EXPECT_EQ(tree_lines(*inspect::build_tree(doc(R"({"b": 1, "a": {"c": [true, null]}})"))),
              (std::vector<std::string>{"1 $ {2}", "2 a {1}", "3 c [2]", "4 0: true", "4 1: null", "2 b: 1"}));
    // Byte order puts the capital "B" before "a", and "a" before the longer "ab". The string value
    // is shown with its quote and newline escaped, so it stays on one row.
    EXPECT_EQ(tree_lines(*inspect::build_tree(doc(R"({"a": 0, "ab": 0, "B": "q\"\n"})"))),
              (std::vector<std::string>{"1 $ {3}", "2 B: \"q\\\"\\n\"", "2 a: 0", "2 ab: 0"}));
    EXPECT_EQ(tree_lines(*inspect::build_tree(doc("[]"))), std::vector<std::string>{"1 $ [0]"});
}

TEST(Inspector, ModesFollowThePayloadAndTheDataView) {
    Inspector inspector(inspector_style());
    EXPECT_EQ(inspector.title(), "Event");
    // The last field is a time in milliseconds: 3,661,000 is 1 h 1 min 1 s, shown as 01:01 with
    // the seconds dropped.
    inspector.set_target({std::nullopt, "tool-call", "#7", 42, 3'661'000});
    EXPECT_EQ(inspector.title(), "Event #42 — #7");
    EXPECT_EQ(inspector.header_text(), "#42 · tool-call · #7 · 01:01");
    // A time before zero wraps into the previous day, so one minute before midnight reads 23:59
    // and not a negative clock. The first field, when set, adds the "resolves" part.
    inspector.set_target({152, "msg", "desk", 1, -60'000});
    EXPECT_EQ(inspector.header_text(), "#1 · msg · desk · 23:59 · resolves #152");

    // JSON without a data view opens in Raw. The view moves to Data by itself once that becomes
    // available, and falls back to Raw when it goes away.
    inspector.set_payload(prepare_payload(R"({"a": 1})"), false);
    EXPECT_EQ(inspector.mode(), InspectorMode::kRaw);
    EXPECT_TRUE(inspector.tab_enabled(InspectorMode::kTree));
    inspector.set_data_available(true);
    EXPECT_EQ(inspector.mode(), InspectorMode::kData);
    inspector.set_data_available(false);
    EXPECT_EQ(inspector.mode(), InspectorMode::kRaw);

    // Text that is not a document opens in Rendered and has no tree to offer.
    inspector.set_payload(prepare_payload("hello"), false);
    EXPECT_EQ(inspector.mode(), InspectorMode::kRendered);
    EXPECT_FALSE(inspector.tab_enabled(InspectorMode::kTree));
    inspector.set_rect({0, 0, 600, 400});
    const ui_paint::Rect tree_tab = inspector.tab_rect(1);
    EXPECT_FALSE(inspector.hover({tree_tab.x + 5, tree_tab.y + 5}));  // disabled: no hover
    // The press lands inside the disabled tab's rectangle, so the unchanged mode shows that the
    // tab refuses it and not that the press missed.
    inspector.pointer_pressed({tree_tab.x + 5, tree_tab.y + 5});
    EXPECT_EQ(inspector.mode(), InspectorMode::kRendered);
    inspector.set_data_available(false);  // not in Data: nothing changes
    EXPECT_EQ(inspector.mode(), InspectorMode::kRendered);
}

// The Tree tab shows the JSON value as rows in the body; a press on a group row folds it.
TEST(Inspector, TreeModePaintsTheValueAndAPressFoldsAGroup) {
    Inspector inspector(inspector_style());
    const markdown::ShapingFonts shaping(ui_edit::fonts());
    inspector.set_target({std::nullopt, "tool-call", "#7", 42, 0});
    inspector.set_payload(prepare_payload(R"({"order": {"side": "buy", "qty": 5}})"), false);
    // The tab rectangles derive from the window's, so this comes before tab_rect(). Index 0 is Raw
    // and index 1 is Tree.
    inspector.set_rect({0, 0, 600, 400});
    const ui_paint::Rect tree_tab = inspector.tab_rect(1);
    inspector.pointer_pressed({tree_tab.x + 5, tree_tab.y + 5});
    ASSERT_EQ(inspector.mode(), InspectorMode::kTree);
    // Lays out before each paint, so the texts returned reflect the tree's present fold state and
    // not an earlier frame's.
    const auto painted = [&] {
        inspector.layout(ui_edit::fonts(), shaping, table::table_palette_for_theme(ui_paint::Theme::light()));
        test_support::RecordingSink sink;
        inspector.paint(sink);
        return sink.texts();
    };
    const std::vector<std::string> open = painted();
    const auto shows = [](const std::vector<std::string>& texts, std::string_view part) {
        return std::ranges::any_of(texts, [&](const std::string& text) { return text.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(shows(open, "side")) << "the tree's rows are not painted";
    EXPECT_TRUE(shows(open, "qty"));

    // The second row is the "order" group under the root: a press there folds its members away.
    const ui_paint::Rect body = inspector.body_rect();
    // Rows are 32 px high, so 32 + 16 is the middle of the second one. The x offset of 40 keeps
    // the press within the row, clear of the body's left edge.
    inspector.pointer_pressed({body.x + 40, body.y + 32 + 16});
    inspector.pointer_released();
    // Runs the fold's animation until advance() reports that nothing moves, painting between
    // steps. The limit of 120 frames, two seconds, keeps an animation that never settles from
    // hanging the test.
    for (int frame = 0; frame < 120 && inspector.advance(1.0f / 60.0f); ++frame) painted();
    const std::vector<std::string> folded = painted();
    EXPECT_FALSE(shows(folded, "qty"));
}

// A press in the tree is held until its release, so a drag from the scrollbar's thumb scrolls the
// tree's rows.
TEST(Inspector, ADragOnTheTreesThumbScrollsIt) {
    Inspector inspector(inspector_style());
    const markdown::ShapingFonts shaping(ui_edit::fonts());
    // Eighty numbers and the root make 81 rows; at 32 px each that is 2,592 px, far more than a
    // 400 px window holds, so the table has something to scroll.
    std::string rows = "[";
    for (int row = 0; row < 80; ++row) rows += (row ? ", " : "") + std::to_string(row);
    inspector.set_target({std::nullopt, "tool-call", "#8", 43, 0});
    inspector.set_payload(prepare_payload(rows + "]"), false);
    inspector.set_rect({0, 0, 600, 400});
    const ui_paint::Rect tree_tab = inspector.tab_rect(1);
    inspector.pointer_pressed({tree_tab.x + 5, tree_tab.y + 5});
    ASSERT_EQ(inspector.mode(), InspectorMode::kTree);
    const auto settle = [&] {
        inspector.layout(ui_edit::fonts(), shaping, table::table_palette_for_theme(ui_paint::Theme::light()));
        test_support::RecordingSink sink;
        inspector.paint(sink);
    };
    // The table's rectangle is read next, so it must have been laid out once with this payload.
    settle();
    const render_core::RectF table = inspector.tree_table().rect;
    // At offset zero the thumb rests at the top of its track, so a point 4 px in from the right
    // edge and 6 px down falls on it.
    const float thumb_x = table.x + table.width - 4.0f, thumb_y = table.y + 6.0f;
    inspector.hover({thumb_x, thumb_y});
    // Half a second of frames passes with the pointer resting on the bar. The check that follows
    // shows that hovering by itself leaves the rows where they were, so the later movement is the
    // drag's.
    for (int frame = 0; frame < 30; ++frame) {
        (void)inspector.advance(1.0f / 60.0f);
        settle();
    }
    ASSERT_FLOAT_EQ(inspector.tree_table().vertical.offset, 0.0f);
    inspector.pointer_pressed({thumb_x, thumb_y});
    // The pointer moves while the button is held, and both hover() and drag() are told, before the
    // release ends the hold.
    inspector.hover({thumb_x, thumb_y + 120.0f});
    (void)inspector.drag({thumb_x, thumb_y + 120.0f});
    inspector.pointer_released();
    settle();
    // Checks just that the rows moved: how far 120 px of thumb travel carries them depends on the
    // ratio of content to track.
    EXPECT_GT(inspector.tree_table().vertical.offset, 0.0f);
}

TEST(Inspector, NarrowAndShortWindowsKeepABody) {
    Inspector inspector(inspector_style());
    // The insets alone take more than 15 px of width and the header and tabs more than 30 px of
    // height. The body is held at 1 by 1 px so that layout never meets a zero or negative size.
    inspector.set_rect({0, 0, 15, 30});
    const ui_paint::Rect body = inspector.body_rect();
    EXPECT_FLOAT_EQ(body.width, 1.0f);
    EXPECT_FLOAT_EQ(body.y, 38.0f);  // 8 below the window's bottom edge
    EXPECT_FLOAT_EQ(body.height, 1.0f);
}

// The look's text size reaches the inspector as the hub's sizes: chrome, insets and labels follow.
TEST(Inspector, TheLooksSizesMoveTheChromeAndTheLabels) {
    // Expected pixels for one text size; each column grows from small to large, so a measure left
    // at another size's value fails.
    struct Case {
        hub::HubTextSize size;
        float header, tabs, inset_x, inset_y, label_line;
    };
    for (const Case& c : {Case{hub::HubTextSize::kSmall, 38, 23, 8, 6, 16},
                          Case{hub::HubTextSize::kMedium, 44, 26, 10, 8, 18},
                          Case{hub::HubTextSize::kLarge, 52, 30, 12, 10, 21}}) {
        SCOPED_TRACE(static_cast<int>(c.size));
        Inspector inspector(inspector_style());
        const markdown::ShapingFonts shaping(ui_edit::fonts());
        inspector.set_target({std::nullopt, "tool-call", "#7", 42, 0});
        inspector.set_payload(prepare_payload("hello"), false);
        inspector.set_rect({0, 0, 600, 400});
        inspector.layout(ui_edit::fonts(), shaping, table::table_palette_for_theme(ui_paint::Theme::light()));  // labels at the medium size first
        // Changing the sizes after a layout matters: labels already shaped at medium have to be
        // shaped again, which the line height at the end of the loop checks.
        inspector.set_metrics(hub::HubMetrics::preset(c.size));
        EXPECT_FLOAT_EQ(inspector.tab_rect(0).y, c.header + 4);
        EXPECT_FLOAT_EQ(inspector.tab_rect(0).height, c.tabs);
        const ui_paint::Rect body = inspector.body_rect();
        EXPECT_FLOAT_EQ(body.x, c.inset_x);
        // The body starts below the header, the tabs, 8 px of spacing and its own inset: 38 + 23 +
        // 8 + 6 = 75 for small, 86 for medium, 100 for large.
        EXPECT_FLOAT_EQ(body.y, c.header + c.tabs + 8 + c.inset_y);
        EXPECT_FLOAT_EQ(inspector.needed_width(), 600 - 2 * c.inset_x - Inspector::kWidthTrim);
        inspector.layout(ui_edit::fonts(), shaping, table::table_palette_for_theme(ui_paint::Theme::light()));
        test_support::RecordingSink sink;
        inspector.paint(sink);
        const auto texts = sink.of(test_support::PaintOp::Kind::kText);
        ASSERT_FALSE(texts.empty());
        // The header is the first text painted, and a time of zero reads 00:00.
        EXPECT_EQ(texts.front()->text, "#42 · tool-call · #7 · 00:00");
        EXPECT_FLOAT_EQ(texts.front()->buffer->line_height(), c.label_line);
    }
}

// A text longer than the body scrolls under the wheel, within its height, and a new payload
// starts at the top.
TEST(Inspector, ALongTextScrollsWithinItsHeight) {
    Inspector inspector(inspector_style());
    const markdown::ShapingFonts shaping(ui_edit::fonts());
    std::string text;
    // The blank line after each makes it a markdown paragraph of its own; single newlines would
    // let the lines flow together into a much shorter text.
    for (int line = 0; line < 40; ++line) text += "line " + std::to_string(line) + "\n\n";
    inspector.set_target({std::nullopt, "msg", "desk", 1, 0});
    inspector.set_payload(prepare_payload(text), false);
    inspector.set_rect({0, 0, 400, 200});
    inspector.layout(ui_edit::fonts(), shaping, table::table_palette_for_theme(ui_paint::Theme::light()));
    ASSERT_EQ(inspector.mode(), InspectorMode::kRendered);
    ASSERT_NE(inspector.body(), nullptr);
    // The furthest scroll is what the laid-out text has beyond the visible body, so the last line
    // stops at the body's lower edge.
    const float most = inspector.body()->laid_height() - inspector.body_rect().height;
    ASSERT_GT(most, 0.0f);
    inspector.scroll(120.0f);
    EXPECT_FLOAT_EQ(inspector.body_scroll(), 120.0f);
    // An overlarge step either way stops at the limit and does not overshoot, so a following small
    // step takes effect at once.
    inspector.scroll(1e6f);
    EXPECT_FLOAT_EQ(inspector.body_scroll(), most);
    inspector.scroll(-1e6f);
    EXPECT_FLOAT_EQ(inspector.body_scroll(), 0.0f);
    // Scrolls away from the top first; without this the offset would already be zero and the reset
    // by the new payload would prove nothing.
    inspector.scroll(60.0f);
    inspector.set_payload(prepare_payload("short"), false);
    EXPECT_FLOAT_EQ(inspector.body_scroll(), 0.0f);
}

// A press in the text and a drag across it select what lies between; the release keeps the
// selection, a tab press starts the view again without one.
TEST(Inspector, ADragInTheTextSelectsIt) {
    Inspector inspector(inspector_style());
    const markdown::ShapingFonts shaping(ui_edit::fonts());
    inspector.set_target({std::nullopt, "msg", "desk", 1, 0});
    inspector.set_payload(prepare_payload("alpha beta gamma\n\ndelta epsilon"), false);
    inspector.set_rect({0, 0, 500, 300});
    // The text view that takes the press exists only after a layout.
    inspector.layout(ui_edit::fonts(), shaping, table::table_palette_for_theme(ui_paint::Theme::light()));
    ASSERT_NE(inspector.view(), nullptr);
    const ui_paint::Rect body = inspector.body_rect();
    inspector.pointer_pressed({body.x + 1.0f, body.y + 6.0f});
    // A press sets the anchor, and nothing is selected until the pointer moves.
    EXPECT_FALSE(inspector.has_selection());
    EXPECT_TRUE(inspector.drag({body.x + 300.0f, body.y + 60.0f}));
    inspector.pointer_released();
    ASSERT_TRUE(inspector.has_selection());
    // Looks for the opening words alone, since where the selection ends depends on glyph widths
    // and line heights.
    EXPECT_NE(inspector.selected_text().find("alpha beta"), std::string::npos) << inspector.selected_text();

    const ui_paint::Rect raw = inspector.tab_rect(0);
    // The plain payload opened in Rendered, so this press changes the mode, and the layout after
    // it builds a new view.
    inspector.pointer_pressed({raw.x + raw.width / 2, raw.y + raw.height / 2});
    inspector.layout(ui_edit::fonts(), shaping, table::table_palette_for_theme(ui_paint::Theme::light()));
    EXPECT_FALSE(inspector.has_selection());
}

// A pool job that prepares one request and hands the result to the test.
struct PreparedBox {
    // The lock guards the result, which a worker thread writes in post() and the test thread takes
    // in wait().
    std::mutex lock;
    std::condition_variable ready;
    std::optional<inspect::PrepareResult> result;

    void post(inspect::PrepareResult value) {
        std::lock_guard guard(lock);
        result = std::move(value);
        ready.notify_all();
    }
    inspect::PrepareResult wait() {
        std::unique_lock guard(lock);
        // The predicate covers a result posted before the wait began, when the notification has
        // already gone by, as well as a spurious wake-up.
        ready.wait(guard, [&] { return result.has_value(); });
        // Empties the box on the way out, so the next wait() blocks for its own result and cannot
        // return this one again.
        return *std::exchange(result, std::nullopt);
    }
};

TEST(Inspector, PreparesOnTheWorkerPoolAndHandsStaleResultsBack) {
    const auto pool = ui_shell::WorkerPool::start(1, "inspector-test", [] {});
    const markdown::ShapingFonts fonts(ui_edit::fonts());
    Inspector inspector(inspector_style());
    inspector.set_rect({0, 0, 600, 400});
    // Set before the payload arrives, so preparation is left as a request for the caller to run
    // and the status reads as loading until a result is adopted.
    inspector.set_off_thread(true);
    inspector.set_target({std::nullopt, "msg", "desk", 9, 0});
    inspector.set_payload(prepare_payload("**bold** text"), false);
    EXPECT_EQ(inspector.status(), "Loading payload…");

    PreparedBox box;
    // Submits the job and blocks until it posts, which keeps the steps of the test in order
    // although the work runs on another thread. The request is captured by value, the box and
    // fonts by reference.
    const auto run_on_pool = [&](inspect::PrepareRequest request) {
        pool->submit({.lane = "inspector", .label = "inspect-mode", .body = [&box, &fonts, request](const ui_shell::WakeHook&) {
                          box.post(inspect::run_request(request, fonts));
                      }});
        return box.wait();
    };
    std::optional<inspect::PrepareRequest> request = inspector.take_request();
    ASSERT_TRUE(request.has_value());
    EXPECT_FALSE(inspector.take_request().has_value());  // one request per generation and width
    // The text's width is 32 px less than the window's: 600 gives 568 here, and 500 gives 468
    // below.
    EXPECT_FLOAT_EQ(request->width, 568.0f);
    inspect::PrepareResult result = run_on_pool(*request);

    // The window narrowed while the job ran: that result is handed back, the next request is new.
    inspector.set_rect({0, 0, 500, 400});
    // adopt_result() returns the result when it refuses it and nothing when it takes it. This one
    // was made for 568 px while the view now wants 468.
    EXPECT_TRUE(inspector.adopt_result(std::move(result)).has_value());
    request = inspector.take_request();
    ASSERT_TRUE(request.has_value());
    EXPECT_FLOAT_EQ(request->width, 468.0f);
    EXPECT_FALSE(inspector.adopt_result(run_on_pool(*request)).has_value());
    EXPECT_EQ(inspector.status(), std::nullopt);
    ASSERT_NE(inspector.body(), nullptr);
    EXPECT_GT(inspector.body()->laid_height(), 0.0f);

    // Widened again: the same text at the new width swaps into the view, whose selection stays.
    inspector.layout(ui_edit::fonts(), fonts, table::table_palette_for_theme(ui_paint::Theme::light()));
    const ui_paint::Rect body = inspector.body_rect();
    const float text_middle = body.y + inspector.body()->laid_height() / 2;
    inspector.pointer_pressed({body.x + 1.0f, body.y + 1.0f});
    inspector.drag({body.x + 40.0f, text_middle});
    inspector.pointer_released();
    ASSERT_TRUE(inspector.has_selection());
    // Only the width changes here. The payload and mode stay the same, so the selection can carry
    // over, unlike after a tab press.
    inspector.set_rect({0, 0, 600, 400});
    request = inspector.take_request();
    ASSERT_TRUE(request.has_value());
    EXPECT_FALSE(inspector.adopt_result(run_on_pool(*request)).has_value());
    inspector.layout(ui_edit::fonts(), fonts, table::table_palette_for_theme(ui_paint::Theme::light()));
    EXPECT_TRUE(inspector.has_selection());

    // A failed job shows the failure until a new request is adopted.
    const ui_paint::Rect raw_tab = inspector.tab_rect(0);
    // Switching from Rendered to Raw calls for a different text, so a new request is due at the
    // same width.
    inspector.pointer_pressed({raw_tab.x + 5, raw_tab.y + 5});
    request = inspector.take_request();
    ASSERT_TRUE(request.has_value());
    // The failure is built from the current request, so it is adopted like any other result and
    // not handed back as stale.
    EXPECT_FALSE(inspector.adopt_result(inspect::PrepareResult::failure(*request)).has_value());
    EXPECT_EQ(inspector.status(), "Unable to prepare payload");
    EXPECT_FALSE(inspector.take_retired().empty());  // the old body goes to the pool's retirement
}

// A Tree request carries the tree table's collapsed set and collapse revision; the job hands the
// tree back laid out under them, and the table takes that layout while the revision still stands.
// Here the job is given a collapsed root, so a layout the table took shows one row.
TEST(Inspector, TheTreeTableTakesTheJobsLayoutWhileItsCollapseRevisionStands) {
    const markdown::ShapingFonts fonts(ui_edit::fonts());
    struct Case {
        const char* what;
        bool stale;  // the result was made before the fold below
        std::uint64_t visible;
    };
    // A layout that is taken shows the root alone, 1 row. A refused one leaves the table's own
    // fold of "order" in force, which shows "$" and "order", 2 rows.
    for (const Case& c : {Case{"made at the revision in force", false, 1}, Case{"made before the fold", true, 2}}) {
        SCOPED_TRACE(c.what);
        Inspector inspector(inspector_style());
        inspector.set_rect({0, 0, 600, 400});
        inspector.set_off_thread(true);
        inspector.set_target({std::nullopt, "tool-call", "#7", 42, 0});
        inspector.set_payload(prepare_payload(R"({"order": {"side": "buy", "qty": 5}})"), false);
        const ui_paint::Rect tree_tab = inspector.tab_rect(1), raw_tab = inspector.tab_rect(0);
        const auto show = [&](InspectorMode mode, const ui_paint::Rect& tab) {
            inspector.pointer_pressed({tab.x + 5, tab.y + 5});
            inspector.pointer_released();
            ASSERT_EQ(inspector.mode(), mode);
        };
        show(InspectorMode::kTree, tree_tab);
        std::optional<inspect::PrepareRequest> request = inspector.take_request();
        ASSERT_TRUE(request.has_value());
        ASSERT_NE(request->disclosure, nullptr);
        // Keeps the revision from before the fold; the stale case stamps its request with it
        // later.
        const std::uint64_t opened = request->view_stamp;
        EXPECT_EQ(opened, inspector.tree_table().state().collapse_revision());
        EXPECT_FALSE(inspector.adopt_result(inspect::run_request(*request, fonts)).has_value());
        inspector.layout(ui_edit::fonts(), fonts, table::table_palette_for_theme(ui_paint::Theme::light()));
        ASSERT_NE(inspector.tree_table().row_index(), nullptr);
        EXPECT_EQ(inspector.tree_table().row_index()->visible(), 4u);  // $ order qty side

        // Fold "order" (the second row), then show the tree afresh.
        const ui_paint::Rect body = inspector.body_rect();
        // The second row again, 48 px down, now "order". Folding it moves the collapse revision
        // on, so the stamp kept above no longer matches.
        inspector.pointer_pressed({body.x + 40, body.y + 32 + 16});
        inspector.pointer_released();
        ASSERT_NE(inspector.tree_table().state().collapse_revision(), opened);
        // Going to Raw and back starts a new generation; staying in Tree would leave no further
        // request to take.
        show(InspectorMode::kRaw, raw_tab);
        show(InspectorMode::kTree, tree_tab);
        request = inspector.take_request();
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->view_stamp, inspector.tree_table().state().collapse_revision());
        // Compares pointers: the request shares the table's collapsed set and does not copy it.
        // The next line therefore swaps in a new set and leaves the table's own untouched.
        EXPECT_EQ(request->disclosure, inspector.tree_table().state().collapsed());
        // A group's path segment includes its count, so a root object with one member is named "$
        // {1}".
        request->disclosure = std::make_shared<const table::PathSet>(table::PathSet{"$ {1}"});
        if (c.stale) request->view_stamp = opened;
        inspect::PrepareResult result = inspect::run_request(*request, fonts);
        ASSERT_TRUE(result.flat.has_value());
        // The stamp travels through the job unchanged, which is how the table can tell which fold
        // state a layout was made for.
        EXPECT_EQ(result.flat->revision, request->view_stamp);
        // The result is adopted in both cases. An old stamp costs it just the ready-made layout:
        // the tree itself is still current, and the table shows it, as the rows() check confirms.
        EXPECT_FALSE(inspector.adopt_result(std::move(result)).has_value());
        inspector.layout(ui_edit::fonts(), fonts, table::table_palette_for_theme(ui_paint::Theme::light()));
        EXPECT_EQ(inspector.tree_table().rows(), inspector.tree());
        EXPECT_EQ(inspector.tree_table().row_index()->visible(), c.visible);  // refused: $ order, as folded
    }
}

}  // namespace
}  // namespace velmar::hub_pane
