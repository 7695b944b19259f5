/*
 * Exercises Navigator as a user would, with presses, double clicks and typed text at fixed points
 * of a pane 240 wide and 600 high. Input changes the state, and the tests run a frame through
 * update before they read the rows again. Without a worker pool one update is enough; with one the
 * rows come from a job, so the tests keep calling update until they arrive. Row keys depend on the
 * grouping, so the selected asset's key changes along with it.
 */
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

using testing_explorer::nav_labels;
using ui_paint::testing_fonts::fonts;

// Rows start at 60 with the default metrics, 24 high.
float nav_row_y(int row) { return 60.0f + 24.0f * static_cast<float>(row) + 12.0f; }

// Gives each test a navigator with items and a first frame already run. No pool is set here, so
// the rows are ready as soon as SetUp returns.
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
    // Row 4 is Pricer, with its middle at 60 + 96 + 12 = 168. The id comes back from the press
    // itself, before any release.
    EXPECT_EQ(navigator_.press(40, nav_row_y(4), fonts()), "role/pricer");
    navigator_.release(40, nav_row_y(4));
    EXPECT_EQ(navigator_.press(40, nav_row_y(3), fonts()), std::nullopt);  // the Roles folder
    navigator_.release(40, nav_row_y(3));
    // The fold shows in the rows only after another update.
    frame();
    EXPECT_EQ(nav_labels(navigator_), (std::vector<std::string>{"Library", "Agents", "Trading desk", "Roles", "Skills",
                                                                 "Curve building", "FX rates"}));
    // Roles keeps row 3, since folding removes rows below it. The target names the folder by its
    // path with slashes, not by the row key with its separator.
    EXPECT_EQ(navigator_.double_click(40, nav_row_y(3)), (NavTarget{true, "Library/Roles"}));
    // Row 40 would lie at 1032, below both the last row and the pane, so there is no target.
    EXPECT_EQ(navigator_.double_click(40, nav_row_y(40)), std::nullopt);
}

TEST_F(NavigatorTest, LevelButtonsAndGroupingRevealTheSelection) {
    navigator_.reveal("role/risk");
    // Collapse the deepest open level, then the next: only the top level shows.
    for (int click = 0; click < 2; ++click) {
        // The buttons sit at y 44, above the rows, which start at 60. The first click folds
        // Agents, Roles and Skills, the second folds Library.
        navigator_.press(16, 44, fonts());
        navigator_.release(16, 44);
        frame();
    }
    EXPECT_EQ(nav_labels(navigator_), (std::vector<std::string>{"Library", "FX rates"}));
    navigator_.press(40, 44, fonts());  // expand one level
    navigator_.release(40, 44);
    frame();
    // Opening one level shows Library's folders but leaves them folded, so no asset inside them is
    // listed.
    EXPECT_EQ(nav_labels(navigator_), (std::vector<std::string>{"Library", "Agents", "Roles", "Skills", "FX rates"}));

    // Group by kind: every group starts collapsed, then the selected asset's group opens.
    navigator_.press(224, 44, fonts());
    navigator_.release(224, 44);
    frame();
    EXPECT_EQ(navigator_.mode(), NavMode::kKinds);
    EXPECT_EQ(nav_labels(navigator_), (std::vector<std::string>{"Agent", "Role", "Pricer", "Risk officer", "Skill", "Other"}));
    // The key is rebuilt for the new grouping: the group's name, the separator, then the asset's
    // id, with no folder in it.
    EXPECT_EQ(navigator_.selected_key(), "Role\x1Frole/risk");
}

TEST_F(NavigatorTest, FilterMatchesFolderAndTitleTogetherOnThePool) {
    std::atomic<int> wakes{0};
    navigator_.set_jobs(ui_shell::WorkerPool::start(1, "nav-test", [&] { ++wakes; }));
    // The text goes in one character at a time, as typing would. "roles/RI" spans the end of the
    // folder and the start of the title, so it fits Risk officer but not Pricer.
    for (char c : std::string("roles/RI")) navigator_.text_input(std::string(1, c), fonts());
    frame();
    // A finished job reaches the rows through update, so the condition runs a frame before it
    // looks.
    test_support::wait_until([&] {
        frame();
        return nav_labels(navigator_).size() == 3;
    });
    EXPECT_EQ(nav_labels(navigator_), (std::vector<std::string>{"Library", "Roles", "Risk officer"}));
    EXPECT_GE(wakes.load(), 1);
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
        // The pool is set before the items, so the very first rows come from a job as well and
        // have to be waited for.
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

        navigator.press(224, 44, fonts());  // the "tag" button
        navigator.release(224, 44);
        std::vector<std::vector<std::string>> shown;  // each grouping by kind that a frame showed
        ASSERT_TRUE(test_support::wait_until([&] {
            frame();
            std::vector<std::string> labels = nav_labels(navigator);
            // Old folder rows may stay up while the job runs. They start with Library, which is
            // how they are told from the new grouping.
            if (labels.empty() || labels.front() == "Library") return false;  // still the folders
            // A list is stored when it differs from the last one, so repeated frames with the same
            // rows count once.
            if (shown.empty() || shown.back() != labels) shown.push_back(std::move(labels));
            return shown.back() == expected;
        }));
        // Exactly one entry may be recorded. Had the tree shown expanded for a frame before
        // collapsing, that list would stand in front of the expected one.
        EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{expected}));
        EXPECT_EQ(navigator.selected_key(), selected ? std::optional<std::string>("Role\x1F" + *selected) : std::nullopt);
    }
}

}  // namespace
}  // namespace velmar::explorer_view
