#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "explorer/explorer_view/navigator.hpp"
#include "explorer/explorer_view/view_helpers.hpp"
#include "explorer/explorer_view/tests/explorer_fixture.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::explorer_view {
namespace {

using ui_paint::testing_fonts::fonts;

// Rows start at 60 with the default metrics, 24 high.
float nav_row_y(int row) { return 60.0f + 24.0f * static_cast<float>(row) + 12.0f; }

std::vector<std::string> nav_labels(const Navigator& navigator) {
    std::vector<std::string> out;
    for (const NavRow& row : navigator.rows()) out.push_back(row.label);
    return out;
}

class NavigatorTest : public testing::Test {
protected:
    void SetUp() override {
        const explorer::ExplorerConfig config = testing_explorer::config();
        navigator_.sync_style(ExplorerMetrics{}, config.kinds, false, kErrorInk, kWarningInk);
        navigator_.set_bounds(Rect{0, 0, 240, 600}, ExplorerMetrics{});
        navigator_.set_items(testing_explorer::prepared(config).items, config.skeleton);
        frame();
    }
    void frame() { navigator_.update(fonts(), NavRowColours{}, ExplorerMetrics{}); }

    Navigator navigator_{"Composition only"};
};

TEST_F(NavigatorTest, AssetRowsReportOnPressAndFolderRowsToggle) {
    EXPECT_EQ(nav_labels(navigator_), (std::vector<std::string>{"Library", "Agents", "Trading desk", "Roles", "Pricer",
                                                                 "Risk officer", "Skills", "Curve building", "FX rates"}));
    EXPECT_EQ(navigator_.press(40, nav_row_y(4)), "role/pricer");
    navigator_.release(40, nav_row_y(4));
    EXPECT_EQ(navigator_.press(40, nav_row_y(3)), std::nullopt);  // the Roles folder
    navigator_.release(40, nav_row_y(3));
    frame();
    EXPECT_EQ(nav_labels(navigator_), (std::vector<std::string>{"Library", "Agents", "Trading desk", "Roles", "Skills",
                                                                 "Curve building", "FX rates"}));
    EXPECT_EQ(navigator_.double_click(40, nav_row_y(3)), (NavTarget{true, "Library/Roles"}));
    EXPECT_EQ(navigator_.double_click(40, nav_row_y(40)), std::nullopt);
}

TEST_F(NavigatorTest, LevelButtonsAndGroupingRevealTheSelection) {
    navigator_.reveal("role/risk");
    // Collapse the deepest open level, then the next: only the top level shows.
    for (int click = 0; click < 2; ++click) {
        navigator_.press(16, 44);
        navigator_.release(16, 44);
        frame();
    }
    EXPECT_EQ(nav_labels(navigator_), (std::vector<std::string>{"Library", "FX rates"}));
    navigator_.press(40, 44);  // expand one level
    navigator_.release(40, 44);
    frame();
    EXPECT_EQ(nav_labels(navigator_), (std::vector<std::string>{"Library", "Agents", "Roles", "Skills", "FX rates"}));

    // Group by kind: every group starts collapsed, then the selected asset's group opens.
    navigator_.press(224, 44);
    navigator_.release(224, 44);
    frame();
    EXPECT_EQ(navigator_.mode(), NavMode::kKinds);
    EXPECT_EQ(nav_labels(navigator_), (std::vector<std::string>{"Agent", "Role", "Pricer", "Risk officer", "Skill", "Other"}));
    EXPECT_EQ(navigator_.selected_key(), "Role\x1Frole/risk");
}

TEST_F(NavigatorTest, FilterMatchesFolderAndTitleTogetherOnThePool) {
    std::atomic<int> wakes{0};
    navigator_.set_jobs(ui_shell::WorkerPool::start(1, "nav-test", [&] { ++wakes; }));
    for (char c : std::string("roles/RI")) navigator_.text_input(std::string(1, c));
    frame();
    test_support::wait_until([&] {
        frame();
        return nav_labels(navigator_).size() == 3;
    });
    EXPECT_EQ(nav_labels(navigator_), (std::vector<std::string>{"Library", "Roles", "Risk officer"}));
    EXPECT_GE(wakes.load(), 1);
    EXPECT_TRUE(navigator_.clear_filter());
    EXPECT_FALSE(navigator_.clear_filter());
}

// On the pool the rows of a new grouping arrive from the job already collapsed, with the path to
// the selected asset open: no frame shows the new tree expanded while a second job runs.
TEST(NavigatorGrouping, TheFirstFrameOfANewGroupingIsCollapsedOnThePool) {
    const explorer::ExplorerConfig config = testing_explorer::config();
    const std::pair<std::optional<std::string>, std::vector<std::string>> kCases[] = {
        {"role/risk", {"Agent", "Role", "Pricer", "Risk officer", "Skill", "Other"}},
        {std::nullopt, {"Agent", "Role", "Skill", "Other"}},
    };
    for (const auto& [selected, expected] : kCases) {
        SCOPED_TRACE(selected.value_or("no selection"));
        Navigator navigator("Composition only");
        navigator.set_jobs(ui_shell::WorkerPool::start(1, "nav-test", [] {}));
        navigator.sync_style(ExplorerMetrics{}, config.kinds, false, kErrorInk, kWarningInk);
        navigator.set_bounds(Rect{0, 0, 240, 600}, ExplorerMetrics{});
        navigator.set_items(testing_explorer::prepared(config).items, config.skeleton);
        const auto frame = [&] { navigator.update(fonts(), NavRowColours{}, ExplorerMetrics{}); };
        ASSERT_TRUE(test_support::wait_until([&] {
            frame();
            return !navigator.rows().empty();
        }));
        if (selected) navigator.reveal(*selected);

        navigator.press(224, 44);  // the "tag" button
        navigator.release(224, 44);
        std::vector<std::vector<std::string>> shown;  // each grouping by kind that a frame showed
        ASSERT_TRUE(test_support::wait_until([&] {
            frame();
            std::vector<std::string> labels = nav_labels(navigator);
            if (labels.empty() || labels.front() == "Library") return false;  // still the folders
            if (shown.empty() || shown.back() != labels) shown.push_back(std::move(labels));
            return shown.back() == expected;
        }));
        EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{expected}));
        EXPECT_EQ(navigator.selected_key(), selected ? std::optional<std::string>("Role\x1F" + *selected) : std::nullopt);
    }
}

TEST_F(NavigatorTest, APressInTheFilterPlacesTheCaretWhereTypingAndBackspaceAct) {
    const float field_y = 20;  // the field spans 6 to 34; its text starts at 12
    navigator_.press(100, field_y);
    for (char c : std::string("risk")) navigator_.text_input(std::string(1, c));
    frame();
    navigator_.press(11, field_y);  // before the first letter; the key comes before the next frame
    navigator_.text_input("x");
    EXPECT_EQ(navigator_.filter(), "xrisk");
    navigator_.backspace();
    navigator_.backspace();  // nothing before the caret
    EXPECT_EQ(navigator_.filter(), "risk");
    navigator_.press(230, field_y);  // past the end
    frame();
    navigator_.backspace();
    EXPECT_EQ(navigator_.filter(), "ris");
    navigator_.text_input("\xC3\xA9");
    navigator_.backspace();
    EXPECT_EQ(navigator_.filter(), "ris");

    // A text longer than the field scrolls to keep the caret in view: the field's left edge then
    // stands over a later character than the first.
    EXPECT_TRUE(navigator_.clear_filter());
    for (int letter = 0; letter < 60; ++letter) navigator_.text_input("w");
    frame();
    navigator_.press(11, field_y);
    frame();
    navigator_.text_input("x");
    const std::size_t at = navigator_.filter().find('x');
    EXPECT_GT(at, 10u);
    EXPECT_LT(at, 60u);
}

TEST_F(NavigatorTest, ADragInTheFilterSelectsAndTypingOrBackspaceReplacesTheSelection) {
    const float field_y = 20;
    navigator_.press(100, field_y);
    for (char c : std::string("riskfx")) navigator_.text_input(std::string(1, c));
    navigator_.release(100, field_y);
    frame();
    // From before the first letter to past the end: everything is selected, and a letter replaces it.
    navigator_.press(11, field_y);
    navigator_.drag_filter(230);
    frame();
    EXPECT_EQ(navigator_.filter_selection(), (std::pair<std::size_t, std::size_t>{0, 6}));
    navigator_.release(230, field_y);
    navigator_.drag_filter(11);  // the press ended: a move selects nothing more
    navigator_.text_input("q");
    EXPECT_EQ(navigator_.filter(), "q");
    EXPECT_EQ(navigator_.filter_selection(), (std::pair<std::size_t, std::size_t>{1, 1}));

    // Dragged back from the end towards the start, the selection runs the other way; Backspace
    // removes it, and a press without a drag selects nothing.
    for (char c : std::string("risk")) navigator_.text_input(std::string(1, c));
    frame();
    navigator_.press(230, field_y);
    navigator_.drag_filter(11);
    navigator_.backspace();  // before the next frame: the drag is placed first
    EXPECT_EQ(navigator_.filter(), "");
    navigator_.release(11, field_y);
    navigator_.text_input("ab");
    navigator_.press(230, field_y);
    frame();
    EXPECT_EQ(navigator_.filter_selection().first, navigator_.filter_selection().second);
}

}  // namespace
}  // namespace velmar::explorer_view
