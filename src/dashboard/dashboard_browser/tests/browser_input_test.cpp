// The browser's geometry, pointer, keys and animation: what a press and a release queue, which
// presses do nothing, and the sheet's own gestures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

#include "dashboard/dashboard_browser/browser.hpp"
#include "dashboard/dashboard_browser/tests/browser_fixture.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::dashboard_browser {
namespace {

using testing_browser::kHost;
using testing_browser::OpenBrowser;
using Kind = BrowserCommand::Kind;
using Commands = std::vector<BrowserCommand>;
using Ids = std::vector<std::string>;

// Rows of the list in order: "Yours", book, credit, rates, "Shared with you", alpha, fx.
float row_y(const BrowserLayout& placed, const Browser& browser, int row) {
    return placed.list.y + browser.metrics().header_height + browser.metrics().row_height * (static_cast<float>(row) + 0.5f);
}

float column_x(Browser& browser, std::string_view title) {
    for (float x = browser.list().rect.x; x < browser.list().rect.x + browser.list().rect.width; x += 2.0f) {
        const auto column = browser.list().header_leaf_at(x);
        if (column && column->second == title) return x;
    }
    ADD_FAILURE() << "no column " << title;
    return 0.0f;
}

Rect action_rect(Browser& browser, const BrowserLayout& placed, RowAction action) {
    for (const auto& [which, rect] : browser.action_buttons(placed))
        if (which == action) return rect;
    ADD_FAILURE() << "no action " << kActionLabels[static_cast<std::size_t>(action)];
    return {};
}

std::optional<Rect> part(const std::vector<BrowserPart>& parts, BrowserPart::Kind kind) {
    for (const BrowserPart& p : parts)
        if (p.kind == kind) return p.rect;
    return std::nullopt;
}

TEST(BrowserLayoutTest, DefaultMetricsAndThePreviewColumn) {
    OpenBrowser f;
    const BrowserMetrics& m = f.browser.metrics();
    EXPECT_EQ(m.field_height, 30.0f);
    EXPECT_EQ(m.row_height, 42.0f);
    EXPECT_EQ(m.actions_height, 46.0f);
    EXPECT_EQ(m.bar_height, 34.0f);

    const BrowserLayout wide = f.placed();
    ASSERT_TRUE(wide.preview);
    EXPECT_FLOAT_EQ(wide.preview->width, 310.0f);
    f.browser.select_id("d-book");
    const auto area = part(f.browser.preview_parts(*f.browser.selected_row(), *wide.preview), BrowserPart::Kind::kArea);
    ASSERT_TRUE(area);
    EXPECT_FLOAT_EQ(area->width, 286.0f);
    EXPECT_FLOAT_EQ(area->height, 179.0f);
    // No detail line: "Load data" comes right under the title.
    const auto parts = f.browser.preview_parts(*f.browser.selected_row(), *wide.preview);
    EXPECT_FALSE(part(parts, BrowserPart::Kind::kDetail));

    // Sheets of 899 and 900 (the host keeps 16 on each side).
    const struct {
        float host_width;
        bool preview;
        float list_width;
    } kCases[] = {{931.0f, false, 892.0f}, {932.0f, true, 900.0f - 311.0f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.host_width);
        const BrowserLayout placed = f.browser.layout({0, 0, c.host_width, 720});
        EXPECT_EQ(placed.preview.has_value(), c.preview);
        EXPECT_FLOAT_EQ(placed.list.width, c.list_width);
    }
}

TEST(BrowserLayoutTest, DividerKeepsTheListAndThePreviewWideEnough) {
    OpenBrowser f;
    const Rect host{0, 0, 932, 720};
    const BrowserLayout placed = f.browser.layout(host);
    ASSERT_TRUE(placed.divider);
    const float y = placed.divider->y + 40.0f;
    for (const auto& [to, width] : {std::pair{2000.0f, 240.0f}, std::pair{-2000.0f, 569.0f}}) {
        const BrowserLayout now = f.browser.layout(host);
        EXPECT_TRUE(f.browser.press(host, now.divider->x + 5.0f, y));
        EXPECT_TRUE(f.browser.over_resizer(host, 0, 0));
        f.browser.pointer_move(host, to, y);
        f.browser.release(host, to, y);
        EXPECT_FLOAT_EQ(f.browser.preview_width(), width);
    }
}

// Each event places the divider as a split of the band between the search row and the action
// bar; the columns, the hairline and the grab area are all that split's.
TEST(BrowserLayoutTest, EachEventPlacesTheDividerAsASplit) {
    const struct {
        float host_width;  // the sheet is 32 narrower, or 1200 wide
        float split_x, split_width, fraction;
    } kCases[] = {
        {931.0f, 16.0f, 892.0f, 588.0f / 888.0f},  // no preview column: the split is the list's column
        {932.0f, 16.0f, 900.0f, 589.0f / 889.0f},
        {1232.0f, 16.0f, 1200.0f, 889.0f / 1189.0f},
        // Centred at x = 50.5: the split starts on the next pixel, so the divider lands on one.
        {1301.0f, 51.0f, 1199.5f, 888.5f / 1188.5f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.host_width);
        OpenBrowser f;
        const Rect host{0, 0, c.host_width, 720};
        f.browser.pointer_move(host, -100.0f, -100.0f);
        const BrowserLayout placed = f.browser.layout(host);
        const ui_splits::Split& split = f.browser.divider();
        EXPECT_EQ(split.rect.x, c.split_x);
        EXPECT_EQ(split.rect.y, placed.top);
        EXPECT_FLOAT_EQ(split.rect.width, c.split_width);
        EXPECT_FLOAT_EQ(split.rect.height, placed.actions.y - placed.top);
        EXPECT_FLOAT_EQ(split.fraction, c.fraction);
        EXPECT_EQ(placed.list.x, placed.frame.x);
        if (!placed.divider) continue;
        // The hairline, the grab area, the list's end and the preview all start from one x.
        const float xd = std::round(placed.frame.x + placed.frame.width - f.browser.preview_width() - 11.0f);
        EXPECT_EQ(placed.divider->x, xd);
        EXPECT_EQ(split.divider_rect().x, xd);
        EXPECT_EQ(placed.list.x + placed.list.width, xd);
        EXPECT_EQ(placed.preview->x, xd + 1.0f);
        EXPECT_EQ(placed.preview->x + placed.preview->width, placed.frame.x + placed.frame.width);
    }
}

// The divider stays under the pointer where it was grabbed, and what the drag leaves is drawn,
// hit and laid out alike.
TEST(BrowserLayoutTest, ADraggedDividerKeepsItsGrab) {
    OpenBrowser f;
    const Rect host{0, 0, 1232, 720};
    const BrowserLayout placed = f.browser.layout(host);
    ASSERT_TRUE(placed.divider);
    const float grab = placed.divider->x + 5.0f, y = placed.divider->y + 40.0f;
    ASSERT_TRUE(f.browser.press(host, grab, y));
    f.browser.pointer_move(host, grab - 50.0f, y);
    f.browser.release(host, grab - 50.0f, y);
    EXPECT_FLOAT_EQ(f.browser.preview_width(), 350.0f);
    f.browser.pointer_move(host, -100.0f, -100.0f);
    const BrowserLayout moved = f.browser.layout(host);
    ASSERT_TRUE(moved.divider);
    EXPECT_FLOAT_EQ(moved.divider->x, placed.divider->x - 50.0f);
    EXPECT_EQ(f.browser.divider().divider_rect().x, moved.divider->x);
    EXPECT_FLOAT_EQ(moved.preview->width, 360.0f);
    EXPECT_TRUE(f.browser.over_resizer(host, grab - 50.0f, y));
    EXPECT_FALSE(f.browser.over_resizer(host, grab, y));
}

TEST(BrowserLayoutTest, OnlyLosingTheFocusEndsADividerDrag) {
    // The pointer may leave the window mid-drag; the window keeps it, so the drag goes on.
    for (const bool blurred : {false, true}) {
        SCOPED_TRACE(blurred);
        OpenBrowser f;
        const Rect host{0, 0, 932, 720};
        const BrowserLayout placed = f.browser.layout(host);
        ASSERT_TRUE(placed.divider);
        const float before = f.browser.preview_width();
        const float y = placed.divider->y + 40.0f;
        ASSERT_TRUE(f.browser.press(host, placed.divider->x + 5.0f, y));
        if (blurred) f.browser.blur();
        else f.browser.leave();
        f.browser.pointer_move(host, 2000.0f, y);
        f.browser.release(host, 2000.0f, y);
        EXPECT_FLOAT_EQ(f.browser.preview_width(), blurred ? before : 240.0f);
    }
}

TEST(BrowserLayoutTest, ActionsFollowOwnership) {
    OpenBrowser f;
    const auto labels = [&](std::string_view id) {
        f.browser.select_id(id);
        std::vector<std::string_view> out;
        for (const auto& [action, rect] : f.browser.action_buttons(f.placed()))
            out.push_back(kActionLabels[static_cast<std::size_t>(action)]);
        return out;
    };
    EXPECT_EQ(labels("d-book"),
              (std::vector<std::string_view>{"Delete", "Rename", "Describe", "Share\u2026", "Open"}));
    EXPECT_EQ(labels("d-fx"), (std::vector<std::string_view>{"Make my copy\u2026", "Open"}));
}

TEST(BrowserInput, HeaderCellsSortTheListNameIncluded) {
    OpenBrowser f;
    const BrowserLayout placed = f.placed();
    const float header_y = placed.list.y + f.browser.metrics().header_height * 0.5f;
    // The first cell is the tree column's, headed "Name" like its groups' column.
    f.click(placed.list.x + 60.0f, header_y);
    EXPECT_EQ(f.browser.sort_column(), SortColumn::kName);
    EXPECT_FALSE(f.browser.ascending());
    f.click(column_x(f.browser, "Owner") + 12.0f, header_y);
    EXPECT_EQ(f.browser.sort_column(), SortColumn::kOwner);
    EXPECT_TRUE(f.browser.ascending());
}

TEST(BrowserInput, TheHandShowsOverTheVersionTextAndASharedOwnersAvatarOnly) {
    OpenBrowser f;
    const BrowserLayout placed = f.placed();
    const float version = column_x(f.browser, "Version"), owner = column_x(f.browser, "Owner");
    constexpr std::tuple<int, const char*, float, bool> kCases[] = {
        // row (0 "Yours", 1 book, 5 alpha)   column   x past its left edge   hand
        {1, "Version", 10.0f, true},   // on "v3"
        {1, "Version", 56.0f, false},  // the empty rest of the cell
        {0, "Version", 10.0f, false},  // a group row has no link
        {5, "Owner", 10.0f, true},     // someone else's dashboard: the avatar visits
        {1, "Owner", 10.0f, false},    // the user's own
    };
    for (auto [row, column, dx, hand] : kCases) {
        SCOPED_TRACE(testing::Message() << "row " << row << " " << column << " +" << dx);
        const float x = (std::string_view(column) == "Version" ? version : owner) + dx;
        EXPECT_EQ(f.browser.over_link(kHost, x, row_y(placed, f.browser, row)), hand);
    }
}

TEST(BrowserInput, EveryCommandIsQueuedForTheHost) {
    OpenBrowser f;
    BrowserLayout placed = f.placed();
    const float name_x = placed.list.x + 100.0f;

    f.click(name_x, row_y(placed, f.browser, 1));  // Book P&L
    EXPECT_EQ(f.browser.selected(), "d-book");
    f.browser.key(BrowserKey::kEnter, false, false);
    for (RowAction action : {RowAction::kOpen, RowAction::kRename, RowAction::kDescribe, RowAction::kShare,
                             RowAction::kDelete})
        f.click_centre(action_rect(f.browser, placed, action));
    f.click_centre(*part(f.browser.preview_parts(*f.browser.selected_row(), *placed.preview), BrowserPart::Kind::kLoadData));

    // The version link opens the versions pane and asks for the history.
    f.click(column_x(f.browser, "Version") + 10.0f, row_y(placed, f.browser, 1));
    EXPECT_TRUE(f.browser.versions_open());
    f.browser.deliver_versions("d-book", std::vector<dashboard_persist::VersionInfo>{{"me", 0, 1}, {"me", 0, 2}, {"me", 0, 3}});
    f.browser.tick(1.0f);  // the pane opens
    placed = f.placed();
    const auto versions = f.browser.versions_parts();
    const Rect list = *part(versions, BrowserPart::Kind::kVersions);
    const float v2_y = list.y + f.browser.metrics().header_height + f.browser.metrics().version_row * 1.5f;
    f.click(list.x + 20.0f, v2_y);
    EXPECT_EQ(f.browser.picked_version(), 2u);
    f.placed();
    EXPECT_TRUE(f.browser.restore_enabled());
    f.click_centre(*part(f.browser.versions_parts(), BrowserPart::Kind::kRestore));

    // Someone else's dashboard: a copy, and a visit from the owner's avatar.
    f.browser.collapse_versions();
    f.browser.tick(1.0f);
    placed = f.placed();
    f.click(name_x, row_y(placed, f.browser, 6));  // FX overview
    EXPECT_EQ(f.browser.selected(), "d-fx");
    f.click_centre(action_rect(f.browser, placed, RowAction::kMakeCopy));
    const float avatar_x = column_x(f.browser, "Owner") + 20.0f;
    f.click(avatar_x, row_y(placed, f.browser, 5));  // Alpha signals' owner
    f.browser.set_visit_active(true);
    f.click(avatar_x, row_y(placed, f.browser, 6));  // no visit while one is active

    EXPECT_EQ(f.drain(), (Commands{
                             {Kind::kOpen, "d-book"},
                             {Kind::kOpen, "d-book"},
                             {Kind::kRename, "d-book"},
                             {Kind::kDescribe, "d-book"},
                             {Kind::kShare, "d-book"},
                             {Kind::kDelete, "d-book"},
                             {Kind::kLoadData, "d-book"},
                             {Kind::kFetchVersions, "d-book"},
                             {Kind::kRestore, "d-book", 2},
                             {Kind::kMakeCopy, "d-fx"},
                             {Kind::kVisit, "d-alpha"},
                         }));
}

TEST(BrowserInput, ButtonsFireOnlyWhenPressAndReleaseHitThem) {
    OpenBrowser f;
    f.browser.select_id("d-book");
    const BrowserLayout placed = f.placed();
    const Rect open = action_rect(f.browser, placed, RowAction::kOpen);
    const Rect rename = action_rect(f.browser, placed, RowAction::kRename);
    f.browser.press(kHost, open.x + 5, open.y + 5);
    f.browser.release(kHost, rename.x + 5, rename.y + 5);
    f.browser.press(kHost, rename.x + 5, rename.y - 30);
    f.browser.release(kHost, open.x + 5, open.y + 5);
    EXPECT_TRUE(f.drain().empty());

    // "Restore" is off without a picked older version of an own dashboard.
    f.browser.set_versions_open(true);
    f.drain();
    f.browser.tick(1.0f);
    f.placed();
    EXPECT_FALSE(f.browser.restore_enabled());
    f.click_centre(*part(f.browser.versions_parts(), BrowserPart::Kind::kRestore));
    EXPECT_TRUE(f.drain().empty());
}

TEST(BrowserInput, EscapeCollapsesTheVersionsThenAsksToClose) {
    OpenBrowser f;
    f.browser.set_versions_open(true);
    EXPECT_FALSE(f.browser.key(BrowserKey::kEscape, false, false));
    EXPECT_FALSE(f.browser.versions_open());
    EXPECT_TRUE(f.browser.is_open());
    EXPECT_TRUE(f.browser.key(BrowserKey::kEscape, false, false));
    EXPECT_FALSE(f.browser.is_open());
    EXPECT_FALSE(f.browser.press(kHost, 600, 300));  // closed: presses go to the window below
}

// Typing, the caret keys and a click edit the search; the list follows the trimmed text.
TEST(BrowserInput, TheSearchFieldEditsThroughKeysAndClicks) {
    OpenBrowser f;
    const auto type = [&](std::string_view text) {
        f.browser.insert_text(text);
        f.browser.move_selection(0);  // the next event syncs the query
    };
    EXPECT_TRUE(f.browser.search_focused()) << "the sheet opens with the keys in its search";
    type("crdit");
    EXPECT_EQ(f.ids(), (Ids{}));
    f.browser.key(BrowserKey::kHome, false, false);
    f.browser.key(BrowserKey::kRight, false, false);
    f.browser.key(BrowserKey::kRight, false, false);
    type("e");
    EXPECT_EQ(f.browser.search_text(), "credit");
    EXPECT_EQ(f.ids(), (Ids{"d-credit"}));

    f.browser.key(BrowserKey::kA, false, true);  // select all, then typing replaces it
    type("fx");
    EXPECT_EQ(f.ids(), (Ids{"d-fx"}));
    f.browser.key(BrowserKey::kBackspace, false, false);
    f.browser.key(BrowserKey::kBackspace, false, false);
    type("\tbo\nok\r");  // control characters and line breaks never reach the one row
    EXPECT_EQ(f.browser.search_text(), "book");
    EXPECT_EQ(f.ids(), (Ids{"d-book"}));

    // A click at the field's left edge, low in the field, puts the caret before the text.
    const BrowserLayout placed = f.placed();
    f.click(placed.search.x + 1.0f, placed.search.y + placed.search.height - 2.0f);
    type("x");
    EXPECT_EQ(f.browser.search_text(), "xbook");
    EXPECT_EQ(f.ids(), (Ids{}));
    f.browser.key(BrowserKey::kBackspace, false, false);
    f.browser.key(BrowserKey::kEnd, false, false);
    type("  ");
    EXPECT_EQ(f.ids(), (Ids{"d-book"})) << "trailing spaces are not part of the query";
}

// Typed text joins the query at the next event: a release, any key (Enter included) and the next
// typed text bring the list in step before they act, with no paint between.
TEST(BrowserInput, KeysAndReleasesFilterByWhatWasTypedBefore) {
    const std::pair<const char*, std::function<void(OpenBrowser&, const BrowserLayout&)>> kHandlers[] = {
        {"release", [](OpenBrowser& f, const BrowserLayout& placed) {
             f.browser.release(kHost, placed.frame.x + placed.frame.width * 0.5f, placed.actions.y + 2.0f);
         }},
        {"End", [](OpenBrowser& f, const BrowserLayout&) { f.browser.key(BrowserKey::kEnd, false, false); }},
        {"Enter", [](OpenBrowser& f, const BrowserLayout&) { f.browser.key(BrowserKey::kEnter, false, false); }},
        {"open", [](OpenBrowser& f, const BrowserLayout&) { f.browser.open_selected(); }},
        {"typing", [](OpenBrowser& f, const BrowserLayout&) { f.browser.insert_text("s"); }},
    };
    for (const auto& [name, handle] : kHandlers) {
        SCOPED_TRACE(name);
        OpenBrowser f;
        const BrowserLayout placed = f.browser.layout(kHost);
        f.browser.insert_text("rates");
        ASSERT_EQ(f.browser.query(), "");
        handle(f, placed);
        EXPECT_EQ(f.browser.query(), "rates");
        EXPECT_EQ(f.ids(), (Ids{"d-rates"}));
    }
}

// A query longer than the field wraps inside it; the field shows the row the caret is on.
TEST(BrowserInput, ALongSearchShowsTheRowOfTheCaret) {
    OpenBrowser f;
    const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi "
                              "rho sigma tau upsilon phi chi psi omega";
    f.browser.insert_text(words + " " + words + " " + words);
    test_support::RecordingSink sink;
    f.browser.paint(sink, ui_paint::Theme::light(), kHost, 1.0f);
    const std::string typed = f.browser.search_text();
    std::vector<std::string> rows;  // painted texts taken from the query: its last row only
    for (const std::string& text : sink.texts())
        if (text.size() > 8 && typed.find(text) != std::string::npos) rows.push_back(text);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_LT(rows[0].size(), typed.size());
    EXPECT_TRUE(typed.ends_with(rows[0])) << rows[0];
}

// The versions pane follows a drag of its header: each move that shifts it asks for a repaint.
TEST(BrowserInput, DraggingTheVersionsPaneRepaintsAsItFollows) {
    OpenBrowser f;
    f.browser.set_versions_open(true);
    f.browser.tick(1.0f);
    f.placed();
    const Rect header = f.browser.versions_pane().header_rect();
    const float x = header.x + 40.0f, y = header.y + header.height * 0.5f;
    f.browser.pointer_move(kHost, x, y);
    ASSERT_TRUE(f.browser.press(kHost, x, y));
    EXPECT_FALSE(f.browser.pointer_move(kHost, x, y - 2.0f)) << "not yet a drag";
    const float before = f.browser.versions_pane().pane_rect().height;
    EXPECT_TRUE(f.browser.pointer_move(kHost, x, y - 40.0f));
    EXPECT_FLOAT_EQ(f.browser.versions_pane().pane_rect().height, before + 40.0f);
    // One pixel on, over the same list row: only the pane has changed.
    EXPECT_TRUE(f.browser.pointer_move(kHost, x, y - 41.0f));
    f.browser.release(kHost, x, y - 41.0f);
    EXPECT_FLOAT_EQ(f.browser.versions_pane().pane_rect().height, before + 41.0f);
}

// A press on the versions pane's caret or header does not outlive the pointer leaving the window.
TEST(BrowserInput, LeavingDropsTheVersionsPanesPresses) {
    for (const bool on_caret : {true, false}) {
        SCOPED_TRACE(on_caret);
        OpenBrowser f;
        f.browser.set_versions_open(true);
        f.browser.tick(1.0f);
        f.placed();
        const ui_splits::SplitPane& pane = f.browser.versions_pane();
        ASSERT_TRUE(pane.collapse_button);
        const Rect caret = pane.collapse_button->rect, header = pane.header_rect();
        const Point at = on_caret ? Point{caret.x + caret.width * 0.5f, caret.y + caret.height * 0.5f}
                                  : Point{header.x + 40.0f, header.y + header.height * 0.5f};
        const float before = pane.pane_rect().height;
        ASSERT_TRUE(f.browser.press(kHost, at.x, at.y));
        f.browser.leave();
        const Point to = on_caret ? at : Point{at.x, at.y - 40.0f};
        f.browser.pointer_move(kHost, to.x, to.y);
        f.browser.release(kHost, to.x, to.y);
        f.browser.tick(1.0f);
        EXPECT_TRUE(f.browser.versions_open());
        EXPECT_FLOAT_EQ(pane.pane_rect().height, before);
    }
}

TEST(BrowserInput, WheelOverTheVersionsScrollsOnlyThem) {
    OpenBrowser f;
    std::vector<BrowserRow> rows;
    for (int index = 0; index < 40; ++index)
        rows.push_back(testing_browser::row("d-" + std::to_string(index), "Dash " + std::to_string(index), true));
    f.browser.set_rows(rows);
    f.browser.select_id("d-1");
    f.browser.set_versions_open(true);
    std::vector<dashboard_persist::VersionInfo> history;
    for (std::uint32_t number = 1; number <= 30; ++number) history.push_back({"me", 0, number});
    f.browser.deliver_versions("d-1", history);
    f.browser.tick(1.0f);
    f.placed();
    const Rect versions = *part(f.browser.versions_parts(), BrowserPart::Kind::kVersions);
    const float list_scroll = f.browser.list().vertical.offset;
    EXPECT_TRUE(f.browser.wheel(kHost, versions.x + 10, versions.y + 60, -2.0f));
    EXPECT_EQ(f.browser.list().vertical.offset, list_scroll);
    EXPECT_GT(f.browser.versions_list().vertical.offset, 0.0f);
    EXPECT_TRUE(f.browser.wheel(kHost, versions.x + 10, f.placed().list.y + 80, -2.0f));
    EXPECT_GT(f.browser.list().vertical.offset, list_scroll);
    EXPECT_FALSE(f.browser.wheel(kHost, 5, 5, -2.0f));  // outside the sheet
}

TEST(BrowserInput, OwnWindowAsksForNativeMovesAndResizes) {
    OpenBrowser f;
    f.browser.window_hosted = true;
    const Rect host{0, 0, 900, 560};
    EXPECT_TRUE(f.browser.press(host, 3, 300));
    EXPECT_EQ(f.browser.take_native_drag(), (NativeDrag{NativeDrag::Kind::kResize, -1, 0}));
    EXPECT_TRUE(f.browser.press(host, 300, 15));
    EXPECT_EQ(f.browser.take_native_drag(), (NativeDrag{NativeDrag::Kind::kMove, 0, 0}));
    EXPECT_FALSE(f.browser.take_native_drag());
}

TEST(BrowserInput, SheetAnimatesAndTheCaretBlinks) {
    testing_browser::OpenBrowser f;
    f.browser.set_open(false);
    EXPECT_TRUE(f.browser.tick(0.05f));
    EXPECT_FLOAT_EQ(f.browser.sheet_fraction(), 0.5f);  // closing takes 0.1 s
    f.browser.tick(0.1f);
    EXPECT_FALSE(f.browser.visible());
    f.browser.set_open(true);
    f.browser.tick(0.075f);
    EXPECT_FLOAT_EQ(f.browser.sheet_fraction(), 0.5f);  // opening 0.15 s
    f.browser.tick(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(f.browser.sheet_fraction(), 0.5f) << "a step that is no number moves nothing";
    f.browser.tick(1.0f);
    const BrowserLayout placed = f.placed();
    f.click(placed.search.x + 20, placed.search.y + 10);  // a click into the field shows the caret
    EXPECT_EQ(f.browser.blink_phase(), 0.0f);
    f.browser.tick(0.6f);
    EXPECT_GT(f.browser.blink_phase(), kBlinkOn);  // hidden in the second half of the period
    f.browser.tick(0.5f);
    EXPECT_NEAR(f.browser.blink_phase(), 0.04f, 1e-4);
    // The frame loop blinks the caret of a browser at rest: each click into the field, even where
    // the caret already stands, restarts that blink too; a click elsewhere does not.
    const std::uint64_t owner = f.browser.caret_owner();
    f.click(placed.search.x + 20, placed.search.y + 10);
    EXPECT_NE(f.browser.caret_owner(), owner);
    const std::uint64_t clicked = f.browser.caret_owner();
    f.click(placed.list.x + 20, placed.list.y + placed.list.height - 4);
    EXPECT_EQ(f.browser.caret_owner(), clicked);

    // Docked out of its own window, the open sheet opens again; back to the window, it stays.
    f.browser.set_window_hosted(true);
    EXPECT_FLOAT_EQ(f.browser.sheet_fraction(), 1.0f);
    f.browser.set_window_hosted(false);
    EXPECT_TRUE(f.browser.animating());
    f.browser.tick(0.075f);
    EXPECT_FLOAT_EQ(f.browser.sheet_fraction(), 0.5f);
    f.browser.tick(1.0f);
    f.browser.set_window_hosted(false);
    EXPECT_FALSE(f.browser.animating()) << "already docked";
}

}  // namespace
}  // namespace velmar::dashboard_browser
