// The data-view pane kinds and the walks over hosted tabs: what the registry builds by type id,
// the "+" button's numbering, and which tabs each walk touches.
#include <gtest/gtest.h>

#include "app/velmar_client/dvtab/pane_kinds.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "app/velmar_client/windows/gallery.hpp"
#include "dataview/dataview/model/labels.hpp"
#include "dataview/dataview_feed/commands.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client {
namespace {

using OtherKindTab = testing_dvtab::ListedHubTab;

// The default null pool suits tests that do not exercise pooled builds. Apart from the icons,
// every tab service is left empty, so a test that cares about feed names has to supply its own.
DataViewKindServices kind_services(std::shared_ptr<ui_shell::WorkerPool> pool = nullptr) {
    return DataViewKindServices{
        .tab = DvTabServices{.theme = {}, .icons = testing_dvtab::tab_icons(), .feed_names = {}, .clock_ms = {}},
        .pool = std::move(pool)};
}

// Plays the host's part: it owns the components and hands each one to the visitor in insertion
// order. There is no early stop, so a visitor that wants a single tab must itself pass over the
// rest. Both the component and its as_any() result are dereferenced, so neither may be null.
struct VisitedTabs {
    std::vector<std::pair<std::string, std::unique_ptr<tabpane::Component>>> tabs;
    void walk(const TabVisitor& visitor) {
        for (auto& [instance, component] : tabs) visitor(instance, *component->as_any());
    }
    // The index counts all tabs, not just data-view ones. After hub_then_two_views, 1 and 2 are
    // valid, while 0 is the hub tab, for which as_dv_tab gives null and this would dereference it.
    DvTab& dv(std::size_t index) { return *as_dv_tab(*tabs[index].second); }
};

// A hub tab first, then two data-view tabs.
VisitedTabs hub_then_two_views() {
    // The hub goes first so that a visitor which blindly took the first tab would be caught.
    VisitedTabs visited;
    visited.tabs.emplace_back("hub-1", std::make_unique<OtherKindTab>("hub-1"));
    for (const char* instance : {"t-a", "t-b"}) {
        // Opened without a configuration, so both tabs start with no feed; the fed() checks in the
        // tests below depend on that.
        visited.tabs.emplace_back(instance, DvTab::open(instance, "dataview.v1", std::nullopt, kind_services().tab,
                                                        ui_paint::testing_fonts::fonts()));
    }
    return visited;
}

TEST(DataViewKinds, TheRegistryBuildsBothKindsFromOneConfigurationAndRecordsTheirOwnTypeId) {
    tabpane::ComponentRegistry kinds;
    register_pane_kinds(kinds, kind_services(),
                        [](ui_paint::FontSystem&, const tabpane::TabStyle&, std::string_view id, tabpane::SavedHalf) {
                            return std::make_unique<OtherKindTab>(std::string(id));
                        });
    // Fatal on purpose: the indexed reads that follow would run past the end of a shorter list.
    ASSERT_EQ(kinds.entries().size(), 3u);
    EXPECT_EQ(kinds.entries()[0].label, "Data view");
    EXPECT_EQ(kinds.entries()[1].type_id, "hub.v1");
    EXPECT_EQ(kinds.entries()[2].label, "Table (as data view)");

    const auto config = std::make_shared<const std::string>(testing_dvtab::positions_config());
    const tabpane::TabStyle style{};
    for (const char* type : {"dataview.v1", "table.v1"}) {
        SCOPED_TRACE(type);
        std::unique_ptr<tabpane::Component> made =
            kinds.create(type, "t-9", config, style, ui_paint::testing_fonts::fonts());
        DvTab* tab = as_dv_tab(*made);
        ASSERT_NE(tab, nullptr);
        // The tab reports the type id it was created under, so a tab made as "table.v1" does not
        // turn into "dataview.v1" when it is saved.
        EXPECT_EQ(made->describe(), (tabpane::Description{type, "t-9"}));
        // Both sides are decoded before comparing, so a difference in spelling between the two
        // texts does not matter here, only what they mean.
        EXPECT_EQ(dataview_pane::decode_config(*made->config_half()), dataview_pane::decode_config(*config));
    }
    // For a component of another kind as_dv_tab answers null instead of failing, and that is how a
    // walk can tell which tabs to leave alone.
    EXPECT_EQ(as_dv_tab(*kinds.create("hub.v1", "h", nullptr, style, ui_paint::testing_fonts::fonts())), nullptr);
}

TEST(DataViewKinds, ATabOpenedOnThePoolWritesBackItsStoredTextUntilTheUserChangesIt) {
    auto pool = ui_shell::WorkerPool::start(1, "dvtab-kinds-stored", [] {});
    tabpane::ComponentRegistry kinds;
    register_pane_kinds(kinds, kind_services(pool),
                        [](ui_paint::FontSystem&, const tabpane::TabStyle&, std::string_view id, tabpane::SavedHalf) {
                            return std::make_unique<OtherKindTab>(std::string(id));
                        });
    // Spelled with spaces, as another build may have written it: the tab's own encoding differs.
    const std::string stored = " " + testing_dvtab::positions_config() + " ";
    std::unique_ptr<tabpane::Component> made = kinds.create(
        "dataview.v1", "t-9", std::make_shared<const std::string>(stored), tabpane::TabStyle{}, ui_paint::testing_fonts::fonts());
    DvTab* tab = as_dv_tab(*made);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(made->config_half());
    EXPECT_EQ(*made->config_half(), stored) << "opening on the pool changes nothing the user set";
    // The flag decides, not the pool: with false the tab goes inline even though a live pool is
    // passed along.
    pool_switch_visitor(false, pool)("t-9", *tab);
    EXPECT_EQ(*made->config_half(), stored) << "nor does going inline";
    // Setting a source is a change by the user, so from here the tab encodes its own configuration
    // instead of handing back the stored text.
    tab->set_source(dataview_pane::FeedSource{dataview::FeedAddress::make("c", "t"), {}});
    EXPECT_NE(*made->config_half(), stored) << "a new source is the tab's own text";
}

TEST(DataViewKinds, ThePlusButtonNumbersItsTabsFromOne) {
    tabpane::NewTabFactory make = new_dataview_tab(kind_services(), 0xabc);
    const tabpane::TabStyle style{};
    std::vector<tabpane::Tab> made;
    // Nothing passed in says which tab this is, so the factory keeps the count between calls. The
    // seed 0xabc shows up in hexadecimal: the third call gives title "P3" and instance "t-abc-3".
    for (int count = 0; count < 3; ++count) made.push_back(make(ui_paint::testing_fonts::fonts(), style));
    EXPECT_EQ(made[0].title, "P1");
    EXPECT_EQ(made[2].title, "P3");
    EXPECT_EQ(made[2].component->describe(), (tabpane::Description{"dataview.v1", "t-abc-3"}));
    EXPECT_FALSE(made[0].component->config_half()) << "a new tab stores no source";
}

TEST(DataViewKinds, ApplyingAConfigurationTakesTheFirstDataViewTabOnly) {
    VisitedTabs visited = hub_then_two_views();
    // Filled through a reference by the visitor, so it has to outlive the walk. The walk still
    // reaches t-b after t-a has accepted, and the visitor must then leave t-b unfed.
    std::optional<std::string> taken;
    const dataview_pane::DvtabConfig feed{dataview_pane::FeedSource{dataview::FeedAddress::make("c", "t"), {}}};
    visited.walk(apply_config_visitor(feed, taken));
    EXPECT_EQ(taken, "t-a");
    EXPECT_TRUE(visited.dv(1).fed());
    EXPECT_FALSE(visited.dv(2).fed());

    // With no data-view tab to accept the configuration the result stays empty, which is how a
    // caller learns that nothing took it.
    VisitedTabs hubs_only;
    hubs_only.tabs.emplace_back("hub-1", std::make_unique<OtherKindTab>("hub-1"));
    std::optional<std::string> none;
    hubs_only.walk(apply_config_visitor(feed, none));
    EXPECT_FALSE(none);
}

TEST(DataViewKinds, RepointingFindsOnlyTheDataViewTabWithThatId) {
    struct Case {
        const char* wanted;
        bool done;
    };
    // One case matches a data-view tab, one matches an id whose tab is of the wrong kind, and one
    // matches no tab at all.
    for (const Case c : {Case{"t-b", true}, Case{"hub-1", false}, Case{"t-gone", false}}) {
        SCOPED_TRACE(c.wanted);
        // Built anew for each case, because a successful repoint leaves t-b fed and would spoil
        // the next case's checks.
        VisitedTabs visited = hub_then_two_views();
        bool done = false;
        visited.walk(repoint_tab_visitor(c.wanted, dataview::FeedAddress::make("markets", "fx"), done));
        EXPECT_EQ(done, c.done);
        EXPECT_FALSE(visited.dv(1).fed());
        EXPECT_EQ(visited.dv(2).fed(), c.done);
        if (c.done) EXPECT_EQ(visited.dv(2).feed_card_info().address, dataview::FeedAddress::make("markets", "fx"));
    }
}

TEST(DataViewKinds, ThePoolSwitchMovesEveryDataViewTabOnAndOffThePool) {
    auto pool = ui_shell::WorkerPool::start(1, "dvtab-kinds-test", [] {});
    VisitedTabs visited = hub_then_two_views();
    for (DvTab* tab : {&visited.dv(1), &visited.dv(2)}) tab->adopt_spec(testing_dvtab::positions_view());

    // Switched on without a pool: still inline, so a build is never left waiting.
    visited.walk(pool_switch_visitor(true, nullptr));
    for (DvTab* tab : {&visited.dv(1), &visited.dv(2)}) EXPECT_FALSE(tab->on_pool());
    visited.walk(pool_switch_visitor(true, pool));
    for (DvTab* tab : {&visited.dv(1), &visited.dv(2)}) EXPECT_TRUE(tab->on_pool());
    visited.walk(pool_switch_visitor(false, pool));
    for (DvTab* tab : {&visited.dv(1), &visited.dv(2)}) EXPECT_FALSE(tab->on_pool());
}

// Copies the specifications out of the waiting submit commands, in queue order, skipping other
// command forms. The outbox is only read, not emptied, so whatever was queued earlier is counted
// too.
std::vector<dataview::DataViewSpec> queued_submits(DvTab& tab) {
    std::vector<dataview::DataViewSpec> specs;
    for (const dataview_feed::DataCommand& command : tab.adapter().data_outbox())
        if (const auto* submit = std::get_if<dataview_feed::DataCommand::Submit>(&command.form))
            specs.push_back(submit->spec);
    return specs;
}

TEST(DataViewKinds, ThePoolSwitchAsksForAViewsOwnSpecificationAgainWithItsHeaderSorts) {
    auto pool = ui_shell::WorkerPool::start(1, "dvtab-kinds-resubmit", [] {});
    testing_dvtab::ServedTab served(testing_dvtab::positions_config());
    // The answer must have arrived before the next line, which dereferences answer_spec().
    served.serve();
    const std::string label(dataview::field_label(served.tab->adapter().answer_spec()->columns.front()));
    served.tab->adapter().sort_by_header(label, false);
    // Serves the request the header sort caused, so that the single submit expected in the loop is
    // the switch's own.
    served.serve();
    ASSERT_EQ(served.tab->adapter().sort_overrides().size(), 1u);
    // A copy, so the comparison after the switch is against the sorts as they were before it.
    const std::vector<dataview::SortOverride> sorts = served.tab->adapter().sort_overrides();

    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "onto the pool" : "off the pool");
        const std::uint64_t generation = served.tab->adapter().generation();
        pool_switch_visitor(on, pool)(served.tab->instance_id(), *served.tab);
        EXPECT_EQ(served.tab->adapter().generation(), generation + 1);
        EXPECT_EQ(served.tab->adapter().sort_overrides(), sorts) << "the user's header sort stays";
        const std::vector<dataview::DataViewSpec> asked = queued_submits(*served.tab);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked.front().columns.front().sort_order.has_value()) << "the sort is folded into the request";
        served.serve();
        // The build may be there at once or may still have to land from the worker, so land_jobs
        // is polled only when no build is current. Waiting here also settles the first round
        // before the second begins.
        ASSERT_TRUE(served.tab->pane().current_build() != nullptr ||
                    test_support::wait_until([&] { return served.tab->land_jobs(); }));
    }
}

TEST(DataViewKinds, ThePoolSwitchLeavesAFollowedFeedFollowed) {
    auto pool = ui_shell::WorkerPool::start(1, "dvtab-kinds-followed", [] {});
    VisitedTabs visited = hub_then_two_views();
    visited.dv(1).set_source(dataview_pane::FeedSource{dataview::FeedAddress::make("c", "t"), {}});
    DvTab& fed = visited.dv(1);
    // Following the feed may have queued commands of its own; clearing both outboxes makes the
    // emptiness checks below speak for the switch alone.
    fed.adapter().data_outbox().clear();
    fed.adapter().feed_outbox().clear();
    for (const bool on : {true, false}) {
        visited.walk(pool_switch_visitor(on, pool));
        EXPECT_TRUE(fed.fed());
        EXPECT_TRUE(queued_submits(fed).empty());
        EXPECT_TRUE(fed.adapter().feed_outbox().empty()) << "no unfollow";
    }
}

TEST(DataViewKinds, TheTabsFeedNamesComeFromTheAppsCatalogueAsItIsRefreshed) {
    auto catalogue = std::make_shared<FeedCatalogue>();
    // Taken before the refresh on purpose: the lookup reads the shared catalogue at each call, so
    // the same function object sees names that arrive later.
    const auto names = catalogue_feed_names(catalogue);
    const auto fx = dataview::FeedAddress::make("markets", "fx");
    EXPECT_FALSE(names(fx).display_name);
    catalogue->refresh({{{"markets", "Markets desk"}}, {{"markets", "fx", "FX", "spot rates by desk"}}});
    // The display name comes from the "markets" entry in the first list, not from the feed's own
    // "FX"; the detail comes from the feed's entry.
    EXPECT_EQ(names(fx).display_name, "Markets desk");
    EXPECT_EQ(names(fx).detail, "spot rates by desk");
    EXPECT_FALSE(names(dataview::FeedAddress::make("markets", "rates")).detail);
    // Without a catalogue the result is an empty function, so it has to be tested before it is
    // called.
    EXPECT_FALSE(catalogue_feed_names(nullptr));
}

TEST(GallerySample, DaysGiveTheirNoonTextOffsetAndEveryThirdDayFlag) {
    constexpr std::tuple<std::uint32_t, const char*, std::uint64_t, bool> kCases[] = {
        {9, "2026-08-09 12:00", 777'600'000, true},
        {10, "2026-08-10 12:00", 864'000'000, false},
        {1, "2026-08-01 12:00", 86'400'000, false},
    };
    for (auto [day, text, offset, third] : kCases) {
        SCOPED_TRACE(day);
        const SampleRow row = gallery_sample_row("g-1x", "Risk", "Tamsorin", "note", day, 1, true, {});
        EXPECT_EQ(row.modified_text, text);
        // The offset is the day number times 86,400,000 milliseconds: day 9 gives 777,600,000. The
        // flag holds for day 9, which divides by three, and not for 10 or 1.
        EXPECT_EQ(row.modified_offset, offset);
        EXPECT_EQ(row.every_third_day, third);
        EXPECT_EQ(row.id, "g-1");
        EXPECT_EQ(row.tag, 1);
        EXPECT_FALSE(row.seen);
        // The two rows differ in id, title, note, day and tag, yet share an avatar, so it does not
        // depend on those.
        EXPECT_EQ(row.avatar, gallery_sample_row("g-2", "", "Tamsorin", "", 2, 0, false, {}).avatar);
    }
    // The drawer's rows: seven, the long title kept whole for the drawer to elide, g-2 without a note.
    const std::vector<dashboard_browser::BrowserRow> rows = gallery_sample_rows();
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].modified_text, "2026-08-09 12:00");
    // The text and the millisecond value are separate fields that must name the same minute, in
    // UTC.
    EXPECT_EQ(rows[0].modified_text, dashboard_browser::utc_minute_text(rows[0].modified_ms));
    EXPECT_TRUE(rows[1].detail.empty());
    EXPECT_TRUE(rows[0].mine && rows[0].shared && !rows[3].mine);
}

}  // namespace
}  // namespace velmar::velmar_client
