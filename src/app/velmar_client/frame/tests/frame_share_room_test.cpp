// The root window's Share room as the pump and the window reach it: the asks that open it, the
// one-room rule with its line, the rows from the team slot's access model, and a general-access
// pick made with the pointer coming back to the pump as a visibility change, and the audience
// picker's answers (backing out cancels) over the root window.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "access/access_pane/share_items.hpp"
#include "access/velmar_access/access_mock.hpp"
#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/cards/card_hosting.hpp"
#include "app/velmar_client/cards/window_cards.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "hub/hub/session.hpp"
#include "hub/hub_slot/shell.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

// Shared by layout, paint and input: hit rectangles only match clicks when they are made with the
// same host rectangle.
constexpr ui_paint::Rect kRoomHost{0, 0, 1000, 760};

// The persistence host as the access step reads it: a "Share…" on a dashboard, the dashboards
// created since the last pump, and the mock store's general access.
class SharingBoards final : public PersistHostPort {
public:
    // The overrides with fixed or empty answers are there to satisfy the port; the tests work
    // through the share ask, the created list and the recorded general access.
    WorkspaceLook workspace_look() const override { return {}; }
    void record_look(std::string_view, std::string_view, std::string_view) override {}
    void record_theme(std::string_view) override {}
    std::pair<std::string, std::string> principal() const override { return {"mock", "mock"}; }
    std::optional<std::chrono::steady_clock::time_point> next_deadline(std::chrono::steady_clock::time_point,
                                                                       std::chrono::nanoseconds) const override {
        return std::nullopt;
    }
    void request_quit() override {}
    std::map<std::uint64_t, std::string> open_doc_ids() const override { return {}; }
    std::vector<std::string> known_ids() const override { return {}; }
    // The exchange empties the slot, so an ask is handed over once and a later step finds nullopt.
    std::optional<std::pair<std::string, std::string>> take_share_ask() override {
        return std::exchange(share_ask, std::nullopt);
    }
    // Leaves an empty list behind, so running the step again does not ask about the same dashboard
    // twice.
    std::vector<std::pair<std::string, std::string>> take_created() override { return std::exchange(created, {}); }
    void set_general_access(std::string_view id, std::uint8_t level) override { general.emplace_back(id, level); }

    // The test fills share_ask and created before a step and reads general after it; general is
    // never cleared, so its size counts the writes so far.
    std::optional<std::pair<std::string, std::string>> share_ask;
    std::vector<std::pair<std::string, std::string>> created;
    std::vector<std::pair<std::string, std::uint8_t>> general;
};

// Holds a whole App whose main window is absent until start(), so a test can also ask before init.
// Spoken lines gather in lines for exact comparison.
class AppShareRoom : public ::testing::Test {
protected:
    AppShareRoom() {
        app.say = [this](std::string_view line) { lines.emplace_back(line); };
    }
    // Brings the app to the state after init: a root driver, one window, and a card host with room
    // routes and the team slot's people. The host is wired completely before the window takes it
    // over.
    void start() {
        app.root_driver.emplace();
        app.windows.emplace_back();
        auto host = std::make_unique<DvHost>(nullptr, 1);
        host->route_rooms(app_room_routes(app));
        host->with_people(app.team->handle(), app.share_people);
        app.windows.front().hosted = std::move(host);
    }
    // The access step's team pump, a few times: the mock answers over several passes.
    void pump_passes(int passes = 4) {
        // A separate ports object over the same app as the test's own, so what these passes bring
        // in is also seen through the other one.
        AppAccessPorts ports(app);
        for (int pass = 0; pass < passes; ++pass) ports.pump_team(0);
    }
    // share_room_of gives null until the main window has its card host, so this may be called only
    // after start() or an equivalent setup.
    ShareRoom& room() { return *share_room_of(app); }
    // The drawing itself is dropped; the call is made for the hit rectangles. Tests repaint after
    // a change that moves or adds parts, because hits() and picker_hits() describe the last paint.
    void paint_room() {
        test_support::RecordingSink sink;
        room().layout(kRoomHost, ui_paint::Theme::light(), 1.0f, ui_paint::testing_fonts::fonts());
        room().paint(sink, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), kRoomHost);
        room().paint_overlay(sink, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), kRoomHost);
    }
    // Presses and releases at the centre of the rectangle: {2, 2, 2, 2} gives the point (3, 3). A
    // failed ASSERT leaves this helper only, and the calling test goes on.
    void click(ui_paint::Rect rect) {
        ui_shell_gfx::RunnerEvent event;
        event.x = rect.x + rect.width / 2;
        event.y = rect.y + rect.height / 2;
        event.kind = ui_shell_gfx::RunnerKind::kPressed;
        ASSERT_TRUE(room().input(event, kRoomHost));
        event.kind = ui_shell_gfx::RunnerKind::kReleased;
        ASSERT_TRUE(room().input(event, kRoomHost));
    }
    // Reads the reasons without clearing them, so it stays true once damage has been recorded.
    bool root_damaged() {
        const RedrawReasons& reasons = app.windows.front().redraw;
        return std::find(reasons.begin(), reasons.end(), "damage") != reasons.end();
    }

    App app{platform::Waker{}, nullptr, nullptr};
    std::vector<std::string> lines;
};

// Builds the window by hand instead of with start(), because the routes must lack a Share room.
// kDeclined is the answer for an ask that waiting cannot help, unlike kNotReady and kBusy.
TEST_F(AppShareRoom, AnAskTheWindowCannotTakeIsDeclinedRatherThanBlockingTheQueue) {
    app.root_driver.emplace();
    app.windows.emplace_back();
    auto host = std::make_unique<DvHost>(nullptr, 1);
    RoomRoutes no_rooms;
    no_rooms.say = [this](std::string_view line) { lines.emplace_back(line); };
    host->route_rooms(std::move(no_rooms));  // a host that offers no Share room
    app.windows.front().hosted = std::move(host);
    AppAccessPorts access(app);
    EXPECT_EQ(access.offer_share(ShareAsk{ShareKind::kDashboard, "1001", "Rates desk"}), ShareOffer::kDeclined);
    EXPECT_FALSE(room().modal_open());
}

// Takes one dashboard ask through its answers in order: kNotReady before init, kBusy behind
// another room, kTaken once that room has closed.
TEST_F(AppShareRoom, OpensOnAsksOneRoomAtATime) {
    AppAskPorts asks(app);
    AppAccessPorts access(app);
    const ShareAsk board{ShareKind::kDashboard, "1001", "Rates desk"};
    // Before init the ask is not ready and a pane's Share… is dropped without a word.
    EXPECT_EQ(access.offer_share(board), ShareOffer::kNotReady);
    // Unlike offer_share, this direct ask returns no answer to wait on, so the checks look for a
    // missing room and an empty line list.
    asks.share(ShareTarget{ShareTarget::Kind::kAgent, "s-1", "Watcher"});
    EXPECT_EQ(share_room_of(app), nullptr) << "the room comes with the main window's card host";
    EXPECT_TRUE(lines.empty());

    start();
    asks.share(ShareTarget{ShareTarget::Kind::kSchema, "sales-asset", "Sales"});
    ASSERT_TRUE(room().modal_open());
    // A small step leaves the fade unfinished, so animate reports that more frames are needed; the
    // full step below completes it.
    EXPECT_TRUE(room().animate(0.05f)) << "the sheet fades in";
    room().animate(1.0f);
    // A schema is shared as an asset with a writable body, while a dashboard's key says body:
    // false.
    EXPECT_EQ(room().view().item()->key.kind.body, access::AssetBody::kWritable);
    EXPECT_TRUE(root_damaged());
    // A second room is refused with its line; a queued ask waits behind the open room.
    asks.share(ShareTarget{ShareTarget::Kind::kAgent, "s-1", "Watcher"});
    EXPECT_EQ(lines, std::vector<std::string>{"[access] Share\u2026 on Watcher: another room is open (one modal per "
                                              "window; close it first)"});
    // The refused ask changed nothing: the open room still shows the first item.
    EXPECT_EQ(room().view().item()->name, "Sales");
    EXPECT_EQ(access.offer_share(board), ShareOffer::kBusy);

    // Escape closes it; the sheet fades out and the ask is taken.
    ui_shell_gfx::RunnerEvent escape;
    escape.kind = ui_shell_gfx::RunnerKind::kKey;
    escape.flag = true;
    escape.text = "Escape";
    // Goes through the card host as the window's input does, so the routing to the room is tested
    // along with the room's own handling.
    EXPECT_TRUE(card_host_input(*CardHosting::root(app), escape, kRoomHost));
    EXPECT_FALSE(room().modal_open());
    // Closing has two stages: modal_open turns false at once, while sheet_visible stays true until
    // the fade has run out.
    EXPECT_TRUE(room().sheet_visible());
    EXPECT_FALSE(room().animate(1.0f));
    EXPECT_FALSE(room().sheet_visible());
    EXPECT_FALSE(card_host_input(*CardHosting::root(app), escape, kRoomHost)) << "a hidden room leaves the window's input alone";
    // The same ask that was kBusy above is now accepted, without waiting for anything but the
    // closed sheet.
    EXPECT_EQ(access.offer_share(board), ShareOffer::kTaken);
    EXPECT_EQ(room().view().item()->name, "Rates desk");
    // A dashboard item offers a single level, Viewer.
    EXPECT_EQ(room().view().item()->levels, std::vector<access::AccessLevel>{access::AccessLevel::kViewer});
}

// Checks the one-room rule in both directions: a room of the card host keeps the share sheets out,
// and then the open share room keeps the host's menus out.
TEST_F(AppShareRoom, TheCardHostsOwnRoomsKeepTheShareRoomAndThePickerClosed) {
    const access_pane::ShareItem board = access_pane::dashboard_audience_choices("1001", "Rates desk");
    const ShareAsk ask{ShareKind::kDashboard, "1001", "Rates desk"};
    start();
    // The reference form of dynamic_cast throws if the window holds another host type, so the test
    // cannot run on with a wrong one.
    auto& host = dynamic_cast<DvHost&>(*app.windows.front().hosted);
    AppAccessPorts access(app);
    // open is a callable so that the room opens inside the loop, after the line list has been
    // cleared, and not while the table is built.
    struct Case {
        const char* room;
        std::function<bool()> open;
    };
    const Case kCases[] = {
        {"card menu", [&] { return host.open_card_menu("t-1", 1, "dataview.v1", {10, 10}); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.room);
        // The comparison below is with the whole list, so lines from an earlier case must be gone.
        lines.clear();
        ASSERT_TRUE(c.open());
        EXPECT_FALSE(open_share_room(app, board));
        EXPECT_EQ(lines, std::vector<std::string>{share_busy_line("Rates desk")});
        EXPECT_FALSE(ask_share_audience(app, board));
        EXPECT_EQ(access.offer_share(ask), ShareOffer::kBusy) << "a queued ask waits for the room to close";
        EXPECT_FALSE(room().modal_open());
        EXPECT_TRUE(host.has_room()) << "the refusal leaves the host's room open";
        // The host's room has to be closed here, or the ask after the loop would still be kBusy.
        host.close_menu();
    }
    // Once they are closed the share room opens, and counts as the host's room in turn.
    ASSERT_EQ(access.offer_share(ask), ShareOffer::kTaken);
    EXPECT_TRUE(host.has_room());
    // These refusals come from the share room alone, since the card menu was closed in the loop.
    EXPECT_FALSE(host.open_card_menu("t-1", 1, "dataview.v1", {10, 10}));
    EXPECT_FALSE(host.open_workspace_menu({}, {}, {10, 10}));
}

// Follows one pick from the click through the access model and back: the pump notes the visibility
// change, the ports hand it out once, and the room shows the new choice.
TEST_F(AppShareRoom, APointerPickReachesTheModelAndThePump) {
    start();
    AppAccessPorts access(app);
    ASSERT_EQ(access.offer_share(ShareAsk{ShareKind::kDashboard, "1001", "Rates desk"}), ShareOffer::kTaken);
    room().animate(1.0f);
    // The room opens before its rows are known; they arrive over these passes, so reading them
    // earlier would find too few or none.
    pump_passes();
    EXPECT_FALSE(room().view().rows().empty()) << "the rows come from the team slot's access model";
    paint_room();
    ASSERT_EQ(room().hits().options.size(), 2u) << "the signed-in owner may change general access";

    // Option 1 is the organisation. Clicking whichever option is not selected makes a real change
    // from either starting state: with the organisation selected, option 0 is clicked and the
    // expected flag is false.
    const bool organisation_before = room().view().item()->options[1].selected;
    click(room().hits().options[organisation_before ? 0 : 1].first);
    // The change list is filled by the pump, not by the click, so it must run before the changes
    // are taken.
    pump_passes();
    const std::vector<VisibilityChange> changes = access.take_visibility_changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].key, "1001");
    EXPECT_EQ(changes[0].kind, "DASHBOARD");
    // The flag says whether the organisation may now see the dashboard, hence the opposite of the
    // state before the click.
    EXPECT_EQ(changes[0].flag, !organisation_before);
    EXPECT_TRUE(access.take_visibility_changes().empty()) << "taken once";
    EXPECT_EQ(room().view().item()->options[1].selected, !organisation_before) << "the model applied it";

    // The search caret blinks only while the field has the focus; typing restarts the blink.
    EXPECT_FALSE(room().caret_owner());
    // The pick may have changed the layout, so the search field's rectangle is taken from a fresh
    // paint.
    paint_room();
    click(room().hits().search);
    // The value identifies the current blink as well as saying that there is a caret; it is kept
    // to compare with the one after typing.
    const std::optional<std::uint64_t> focused = room().caret_owner();
    ASSERT_TRUE(focused);
    ui_shell_gfx::RunnerEvent typed;
    typed.kind = ui_shell_gfx::RunnerKind::kText;
    typed.text = "a";
    DvHost& host = *CardHosting::root(app);
    EXPECT_TRUE(host.takes_keys()) << "the focused search has the keys";
    EXPECT_EQ(card_host_input(host, typed, kRoomHost), std::optional<bool>(true));
    ASSERT_TRUE(room().caret_owner());
    // A different value after the typed letter means the blink started over, while the focus
    // stayed in the field.
    EXPECT_NE(*room().caret_owner(), *focused);
}

// Over an open room the wheel's zoom flag is Shift: Ctrl (with or without Alt) scrolls the
// dialog's list like a plain wheel, and only Shift holds it still.
TEST_F(AppShareRoom, OverTheRoomShiftIsTheWheelsZoomAndCtrlScrolls) {
    start();
    AppAccessPorts access(app);
    ASSERT_EQ(access.offer_share(ShareAsk{ShareKind::kDashboard, "1001", "Rates desk"}), ShareOffer::kTaken);
    room().animate(1.0f);
    pump_passes();
    paint_room();
    // The team's members open under it, and a short window shows two rows of the list.
    for (const auto& [rect, row] : room().hits().toggles) {
        // Only the first toggle is pressed: one opened team gives enough rows, and the hits in
        // this loop belong to the paint before the press.
        click(rect);
        break;
    }
    pump_passes(1);
    // Same width as the usual host but 300 high instead of 760, so that the list overflows. Later
    // events must carry this rectangle too.
    constexpr ui_paint::Rect kShort{0, 0, 1000, 300};
    test_support::RecordingSink sink;
    room().layout(kShort, ui_paint::Theme::light(), 1.0f, ui_paint::testing_fonts::fonts());
    room().paint(sink, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), kShort);
    // Without overflow no wheel turn could move the list, and the cases that expect scrolling
    // would fail for the wrong reason.
    ASSERT_GT(room().view().rows().size(), 4u) << "more rows than the short list shows";
    const ui_paint::Rect list = room().hits().list;
    DvHost& host = *CardHosting::root(app);
    ui_shell_gfx::RunnerEvent event;
    // A wheel event uses x and y for its distance, so the pointer's place has to be told
    // beforehand by a move over the middle of the list.
    event.kind = ui_shell_gfx::RunnerKind::kPointerMoved;
    event.x = list.x + list.width / 2;
    event.y = list.y + list.height / 2;
    (void)card_host_input(host, event, kShort);

    constexpr std::uint32_t kShift = 0x4, kCtrl = 0x20, kAlt = 0x100;
    // The order matters, as the scroll position carries over. Shift leaves the list at its top,
    // the plain wheel moves it down, Ctrl with 1.0 brings it back up, and Ctrl with Alt moves it
    // down again. The last case then has room to go up, so its false is due to Shift and not to
    // the end of the list.
    constexpr std::tuple<const char*, std::uint32_t, float, bool> kCases[] = {
        // held          modifiers      lines  scrolls (the list starts at its top)
        {"shift",        kShift,        -1.0f, false},
        {"none",         0,             -1.0f, true},
        {"ctrl",         kCtrl,         1.0f,  true},
        {"ctrl and alt", kCtrl | kAlt,  -1.0f, true},
        {"shift and ctrl", kShift | kCtrl, 1.0f, false},
    };
    event.kind = ui_shell_gfx::RunnerKind::kWheel;
    event.flag = true;  // line-based
    event.x = 0.0f;
    // Here lines is the wheel distance of the case and hides the fixture's list of spoken lines.
    for (const auto& [held, modifiers, lines, scrolls] : kCases) {
        SCOPED_TRACE(held);
        event.modifiers = modifiers;
        event.y = lines;
        // An engaged false means the room took the wheel and did not scroll; an empty result would
        // mean the event was left to the window.
        EXPECT_EQ(card_host_input(host, event, kShort), std::optional<bool>(scrolls));
    }
}

// A member row's "x" explains that the access comes from the team; "Open team" then hands the
// team to the teams window while the dialog stays open, and a second one before the pump replaces
// the first rather than queueing behind it.
TEST_F(AppShareRoom, OpenTeamHandsTheTeamOnAndKeepsTheDialog) {
    start();
    AppAccessPorts access(app);
    ASSERT_EQ(access.offer_share(ShareAsk{ShareKind::kDashboard, "1001", "Rates desk"}), ShareOffer::kTaken);
    room().animate(1.0f);
    pump_passes();
    paint_room();
    // Finds the rectangle of a row's part by row index, since the hit lists pair a rectangle with
    // its row and do not have an entry for every row.
    const auto part_of = [](const std::vector<std::pair<ui_paint::Rect, std::size_t>>& parts, std::size_t row) {
        for (const auto& [rect, index] : parts)
            if (index == row) return rect;
        // Reached when the row has no such part in the last paint.
        return ui_paint::Rect{};
    };
    std::optional<std::size_t> team;
    for (std::size_t row = 0; row < room().view().rows().size() && !team; ++row)
        if (room().view().rows()[row].toggle) team = row;
    ASSERT_TRUE(team) << "the item is shared with a team that has members";
    // Copied before the clicks, because opening the team and pumping rebuild the rows that this
    // value is read from.
    const access::TeamId team_id = *room().view().rows()[*team].team;
    // Opens the team so that its members become rows; the pass and the repaint that follow are
    // what give them hit rectangles.
    click(part_of(room().hits().toggles, *team));
    pump_passes(1);
    paint_room();
    // Presses a member's "x", waits for the notice that explains the access, then presses "Open
    // team" in it. The pass and paint between the two are needed because the second button exists
    // only with the notice. A failed ASSERT returns from the lambda, not from the test.
    const auto open_team = [&] {
        std::optional<std::size_t> member;
        // The member is looked up on each call, so the row index always fits the rows shown at
        // that moment.
        for (std::size_t row = 0; row < room().view().rows().size() && !member; ++row)
            if (room().view().rows()[row].remove_button) member = row;
        ASSERT_TRUE(member);
        click(part_of(room().hits().removes, *member));
        pump_passes(1);
        paint_room();
        ASSERT_TRUE(room().view().notice());
        click(room().hits().open_team);
        pump_passes(1);
        paint_room();
    };

    open_team();
    EXPECT_TRUE(room().modal_open()) << "the dialog stays over the window";
    EXPECT_FALSE(room().view().level_menu()) << "its row menu is closed";
    EXPECT_FALSE(room().view().notice());
    // The first team has not been taken yet, so this second press finds one still pending.
    open_team();
    // One take gives the team and leaves nothing behind; if the presses were queued, the next
    // check would get a second value.
    EXPECT_EQ(room().take_team_to_open(), team_id);
    EXPECT_FALSE(room().take_team_to_open()) << "the second press replaced the first";
    EXPECT_TRUE(room().modal_open());
}

// Covers the picker's whole life: refused before init, alone on screen while open, answered by a
// choice, by each way of backing out, and by a team from its list.
TEST_F(AppShareRoom, ThePickerAnswersForItsItemAndBackingOutCancels) {
    using Kind = access_pane::Audience::Kind;
    const access_pane::ShareItem board = access_pane::dashboard_audience_choices("1001", "Rates desk");
    EXPECT_FALSE(ask_share_audience(app, board)) << "before init";
    start();
    pump_passes();
    ASSERT_TRUE(ask_share_audience(app, board));
    EXPECT_TRUE(root_damaged());
    EXPECT_FALSE(ask_share_audience(app, board)) << "one sheet at a time";
    // The picker and the full dialog exclude each other as well, since both are sheets of the same
    // room.
    EXPECT_FALSE(open_share_room(app, board));
    EXPECT_TRUE(room().animate(0.05f)) << "the picker fades in";
    room().animate(1.0f);
    paint_room();
    ASSERT_EQ(room().picker_hits().choices.size(), 3u);

    ui_shell_gfx::RunnerEvent wheel;
    wheel.kind = ui_shell_gfx::RunnerKind::kWheel;
    wheel.y = -1.0f;
    EXPECT_EQ(card_host_input(*CardHosting::root(app), wheel, kRoomHost), std::optional<bool>(false))
        << "swallowed while the picker is open";
    // Index 2 is everyone in the organisation and index 1 is "A team…". Only this click ends the
    // picker at once, as a team still has to be named.
    click(room().picker_hits().choices[2]);
    std::optional<AudienceAnswer> answer = room().take_audience();
    ASSERT_TRUE(answer);
    // The answer carries the request it was asked for, so the caller can match it to the waiting
    // item.
    EXPECT_EQ(answer->request.name, "Rates desk");
    EXPECT_EQ(answer->audience, (access_pane::Audience{Kind::kEveryone}));
    EXPECT_FALSE(room().take_audience()) << "taken once";
    EXPECT_FALSE(room().modal_open());
    EXPECT_TRUE(room().sheet_visible()) << "it fades out";
    EXPECT_FALSE(room().animate(1.0f));
    EXPECT_FALSE(room().sheet_visible());

    // Every way of backing out answers "Just me": the waiting save goes ahead and stays private.
    ui_shell_gfx::RunnerEvent escape;
    escape.kind = ui_shell_gfx::RunnerKind::kKey;
    escape.flag = true;
    escape.text = "Escape";
    // The ways differ in where the event lands: a key, a click at (3, 3) beside the sheet, and the
    // sheet's own close button.
    for (const char* way : {"escape", "outside", "close"}) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(ask_share_audience(app, board));
        room().animate(1.0f);
        // The close button's rectangle has to come from the picker just opened.
        paint_room();
        if (std::string_view(way) == "escape") EXPECT_EQ(room().input(escape, kRoomHost), std::optional<bool>(true));
        else click(std::string_view(way) == "outside" ? ui_paint::Rect{2, 2, 2, 2} : room().picker_hits().close);
        answer = room().take_audience();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->audience.kind, Kind::kJustMe);
        // Ends the fade before the next way opens the picker again.
        room().animate(1.0f);
    }

    // "A team…" lists the team slot's teams; a team row answers with its id.
    ASSERT_TRUE(ask_share_audience(app, board));
    room().animate(1.0f);
    paint_room();
    ASSERT_TRUE(room().picker().choices()[1].enabled) << "the access mock seeds research and quant";
    // Choosing a team takes two steps: this click shows the list, and after a repaint a click on
    // one of its rows gives the answer.
    click(room().picker_hits().choices[1]);
    EXPECT_FALSE(room().take_audience()) << "the team list opens; the picker stays";
    paint_room();
    ASSERT_FALSE(room().picker_hits().teams.empty());
    click(room().picker_hits().teams[0]);
    answer = room().take_audience();
    ASSERT_TRUE(answer);
    // The hit rectangles follow the order of teams(), so row 0 must answer with the id of the
    // first team.
    EXPECT_EQ(answer->audience, (access_pane::Audience{Kind::kTeam, room().picker().teams()[0].team}));
}

// Follows a created channel from the picker through the access step to the backend, first with a
// team as the answer and then with a dismissed picker.
TEST_F(AppShareRoom, ACreatedChannelAsksItsAudienceAndTheAnswerBecomesItsAccess) {
    start();
    pump_passes();
    AppAccessPorts ports(app);
    // kAudience asks for the picker; the dashboard asks in the other tests leave the aim out and
    // get the dialog.
    const ShareAsk created{ShareKind::kHubChannel, std::string("ch-7"), "desk", ShareAim::kAudience};
    ASSERT_EQ(ports.offer_share(created), ShareOffer::kTaken);
    ASSERT_TRUE(room().picker().is_open()) << "a created channel asks who may see it, not the full dialog";
    EXPECT_FALSE(room().view().is_open());
    EXPECT_EQ(ports.offer_share(created), ShareOffer::kBusy) << "one sheet at a time";
    room().animate(1.0f);
    paint_room();
    click(room().picker_hits().choices[1]);
    paint_room();
    ASSERT_FALSE(room().picker_hits().teams.empty());
    // Read before the click that answers and closes the picker.
    const access::TeamId team = room().picker().teams()[0].team;
    click(room().picker_hits().teams[0]);

    AccessStep step;
    // The click only stores the answer in the room. This step takes it and turns it into an access
    // change, with a line that names the change.
    step.run(ports);
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "[access] #desk: born SetLevel(ResourceKey { kind: Channel, id: \"ch-7\" }, Team(TeamId(" +
                                                        std::to_string(team) + ")), Editor)") !=
                lines.end());
    // The team's level on the channel went to the access backend: watching the channel shows it.
    const access::ResourceKey channel{access::ResourceKind::channel(), "ch-7"};
    // The item's entries are read through a watch, so the channel must be watched before its
    // record can show the grant.
    app.team->handle()->write("test")->access.submit(access::action::Watch{channel});
    for (int i = 0; i < 4; ++i) app.team->pump(0);
    {
        // Held in a block of its own, so this read of the team slot ends before the next ask
        // starts.
        const auto record = app.team->handle()->read("test");
        ASSERT_TRUE(record->access.item);
        EXPECT_TRUE(std::ranges::any_of(record->access.item->entries, [&](const access::AccessEntry& entry) {
            return entry.principal == access::Principal::team(team);
        }));
    }

    // Backing out of the picker answers "Just me": the channel is born private, nothing is granted.
    room().animate(1.0f);
    ASSERT_EQ(ports.offer_share(ShareAsk{ShareKind::kHubChannel, std::string("ch-8"), "rates", ShareAim::kAudience}),
              ShareOffer::kTaken);
    room().animate(1.0f);
    paint_room();
    // Lands at (3, 3), outside the sheet, which counts as backing out.
    click({2, 2, 2, 2});
    step.run(ports);
    EXPECT_TRUE(lines.back().starts_with("[access] #rates: stays private")) << lines.back();
}

// Saving a new dashboard asks who may see it in the picker and the answer becomes its access; the
// Share… of a dashboard and a channel's "who has access" open the dialog instead.
TEST_F(AppShareRoom, ANewDashboardAsksItsAudienceAndSharesOpenTheDialog) {
    start();
    pump_passes();
    auto boards = std::make_unique<SharingBoards>();
    // The app owns the host after the move below; this reference stays good because the object
    // itself does not move.
    SharingBoards& persist = *boards;
    app.persist_host = std::move(boards);
    AppAccessPorts ports(app);
    AccessStep step;

    persist.created = {{"d-9", "Rates desk"}};
    // A created dashboard needs two runs: this one takes it from the host and opens the picker,
    // and the run after the click collects the answer and applies it.
    step.run(ports);
    ASSERT_TRUE(room().picker().is_open()) << "a created dashboard asks its audience";
    EXPECT_EQ(room().picker().item_line(), "Who can see Rates desk?");
    room().animate(1.0f);
    paint_room();
    click(room().picker_hits().choices[2]);  // "Everyone in the organisation"
    step.run(ports);
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "[access] Rates desk: born SetVisibility(ResourceKey { kind: Asset { tag: \"DASHBOARD\", "
                                                        "body: false }, id: \"d-9\" }, Organisation)") !=
                lines.end());
    // The answer goes to the access model, as the line shows, and also to the store through
    // set_general_access.
    EXPECT_EQ(persist.general, (std::vector<std::pair<std::string, std::uint8_t>>{{"d-9", 1}}))
        << "the mock store opens the dashboard to the organisation";

    // A second new dashboard whose picker is dismissed answers "Just me": it stays private.
    room().animate(1.0f);
    persist.created = {{"d-10", "FX desk"}};
    step.run(ports);
    ASSERT_TRUE(room().picker().is_open());
    room().animate(1.0f);
    ui_shell_gfx::RunnerEvent escape;
    escape.kind = ui_shell_gfx::RunnerKind::kKey;
    escape.flag = true;
    escape.text = "Escape";
    // Sent straight to the room, without the card host's routing, which another test covers.
    ASSERT_TRUE(room().input(escape, kRoomHost));
    step.run(ports);
    EXPECT_TRUE(lines.back().starts_with("[access] FX desk: stays private")) << lines.back();
    // Still the one write for d-9: staying private does not touch the store.
    EXPECT_EQ(persist.general.size(), 1u);

    struct Case {
        const char* what;
        std::function<void()> ask;
        // The dialog's title for the item: a dashboard keeps its name, a channel gets a "#" in
        // front, so "ops" becomes "#ops".
        std::string title;
    };
    const Case cases[] = {
        {"Share… on a dashboard", [&] { persist.share_ask = std::pair{std::string("d-9"), std::string("Rates desk")}; },
         "Rates desk"},
        {"a channel's who has access",
         [&] {
             // The hub slot is made on first need; the pair set below is the channel's id and
             // name, as a click on "who has access" would leave it.
             if (!app.hub) app.hub = std::make_unique<hub_slot::HubSlot>(hub_slot::HubSlot::new_mock());
             app.hub->shell().access_target = std::pair{std::string("ops"), std::string("ops")};
         },
         "#ops"},
    };
    for (const Case& share : cases) {
        SCOPED_TRACE(share.what);
        // Completes the fade of the sheet from the round before, so the check below starts from an
        // empty window.
        room().animate(1.0f);
        ASSERT_FALSE(room().sheet_visible());
        share.ask();
        // A single run is enough here, since the dialog opens directly and no answer has to come
        // back.
        step.run(ports);
        ASSERT_TRUE(room().view().is_open());
        EXPECT_FALSE(room().picker().is_open());
        ASSERT_TRUE(room().view().item());
        EXPECT_EQ(room().view().item()->name, share.title);
        escape.kind = ui_shell_gfx::RunnerKind::kKey;
        room().input(escape, kRoomHost);
        // Closed at the end of each round, because an open dialog would hold back the next ask.
        ASSERT_FALSE(room().modal_open());
    }
}

TEST_F(AppShareRoom, ARefusalFromTheBackendIsTheDialogsFooter) {
    // Two quick "Remove access" picks on a person who also reaches the channel through a team:
    // the first removes the person's own grant, the second is refused as coming from the team.
    start();
    pump_passes();
    ASSERT_TRUE(open_share_room(app, access_pane::channel_audience_choices("42", "general")));
    room().animate(1.0f);
    pump_passes();
    // This seeded person has a grant of their own on the channel and is also in a team that
    // reaches it, so removing the grant leaves access behind.
    const access::Principal viewer = access::Principal::user(velmar_access::AccessMock::seed_directory()[3].principal);
    // Both picks are made without a pump between them, so the second one still works on rows that
    // show the person's access and the backend gets two removals.
    const auto remove_twice = [&] {
        for (int pick = 0; pick < 2; ++pick) {
            paint_room();
            const auto& rows = room().view().rows();
            const auto row = std::ranges::find_if(rows, [&](const access_pane::ShareRow& r) { return r.principal == viewer; });
            ASSERT_NE(row, rows.end());
            // Cells pair a rectangle with a row index, so the found row is turned into its
            // distance from the start of the rows.
            const auto cell = std::ranges::find_if(room().hits().level_cells, [&](const auto& hit) {
                return hit.second == static_cast<std::size_t>(row - rows.begin());
            });
            ASSERT_NE(cell, room().hits().level_cells.end());
            // Opens the row's level menu; its entries have rectangles only after the repaint that
            // follows.
            click(cell->first);
            paint_room();
            ASSERT_FALSE(room().hits().menu_entries.empty());
            // "Remove access" is the last entry of the menu.
            click(room().hits().menu_entries.back().first);
        }
    };
    remove_twice();
    // The refusal comes from the backend, so nothing is shown until the pump has brought its
    // answer.
    EXPECT_FALSE(room().view().footer());
    pump_passes();
    ASSERT_TRUE(room().view().footer());
    const std::string derived = "Their access comes from a team \u2014 change the team's membership to remove it.";
    EXPECT_EQ(*room().view().footer(), derived);
    // paint_room drops its sink, so the room is painted here into one that stays and can be
    // searched for the text.
    test_support::RecordingSink sink;
    room().layout(kRoomHost, ui_paint::Theme::light(), 1.0f, ui_paint::testing_fonts::fonts());
    room().paint(sink, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), kRoomHost);
    room().paint_overlay(sink, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), kRoomHost);
    const std::vector<std::string> drawn = sink.texts();
    EXPECT_TRUE(std::ranges::find(drawn, derived) != drawn.end()) << "the footer line is drawn";
}

}  // namespace
}  // namespace velmar::velmar_client
