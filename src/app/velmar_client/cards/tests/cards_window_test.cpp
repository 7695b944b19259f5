// The window's card host glue: the tabs' copy and paste asks reach the clipboard, Publish and Open
// in Studio › Wire are filed with the host for the App, and what fails is said and handed back for
// the user rather than dropped.
#include <gtest/gtest.h>

#include "app/velmar_client/cards/window_cards.hpp"
#include "app/velmar_client/persist/records.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"

using namespace velmar;
using namespace velmar::velmar_client;

namespace {

using Kind = dataview_pane::PaneAction::Kind;
using Request = configure::HostRequest::Kind;

// Builds an ask with a pane action and an empty host request, the reverse of the asks the publish
// test writes out. The tab id is fixed, so only the panel id decides whether the ask finds its
// tab.
DashboardTabAsk action_ask(std::uint64_t panel, Kind kind) {
    return DashboardTabAsk{panel, "t-pos", DvTab::HostAsk{dataview_pane::PaneAction{.kind = kind}, {}}};
}

// One offline position view answered, on its own dashboard.
class TabAsks : public testing::Test {
protected:
    TabAsks() {
        // The members are constructed before this body runs, so the dashboards, hub and service
        // are ready here. Repeated pumps let the view's request go out and its answer come back
        // before a test starts.
        for (int pump = 0; pump < 8; ++pump) serve_dashboard_tabs(panels, hub, service);
    }
    // Looks the tab up on each call instead of keeping a pointer, so it reads whatever the panel
    // holds now. The first dashboard must hold 't-pos'.
    DvTab& tab() {
        DvTab* found = nullptr;
        visit_panel_dvtab(panels, panel(), "t-pos", [&](DvTab& tab) { found = &tab; });
        return *found;
    }
    std::uint64_t panel() const { return panels.front().id; }
    // Wraps one ask as the batch that serve_tab_asks takes. It uses the fixture's services as they
    // stand at the call, so a test changes them beforehand; notices pile up until a test clears
    // them.
    void serve(DashboardTabAsk ask) {
        std::vector<DashboardTabAsk> asks;
        asks.push_back(std::move(ask));
        serve_tab_asks(asks, panels, host, services, notices);
    }

    std::vector<dashboard_view::Panel> panels = testing_dvtab::position_dashboards({"t-pos"});
    velmar_dataview::MockService service{"20260913"};
    dataview_feed::DataViewHub hub;
    DvHost host{testing_dvtab::client_kinds(), 1};
    std::vector<std::string> put, said, notices;
    std::optional<std::string> clipboard;
    // The callbacks capture the fixture and read its members when called, so a test can set the
    // clipboard later without building the services again.
    TabAskServices services{.put_text = [this](std::string_view text) -> std::expected<void, ClipboardError> {
                                put.emplace_back(text);
                                return {};
                            },
                            .get_text = [this] { return clipboard; },
                            .say = [this](std::string_view line) { said.emplace_back(line); }};
};

}  // namespace

TEST_F(TabAsks, CopiesReachTheClipboardAndAFailedCopyIsShown) {
    struct Case {
        const char* name;
        Kind kind;
        bool clipboard_fails;
        bool open;  // false: a dashboard that is not open
        bool copied;
        // The service's error text ends the notice: "no display" gives "Copying the view as CSV
        // failed: no display."
        const char* notice;  // empty: none
    };
    const Case cases[] = {
        {"csv", Kind::kCopyCsv, false, true, true, ""},
        {"spec", Kind::kCopySpec, false, true, true, ""},
        {"refused", Kind::kCopyCsv, true, true, false, "Copying the view as CSV failed: no display."},
        {"gone", Kind::kCopySpec, false, false, false,
         "Copying the view's specification failed: the view has nothing to copy yet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put.clear(), said.clear(), notices.clear();
        // Replaces the fixture's callback so that a case can refuse the text. It refers to this
        // iteration's case and is therefore set afresh in each round.
        services.put_text = [&](std::string_view text) -> std::expected<void, ClipboardError> {
            if (c.clipboard_fails) return std::unexpected(ClipboardError{"no display"});
            put.emplace_back(text);
            return {};
        };
        // Panel id 0 matches no open dashboard, so the copy finds no view to read and must end in
        // a notice with nothing put on the clipboard.
        serve(action_ask(c.open ? panel() : 0, c.kind));
        EXPECT_EQ(put.size(), c.copied ? 1u : 0u);
        if (c.copied) EXPECT_FALSE(put.front().empty());
        // One line is said for success and failure alike; only a failure also adds a notice.
        ASSERT_EQ(said.size(), 1u);
        if (*c.notice) {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices.front(), c.notice);
            EXPECT_NE(said.front().find("failed"), std::string::npos) << said.front();
        } else {
            EXPECT_TRUE(notices.empty());
        }
    }
}

TEST_F(TabAsks, APasteAppliesTheConfigurationTheClipboardHolds) {
    // What "Copy configuration" puts there comes back in.
    serve(action_ask(panel(), Kind::kCopySpec));
    ASSERT_EQ(put.size(), 1u);
    const std::string copied = put.front();
    const dataview::FeedAddress feed = dataview::FeedAddress::make("desk", "fills");

    struct Case {
        const char* name;
        std::optional<std::string> clipboard;
        // Separates a session without a clipboard from a clipboard holding an empty text, since
        // the two give different notices.
        bool has_clipboard;
        const char* notice;  // empty: pasted
    };
    // The order matters for the last two rows: the feed paste leaves the tab fed, so pasting the
    // copied view must then turn it back to unfed. That covers the change in both directions.
    const Case cases[] = {
        {"no clipboard", std::nullopt, false, "Pasting a configuration failed: this session has no clipboard."},
        {"empty", std::string(), true, "Pasting a configuration failed: the clipboard holds no text."},
        {"not a configuration", std::string("{\"other\":1}"), true,
         "Pasting a configuration failed: the clipboard holds no data view configuration."},
        {"a feed", dataview_pane::DvtabConfig{dataview_pane::FeedSource{feed, {}}}.to_json_text(), true, ""},
        {"the copied view", copied, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        said.clear(), notices.clear();
        clipboard = c.clipboard;
        // A null callback is how the services say that the session has no clipboard.
        if (!c.has_clipboard) services.get_text = nullptr;
        else services.get_text = [this] { return clipboard; };
        // Cleared in each round, so a dirty mark seen afterwards comes from this paste and not
        // from an earlier one.
        panels.front().dirty = false;
        // Must be read before the paste is served, as the failing cases compare against it.
        const bool was_fed = tab().fed();
        serve(action_ask(panel(), Kind::kPasteSpec));
        ASSERT_FALSE(said.empty());
        if (*c.notice) {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices.front(), c.notice);
            EXPECT_EQ(tab().fed(), was_fed) << "a failed paste leaves the tab as it was";
            continue;
        }
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(notices.empty()) << notices.front();
        EXPECT_TRUE(panels.front().dirty);
        // Compares the text of the row's name, so renaming that row means changing this too.
        const bool expects_feed = std::string_view(c.name) == "a feed";
        EXPECT_EQ(tab().fed(), expects_feed);
        if (expects_feed) EXPECT_EQ(tab().feed_card_info().address, feed);
    }
}

TEST_F(TabAsks, PublishAndOpenFeedAreFiledForTheAppAndAViewSwitchIsSaidToHaveNoRoute) {
    const dataview::DataViewSpec spec = testing_dvtab::positions_view();
    serve(DashboardTabAsk{panel(), "t-pos", {std::nullopt, {Request::kPublish, spec, std::nullopt}}});
    const std::optional<PendingPublish> publish = host.take_publish();
    ASSERT_TRUE(publish);
    EXPECT_EQ(publish->tab_id, "t-pos");
    EXPECT_EQ(publish->panel_id, panel());
    EXPECT_EQ(publish->card_title, "Positions") << "the promotion names the card in its lines";
    EXPECT_EQ(publish->spec, spec);
    EXPECT_FALSE(host.take_publish()) << "taken once";

    const dataview::FeedAddress feed = dataview::FeedAddress::make("desk", "fills");
    serve(DashboardTabAsk{panel(), "t-pos", {std::nullopt, {Request::kOpenFeed, std::nullopt, feed}}});
    EXPECT_EQ(host.take_open_in_wire(), feed);

    // The publish and feed asks may have said lines of their own; clearing them lets the whole
    // list be compared below.
    said.clear();
    // The trailing 2 is the action's argument and comes back in the line as SwitchView(2).
    serve(DashboardTabAsk{panel(), "t-pos", DvTab::HostAsk{dataview_pane::PaneAction{Kind::kSwitchView, false, 2}, {}}});
    EXPECT_EQ(said, std::vector<std::string>{"[dvtab] 't-pos': pane event SwitchView(2) has no dashboard route"});
    // Notices were not cleared in this test, so this also shows that the publish and feed asks
    // told the user nothing.
    EXPECT_TRUE(notices.empty());
}

// The dashboard shown in a window of its own: its tab's copy is read there, its publish is filed
// with that window's host and nothing is said in the main window; an ask whose dashboard no window
// shows is said to have failed in the main window.
TEST_F(TabAsks, EachAskIsServedInTheWindowThatShowsItsDashboard) {
    std::vector<dashboard_view::Panel> main_panels;
    DvHost main_host{testing_dvtab::client_kinds(), 2};
    std::vector<std::string> main_notices;
    // The main window shows no dashboards, so the first two asks match only the second entry. The
    // third, for panel 0, matches neither, and its failure belongs in the main window's notices.
    const TabAskWindow windows[] = {{main_panels, &main_host, &main_notices}, {panels, &host, &notices}};
    std::vector<DashboardTabAsk> asks;
    asks.push_back(action_ask(panel(), Kind::kCopyCsv));
    asks.push_back(DashboardTabAsk{panel(), "t-pos", {std::nullopt, {Request::kPublish, testing_dvtab::positions_view(), std::nullopt}}});
    asks.push_back(action_ask(0, Kind::kCopySpec));
    serve_tab_asks_by_window(asks, windows, services);
    // One text from two copy asks: the one for panel 0 puts nothing.
    EXPECT_EQ(put.size(), 1u);
    EXPECT_TRUE(host.take_publish());
    EXPECT_FALSE(main_host.take_publish());
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(main_notices,
              std::vector<std::string>{"Copying the view's specification failed: the view has nothing to copy yet."});
}

TEST(CustodyLine, SaysWhoseTheDashboardIsItsVersionAndWhereItStands) {
    using K = PanelStatus::Kind;
    using F = PanelStatus::Foreign;
    struct Case {
        PanelStatus status;
        const char* line;
    };
    // An own dashboard reads "changed" from the flag, a foreign one from its Foreign state, with
    // the flag false in both foreign rows. A foreign owner is shown by the first word of the name,
    // or by the user id when the name is empty, as in "u-7 · v1". The last two kinds give a fixed
    // text without owner or version.
    const Case cases[] = {
        {{K::kOwn, false, "", "", 3, F::kClean}, "Yours \u00b7 v3 \u00b7 following"},
        {{K::kOwn, true, "", "", 3, F::kClean}, "Yours \u00b7 v3 \u00b7 changed \u2014 not saved"},
        {{K::kForeign, false, "u-7", "Ilvarde Prennock", 12, F::kFollowed}, "Ilvarde \u00b7 v12 \u00b7 updated"},
        {{K::kForeign, false, "u-7", "", 1, F::kDirty}, "u-7 \u00b7 v1 \u00b7 changed \u2014 not saved"},
        {{K::kNoRecord}, "Not saved"},
        {{K::kPlaceholder}, "Unavailable"},
    };
    for (const Case& c : cases) EXPECT_EQ(custody_line(c.status), c.line);
}
