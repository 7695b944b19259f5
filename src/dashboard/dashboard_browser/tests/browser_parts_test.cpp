// The places the browser reports for its versions pane (the toggle, the version rows in view and
// "Restore") are where a press acts on them, also once the list has scrolled.
#include <gtest/gtest.h>

#include <vector>

#include "dashboard/dashboard_browser/tests/browser_fixture.hpp"

namespace velmar::dashboard_browser {
namespace {

using testing_browser::kHost;
using testing_browser::OpenBrowser;

// The versions are numbered 1 up to `count` in ascending order, so history(3) gives 1, 2, 3. The
// tests expect the rows the other way round, which shows that the browser does the ordering.
std::vector<dashboard_persist::VersionInfo> history(std::uint32_t count) {
    std::vector<dashboard_persist::VersionInfo> versions;
    for (std::uint32_t number = 1; number <= count; ++number) versions.push_back({"me", 0, number});
    return versions;
}

std::vector<std::uint32_t> numbers(const std::vector<std::pair<std::uint32_t, Rect>>& rows) {
    std::vector<std::uint32_t> out;
    for (const auto& [number, rect] : rows) out.push_back(number);
    return out;
}

TEST(BrowserParts, TheVersionsPartsAnswerWhereTheyAreReported) {
    OpenBrowser f;
    f.browser.select_id("d-book");
    f.placed();
    EXPECT_TRUE(f.browser.version_rows().empty()) << "a collapsed pane shows no rows";
    EXPECT_EQ(f.browser.restore_rect().width, 0.0f);

    f.click_centre(f.browser.versions_toggle());
    EXPECT_TRUE(f.browser.versions_open());
    // Empties the commands queued so far, so that the last drain of the test can be compared with
    // exactly one restore command.
    f.drain();
    f.browser.deliver_versions("d-book", history(3));
    f.browser.tick(1.0f);
    f.placed();
    const auto rows = f.browser.version_rows();
    // An ASSERT, since rows[2] is read next and a shorter list would be indexed past its end.
    ASSERT_EQ(numbers(rows), (std::vector<std::uint32_t>{3, 2, 1}));

    f.click_centre(rows[2].second);
    EXPECT_EQ(f.browser.picked_version(), 1u);
    f.placed();
    ASSERT_TRUE(f.browser.restore_enabled());
    ASSERT_GT(f.browser.restore_rect().width, 0.0f);
    f.click_centre(f.browser.restore_rect());
    EXPECT_EQ(f.drain(), (std::vector<BrowserCommand>{{BrowserCommand::Kind::kRestore, "d-book", 1}}));
}

TEST(BrowserParts, ScrolledVersionRowsStandWhereTheListDrawsThem) {
    OpenBrowser f;
    f.browser.select_id("d-book");
    f.browser.set_versions_open(true);
    // The list has to be longer than the pane shows, or the wheel below could not move it.
    f.browser.deliver_versions("d-book", history(40));
    f.browser.tick(1.0f);
    f.placed();
    const auto before = f.browser.version_rows();
    ASSERT_FALSE(before.empty());
    const Rect& first = before.front().second;
    ASSERT_TRUE(f.browser.wheel(kHost, first.x + 10.0f, first.y + 5.0f, -2.0f));
    f.placed();
    // Read again after the wheel: the rectangles in `before` belong to the unscrolled list.
    const auto after = f.browser.version_rows();
    ASSERT_FALSE(after.empty());
    // Numbers fall down the list, so scrolling towards its end puts a lower number first.
    EXPECT_LT(after.front().first, before.front().first) << "the wheel moved the list";
    // The first, middle and last rows in view: nine rows give 0, 4 and 8. The size() - 1 needs the
    // non-empty check above.
    for (std::size_t at : {std::size_t{0}, after.size() / 2, after.size() - 1}) {
        SCOPED_TRACE(testing::Message() << "v" << after[at].first);
        f.click_centre(after[at].second);
        EXPECT_EQ(f.browser.picked_version(), after[at].first);
    }
}

}  // namespace
}  // namespace velmar::dashboard_browser
