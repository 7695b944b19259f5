// The in-scene dashboard browser as the App reaches it: the rows the persistence host makes of the
// mock store's listing, with the schematics its preview loads bring, the keys the window
// translators feed it, and its sheet over the ring.
#include <gtest/gtest.h>

#include "app/velmar_client/persist/root_browser.hpp"
#include "app/velmar_client/tests/browser_layer_paint.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/tests/persist_host_fixture.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

std::shared_ptr<platform::FontSystem> unowned_fonts() {
    return std::shared_ptr<platform::FontSystem>(&ui_paint::testing_fonts::fonts(), [](platform::FontSystem*) {});
}

class RootBrowserTest : public PersistHostTest {
protected:
    // The browser opens over the booted mock host; each listed row is highlighted once, so its
    // preview load lands and the row has its schematic, as the pump's browser sync would.
    RootBrowserTest() : root(unowned_fonts(), std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build())) {
        boot();
        host_->set_browser_open(true);
        pump();
        const std::vector<dashboard_browser::BrowserRow> rows =
            host_->take_browser_rows(nullptr).value_or(std::vector<dashboard_browser::BrowserRow>{});
        for (const dashboard_browser::BrowserRow& row : rows) {
            host_->set_wanted_preview(std::pair{row.id, dashboard_persist::VersionRef::latest()});
            pump();
            pump();
        }
        host_->set_wanted_preview(std::nullopt);
        root.browser().set_rows(host_->take_browser_rows(nullptr).value_or(rows));
        root.set_open(true);
        root.advance(1.0f);
    }
    bool key(std::string_view name, bool shift = false, bool control = false) {
        return browser_key(root, key_event_from_name(name, true, false), shift, control);
    }
    RootBrowser root;
};

TEST_F(RootBrowserTest, ListsWhatTheMockUserMayReadWithTheirLayouts) {
    const auto& rows = root.browser().rows();
    ASSERT_EQ(rows.size(), 4u);  // the other user's private draft is not listed
    for (const dashboard_browser::BrowserRow& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_TRUE(std::holds_alternative<dashboard_browser::PreviewShape>(row.preview));
        EXPECT_EQ(row.mine, row.id == "d-1" || row.id == "d-2");  // the mock user owns these
    }
    const BrowserLayerPaint layer = paint_browser_layer(root, 1600, 900);
    EXPECT_FALSE(layer.painter.vertices.empty());
    EXPECT_FALSE(layer.records.text_runs.empty() && layer.records.labels.empty());
}

TEST_F(RootBrowserTest, WindowKeysReachTheBrowser) {
    dashboard_browser::Browser& browser = root.browser();
    EXPECT_FALSE(key("Down"));
    EXPECT_EQ(browser.selected(), "d-2");  // "FX Desk" leads the own rows
    EXPECT_FALSE(key("Return"));
    ASSERT_EQ(browser.commands().size(), 1u);
    EXPECT_EQ(browser.commands().front().kind, dashboard_browser::BrowserCommand::Kind::kOpen);
    root.type_text("risk");
    browser.move_selection(0);
    EXPECT_EQ(browser.query(), "risk");
    EXPECT_FALSE(key("a", false, true));  // select all, then the typed text replaces it
    root.type_text("flow");
    browser.move_selection(0);
    EXPECT_EQ(browser.query(), "flow");

    browser.set_versions_open(true);
    EXPECT_FALSE(key("Escape"));  // collapses the versions
    EXPECT_TRUE(root.is_open());
    EXPECT_TRUE(key("Escape"));  // asks to close
    EXPECT_FALSE(root.is_open());
    EXPECT_FALSE(root.take_drag());
}

}  // namespace
}  // namespace velmar::velmar_client
