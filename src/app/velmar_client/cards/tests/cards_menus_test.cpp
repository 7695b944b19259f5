// The card host's menus and rooms: the workspace menu's rows, the sharing dialog's items, the
// one-modal rule, and what a picked row leaves for the pump.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/cards/window_cards.hpp"
#include "app/velmar_client/windows/workspace_rows.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"
#include "access/principals/directory.hpp"
#include "access/velmar_access/access_mock.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

// The mock's dashboard 1001, as the sharing dialog is opened on it.
access_pane::ShareItem cards_shared_dashboard() {
    // The name matters beyond display: the busy line is built from it with share_busy_line, and
    // the audience answer is matched to this item by its request's name. A test that changes the
    // item must compare against item.name, not against a literal.
    access_pane::ShareItem item;
    item.key = {access::ResourceKind::asset("DASHBOARD", access::AssetBody::kVersioned), "1001"};
    item.name = "Rates";
    item.levels = {access::AccessLevel::kViewer};
    item.options = {{access::GeneralAccess::kPrivate, "lock", "Only people and teams added here", "", false, false},
                    {access::GeneralAccess::kOrganisation, "globe", "Everyone", "", false, false}};
    return item;
}

// "label+" for an enabled row, "label-" for a disabled one; groups joined by " | ".
std::string cards_rows_text(const WorkspaceGroups& groups) {
    // The separator goes in only once something has been written, so a leading group with no rows
    // adds nothing. Two groups, the first with two enabled rows and the second with one disabled
    // row, come out as "A+, B+ | C-". Ids do not appear in the text, so a row whose id changes
    // while its label stays passes any comparison made through it.
    std::string out;
    for (const auto& group : groups) {
        if (!out.empty()) out += " | ";
        for (std::size_t at = 0; at < group.size(); ++at)
            out += (at ? ", " : "") + group[at].label + (group[at].enabled ? "+" : "-");
    }
    return out;
}

// The expected texts fix three things at once: which rows exist, how they are grouped, and which
// of them are enabled. A row that is moved to another group fails here just as a renamed one does.
TEST(WorkspaceMenuRows, FollowTheDashboardAndTheWorkspaceFlags) {
    using F = DashboardMenuFlags;
    // For a workspace, a count of 0 disables the close-all row but keeps it, while visiting drops
    // both that row and the new one and leads with the way back. For a dashboard, the last
    // argument alone chooses the first group: true gives "Bring home", false gives "Pop out to a
    // window" and "Back to overview". The flags are positional: in these cases "Make my copy…"
    // takes the place of the Save rows when the second is false and the fourth true, and Revert is
    // enabled just where the fifth is true.
    const std::tuple<const char*, WorkspaceMenuState, const char*> kCases[] = {
        {"overview, nothing open", WorkspaceMenuState::of_workspace(false, 0),
         "New dashboard+, Browse dashboards\u2026+ | Close all dashboards\u2026-"},
        {"overview, one panel open", WorkspaceMenuState::of_workspace(false, 1),
         "New dashboard+, Browse dashboards\u2026+ | Close all dashboards\u2026+"},
        {"overview while visiting", WorkspaceMenuState::of_workspace(true, 4),
         "Back to my dashboards+, Browse dashboards\u2026+"},
        {"never saved", WorkspaceMenuState::of_dashboard(F{}, false),
         "Pop out to a window+, Back to overview+ | Save+, Save As\u2026+, Rename\u2026-, Share\u2026-, Revert "
         "changes- | Close dashboard+"},
        {"mine, stored, edited halves", WorkspaceMenuState::of_dashboard(F{true, true, true, true, true}, false),
         "Pop out to a window+, Back to overview+ | Save+, Save As\u2026+, Rename\u2026+, Share\u2026+, Revert "
         "changes+ | Close dashboard+"},
        {"mine, stored, unchanged", WorkspaceMenuState::of_dashboard(F{true, true, false, true, false}, false),
         "Pop out to a window+, Back to overview+ | Save-, Save As\u2026+, Rename\u2026+, Share\u2026+, Revert "
         "changes- | Close dashboard+"},
        {"another user's", WorkspaceMenuState::of_dashboard(F{true, false, false, true, false}, false),
         "Pop out to a window+, Back to overview+ | Make my copy\u2026+ | Close dashboard+"},
        {"another user's, halves differ", WorkspaceMenuState::of_dashboard(F{true, false, true, true, true}, true),
         "Bring home+ | Make my copy\u2026+, Revert changes+ | Close dashboard+"},
        {"recorded, not in the store", WorkspaceMenuState::of_dashboard(F{true, false, true, false, false}, false),
         "Pop out to a window+, Back to overview+ | Save+, Save As\u2026-, Rename\u2026-, Share\u2026-, Revert "
         "changes- | Close dashboard+"},
    };
    // The trace puts the case's name into a failure message, which otherwise would show just two
    // long row texts with nothing to tell which state produced them.
    for (const auto& [name, state, expected] : kCases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(cards_rows_text(workspace_menu_rows(state)), expected);
    }
}

TEST(WorkspaceMenuRows, CustodyAndHomeRowsLeadAndCloseRowsAreMarked) {
    WorkspaceGroups groups = workspace_menu_rows(WorkspaceMenuState::of_dashboard({true, false, false, true, false}, false));
    // The custody row is added first and the home row second, yet the home row lands behind it:
    // with_home_row keeps a custody row at the front. Without one, as in the last text comparison
    // of this test, the home row itself leads.
    groups = with_home_row(with_custody_row(std::move(groups), "Kept by Ada"));
    EXPECT_EQ(cards_rows_text(groups),
              "Kept by Ada- | Back to my dashboards+ | Pop out to a window+, Back to overview+ | Make my copy\u2026+ | "
              "Close dashboard+");
    // Group 0 is the custody row, 1 the home row, 2 the window rows, so 3 is the copy row. Because
    // it shares its id with "Save As…", whoever handles a pick cannot tell the two apart by the
    // id.
    EXPECT_EQ(groups[3][0].id, "dash:save-as") << "the copy row reports the Save As id";
    // Marked rows are counted across the groups, not within one. Here the rows before "Close
    // dashboard" are custody 0, home 1, pop out 2, overview 3 and copy 4, which gives 5; a row
    // added in front shifts the number, so the marks must be taken after the custody and home rows
    // are in.
    EXPECT_EQ(marked_rows(groups), (std::vector<std::size_t>{5}));
    EXPECT_EQ(cards_rows_text(with_home_row({{{WorkspaceAction::kNew, "New dashboard", true}}})),
              "Back to my dashboards+ | New dashboard+");

    const WorkspaceGroups overview = workspace_menu_rows(WorkspaceMenuState::of_workspace(false, 2));
    EXPECT_EQ(marked_rows(overview), (std::vector<std::size_t>{2}));
    const auto sections = to_menu_sections(overview);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[1][0].id, "ws:close-all");

    // Walks the values from 0 to kCount - 1, so it relies on the enumerators being contiguous and
    // on kCount following them. A new action whose id from_id does not know, or which shares an id
    // with another action, fails here.
    for (std::size_t at = 0; at < WorkspaceAction::kCount; ++at) {
        const WorkspaceAction action{static_cast<WorkspaceAction::Value>(at)};
        EXPECT_EQ(WorkspaceAction::from_id(action.id()), action) << action.id();
    }
    EXPECT_EQ(WorkspaceAction::from_id("dash:nothing"), std::nullopt);
}

TEST(RowNumbers, TakeDigitsThatFitAndAnOptionalPlus) {
    // The largest 64-bit value, 18446744073709551615, still parses, and one more is refused
    // instead of wrapping round to 0. The whole text must be used up: a trailing blank or letter
    // refuses it, and a plus counts only as a single leading sign with digits after it.
    const std::pair<const char*, std::optional<std::uint64_t>> kCases[] = {
        {"12", 12}, {"+12", 12}, {"0", 0}, {"18446744073709551615", 18446744073709551615ull},
        {"", std::nullopt}, {"+", std::nullopt}, {"-1", std::nullopt}, {"+-1", std::nullopt},
        {"18446744073709551616", std::nullopt}, {"1 ", std::nullopt}, {"1a", std::nullopt},
    };
    for (const auto& [text, expected] : kCases) EXPECT_EQ(parse_row_number(text), expected) << '"' << text << '"';
}

// A host over the client's three kinds, with a helper that picks a row of the open menu.
class CardHostMenus : public testing::Test {
protected:
    // The same area has to go to the painting, the row rectangles and the pointer calls, because a
    // popup's place depends on it. Its far corner, around (790, 590), serves the tests as a point
    // inside the window but outside a menu opened near the top left.
    static constexpr ui_core::Rect kArea{0, 0, 800, 600};

    void SetUp() override {
        kinds_ = testing_dvtab::client_kinds();
        host_ = std::make_unique<DvHost>(kinds_, 0xabc);
    }

    // Press and release on the row with that id; whether the row was there.
    bool pick(std::string_view id) {
        const ui_core::Menu& menu = host_->menu();
        for (std::size_t index = 0; index < menu.items.size(); ++index) {
            // True means that the row exists, not that it was accepted: a disabled row gets its
            // press and release too and also returns true. The loop stops at the first match,
            // since an accepted pick closes the very menu that `menu` refers to.
            if (menu.items[index].id != id) continue;
            const ui_core::Rect row = menu.item_rect(index, DvHost::menu_metrics(), kArea);
            const ui_core::Point at{row.x + row.width / 2, row.y + row.height / 2};
            host_->pointer_down(at.x, at.y, kArea);
            host_->pointer_up(at.x, at.y, kArea);
            return true;
        }
        return false;
    }
    // Lists ids where cards_rows_text lists labels, and without group separators, because the open
    // menu holds its rows as one flat list. A data view's menu starts "configure+, follow+".
    std::string rows() const {
        std::string out;
        for (const ui_core::MenuItem& item : host_->menu().items)
            out += (out.empty() ? "" : ", ") + item.id + (item.enabled ? "+" : "-");
        return out;
    }

    // Declared before host_, so it is destroyed after it. The tests keep this pointer in order to
    // register a kind again once the host exists and see the host's next menu pick that up.
    std::shared_ptr<tabpane::ComponentRegistry> kinds_;
    std::unique_ptr<DvHost> host_;
};

TEST_F(CardHostMenus, OneModalAtATimeButTheWorkspaceMenuReplacesAMenu) {
    const auto feed = dataview::FeedAddress::make("rates", "curve");
    EXPECT_FALSE(host_->open_share_room(cards_shared_dashboard())) << "no people yet";
    EXPECT_FALSE(host_->has_room());

    DvHost other(kinds_, 1);
    ASSERT_TRUE(other.offer_dashboard_pick(feed, {}, {10, 10}));
    EXPECT_FALSE(other.open_card_menu("t-1", 1, "dataview.v1", {10, 10}));
    EXPECT_FALSE(other.open_share_room(cards_shared_dashboard()));
    // The dashboard pick is still open at this point. The card menu was refused because of it,
    // whereas the workspace menu takes its place with no close_menu call between, and the purpose
    // and the marked rows then belong to the new menu.
    const auto groups = to_menu_sections(workspace_menu_rows(WorkspaceMenuState::of_workspace(false, 0)));
    ASSERT_TRUE(other.open_workspace_menu(groups, {2}, {10, 10}));
    EXPECT_EQ(other.menu_purpose().kind, MenuPurpose::Kind::kWorkspace);
    EXPECT_EQ(other.marked_rows(), (std::vector<std::size_t>{2}));
}

// The settings pop-over is a room of the host: it opens only when no room is, with its four rows
// at the given choices and nothing left from an earlier opening, refuses the other rooms while
// open, and holds the window's pointer and keys until it has faded out.
TEST_F(CardHostMenus, TheSettingsPopOverOpensSeededAndCleanAndHoldsTheWindow) {
    ASSERT_TRUE(host_->open_card_menu("t-1", 1, "dataview.v1", {10, 10}));
    EXPECT_FALSE(host_->open_settings_room(0, 2, 0, false)) << "one modal at a time";
    // An open menu blocks the settings room just as another room would, so the menu has to go
    // before the opening that is meant to succeed.
    host_->close_menu();

    Settings& settings = host_->settings();
    settings.rows[1].choice_pending = 0;  // what an earlier opening left
    ASSERT_TRUE(host_->open_settings_room(1, 2, 0, true));
    // The first three arguments are row choices passed through as indexes. The fourth is a bool
    // but its row takes an index as well, so true shows as choice 1.
    const std::array<std::optional<std::size_t>, 4> selected{1, 2, 0, 1};  // theme, size, font, motion
    for (std::size_t row = 0; row < 4; ++row) EXPECT_EQ(settings.rows[row].control.selected, selected[row]) << row;
    EXPECT_FALSE(settings.rows[1].choice_pending);
    EXPECT_TRUE(host_->has_room());
    EXPECT_FALSE(host_->open_settings_room(0, 0, 0, false));
    EXPECT_FALSE(host_->offer_dashboard_pick(dataview::FeedAddress::make("rates", "curve"), {}, {10, 10}));
    const auto groups = to_menu_sections(workspace_menu_rows(WorkspaceMenuState::of_workspace(false, 0)));
    EXPECT_FALSE(host_->open_workspace_menu(groups, {}, {10, 10}));

    host_->place_settings({0, 40, 800, 560});
    host_->animate(1.0f);
    ui_shell_gfx::RunnerEvent press;
    press.kind = ui_shell_gfx::RunnerKind::kPressed;
    press.x = 400;
    press.y = 300;
    // card_host_input answers in three ways: no value means the event is not the host's and goes
    // on to the panes, false means it was taken with nothing to repaint, true means it was taken
    // and the window repaints. A bare EXPECT_TRUE here asks only whether there is a value, so it
    // would also hold for a taken event that needs no repaint.
    EXPECT_TRUE(card_host_input(*host_, press, kArea)) << "the pop-over's, not the panes'";
    EXPECT_TRUE(host_->pointer_down(press.x, press.y, kArea));
    ui_shell_gfx::RunnerEvent escape;
    escape.kind = ui_shell_gfx::RunnerKind::kKey;
    escape.flag = true;
    escape.text = "Escape";
    EXPECT_EQ(card_host_input(*host_, escape, kArea), std::optional<bool>(true));
    // has_room turns false as soon as Escape is handled, while input stays held until the fade is
    // over. Between the two, "no room" does not mean that presses reach the panes; the next full
    // animate step is what releases them.
    EXPECT_FALSE(host_->has_room());
    EXPECT_TRUE(card_host_input(*host_, press, kArea)) << "still the pop-over's while it fades";
    host_->animate(1.0f);
    EXPECT_FALSE(host_->animating());
    EXPECT_FALSE(card_host_input(*host_, press, kArea));
}

// The Share room is the host's own: it opens only once the host has its people, counts as the
// window's one modal, reads the people again when they move, and its picker answers through the host.
TEST_F(CardHostMenus, TheShareRoomIsTheHostsAndWaitsForItsPeople) {
    std::vector<std::string> said;
    host_->route_rooms({.say = [&](std::string_view line) { said.emplace_back(line); }});
    const access_pane::ShareItem item = cards_shared_dashboard();
    EXPECT_FALSE(host_->open_share_room(item)) << "no people yet";
    EXPECT_FALSE(host_->open_audience_picker(item));
    EXPECT_FALSE(host_->sync_share_room());
    EXPECT_FALSE(host_->has_room());
    // The refused dialog, the refused picker and the idle sync leave one line between them, not
    // one each. The three refusals after the room has opened add one more, hence the size of 2
    // there.
    EXPECT_EQ(said, std::vector<std::string>{share_busy_line(item.name)});

    TeamSlot teams = TeamSlot::mock();
    // The cell is shared between the test and the host, so a later write through `people` is
    // visible to the host without a second with_people call.
    auto people = std::make_shared<SlotCell<SharePeople>>(SharePeople{offline_access_directory()});
    host_->with_people(teams.handle(), people);
    ASSERT_TRUE(host_->open_share_room(item));
    ASSERT_TRUE(host_->share_room().directory().me()) << "the rows name the host's people from the start";
    EXPECT_TRUE(host_->has_room());
    EXPECT_FALSE(host_->open_card_menu("t-1", 1, "dataview.v1", {10, 10}));
    EXPECT_FALSE(host_->open_audience_picker(item));
    EXPECT_FALSE(host_->open_share_room(item));
    EXPECT_EQ(said.size(), 2u);

    // New people reach the open dialog at the next sync; the same generation is not copied again.
    {
        // The directory and the generation change under one write, and the braces end that write
        // handle before the host reads the same cell. The sync goes by the generation: a new
        // directory without the increment would leave the open dialog on the old people.
        auto moved = people->write("test");
        moved->directory = principals::Directory{};
        ++moved->generation;
    }
    host_->sync_share_room();
    // me() tells the two directories apart: the offline one has it, a default-built Directory does
    // not. Its absence therefore shows that the new people arrived.
    EXPECT_FALSE(host_->share_room().directory().me());

    ui_shell_gfx::RunnerEvent escape;
    escape.kind = ui_shell_gfx::RunnerKind::kKey;
    escape.flag = true;
    escape.text = "Escape";
    host_->animate(1.0f);
    // An open dialog keeps animating() true even after a full step, although the same step is
    // enough to end its fade-out further down. It is therefore no sign of whether the dialog has
    // finished appearing.
    EXPECT_TRUE(host_->animating());
    EXPECT_FALSE(host_->takes_keys()) << "the search has the keys only once it is pressed";
    ASSERT_TRUE(card_host_input(*host_, escape, kArea));
    EXPECT_FALSE(host_->has_room());
    EXPECT_TRUE(host_->animating()) << "the dialog still fades out";
    host_->animate(1.0f);
    EXPECT_FALSE(host_->animating());

    ASSERT_TRUE(host_->open_audience_picker(item));
    EXPECT_TRUE(host_->has_room());
    host_->share_room().animate(1.0f);
    EXPECT_TRUE(host_->picker_key("Escape"));
    // The answer can be taken as soon as Escape is handled, before the picker has faded out.
    // Backing out is not the absence of an answer: it yields kJustMe together with the request, so
    // the item that waited for it can go on.
    const std::optional<AudienceAnswer> answer = host_->share_room().take_audience();
    ASSERT_TRUE(answer) << "backing out answers for the waiting item";
    EXPECT_EQ(answer->request.name, item.name);
    EXPECT_EQ(answer->audience.kind, access_pane::Audience::Kind::kJustMe);
    EXPECT_FALSE(host_->share_room().picker().is_open());
    ASSERT_TRUE(host_->share_room().sheet_visible()) << "it fades out";
    ui_shell_gfx::RunnerEvent press;
    press.kind = ui_shell_gfx::RunnerKind::kPressed;
    press.x = 5;
    press.y = 5;
    EXPECT_TRUE(card_host_input(*host_, press, kArea)) << "a press while the picker fades is its, not the panes'";
    host_->animate(1.0f);
    EXPECT_FALSE(card_host_input(*host_, press, kArea)) << "once hidden the room lets presses through";
    EXPECT_FALSE(host_->pointer_down(press.x, press.y, kArea));
}

TEST_F(CardHostMenus, DialogOutcomesWaitForTheAppOneOfEach) {
    const auto feed = dataview::FeedAddress::make("rates", "curve");
    // An empty outcome leaves nothing to take. The later outcomes do not name `bound` and are
    // accepted, so a dialog counts as bound unless it says otherwise.
    host_->accept_outcome({});
    host_->accept_outcome({.kind = DialogOutcome::Kind::kPublish, .bound = false, .publish = {"t-0", 1, "Loose", {}}});
    EXPECT_FALSE(host_->take_publish()) << "a dialog bound to no tab publishes nothing";
    host_->accept_outcome({.kind = DialogOutcome::Kind::kPublish, .publish = {"t-1", 1, "First", {}}});
    host_->accept_outcome({.kind = DialogOutcome::Kind::kPublish, .publish = {"t-2", 1, "Second", {}}});
    host_->accept_outcome({.kind = DialogOutcome::Kind::kOpenInWire, .address = feed});
    // Each kind of outcome has a slot of its own: the second publish replaces the first, but the
    // address that came after it leaves the publish alone. Taking empties the slot, so the app
    // must act on what it gets; a second take finds nothing.
    const std::optional<PendingPublish> publish = host_->take_publish();
    ASSERT_TRUE(publish);
    EXPECT_EQ(publish->card_title, "Second") << "the newer replaces the older";
    EXPECT_EQ(host_->take_open_in_wire(), feed);
    EXPECT_FALSE(host_->take_publish());
    EXPECT_FALSE(host_->take_open_in_wire());
}

TEST_F(CardHostMenus, CardMenuOffersConfigureOnDataViewsAndOneRowAKind) {
    // The row for the card's present kind is disabled, as there is nothing to swap to. "table.v1"
    // gets the data view's rows but has no component row of its own, so both component rows stay
    // enabled for it.
    const std::pair<const char*, const char*> kCases[] = {
        {"hub.v1", "configure-, follow-, component:dataview.v1+, component:hub.v1-"},
        {"table.v1", "configure+, follow+, component:dataview.v1+, component:hub.v1+"},
        {"dataview.v1", "configure+, follow+, component:dataview.v1-, component:hub.v1+"},
    };
    for (const auto& [type_id, expected] : kCases) {
        ASSERT_TRUE(host_->open_card_menu("t-1", 7, type_id, {20, 20})) << type_id;
        EXPECT_EQ(rows(), expected) << type_id;
        host_->close_menu();
    }
    // Registering an id a second time replaces its label and adds no row. Index 2 is the first
    // component row, after configure and follow, and the menu reads the label as it opens, so a
    // host made earlier shows the new one.
    kinds_->register_kind("dataview.v1", "Grid", {});
    ASSERT_TRUE(host_->open_card_menu("t-1", 7, "hub.v1", {20, 20}));
    EXPECT_EQ(rows(), "configure-, follow-, component:dataview.v1+, component:hub.v1-");
    EXPECT_EQ(host_->menu().items[2].label, "Grid") << "the last registration names the kind";
}

// Every menu's captions are cut to the popup's width, so a long tab or dashboard title stays
// inside it; a short one is painted whole.
TEST_F(CardHostMenus, EveryMenusCaptionsAreCutToTheMenusWidth) {
    // The sizes compared below are bytes. The title is 60 one-byte letters and the ellipsis takes
    // three bytes in UTF-8, so a cut caption passes only with at most 56 letters left.
    const std::string long_title(60, 'W');
    const std::pair<std::uint64_t, std::string> named[] = {{1, "Rates"}, {2, long_title}};
    const std::vector<std::vector<ui_core::MenuItem>> workspace{{{"ws:a", "Rates"}, {"ws:b", long_title}}};
    // The openings are kept as functions and not run in the table, because one open menu would
    // refuse the next. For the same reason each round ends with close_menu.
    const std::pair<const char*, std::function<bool()>> kCases[] = {
        {"tab list", [&] { return host_->open_tab_list_menu(7, 1, named, {20, 20}); }},
        {"show on dashboard",
         [&] { return host_->offer_dashboard_pick(dataview::FeedAddress::make("rates", "curve"), named, {20, 20}); }},
        {"workspace", [&] { return host_->open_workspace_menu(workspace, {}, {20, 20}); }},
    };
    for (const auto& [menu, open] : kCases) {
        SCOPED_TRACE(menu);
        ASSERT_TRUE(open());
        test_support::RecordingSink sink;
        host_->paint_overlays(sink, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), kArea);
        const std::vector<std::string> texts = sink.texts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[0], "Rates");
        EXPECT_TRUE(texts[1].ends_with("\u2026")) << texts[1];
        EXPECT_LT(texts[1].size(), long_title.size());
        host_->close_menu();
    }
}

TEST_F(CardHostMenus, PickedRowsBecomePendingRecordsByTheMenusPurpose) {
    const auto feed = dataview::FeedAddress::make("rates", "curve");
    const std::pair<std::uint64_t, std::string> dashboards[] = {{12, "Rates"}, {3, "Credit"}};
    ASSERT_TRUE(host_->offer_dashboard_pick(feed, dashboards, {30, 30}));
    // The rows keep the order in which the dashboards were given, 12 before 3, with the new one
    // last. The number travels in the row's id, so "dash:12" comes back as dashboard 12, and "new"
    // as a placement with no dashboard.
    EXPECT_EQ(rows(), "dash:12+, dash:3+, new+");
    ASSERT_TRUE(pick("dash:12"));
    EXPECT_EQ(host_->take_feed_placement(), (FeedPlacement{feed, 12}));
    EXPECT_FALSE(host_->menu().open);
    EXPECT_EQ(host_->menu_purpose().kind, MenuPurpose::Kind::kNone);

    ASSERT_TRUE(host_->offer_dashboard_pick(feed, {}, {30, 30}));
    EXPECT_EQ(rows(), "new+") << "no dashboards: only the new one";
    ASSERT_TRUE(pick("new"));
    EXPECT_EQ(host_->take_feed_placement(), (FeedPlacement{feed, std::nullopt}));

    for (const char* row : {"configure", "follow"}) {
        ASSERT_TRUE(host_->open_card_menu("t-9", 4, "dataview.v1", {30, 30}));
        ASSERT_TRUE(pick(row));
    }
    // Card verbs pile up in the order of the picks, unlike the workspace rows further down, where
    // one slot holds the latest pick. The flag tells the two verbs apart: false for configure,
    // true for follow.
    EXPECT_EQ(host_->verbs(), (std::vector<CardVerb>{{"t-9", 4, false}, {"t-9", 4, true}}));
    ASSERT_TRUE(host_->open_card_menu("t-9", 4, "dataview.v1", {30, 30}));
    ASSERT_TRUE(pick("component:hub.v1"));
    ASSERT_TRUE(host_->pending_swap());
    EXPECT_EQ(host_->pending_swap()->new_type_id, "hub.v1");

    const std::pair<std::uint64_t, std::string> tabs[] = {{5, "P1"}, {6, "P2"}};
    ASSERT_TRUE(host_->open_tab_list_menu(4, 2, tabs, {30, 30}));
    ASSERT_TRUE(pick("tab:6"));
    // The first two numbers given at opening come back unchanged in the record, and the third is
    // read from the row's id "tab:6". The captions play no part, so two tabs with the same title
    // stay distinct.
    EXPECT_EQ(host_->pending_selection(), (TabSelection{4, 2, 6}));

    const auto groups = to_menu_sections(workspace_menu_rows(WorkspaceMenuState::of_workspace(false, 1)));
    for (const char* row : {"ws:browse", "ws:close-all"}) {
        ASSERT_TRUE(host_->open_workspace_menu(groups, {}, {30, 30}));
        ASSERT_TRUE(pick(row));
    }
    EXPECT_EQ(host_->take_picked_row(), "ws:close-all") << "the second pick replaces the first";
    EXPECT_EQ(host_->take_picked_row(), std::nullopt);
}

TEST_F(CardHostMenus, DisabledRowsAndPressesOutsidePickNothing) {
    ASSERT_TRUE(host_->open_card_menu("t-1", 7, "hub.v1", {40, 40}));
    ASSERT_TRUE(pick("configure"));
    EXPECT_TRUE(host_->verbs().empty()) << "a disabled row is never reported";
    EXPECT_TRUE(host_->menu().open);

    // The press closes the menu, yet its release is still taken although no menu is open by then.
    // Otherwise the panes would get a release without its press. That lasts for one release; the
    // next press already goes through.
    EXPECT_TRUE(host_->pointer_down(790, 590, kArea));
    EXPECT_TRUE(host_->pointer_up(790, 590, kArea)) << "the release of the closing press is spent too";
    EXPECT_FALSE(host_->menu().open);
    EXPECT_FALSE(host_->has_room());
    EXPECT_FALSE(host_->pointer_down(790, 590, kArea)) << "with no room the press goes on to the panes";

    host_->close_menu();  // already closed: nothing changes
    EXPECT_EQ(host_->menu_purpose().kind, MenuPurpose::Kind::kNone);
}

TEST_F(CardHostMenus, MenuContainsItsPopupEdgesIncluded) {
    EXPECT_FALSE(host_->menu_contains({50, 50}, kArea));
    ASSERT_TRUE(host_->open_card_menu("t-1", 7, "dataview.v1", {50, 50}));
    const ui_core::Rect popup = host_->menu().popup_rect(DvHost::menu_metrics(), kArea);
    // The far corner, x + width and y + height, counts as inside, and half a unit further right is
    // outside. While no menu is open, no point is contained, as the first check shows.
    EXPECT_TRUE(host_->menu_contains({popup.x + popup.width, popup.y + popup.height}, kArea));
    EXPECT_TRUE(host_->menu_contains({popup.x, popup.y}, kArea));
    EXPECT_FALSE(host_->menu_contains({popup.x + popup.width + 0.5f, popup.y}, kArea));
}

TEST_F(CardHostMenus, OnlyALeftClickPicksARowAnotherButtonOutsideTheMenuClosesIt) {
    namespace shell = velmar::ui_shell_gfx;
    ASSERT_TRUE(host_->open_card_menu("t-1", 7, "dataview.v1", {50, 50}));
    const ui_core::Rect row = host_->menu().item_rect(0, DvHost::menu_metrics(), kArea);  // "Configure…"
    const float x = row.x + row.width / 2, y = row.y + row.height / 2;
    // The button numbers used here are 0 for left, 1 for right and 2 for middle. The area is the
    // same for the row's rectangle and for the events, so the middle of the row is hit exactly.
    const auto event = [](shell::RunnerKind kind, float at_x, float at_y, std::uint32_t button) {
        shell::RunnerEvent made;
        made.kind = kind;
        made.x = at_x;
        made.y = at_y;
        made.button = button;
        return made;
    };
    // A right click on a row is the menu's and picks nothing.
    EXPECT_EQ(card_host_input(*host_, event(shell::RunnerKind::kPressed, x, y, 1), kArea), false);
    EXPECT_EQ(card_host_input(*host_, event(shell::RunnerKind::kReleased, x, y, 1), kArea), false);
    EXPECT_TRUE(host_->menu().open);
    EXPECT_TRUE(host_->verbs().empty());
    // A left click on it picks it.
    EXPECT_TRUE(card_host_input(*host_, event(shell::RunnerKind::kPressed, x, y, 0), kArea).has_value());
    EXPECT_TRUE(card_host_input(*host_, event(shell::RunnerKind::kReleased, x, y, 0), kArea).has_value());
    EXPECT_EQ(host_->verbs().size(), 1u);
    // A middle press outside an open menu closes it.
    ASSERT_TRUE(host_->open_card_menu("t-1", 7, "dataview.v1", {50, 50}));
    // Closing does not depend on the button, only picking does: a press outside shuts the menu
    // whichever one it is, and true asks for the repaint that removes it. The next press finds no
    // menu and goes on.
    EXPECT_EQ(card_host_input(*host_, event(shell::RunnerKind::kPressed, 790, 590, 2), kArea), true);
    EXPECT_FALSE(host_->menu().open);
    EXPECT_FALSE(card_host_input(*host_, event(shell::RunnerKind::kPressed, 790, 590, 1), kArea)) << "no room: it goes on";
}

TEST_F(CardHostMenus, AnOpenCardMenuKeepsEveryKeyAndEscapeClosesIt) {
    namespace shell = velmar::ui_shell_gfx;
    const auto key = [](std::string_view name, bool pressed) {
        shell::RunnerEvent made;
        made.kind = shell::RunnerKind::kKey;
        made.text = std::string(name);
        made.flag = pressed;
        return made;
    };
    ASSERT_TRUE(host_->open_card_menu("t-1", 7, "dataview.v1", {50, 50}));
    // A shortcut letter or an arrow is the menu's: it repaints and goes no further.
    EXPECT_EQ(card_host_input(*host_, key("g", true), kArea), true);
    EXPECT_EQ(card_host_input(*host_, key("ArrowLeft", true), kArea), true);
    EXPECT_TRUE(host_->menu().open);
    // Only presses are held back. A key that was already down when the menu opened can still have
    // its release seen by whatever received the press.
    EXPECT_EQ(card_host_input(*host_, key("g", false), kArea), std::nullopt) << "a release passes";
    EXPECT_EQ(card_host_input(*host_, key("Escape", true), kArea), true);
    EXPECT_FALSE(host_->menu().open);
    EXPECT_EQ(card_host_input(*host_, key("g", true), kArea), std::nullopt) << "no room: it goes on";
}

}  // namespace
}  // namespace velmar::velmar_client

namespace velmar::velmar_client {
namespace {

// Whose menu a window opens: the docked dashboard's; else the main window's overview, which counts
// the panels of every window, and a window of its own's one dashboard. A window of its own holding
// several with none docked opens nothing and says nothing; another room open refuses with a line.
TEST(WindowWorkspaceMenu, OpensForTheWindowsSubject) {
    // The rows of a dashboard that was never saved, in a window of its own. Without a persistence
    // host there is no record to rename, share or revert, so just Save and Save As are enabled in
    // that group.
    constexpr const char* kPopped = "dash:bring-home+, dash:save+, dash:save-as+, dash:rename-, dash:share-, "
                                    "dash:revert-, dash:close+";
    struct Case {
        const char* name;
        std::vector<std::uint64_t> root, own;
        std::optional<std::uint64_t> root_docked, own_docked;
        std::size_t window;
        std::optional<std::string> rows;  // none: no menu
        bool deck_room = false;           // a deck section stands over the window's dashboards
    };
    const Case cases[] = {
        {"overview, a panel elsewhere", {}, {9}, {}, {}, 0, "ws:new+, ws:browse+, ws:close-all+"},
        {"overview, nothing open", {}, {}, {}, {}, 0, "ws:new+, ws:browse+, ws:close-all-"},
        {"main window docked", {7, 8}, {}, 8, {}, 0,
         "dash:pop-out+, dash:back+, dash:save+, dash:save-as+, dash:rename-, dash:share-, dash:revert-, dash:close+"},
        {"own window, its one dashboard", {}, {9}, {}, {}, 1, kPopped},
        {"own window, docked among two", {}, {9, 10}, {}, 10, 1, kPopped},
        {"own window, two and none docked", {}, {9, 10}, {}, {}, 1, std::nullopt},
        {"main window under a deck section", {7, 8}, {}, 8, {}, 0, "ws:new+, ws:browse+, ws:close-all+", true},
        {"own window under a deck section", {}, {9}, {}, {}, 1, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_fakes::WindowsFixture f;
        for (std::uint64_t id : c.root) f.root->hold({id});
        f.root->selected = c.root_docked;
        f.root->is_docked = c.root_docked.has_value();
        // The second window is there in each case, even when it holds nothing, so index 1 exists
        // and the overview's count has another window to look into. In the first case the main
        // window is empty, and panel 9 over here is what enables "Close all dashboards…".
        window_fakes::FakeViewer& own = f.add_window(2, {});
        for (std::uint64_t id : c.own) own.hold({id});
        own.selected = c.own_docked;
        own.is_docked = c.own_docked.has_value();
        // The deck section goes to the window the menu is opened for. In the main window it hides
        // the docked dashboard 8, so the overview's rows appear instead; a window of its own has
        // no overview to fall back on and opens nothing.
        if (c.deck_room) (c.window == 0 ? *f.root : own).room_frame = FrameRect{0, 0, 10, 10};
        DvHost host(nullptr, 1);
        std::vector<std::string> said;
        const bool opened = open_workspace_menu(f.app, c.window, host, nullptr, {10, 10},
                                                       [&](std::string_view line) { said.emplace_back(line); });
        EXPECT_EQ(opened, c.rows.has_value());
        // One "input" reason when a menu opened and none when there was nothing to open. This sets
        // the silent case apart from the refusal checked after the loop, which both says a line
        // and repaints.
        EXPECT_EQ(f.app.windows[c.window].redraw, (RedrawReasons(c.rows ? 1 : 0, "input")));
        EXPECT_TRUE(said.empty());
        if (!c.rows) continue;
        std::string rows;
        for (const ui_core::MenuItem& item : host.menu().items)
            rows += (rows.empty() ? "" : ", ") + item.id + (item.enabled ? "+" : "-");
        EXPECT_EQ(rows, *c.rows);
        EXPECT_EQ(host.menu_purpose().kind, MenuPurpose::Kind::kWorkspace);
    }

    window_fakes::WindowsFixture f;
    f.root->hold({7});
    DvHost host(nullptr, 1);
    // The workspace menu may replace another menu but not a room, so the settings pop-over makes
    // it wait. The refused call leaves the room as it is and reports through the callback.
    ASSERT_TRUE(host.open_settings_room(0, 1, 0, false));
    std::vector<std::string> said;
    EXPECT_FALSE(open_workspace_menu(f.app, 0, host, nullptr, {10, 10},
                                            [&](std::string_view line) { said.emplace_back(line); }));
    EXPECT_EQ(said, std::vector<std::string>{"[menu] the workspace menu waits: a dialog room is open"});
    EXPECT_EQ(f.app.windows[0].redraw, RedrawReasons{"input"}) << "a refused opening repaints too";
}

}  // namespace
}  // namespace velmar::velmar_client
