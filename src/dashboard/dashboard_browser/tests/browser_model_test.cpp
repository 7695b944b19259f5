// Rows, filter, sort, selection and the versions requests of the dashboard browser.
#include <gtest/gtest.h>

#include "dashboard/dashboard_browser/browser.hpp"
#include "dashboard/dashboard_browser/tests/browser_fixture.hpp"

namespace velmar::dashboard_browser {
namespace {

using testing_browser::OpenBrowser;
using Kind = BrowserCommand::Kind;

TEST(BrowserModel, SortsByNameThenGroupsInTheTable) {
    OpenBrowser f;
    EXPECT_EQ(f.ids(), (std::vector<std::string>{"d-alpha", "d-book", "d-credit", "d-fx", "d-rates"}));
    const table::TreeArena* tree = f.browser.list().rows();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->children(table::kRootNode).size(), 2u);
    EXPECT_EQ(tree->path_of(tree->children(table::kRootNode)[0]), "Yours");
    EXPECT_EQ(tree->path_of(tree->children(table::kRootNode)[1]), "Shared with you");
    EXPECT_TRUE(tree->row_by_path(Browser::selection_key(true, "d-book")).has_value());
}
}  // namespace
}  // namespace velmar::dashboard_browser
