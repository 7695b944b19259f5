// The frame loop over a real App: what a window's close request does to each kind of window, a
// caret the client holds outside the App blinking through the App's tick, and the Share room's
// queue waking the pump.
#include <gtest/gtest.h>

#include <algorithm>

#include "access/access_pane/share_items.hpp"
#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/cards/card_hosting.hpp"
#include "app/velmar_client/frame/app_frame.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/view_editor_window.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "app/velmar_client/tests/window_port_fakes.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/slots/demo_users.hpp"
#include "base/clock.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kRoot = 1;

struct AppFrameTest : testing::Test {
    AppFrameTest() {
        app.root_driver.emplace();
        app.windows.emplace_back().window_id = kRoot;
        auto host = std::make_unique<DvHost>(nullptr, 1);
        host->route_rooms(app_room_routes(app));
        host->with_people(app.team->handle(), app.share_people);
        app.windows.front().hosted = std::move(host);
    }
    App app{platform::Waker{}, nullptr, nullptr};
    ManualClock clock;
    int exits = 0;
    AppFrame frame{app, clock, kRoot, [this] { ++exits; }};

    // The App's mock slots first answer what they were built with; then nothing is pending.
    void settle() {
        frame.tick(clock.now(), false);
        for (int wake = 0; wake < 10 && frame.next_wake(); ++wake) {
            clock.advance(*frame.next_wake() - clock.now());
            frame.tick(clock.now(), false);
        }
    }
};

// The tick hands over every window's reasons, the dashboard windows' first; a hidden tool window's
// are dropped, and a window the shell has not made yet keeps its own for when it exists.
TEST_F(AppFrameTest, TheTickCollectsEveryWindowsRedrawsDashboardWindowsFirst) {
    settle();
    app.windows.emplace_back().window_id = 20;
    app.windows.emplace_back();  // asked for, not made yet
    app.windows[1].redraw = {"input"};
    app.windows[2].redraw = {"input"};
    for (const std::size_t slot : {kBrowserSlot, kEventSlot, kTeamsWindowSlot}) app.satellites[slot].emplace();
    app.satellites[kBrowserSlot]->shown = true;
    app.satellites[kBrowserSlot]->window_id = 10;
    app.satellites[kBrowserSlot]->redraw = {"anim"};
    app.satellites[kEventSlot]->window_id = 11;  // hidden
    app.satellites[kEventSlot]->redraw = {"input"};
    app.satellites[kTeamsWindowSlot]->shown = true;  // shown, window not made yet
    app.satellites[kTeamsWindowSlot]->redraw = {"show"};
    app.windows.front().redraw = {"damage"};

    const auto redraws = frame.tick(clock.now(), false);
    using Redraw = std::pair<std::uint64_t, std::string>;
    // The shown browser window also gets its caret's pulse.
    EXPECT_EQ(redraws, (std::vector<Redraw>{{kRoot, "damage"}, {20, "input"}, {10, "anim"}, {10, "deadline"}}));
    EXPECT_EQ(app.windows[2].redraw, std::vector<std::string>{"input"});
    EXPECT_TRUE(app.satellites[kEventSlot]->redraw.empty());
    EXPECT_EQ(app.satellites[kTeamsWindowSlot]->redraw, std::vector<std::string>{"show"});
}

TEST_F(AppFrameTest, EachWindowClosesItsOwnContent) {
    int browser_closes = 0;
    frame.set_browser_close([&] { ++browser_closes; });
    for (std::size_t slot = 0; slot < kSatelliteCount; ++slot) {
        app.satellites[slot].emplace();
        app.satellites[slot]->shown = true;
        app.satellites[slot]->window_id = 10 + slot;
    }
    app.windows.emplace_back().window_id = 20;  // a dashboard window beside the root

    frame.close_requested(10);
    EXPECT_EQ(browser_closes, 1) << "the browser closes through the client that holds it";
    // The tool windows hide and keep their records for the next verb.
    for (std::size_t slot = 1; slot < kSatelliteCount; ++slot) {
        SCOPED_TRACE(slot);
        frame.close_requested(10 + slot);
        ASSERT_TRUE(app.satellites[slot]);
        EXPECT_FALSE(app.satellites[slot]->shown);
        EXPECT_TRUE(std::ranges::any_of(app.window_requests, [&](const WindowRequest& request) {
            return request.op == WindowOp::kHide && request.window == 10 + slot;
        }));
    }
    frame.close_requested(20);
    EXPECT_EQ(app.windows.size(), 1u) << "the dashboard window leaves";
    EXPECT_EQ(app.window_requests.back().op, WindowOp::kRelease);
    EXPECT_EQ(app.window_requests.back().window, 20u);

    const std::size_t requests = app.window_requests.size();
    frame.close_requested(99);  // no window of the App
    EXPECT_EQ(app.window_requests.size(), requests);
    EXPECT_EQ(exits, 0);
    frame.close_requested(kRoot);  // without a persistence host the loop ends
    EXPECT_EQ(exits, 1);
}

TEST_F(AppFrameTest, AClientsFieldBlinksAndThenRests) {
    settle();
    ASSERT_FALSE(frame.next_wake()) << "an idle App sleeps";

    std::optional<std::uint64_t> owner = 7;
    std::vector<bool> shown;
    frame.set_caret_host(CaretField::kPrompt, CaretHost{[&] { return owner; }, [&](bool lit) { shown.push_back(lit); }});
    const Instant start = clock.now();
    frame.tick(clock.now(), false);
    EXPECT_EQ(frame.next_wake(), start + 530ms);
    clock.advance(530ms);
    const auto redraws = frame.tick(clock.now(), false);
    EXPECT_EQ(shown, std::vector<bool>{false});
    EXPECT_NE(std::ranges::find(redraws, std::pair<std::uint64_t, std::string>{kRoot, "deadline"}), redraws.end());

    owner = 8;  // typed: the caret shows at once and blinks again from here
    frame.tick(clock.now(), false);
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
    // Left alone, it stays lit after 6 s and asks for no more wakes.
    for (int wake = 0; wake < 20 && frame.next_wake(); ++wake) {
        clock.advance(*frame.next_wake() - clock.now());
        frame.tick(clock.now(), false);
    }
    EXPECT_FALSE(frame.next_wake());
    EXPECT_TRUE(shown.back());
    EXPECT_GE(clock.now() - start, 6s);
}

// An open prompt or browser keeps its caret blinking as long as it stays open: the main window
// and the browser's own window are drawn on every pulse, past the first 6 s.
TEST_F(AppFrameTest, AnOpenPromptOrBrowserWindowKeepsThePulse) {
    settle();
    ASSERT_FALSE(frame.next_wake()) << "an idle App sleeps";
    app.windows.front().viewer = std::make_unique<window_fakes::FakeViewer>();
    bool prompt_open = true;
    frame.set_root_pulse([&] { return prompt_open; });
    app.satellites[kBrowserSlot].emplace();
    app.satellites[kBrowserSlot]->shown = true;

    const Instant start = clock.now();
    int root_pulses = 0, browser_pulses = 0;
    for (int wake = 0; wake < 20 && frame.next_wake().value_or(clock.now()) - start < 8s; ++wake) {
        const auto redraws = frame.tick(clock.now(), false);
        root_pulses += static_cast<int>(std::ranges::count(redraws, std::pair<std::uint64_t, std::string>{kRoot, "deadline"}));
        browser_pulses += static_cast<int>(std::ranges::count(app.satellites[kBrowserSlot]->redraw, std::string("deadline")));
        app.satellites[kBrowserSlot]->redraw.clear();
        ASSERT_TRUE(frame.next_wake());
        EXPECT_EQ(*frame.next_wake() - clock.now(), 530ms);
        clock.advance(530ms);
    }
    EXPECT_GE(clock.now() - start, 8s);
    EXPECT_GE(root_pulses, 15);
    EXPECT_EQ(browser_pulses, root_pulses);

    // Closed, and the browser's window hidden: nothing wants the pulse and the App sleeps.
    prompt_open = false;
    app.satellites[kBrowserSlot]->shown = false;
    frame.tick(clock.now(), false);
    EXPECT_FALSE(frame.next_wake());
}

// The Share room only queues (the watch an opening asks for, the unwatch of a close); the pump
// drains the queue. An App idle when the room opens must still wake for that pump, or the rows
// never come.
TEST_F(AppFrameTest, AShareRoomOpenedOnAnIdleAppWakesThePumpForItsRows) {
    settle();
    ASSERT_FALSE(frame.next_wake()) << "an idle App sleeps";
    ASSERT_TRUE(open_share_room(app, access_pane::dashboard_audience_choices("1001", "Rates desk")));
    ShareRoom& room = *share_room_of(app);
    room.animate(1.0f);  // the window's frames fade the sheet in; they wake nothing else
    const Instant opened = clock.now();
    frame.tick(clock.now(), false);
    for (int wake = 0; wake < 20 && frame.next_wake() && room.view().rows().empty(); ++wake) {
        clock.advance(*frame.next_wake() - clock.now());
        frame.tick(clock.now(), false);
    }
    EXPECT_FALSE(room.view().rows().empty()) << "the running pump brings the rows";
    EXPECT_LT(clock.now() - opened, 1s) << "woken for the pump, not by the clocks' minute";

    // A typed query queues nothing, yet its results come at once: the input wakes the sync.
    settle();
    test_support::RecordingSink sink;
    room.layout({0, 0, 1000, 760}, ui_paint::Theme::light(), 1.0f, ui_paint::testing_fonts::fonts());
    room.paint(sink, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), {0, 0, 1000, 760});  // the search's fonts
    room.paint_overlay(sink, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), {0, 0, 1000, 760});
    ASSERT_TRUE(room.view().search_shown());
    ui_shell_gfx::RunnerEvent tab;
    tab.kind = ui_shell_gfx::RunnerKind::kKey;
    tab.flag = true;
    tab.text = "Tab";
    room.input(tab, {0, 0, 1000, 760});
    ui_shell_gfx::RunnerEvent letter;
    letter.kind = ui_shell_gfx::RunnerKind::kText;
    letter.text = "e";
    room.input(letter, {0, 0, 1000, 760});
    ASSERT_EQ(room.view().search_text(), "e");
    EXPECT_TRUE(room.wants_pump()) << "the typed query waits for a sync";
    const Instant typed = clock.now();
    frame.tick(clock.now(), false);
    for (int wake = 0; wake < 20 && frame.next_wake() && room.view().results().empty(); ++wake) {
        clock.advance(*frame.next_wake() - clock.now());
        frame.tick(clock.now(), false);
    }
    EXPECT_FALSE(room.view().results().empty()) << "the sync after the key answers the query";
    EXPECT_LT(clock.now() - typed, 1s);
    EXPECT_FALSE(room.wants_pump());

    ui_shell_gfx::RunnerEvent escape;
    escape.kind = ui_shell_gfx::RunnerKind::kKey;
    escape.flag = true;
    escape.text = "Escape";
    room.input(escape, {0, 0, 1000, 760});  // ends the search
    ASSERT_TRUE(room.modal_open());
    room.input(escape, {0, 0, 1000, 760});
    ASSERT_FALSE(room.modal_open());
    EXPECT_TRUE(room.wants_pump()) << "the close's unwatch waits for the pump";
    frame.tick(clock.now(), false);
    for (int wake = 0; wake < 20 && frame.next_wake(); ++wake) {
        clock.advance(*frame.next_wake() - clock.now());
        frame.tick(clock.now(), false);
    }
    EXPECT_FALSE(room.wants_pump());
    EXPECT_FALSE(frame.next_wake()) << "and then the App sleeps again";
}

// The offline user source answers some pumps after the question: while it holds answers the pump
// comes back a frame period later, and once they are taken the App sleeps again.
TEST_F(AppFrameTest, PeopleOnTheirWayBringThePumpBackAFramePeriodLater) {
    settle();
    ASSERT_FALSE(frame.next_wake());
    ASSERT_TRUE(app.users);
    app.users->source_busy = true;
    frame.tick(clock.now(), false);
    ASSERT_TRUE(frame.next_wake());
    EXPECT_LE(*frame.next_wake() - clock.now(), 17ms);
    app.users->source_busy = false;
    settle();
    EXPECT_FALSE(frame.next_wake());
}

TEST_F(AppFrameTest, TheEditorsCaretBlinksInItsShownWindow) {
    constexpr auto kEditor = static_cast<std::size_t>(SatelliteKind::kEditor);
    auto content = std::make_unique<EditorWindow>(satellite_fixtures::fonts(), satellite_fixtures::icons());
    EditorWindow& editor = *content;
    app.tool_panes[kEditor] = std::move(content);
    app.satellites[kEditor].emplace();
    app.satellites[kEditor]->window_id = 30;
    editor.open_document({"spec/fx", "FX — view specification", "", "{}\n", 1, asset_editor::DocumentKind::kJson});

    settle();
    EXPECT_FALSE(frame.next_wake()) << "a hidden window's caret does not blink";
    app.satellites[kEditor]->shown = true;
    frame.tick(clock.now(), false);
    clock.advance(530ms);
    const auto redraws = frame.tick(clock.now(), false);
    EXPECT_GE(editor.editor().caret_phase(), 0.53f) << "dark half";
    using Redraw = std::pair<std::uint64_t, std::string>;
    EXPECT_EQ(std::ranges::count(redraws, Redraw{30, "deadline"}), 1);

    editor.editor_key(EditorKey{EditorKey::Kind::kInsert, false, "x"});  // typing lights it again
    clock.advance(100ms);
    frame.tick(clock.now(), false);
    EXPECT_LT(editor.editor().caret_phase(), 0.53f);
    EXPECT_EQ(frame.next_wake(), clock.now() + 530ms);
}


TEST_F(AppFrameTest, TheToolWindowsThatShowPeopleLeaveTheEditorOut) {
    // The teams window's and the editor's slots stay empty at first: absent slots are skipped.
    for (const SatelliteKind kind : {SatelliteKind::kBrowser, SatelliteKind::kAgentCreator, SatelliteKind::kInspector})
        app.satellites[static_cast<std::size_t>(kind)].emplace().window_id = 10 + static_cast<std::uint64_t>(kind);
    const auto ids = [&] {
        std::vector<std::uint64_t> out;
        for (const SatelliteSlot* satellite : open_satellite_refs(app)) out.push_back(satellite->window_id);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<std::uint64_t>{10, 12, 13}));
    for (const SatelliteKind kind : {SatelliteKind::kEditor, SatelliteKind::kTeams, SatelliteKind::kAssistant})
        app.satellites[static_cast<std::size_t>(kind)].emplace().window_id = 10 + static_cast<std::uint64_t>(kind);
    EXPECT_EQ(ids(), (std::vector<std::uint64_t>{10, 11, 12, 13, 15})) << "the editor window shows no people";
}
}  // namespace
}  // namespace velmar::velmar_client
