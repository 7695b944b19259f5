// The Studio: its header and section switching, the links other parts of the client queue, the
// apply steps of the Run, Data and Wire sections, the Define section's preparations and open
// requests, and the small texts and parsers beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "agentdata/agentdata/mock_seed.hpp"
#include "agents/agent/mock.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/studio/define_section.hpp"
#include "app/velmar_client/studio/studio_host.hpp"
#include "base/clock.hpp"
#include "explorer/velmar_explorer/catalogue_view.hpp"
#include "feeds/velmar_wire/wire_mock.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "platform/event_loop.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client {
namespace {

using ui_paint::Point;
using ui_paint::testing_fonts::fonts;

// Shared by the rig and by the tests that build their own host. The leading 48 is the header
// height that the tabs are centred in, as the check on their y of 10 shows.
constexpr HeaderMetrics kStudioHeader{{48.0f, 0.0f, 16.0f, 22.0f, 0.0f}};

// A studio on the offline arms with a fixed clock, laid out and painted once.
struct StudioRig {
    // Lines the Studio says, in order. Nothing in the rig clears them, so a test counts from the
    // start or clears them itself.
    std::vector<std::string> said;
    std::vector<std::string> copied;
    // Read at the time of each copy, so a test can make the clipboard fail halfway through.
    bool clipboard_works = true;
    // The host's callbacks hold this rig's address, so a rig must stay where it was built. Being
    // declared after the vectors they write to, the host is destroyed before them.
    std::unique_ptr<StudioHost> studio;
    ui_paint::Theme theme = ui_paint::Theme::light();

    // Without a pool the Define section's model is ready when the constructor returns, and several
    // tests read its nodes at once. With a pool and live assets, a test has to collect the
    // prepared world itself.
    explicit StudioRig(float width = 1200.0f, std::shared_ptr<DefineAssets> assets = {},
                       std::shared_ptr<ui_shell::WorkerPool> pool = {}) {
        StudioServices services;
        services.assets = std::move(assets);
        services.pool = std::move(pool);
        // A fixed time keeps whatever the sections derive from the clock the same from run to run.
        services.now_ms = [] { return std::uint64_t{1'765'000'000'000}; };
        services.say = [this](std::string_view line) { said.emplace_back(line); };
        services.clipboard = [this](std::string_view text) -> std::expected<void, ClipboardError> {
            if (!clipboard_works) return std::unexpected(ClipboardError{"no clipboard owner"});
            copied.emplace_back(text);
            return {};
        };
        // The services are moved into the host here. Tests reach the link queue and the outbox
        // through studio->services() from now on.
        studio = std::make_unique<StudioHost>([] { return ui_paint::Theme::light_palette(); }, std::move(services));
        // The width given to the rig affects this layout alone. paint() uses a 1200 by 700 area
        // whatever the width, so the header tests read rectangles and not drawing.
        studio->layout(width, 700.0f, kStudioHeader, fonts());
        paint();
    }
    // More than drawing: queued links are acted on and new looks are taken during a paint, so
    // tests call this to let pending work happen. What the sink records is dropped.
    void paint() {
        test_support::RecordingSink sink;
        studio->paint(sink, {0, 0, 1200, 700}, 1.0f, fonts());
    }
    // Sends the move first, as a real pointer would, then presses and releases at the same point,
    // since a tab switches on the release.
    void click(Point at) {
        studio->pointer_move(at, fonts());
        studio->press(at, fonts());
        studio->release(at, fonts());
    }
    // Uses the section's enum value as the index into the tabs, so the enum and the tab strip must
    // keep the same order: Define 0, Wire 1, Run 2, Data 3.
    Point tab_centre(StudioSection section) const {
        const auto& rect = studio->studio().tabs()[static_cast<std::size_t>(section)].button.rect;
        return {rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f};
    }
    // Taking empties the outbox, so a call returns what was sent since the call before. Call it
    // once and keep the result when several checks need it.
    std::vector<StudioRequest> requests() { return studio->services().outbox->take(); }
};

TEST(StudioHeader, OpensOnDefineWithTheFourSectionsInOrder) {
    StudioRig rig;
    ASSERT_EQ(rig.studio->studio().tabs().size(), 4u);
    const char* names[] = {"Define", "Wire", "Run", "Data"};
    for (std::size_t index = 0; index < 4; ++index) {
        EXPECT_EQ(rig.studio->studio().tabs()[index].label.text(), names[index]);
        // Just the first tab may be active on opening, so a second tab lit by mistake fails here
        // too.
        EXPECT_EQ(rig.studio->studio().tabs()[index].button.active, index == 0);
    }
    EXPECT_EQ(rig.studio->studio().current(), StudioSection::kDefine);
}

TEST(StudioHeader, TheStripIsCentredButNeverRunsOverTheTitle) {
    StudioRig wide(1600.0f);
    const auto& tabs = wide.studio->studio().tabs();
    float total = 60.0f;  // three gaps
    // Each tab is its label's width plus 48 px of padding, rounded on its own before adding. A
    // 37.4 px label makes an 85 px tab. Rounding the sum instead could differ by a pixel or more.
    for (const StudioTab& tab : tabs) total += std::round(tab.width + 48.0f);
    // The left edge is rounded to a whole pixel. A strip 501 px wide in a 1600 px window starts at
    // 549.5, rounded to 550.
    EXPECT_FLOAT_EQ(tabs.front().button.rect.x, std::round((1600.0f - total) / 2.0f));
    EXPECT_FLOAT_EQ(tabs.front().button.rect.y, 10.0f);  // (48 - 28) / 2
    for (std::size_t index = 1; index < tabs.size(); ++index)
        EXPECT_FLOAT_EQ(tabs[index].button.rect.x, tabs[index - 1].button.rect.x + tabs[index - 1].button.rect.width + 20.0f);
    // The bar's clocks keep right of the strip, wherever it is centred.
    EXPECT_FLOAT_EQ(wide.studio->header_extent(), tabs.back().button.rect.x + tabs.back().button.rect.width);

    StudioRig narrow(300.0f);
    // The strip is as wide here as in the wide window, so its right edge less total gives its left
    // edge. Centring a 420 px strip in 300 px would put it at -60; it starts after the title
    // instead and runs past the window's edge.
    const float title_end = narrow.studio->header_extent() - total;
    EXPECT_GT(title_end, 16.0f);
    EXPECT_FLOAT_EQ(narrow.studio->studio().tabs().front().button.rect.x, title_end);
}

TEST(StudioHeader, ATabSwitchesOnlyOnAReleaseOverThePressedTab) {
    StudioRig rig;
    // Pressed on Wire, released on Run: nothing switches and both marks clear.
    rig.studio->press(rig.tab_centre(StudioSection::kWire), fonts());
    // The release lands on another tab, so it counts for neither. The pressed mark has to clear
    // all the same, or a tab would stay drawn as held down.
    rig.studio->release(rig.tab_centre(StudioSection::kRun), fonts());
    EXPECT_EQ(rig.studio->studio().current(), StudioSection::kDefine);
    for (const StudioTab& tab : rig.studio->studio().tabs()) EXPECT_FALSE(tab.button.pressed);

    rig.click(rig.tab_centre(StudioSection::kData));
    EXPECT_EQ(rig.studio->studio().current(), StudioSection::kData);
    for (std::size_t index = 0; index < 4; ++index) EXPECT_EQ(rig.studio->studio().tabs()[index].button.active, index == 3);
    // The paint settles what the switch asked for, so the check after the repeated switch_tab
    // shows that call's effect alone.
    rig.paint();
    EXPECT_FALSE(rig.studio->needs_paint());
    rig.studio->switch_tab(StudioSection::kData);  // already open: nothing to repaint
    EXPECT_FALSE(rig.studio->needs_paint());
}

TEST(StudioKeys, EachSectionTakesOnlyTheKeysItsPaneUses) {
    StudioRig rig;
    // Returns what the host returns: true if the open section took the key, false if it is left
    // for the deck.
    const auto key = [&](std::string name) {
        platform::Event event;
        event.kind = platform::EventKind::kKey;
        event.flag = true;
        event.text = std::move(name);
        return rig.studio->key(event, fonts());
    };
    EXPECT_TRUE(key("Backspace")) << "Define: the navigator's filter";
    EXPECT_FALSE(key("F5"));
    // Switched directly, without a paint or a click, so the Run pane has nothing focused when the
    // keys arrive.
    rig.studio->switch_tab(StudioSection::kRun);
    EXPECT_FALSE(key("Delete"));
    EXPECT_FALSE(key("Left"));
    rig.studio->switch_tab(StudioSection::kData);
    EXPECT_FALSE(key("Left")) << "Data: no field holds the keys yet";
    EXPECT_FALSE(key("F5"));
    // With no focus, menu or row to take back, Escape is the deck's.
    EXPECT_FALSE(key("Escape"));
}

// A new text size restyles Define and the open section at the next paint, each other section at
// its first paint after it opens; the theme's darkness is followed the same way, section by section.
TEST(StudioLooks, EachSectionTakesANewLookWhenItNextShows) {
    // The host reads size and dark through its callbacks, so changing these locals is the whole of
    // the change. The sections notice it at a later paint.
    std::uint64_t size = 1;
    bool dark = false;
    StudioServices services;
    services.now_ms = [] { return std::uint64_t{1'765'000'000'000}; };
    services.say = [](std::string_view) {};
    services.text_size = [&size] { return size; };
    StudioHost studio(
        [&dark] {
            ui_paint::Palette palette = ui_paint::Theme::light_palette();
            // Fills the palette with one near-black colour, so that the look a section derives
            // from it comes out dark.
            if (dark) palette.slots.fill({24, 26, 30, 1.0f});
            return palette;
        },
        std::move(services));
    studio.layout(1200.0f, 700.0f, kStudioHeader, fonts());
    const auto paint = [&] {
        test_support::RecordingSink sink;
        studio.paint(sink, {0, 0, 1200, 700}, 1.0f, fonts());
    };
    // Compares the pane's current measures with those computed for a size, which tells which size
    // the section took last.
    const auto run_size = [&](std::uint64_t at) { return studio.studio().run().pane.density() == agents_pane::DensityMetrics::for_size(at); };
    const auto data_size = [&](std::uint64_t at) { return studio.studio().data().pane.look() == sql_pane::SqlPaneLook::for_size(at); };

    size = 2;
    paint();
    EXPECT_EQ(studio.studio().define().explorer().metrics(), studio_explorer_metrics(2));
    // Define is open at this point, so Run and Data must still have the measures of size 1
    // although the paint has already seen size 2.
    EXPECT_TRUE(run_size(1) && data_size(1)) << "the sections not shown wait";
    studio.switch_tab(StudioSection::kRun);
    paint();
    EXPECT_TRUE(run_size(2));
    EXPECT_TRUE(data_size(1));
    // refresh_run() reports whether it changed something. The paint has already taken size 2, so a
    // second call finds nothing to do.
    EXPECT_FALSE(studio.studio().refresh_run()) << "the same generation again changes nothing";

    // Run is the open section now, so it alone turns dark. Data still has the light look until its
    // own first paint.
    dark = true;
    paint();
    EXPECT_TRUE(studio.studio().run().look.dark);
    EXPECT_FALSE(studio.studio().data().look.dark);
    studio.switch_tab(StudioSection::kData);
    paint();
    EXPECT_TRUE(data_size(2));
    EXPECT_TRUE(studio.studio().data().look.dark);
    // Changed back while Data is open, to show that a section follows the theme in both
    // directions.
    dark = false;
    paint();
    EXPECT_FALSE(studio.studio().refresh_data()) << "the paint took the light theme already";
    EXPECT_FALSE(studio.studio().data().look.dark);
}

TEST(StudioLinks, ActInQueueOrderAtTheNextPaint) {
    StudioRig rig;
    // An id the navigator really lists, taken from the model so that the test does not depend on a
    // particular catalogue.
    const std::string asset = rig.studio->studio().define().explorer().model().nodes().back().id;
    const feed_service::FeedEntry feed = velmar_wire::WireMock::seed_feeds().front();
    auto& links = *rig.studio->services().links;

    // Starting on Run makes both outcomes visible: a refused link leaves Run open, and an accepted
    // one moves away from it.
    rig.studio->switch_tab(StudioSection::kRun);
    links.push(studio_link::OpenInDefine{"no/such-asset"});
    // Pushing a link is enough to ask for a paint. Without that, a link queued while the Studio is
    // idle would wait until something else caused one.
    EXPECT_TRUE(rig.studio->needs_paint());
    rig.paint();
    EXPECT_EQ(rig.studio->studio().current(), StudioSection::kRun) << "an unknown asset leaves the open section";
    ASSERT_EQ(rig.said.size(), 1u);
    EXPECT_EQ(rig.said[0], "[studio] Open in Define: asset no/such-asset names no node in the Define navigator (the "
                           "world has not landed, or it is not listed) -- staying put");

    links.push(studio_link::OpenInDefine{asset});
    rig.paint();
    EXPECT_EQ(rig.studio->studio().current(), StudioSection::kDefine);
    EXPECT_EQ(rig.studio->studio().define().explorer().focused(), asset);

    // An OpenInWire after an OpenInDefine leaves the Wire section open, its feed selected.
    links.push(studio_link::OpenInDefine{asset});
    // Both links are pushed before one paint, and the later one decides which section stays open.
    // Handled the other way round, Define would end up open.
    links.push(studio_link::OpenInWire{feed.address.channel, feed.address.topic});
    rig.paint();
    EXPECT_EQ(rig.studio->studio().current(), StudioSection::kWire);
    EXPECT_EQ(rig.studio->studio().wire().pane.selected(), feed.id);
    // Still the one line from the unknown asset, so links that succeed say nothing.
    EXPECT_EQ(rig.said.size(), 1u);

    // Unlike an unknown asset, an unknown feed still opens its section. Wire is already open here,
    // so the check shows that it stays open and that the miss is said.
    links.push(studio_link::OpenInWire{"ch-none", "nothing"});
    rig.paint();
    EXPECT_EQ(rig.studio->studio().current(), StudioSection::kWire);
    ASSERT_EQ(rig.said.size(), 2u);
    EXPECT_EQ(rig.said[1], "[studio] Open in Wire: no listed schedule publishes on ch-none \xC2\xB7 nothing (the list has "
                           "not landed, or the feed is gone) -- the Wire section shows, nothing selected");
}

TEST(StudioRun, ReviewAndShareReachTheOutboxOnlyWithAnAgent) {
    StudioRig rig;
    RunSection& run = rig.studio->studio().run();
    StudioOut& outbox = *rig.studio->services().outbox;
    // The list has no such agent, yet the review is sent, with the id standing in for the name.
    runsection_apply(run, outbox, {agents_pane::AgentsPaneAction::Review{"session:missing"}});
    runsection_apply(run, outbox, {agents_pane::AgentsPaneAction::HostCommand{"share"}});  // nothing selected
    // Neither host command makes a request: sharing needs a selected agent, and rename is a verb
    // this host does not have. One request out of three actions is the expected result.
    runsection_apply(run, outbox, {agents_pane::AgentsPaneAction::HostCommand{"rename"}});  // no such verb
    const auto requests = rig.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto* review = std::get_if<studio_request::ReviewWithAi>(&requests[0]);
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->agent_name, "session:missing") << "an agent the list lacks is named by its id";
    EXPECT_TRUE(run.dirty);
}

// With the App's pool the Run section's overview is shaped there: "Preparing text…" until the
// result is adopted at a later frame, then the text.
TEST(StudioRun, WithAPoolTheOverviewIsPreparedOnThePool) {
    // One worker is enough, and the wake callback is empty because the test keeps drawing frames
    // instead of waiting to be woken.
    auto pool = ui_shell::WorkerPool::start(1, "studio-run-test", [] {});
    StudioServices services;
    services.pool = pool;
    services.now_ms = [] { return std::uint64_t{1'765'000'000'000}; };
    services.say = [](std::string_view) {};
    StudioHost studio([] { return ui_paint::Theme::light_palette(); }, std::move(services));
    studio.layout(1200.0f, 700.0f, kStudioHeader, fonts());
    studio.switch_tab(StudioSection::kRun);
    // A tick followed by a paint, as in the running client. Calling this repeatedly is what gives
    // the Studio a chance to adopt a finished result.
    const auto frame = [&] {
        studio.tick(0.016f);
        test_support::RecordingSink sink;
        studio.paint(sink, {0, 0, 1200, 700}, 1.0f, fonts());
    };
    frame();
    const agents_pane::AgentsPane& pane = studio.studio().run().pane;
    // Holds after the first frame even if the worker is quick, because the result is adopted at a
    // later frame.
    EXPECT_EQ(pane.text_placeholder(), std::optional<std::string_view>("Preparing text\xE2\x80\xA6"));
    test_support::wait_until([&] {
        frame();
        return !pane.text_placeholder();
    });
    // Asks again after the wait, whose own result is not used, so a wait that gave up shows here
    // as a failure.
    EXPECT_FALSE(pane.text_placeholder()) << "the prepared overview was never adopted";
}

// Over the Run section the pane's dividers ask for the resize cursor; the rest keeps the arrow.
TEST(StudioRun, TheDividersAskForTheResizeCursor) {
    StudioRig rig;
    rig.studio->switch_tab(StudioSection::kRun);
    rig.paint();
    std::set<std::uint8_t> kinds;
    // Steps one pixel at a time across the section at y = 400, so even a very thin divider is met.
    // The set keeps the distinct cursor kinds found on the way.
    for (float x = 0.0f; x < 1200.0f; x += 1.0f) kinds.insert(rig.studio->cursor_at({x, 400.0f}));
    EXPECT_TRUE(kinds.contains(0)) << "no divider across the section";
    EXPECT_TRUE(kinds.contains(kCursorArrow));
}

TEST(StudioRun, TheAgentMenuOffersShareAndReportsTheAgentUnderThePointer) {
    StudioRig rig;
    rig.studio->switch_tab(StudioSection::kRun);
    RunSection& run = rig.studio->studio().run();
    // The sessions arrive over several ticks. Twenty frames of 0.1 s allow two seconds of Studio
    // time, and the loop ends early once there are rows.
    for (int frame = 0; frame < 20 && run.workspace().rows().empty(); ++frame) {
        rig.studio->tick(0.1f);
        rig.paint();
    }
    ASSERT_FALSE(run.workspace().rows().empty()) << "the agent mock lists its sessions";
    // Down the list until the menu opens on an agent (folders come first).
    std::vector<StudioRequest> shared;
    // Tries a point every 12 px until a share request comes out. Points that open no menu are
    // passed over, so the test does not rely on where the first agent lies.
    for (float y = 60.0f; y < 700.0f && shared.empty(); y += 12.0f) {
        rig.studio->secondary_press({80.0f, y}, fonts());
        rig.paint();
        if (!run.pane.menu().open) continue;  // above or below the list
        const auto& items = run.pane.menu().items;
        const auto share = std::ranges::find(items, std::string("host:share"), &ui_core::MenuItem::id);
        ASSERT_NE(share, items.end()) << "the host's entry is in the menu";
        EXPECT_EQ(share->label, "Share\xE2\x80\xA6");
        // The menu's rectangles are found by position, so the entry's index in the items gives the
        // place to click.
        const ui_paint::Rect item = run.pane.menu_item_rect(static_cast<std::size_t>(share - items.begin()));
        rig.click({item.x + item.width / 2, item.y + item.height / 2});
        rig.paint();
        shared = rig.requests();
    }
    ASSERT_EQ(shared.size(), 1u);
    const auto* agent = std::get_if<studio_request::ShareAgent>(&shared[0]);
    ASSERT_NE(agent, nullptr);
    // The secondary press must also have selected that agent. Sharing a selection left from before
    // would send the wrong one.
    EXPECT_EQ(run.workspace().selection(), agent->agent_id) << "the agent under the pointer is the one shared";
}

TEST(StudioData, HostActionsOnSchemasTheCatalogueListsAndNoOthers) {
    StudioRig rig;
    StudioOut& outbox = *rig.studio->services().outbox;
    // This slot is never pumped, so the section built over it has no catalogue. It is declared
    // before the section, which reaches it through a reference.
    std::unique_ptr<DataSlot> unanswered = data_slot_over_mock(system_clock_source(), nullptr);
    DataSection fresh([&unanswered] { return unanswered.get(); }, fonts(), {});
    // The name is one the mock's seed really has, so the missing catalogue is what stops the
    // request and not an unknown schema.
    data_open_in_define(fresh, outbox, agentdata::mock::seed().listing.name);  // no catalogue yet
    EXPECT_TRUE(rig.requests().empty());

    DataSection& data = rig.studio->studio().data();

    rig.studio->switch_tab(StudioSection::kData);
    // The rig hands over no data slot, and here the Studio's own ticks bring the catalogue. With a
    // slot supplied by the App they do not.
    for (int frame = 0; frame < 6 && !data.workspace().catalogue(); ++frame) {
        rig.studio->tick(0.016f);
        rig.paint();
    }
    ASSERT_TRUE(data.workspace().catalogue());
    const std::string schema = data.workspace().catalogue()->schemas.front().name;
    test_support::LogCapture log;
    // Stands for a schema that went away while its menu was open. Both actions check the name
    // against the catalogue, log the miss and send nothing.
    datasection_apply(data, outbox, sql_pane::action::ShareSchema{"dropped_meanwhile"});
    datasection_apply(data, outbox, sql_pane::action::OpenInDefine{"dropped_meanwhile"});
    EXPECT_TRUE(rig.requests().empty());
    EXPECT_FALSE(log.matching("[data] Share\u2026 on \"dropped_meanwhile\": the catalogue no longer lists it -- nothing to share").empty());
    EXPECT_FALSE(log.matching("[data] Open in Define on \"dropped_meanwhile\": the catalogue no longer lists it").empty());
    datasection_apply(data, outbox, sql_pane::action::ShareSchema{schema});
    datasection_apply(data, outbox, sql_pane::action::OpenInDefine{schema});
    // Even a drop leaves the section as a request to the host, in the same order as the actions
    // before it.
    datasection_apply(data, outbox, sql_pane::action::DropSchema{schema});
    const auto requests = rig.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(std::get<studio_request::ShareSchema>(requests[0]).schema, schema);
    // The share must carry an asset id besides the schema's name, so that the request says which
    // asset is meant.
    EXPECT_FALSE(std::get<studio_request::ShareSchema>(requests[0]).asset_id.empty());
    EXPECT_EQ(std::get<studio_request::OpenInDefine>(requests[1]).schema, schema);
    EXPECT_EQ(std::get<studio_request::DropSchema>(requests[2]).schema, schema);
    // A host menu entry with an unknown verb is logged and sends nothing. The outbox was emptied
    // by the call above, so an empty result belongs to this action alone.
    datasection_apply(data, outbox, sql_pane::action::HostMenuEntry{"pin"});
    EXPECT_TRUE(rig.requests().empty());
    EXPECT_FALSE(log.matching("[data] host menu entry \"pin\" chosen, but this host configured no such verb").empty());
}

// Keys as the window delivers them: the key's name with its modifiers, or typed text.
platform::Event key_event(std::string name, std::uint32_t modifiers = 0) {
    platform::Event event;
    event.kind = platform::EventKind::kKey;
    // Sets the flag as the key helper in StudioKeys does. typed() leaves both the flag and the
    // modifiers at their defaults.
    event.flag = true;
    event.text = std::move(name);
    event.modifiers = modifiers;
    return event;
}
platform::Event typed(std::string text) {
    platform::Event event;
    event.kind = platform::EventKind::kText;
    event.text = std::move(text);
    return event;
}

TEST(StudioData, TheSectionsShortcutsAndEscapeReachThePane) {
    StudioRig rig;
    DataSection& data = rig.studio->studio().data();
    rig.studio->switch_tab(StudioSection::kData);
    for (int frame = 0; frame < 6 && !data.workspace().catalogue(); ++frame) {
        rig.studio->tick(0.016f);
        rig.paint();
    }
    ASSERT_TRUE(data.workspace().catalogue());
    // The editor needs an open tab, so one is made if the workspace has none. The paint after it
    // lays the controls out, and their rectangles are read only then.
    if (!data.workspace().current_tab())
        datasection_apply(data, *rig.studio->services().outbox,
                          sql_pane::action::NewTab{data.workspace().catalogue()->schemas.front().name});
    rig.paint();
    sql_pane::SqlPane& pane = data.pane;
    const ui_paint::Rect editor = pane.control_rect(sql_pane::Control::kEditor);
    ASSERT_GT(editor.width, 0.0f);
    EXPECT_FALSE(rig.studio->caret_owner()) << "nothing holds the keyboard yet";
    rig.click({editor.x + 20, editor.y + 20});
    ASSERT_EQ(pane.focus(), sql_pane::PaneFocus::kEditor);
    const std::optional<std::uint64_t> owner = rig.studio->caret_owner();
    EXPECT_TRUE(owner) << "the editor's caret blinks";
    // The click sent a move, a press and a release, and the count is 1, so just the press counts
    // as input.
    EXPECT_EQ(rig.studio->data_input_count(), 1u) << "the press that focused the editor";

    // Selecting the whole text first makes the typing replace whatever the tab held, so the
    // editor's text can be compared exactly afterwards.
    EXPECT_TRUE(rig.studio->key(key_event("A", platform::kModControl), fonts()));
    EXPECT_TRUE(rig.studio->key(typed("SELECT 1"), fonts()));
    EXPECT_EQ(pane.editor_text(), "SELECT 1");
    // The owner's value identifies the current blink. A new value restarts it, so the caret shows
    // at once after an edit instead of perhaps being in its hidden half.
    EXPECT_NE(rig.studio->caret_owner(), owner) << "an edit starts the blink over";
    const std::optional<std::uint64_t> before_move = rig.studio->caret_owner();
    EXPECT_TRUE(rig.studio->key(key_event("Left"), fonts()));
    EXPECT_NE(rig.studio->caret_owner(), before_move) << "a move of the caret starts it over too";
    // The click made 1, and Ctrl+A, the typed text and Left add one each: 1 + 3 = 4.
    EXPECT_EQ(rig.studio->data_input_count(), 4u);
    EXPECT_TRUE(rig.studio->key(key_event("Tab", platform::kModShift), fonts()));
    // One undo has to reach past the Shift+Tab to the typing. The redo after it must bring back
    // exactly the same text.
    EXPECT_TRUE(rig.studio->key(key_event("Z", platform::kModControl), fonts()));
    EXPECT_NE(pane.editor_text(), "SELECT 1") << "Ctrl+Z took the typing back";
    EXPECT_TRUE(rig.studio->key(key_event("Z", platform::kModControl | platform::kModShift), fonts()));
    EXPECT_EQ(pane.editor_text(), "SELECT 1");
    EXPECT_TRUE(rig.studio->key(key_event("A", platform::kModControl), fonts()));
    EXPECT_TRUE(rig.studio->key(key_event("X", platform::kModControl), fonts()));
    // Cutting sends the text through the clipboard service once and empties the editor.
    EXPECT_EQ(rig.copied, std::vector<std::string>{"SELECT 1"});
    EXPECT_EQ(pane.editor_text(), "");

    // Escape leaves the editor; with nothing left to take back it goes on to the deck.
    EXPECT_TRUE(rig.studio->key(key_event("Escape"), fonts()));
    EXPECT_EQ(pane.focus(), sql_pane::PaneFocus::kNone);
    EXPECT_FALSE(rig.studio->caret_owner());
    // Taken after the first Escape, which the pane used to drop its focus. The second finds
    // nothing to take back, returns false and must leave the count alone.
    const std::uint64_t inputs = rig.studio->data_input_count();
    EXPECT_FALSE(rig.studio->key(key_event("Escape"), fonts()));
    EXPECT_EQ(rig.studio->data_input_count(), inputs) << "a key the pane did not take is not counted";
}

TEST(StudioData, AFailedClipboardCopyIsPassedOverWithoutANotice) {
    StudioRig rig;
    DataSection& data = rig.studio->studio().data();
    StudioOut& outbox = *rig.studio->services().outbox;
    datasection_apply(data, outbox, sql_pane::action::CopyText{"id,name"});
    EXPECT_EQ(rig.copied, std::vector<std::string>{"id,name"});
    EXPECT_TRUE(data.workspace().notices().empty());

    // The same copy as before, now with the service returning an error. The action must go through
    // without a notice, and the section is still marked for repainting.
    rig.clipboard_works = false;
    datasection_apply(data, outbox, sql_pane::action::CopyText{"id,name"});
    EXPECT_TRUE(data.workspace().notices().empty());
    EXPECT_TRUE(data.dirty);
}

TEST(StudioSlots, DataAndWireShowTheAppsSlotsAndLeaveTheirPumpToTheApp) {
    constexpr std::uint64_t kNow = 1'765'000'000'000;
    // The test plays the App and owns both slots. The Studio gets plain pointers through the
    // callbacks, so the slots are declared first and outlive it.
    std::unique_ptr<DataSlot> data = data_slot_over_mock(system_clock_source(), nullptr);
    std::unique_ptr<WireSlot> wire = mock_wire_slot(nullptr);
    StudioServices services;
    services.data = [&data] { return data.get(); };
    services.wire = [&wire] { return wire.get(); };
    services.now_ms = [] { return kNow; };
    services.say = [](std::string_view) {};
    StudioHost studio([] { return ui_paint::Theme::light_palette(); }, std::move(services));
    studio.layout(1200.0f, 700.0f, kStudioHeader, fonts());
    const auto paint = [&] {
        test_support::RecordingSink sink;
        studio.paint(sink, {0, 0, 1200, 700}, 1.0f, fonts());
    };
    studio.switch_tab(StudioSection::kData);
    // The same six frames in which a Studio without a supplied slot is expected to get its
    // catalogue. Here they must change nothing.
    for (int frame = 0; frame < 6; ++frame) {
        studio.tick(0.016f);
        paint();
    }
    EXPECT_FALSE(slot_workspace(*data)->catalogue()) << "the App pumps its slots, not the Studio";
    EXPECT_FALSE(studio.needs_paint());

    // The App's pump brings the catalogue: the Data section owes a paint and shows it.
    for (int pump = 0; pump < 20 && !slot_workspace(*data)->catalogue(); ++pump) data->pump(kNow);
    ASSERT_TRUE(slot_workspace(*data)->catalogue());
    EXPECT_TRUE(studio.needs_paint());
    paint();
    EXPECT_FALSE(studio.needs_paint());
    // Compares addresses: the section shows the slot's own workspace and not a copy, so changes on
    // either side are seen by both.
    EXPECT_EQ(&studio.studio().data().workspace(), slot_workspace(*data));

    // The section's actions land in the slot's workspace; its drops in the slot's database, where
    // the user owns the demo schema.
    const std::string schema = slot_workspace(*data)->catalogue()->schemas.front().name;
    const std::size_t tabs = slot_workspace(*data)->tabs().size();
    datasection_apply(studio.studio().data(), *studio.services().outbox, sql_pane::action::NewTab{schema});
    EXPECT_EQ(slot_workspace(*data)->tabs().size(), tabs + 1);
    // An empty result means the drop raised no error.
    EXPECT_EQ(data->drop_schema(schema), std::nullopt);

    // Wire: the intents go to the slot's feeds model, and a landing there asks for a paint.
    studio.switch_tab(StudioSection::kWire);
    paint();
    const std::size_t queued = slot_feeds(*wire)->requests.size();
    // Refresh has to appear in the slot's model. It is counted against the requests already
    // queued, because opening Wire may have added some.
    wiresection_apply(studio.studio().wire(), *studio.services().outbox, {wire::WireIntent::Refresh{}});
    EXPECT_EQ(slot_feeds(*wire)->requests.size(), queued + 1);
    paint();
    EXPECT_FALSE(studio.needs_paint());
    // Several turns give the mock's answers a chance to land. The paint just before had settled
    // everything, so the new need for one comes from the landing.
    for (int turn = 0; turn < 4; ++turn) wire->land_decoded(kNow);
    EXPECT_TRUE(studio.needs_paint());
}

// Each Escape takes back one thing, the focus first and the filter text next. False means the pane
// had no use for the key, and the deck may act on it.
TEST(StudioWire, EscapeClosesWhatTheFeedsPaneHoldsThenGoesOnToTheDeck) {
    StudioRig rig;
    rig.studio->switch_tab(StudioSection::kWire);
    rig.paint();
    EXPECT_TRUE(rig.studio->key(key_event("Tab"), fonts())) << "Tab focuses the filter";
    EXPECT_TRUE(rig.studio->key(typed("ops"), fonts()));
    EXPECT_TRUE(rig.studio->key(key_event("Escape"), fonts())) << "drops the filter's focus";
    EXPECT_TRUE(rig.studio->key(key_event("Escape"), fonts())) << "clears the filter";
    EXPECT_FALSE(rig.studio->key(key_event("Escape"), fonts())) << "nothing left: the deck's";
    EXPECT_FALSE(rig.studio->key(typed("x"), fonts())) << "typing with no field focused";
}

TEST(StudioWire, ShowOnADashboardGoesToTheHostAndTheRestToTheModel) {
    StudioRig rig;
    WireSection& wire = rig.studio->studio().wire();
    StudioOut& outbox = *rig.studio->services().outbox;
    const auto address = dataview::FeedAddress::make("ch-risk", "positions");
    wiresection_apply(wire, outbox, {wire::WireIntent::ShowOnDashboard{address}});
    // Read after the dashboard intent, so the increase of one checked below belongs to Refresh
    // alone.
    const std::size_t queued = wire.model().requests.size();
    wiresection_apply(wire, outbox, {wire::WireIntent::Refresh{}});
    const auto requests = rig.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(std::get<studio_request::ShowOnDashboard>(requests[0]).address, address);
    EXPECT_EQ(wire.model().requests.size(), queued + 1);
}

// The asset slot as a test drives it.
struct StudioFakeAssets final : DefineAssets {
    bool is_live = true, editor = false;
    // The transparent comparator lets exists() and lookup() search with a string_view without
    // building a string.
    std::set<std::string, std::less<>> listed;
    std::vector<explorer::ExplorerModel> worlds;
    std::optional<std::string> failure;
    // One line per call, made of a verb and the id, so that a single comparison checks both which
    // calls were made and their order.
    std::vector<std::string> opened;
    bool live() const override { return is_live; }
    bool editor_available() const override { return editor; }
    bool exists(std::string_view id) const override { return listed.contains(id); }
    void open_editor(const std::string& id) override { opened.push_back("edit " + id); }
    void open_viewer(const std::string& id, std::optional<std::uint64_t>) override { opened.push_back("view " + id); }
    void request_preview(const std::string& id, std::optional<std::uint64_t>, std::uint64_t) override {
        opened.push_back("preview " + id);
    }
    std::optional<std::string> lookup(std::string_view id) const override {
        // Answers with the id itself, which is why the share request's handle can be compared with
        // the node's id.
        return listed.contains(id) ? std::optional<std::string>(std::string(id)) : std::nullopt;
    }
    // Hands over one world per call, oldest first, and removes it, so the same world does not land
    // twice.
    std::optional<explorer::ExplorerModel> take_world() override {
        if (worlds.empty()) return std::nullopt;
        explorer::ExplorerModel world = std::move(worlds.front());
        worlds.erase(worlds.begin());
        return world;
    }
    // Reports a failure once: the exchange leaves the member empty for the next call.
    std::optional<std::string> take_fetch_failure() override { return std::exchange(failure, std::nullopt); }
};

// A world of a single agent. Its id is how a test tells which world was adopted.
explorer::ExplorerModel studio_small_world(std::string id) {
    return explorer::ExplorerModel::build({explorer::ExplorerNode{id, "Desk agent", "", "Agents", {}, {}, 0, true}}, {});
}

TEST(StudioDefine, LiveWorldsLoadingFailuresAndTheNewestJobWins) {
    auto assets = std::make_shared<StudioFakeAssets>();
    // Atomic because the wake callback may run on a worker's thread. It is declared before the
    // pool, whose callback refers to it.
    std::atomic<int> wakes = 0;
    auto pool = ui_shell::WorkerPool::start(1, "studio-test", [&] { ++wakes; });
    StudioRig rig(1200.0f, assets, pool);
    Studio& studio = rig.studio->studio();
    DefineSection& define = studio.define();
    EXPECT_TRUE(std::holds_alternative<explorer_view::GraphLoading>(define.explorer().graph()));
    EXPECT_FALSE(define.job_in_flight()) << "live: nothing is prepared before a world lands";

    assets->failure = "HTTP 503";
    // Takes the failure from the store and shows it in place of the loading state. The message
    // wraps the store's own text.
    assetsection_prepare(studio);
    const auto* failed = std::get_if<explorer_view::GraphFailed>(&define.explorer().graph());
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->message, "The server's world fetch failed: HTTP 503\nIt retries automatically \u2014 on reconnect, and periodically.");

    // Two worlds land before either job is collected: only the second is adopted.
    assets->worlds.push_back(studio_small_world("agent/first"));
    // Starts a job for the first world. The second world is pushed straight after and supersedes
    // it, whether or not the first job has finished by then.
    assetsection_prepare(studio);
    assets->worlds.push_back(studio_small_world("agent/second"));
    assetsection_prepare(studio);
    test_support::wait_until([&] {
        // Finished jobs are collected by this same call, so the wait has to repeat it. Watching
        // job_in_flight() alone would not move things on.
        assetsection_prepare(studio);
        return !define.job_in_flight();
    });
    ASSERT_FALSE(define.job_in_flight());
    EXPECT_TRUE(define.explorer().model().find_node("agent/second"));
    EXPECT_FALSE(define.explorer().model().find_node("agent/first"));
}

TEST(StudioDefine, OfflineTheCatalogueIsPreparedReadOnlyUnlessTheEditorIsThere) {
    auto assets = std::make_shared<StudioFakeAssets>();
    assets->is_live = false;
    assets->editor = true;
    StudioRig rig(1200.0f, assets);
    Studio& studio = rig.studio->studio();
    const DefineSection& define = studio.define();
    // Reads the model anew at each call, so it can be asked before and after the catalogue is
    // prepared again.
    const auto writable = [&] {
        for (const explorer::ExplorerNode& node : define.explorer().model().nodes())
            if (node.writable) return true;
        return false;
    };
    ASSERT_FALSE(define.explorer().model().nodes().empty());
    EXPECT_TRUE(writable());
    assets->editor = false;  // the editor went: prepared again, every entry read-only
    // No new world is needed: the call notices that the editor's availability changed and prepares
    // the catalogue again.
    assetsection_prepare(studio);
    EXPECT_FALSE(writable());
}

TEST(StudioDefine, AViewPreparedUnderAnotherKindTableIsRefused) {
    StudioRig rig;
    Studio& studio = rig.studio->studio();
    const DefineSection& define = studio.define();
    const std::size_t nodes = define.explorer().model().nodes().size();
    // A copy of the section's own configuration with one kind removed, so the kind table is the
    // only difference.
    explorer::ExplorerConfig other = define.config();
    other.kinds.pop_back();
    // A node refers to its kind by an index into the table, so a view prepared under another table
    // could show wrong kinds. It is refused as a whole.
    studio.adopt_prepared(prepare_explorer_view(studio_small_world("agent/elsewhere"), other, false, false));
    const auto* failed = std::get_if<explorer_view::GraphFailed>(&define.explorer().graph());
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->message, "the corpus was prepared under another kind table");
    // Just the graph area turns to the failure. The navigator still has the nodes it showed
    // before.
    EXPECT_EQ(define.explorer().model().nodes().size(), nodes) << "the last model stays";
}

TEST(StudioDefine, OpenRequestsReachTheStoreTheOutboxOrStandardError) {
    auto assets = std::make_shared<StudioFakeAssets>();
    assets->is_live = false;
    StudioRig rig(1200.0f, assets);
    DefineSection& define = rig.studio->studio().define();
    std::vector<std::string>& said = rig.said;
    // Drops what building the rig may have said or sent, so the lists compared below hold the
    // results of these seven requests alone.
    said.clear();
    rig.requests();
    // Held by reference through the last check, so the model must not be replaced in between.
    const explorer::ExplorerNode& node = define.explorer().model().nodes().front();
    assets->listed.insert(node.id);

    using namespace explorer_view;
    // The seven requests divide by outcome: the edit and the preview of the listed node reach the
    // store, its share reaches the outbox, and the version choice, the unlisted tool's view and
    // share and the folder's edit are said.
    define.serve_request(VersionChosen{node.id, 3});
    define.serve_request(LeafAction{node.id, "edit"});
    define.serve_request(LeafAction{"tool/unlisted", "view"});
    define.serve_request(FolderAction{"Agents", "edit"});
    define.serve_request(LeafAction{"tool/unlisted", "share"});
    define.serve_request(LeafAction{node.id, "share"});
    define.serve_request(LoadPreview{std::nullopt, node.id, 1});
    EXPECT_EQ(assets->opened, (std::vector<std::string>{"edit " + node.id, "preview " + node.id}));
    EXPECT_EQ(said, (std::vector<std::string>{
                        "[studio] version v3 on " + node.id,
                        "[studio] action \"view\" -> Node(\"tool/unlisted\") -- the store holds no body for it (a tool, "
                        "or an id the world never listed)",
                        "[studio] action \"edit\" -> Folder(\"Agents\") -- the store holds no body for it (a tool, or an "
                        "id the world never listed)",
                        "[studio] share on \"tool/unlisted\": not a shareable asset (a tool, or the world has not landed)",
                    }));
    const auto requests = rig.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& share = std::get<studio_request::ShareAsset>(requests[0]);
    EXPECT_EQ(share.handle, node.id);
    EXPECT_EQ(share.title, node.title);
    EXPECT_EQ(share.kind_label, define.kinds()[node.kind].label);
}

TEST(StudioTexts, HubRowPicks) {
    // Joins the parts of a pick. It is a string and not a char so that the + below concatenates.
    const std::string us(1, HubRowPick::kSeparator);
    // A case without a verb must be refused. The others give the verb and the one or two parts
    // expected after it.
    struct Case {
        std::string text;
        std::optional<std::string> verb, first, second;
    };
    // The number of parts must match exactly: show takes two, so one or three are refused, and
    // publish takes one. Verbs are case-sensitive. An empty part is still a part, so an empty
    // channel is accepted.
    const Case cases[] = {
        {"show" + us + "orders" + us + "prices", "show", "orders", "prices"},
        {"show" + us + "orders", std::nullopt, {}, {}},
        {"show" + us + "a" + us + "b" + us + "c", std::nullopt, {}, {}},
        {"publish" + us + "Daily", "publish", "Daily", {}},
        {"publish", std::nullopt, {}, {}},
        {"Show" + us + "orders" + us + "prices", std::nullopt, {}, {}},
        {"show" + us + us + "prices", "show", "", "prices"},
        {"changes" + us + "orders" + us + "prices", "changes", "orders", "prices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<HubRowPick> pick = HubRowPick::parse(c.text);
        ASSERT_EQ(pick.has_value(), c.verb.has_value());
        // A refused pick has nothing further to compare, and the check above has already confirmed
        // that refusal was expected.
        if (!pick) continue;
        if (const auto* publish = std::get_if<HubRowPick::Publish>(&pick->value)) {
            EXPECT_EQ(*c.verb, "publish");
            EXPECT_EQ(publish->name, *c.first);
        } else {
            // Show and Changes both carry a feed address, so one comparison serves the two, with
            // the verb checked separately.
            const dataview::FeedAddress address = std::holds_alternative<HubRowPick::Show>(pick->value)
                                                      ? std::get<HubRowPick::Show>(pick->value).address
                                                      : std::get<HubRowPick::Changes>(pick->value).address;
            EXPECT_EQ(*c.verb, std::holds_alternative<HubRowPick::Show>(pick->value) ? "show" : "changes");
            EXPECT_EQ(address, dataview::FeedAddress::make(*c.first, *c.second));
        }
    }
}

TEST(StudioTexts, ExplorerMetricsBySize) {
    // The middle size is the explorer's own default, field for field.
    EXPECT_EQ(studio_explorer_metrics(1), explorer::ExplorerMetrics{});
    // The sizes run 0, 1, 2 from small to large, so the row height at 0 has to lie below the
    // default.
    EXPECT_LT(studio_explorer_metrics(0).nav_row_height, studio_explorer_metrics(1).nav_row_height);
    EXPECT_FLOAT_EQ(studio_explorer_metrics(2).menu_row_height, 30.0f);
    EXPECT_FLOAT_EQ(studio_explorer_metrics(0).dot_radius, 3.0f);
}

TEST(StudioTexts, PickerLabelsCutLongCaptions) {
    const ui_core::MenuMetrics geometry{26.0f, 8.0f, 6.0f, 140.0f};
    std::vector<ui_paint::Label> labels;
    // The first list is the open dashboards and the second the fixed entries. With the first
    // empty, one label is left, and it is short enough to stay whole.
    picker_labels({}, std::vector<ui_core::MenuItem>{{"new", "New dashboard\xE2\x80\xA6", {}, true}}, geometry, fonts(),
                  labels);
    ASSERT_EQ(labels.size(), 1u) << "no dashboard open: only the new one";
    EXPECT_FALSE(labels[0].is_cut());

    // Cleared so that the next count covers the second call alone: two dashboards and the new
    // entry make 3.
    labels.clear();
    const std::vector<ui_core::MenuItem> panels{{"dash:1", "Rates", {}, true},
                                                {"dash:2", "Credit risk by desk, region and counterparty", {}, true}};
    picker_labels(panels, std::vector<ui_core::MenuItem>{{"new", "New dashboard\xE2\x80\xA6", {}, true}}, geometry,
                  fonts(), labels);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].shown_text(), "Rates");
    // The long caption is cut and ends in an ellipsis, and the 120 px limit covers the ellipsis
    // too. The short caption before it is left as it was.
    EXPECT_TRUE(labels[1].is_cut());
    EXPECT_TRUE(labels[1].shown_text().ends_with("\xE2\x80\xA6"));
    EXPECT_LE(labels[1].shown_width(), 120.0f);
}

}  // namespace
}  // namespace velmar::velmar_client
