// The in-scene dashboard browser as the App reaches it: the mock store's rows with their
// schematics, the keys the window translators feed it, and its sheet over the ring.
#include <gtest/gtest.h>

#include "app/velmar_client/persist/root_browser.hpp"
#include "app/velmar_client/persist/browser_rows.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "dashboard/dashboard_gfx/sheet/sheet_layer.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

std::shared_ptr<platform::FontSystem> unowned_fonts() {
    return std::shared_ptr<platform::FontSystem>(&ui_paint::testing_fonts::fonts(), [](platform::FontSystem*) {});
}

// The browser's rows for the mock store's user: every dashboard they may read, in store order,
// each with its schematic (the stored layouts are at hand).
std::vector<dashboard_browser::BrowserRow> seeded_browser_rows(const dashboard_persist::MockStore& store) {
    std::vector<dashboard_persist::DashboardSummary> listing;
    for (dashboard_persist::DashboardSummary& summary : store.store().summaries())
        if (summary.owner == store.principal() || summary.visibility != dashboard_persist::Visibility::kPrivate)
            listing.push_back(std::move(summary));
    BrowserRowsContext context;
    context.listing = listing;
    context.user_id = store.principal();
    std::vector<dashboard_browser::BrowserRow> rows;
    build_browser_rows(context, rows);
    for (dashboard_browser::BrowserRow& row : rows)
        for (const dashboard_persist::StoredDoc& doc : store.store().docs)
            if (doc.id == row.id && !doc.versions.empty() && doc.versions.back().doc.root)
                row.preview = PreviewShape{LayoutShape::of(*doc.versions.back().doc.root)};
    return rows;
}

struct RootBrowserRig {
    RootBrowserRig() : root(unowned_fonts(), std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build())) {
        root.browser().set_rows(seeded_browser_rows(dashboard_persist::seed_corpus()));
        root.set_open(true);
        root.advance(1.0f);
    }
    bool key(std::string_view name, bool shift = false, bool control = false) {
        return browser_key(root, key_event_from_name(name, true, false), shift, control);
    }
    RootBrowser root;
};

TEST(RootBrowserTest, ListsWhatTheMockUserMayReadWithTheirLayouts) {
    RootBrowserRig rig;
    const auto& rows = rig.root.browser().rows();
    ASSERT_EQ(rows.size(), 4u);  // the other user's private draft is not listed
    for (const dashboard_browser::BrowserRow& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_TRUE(std::holds_alternative<dashboard_browser::PreviewShape>(row.preview));
        EXPECT_EQ(row.mine, row.id == "d-1" || row.id == "d-2");  // the mock user owns these
    }
    const auto sheet = rig.root.sheet(1600, 900, 1.0f);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->over_stage);
    EXPECT_FALSE(sheet->rects_below.empty());
    EXPECT_FALSE(sheet->ops_below.glyphs.empty());
}

TEST(RootBrowserTest, WindowKeysReachTheBrowser) {
    RootBrowserRig rig;
    dashboard_browser::Browser& browser = rig.root.browser();
    EXPECT_FALSE(rig.key("Down"));
    EXPECT_EQ(browser.selected(), "d-2");  // "FX Desk" leads the own rows
    EXPECT_FALSE(rig.key("Return"));
    ASSERT_EQ(browser.commands().size(), 1u);
    EXPECT_EQ(browser.commands().front().kind, dashboard_browser::BrowserCommand::Kind::kOpen);
    rig.root.type_text("risk");
    browser.move_selection(0);
    EXPECT_EQ(browser.query(), "risk");
    EXPECT_FALSE(rig.key("a", false, true));  // select all, then the typed text replaces it
    rig.root.type_text("flow");
    browser.move_selection(0);
    EXPECT_EQ(browser.query(), "flow");

    browser.set_versions_open(true);
    EXPECT_FALSE(rig.key("Escape"));  // collapses the versions
    EXPECT_TRUE(rig.root.is_open());
    EXPECT_TRUE(rig.key("Escape"));  // asks to close
    EXPECT_FALSE(rig.root.is_open());
    EXPECT_FALSE(rig.root.take_drag());
}

}  // namespace
}  // namespace velmar::velmar_client
