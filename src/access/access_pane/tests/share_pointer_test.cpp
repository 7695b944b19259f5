// The sharing dialog and the audience picker driven by the pointer, at the places their painters
// put each part: closing, adding a person on release, level menu picks, general access, team
// expansion, the member "x" notice with "Open team", and the picker's choices and cancels.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "access/access_pane/share_paint.hpp"
#include "access/access_pane/tests/access_scene.hpp"
#include "access/principals/directory.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::access_pane::share_pointer_tests {

using access::AccessLevel;
using ui_paint::Point;
using ui_paint::Rect;
using ui_paint::Rgba;

Point centre_of(const Rect& rect) { return {rect.x + rect.width / 2, rect.y + rect.height / 2}; }

class SharePointerDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ShareItem board;
        board.key = {access::ResourceKind::asset("DASHBOARD", access::AssetBody::kVersioned), "1001"};
        board.name = "Rates desk";
        board.levels = {AccessLevel::kViewer, AccessLevel::kEditor, AccessLevel::kOwner};
        board.options = {{access::GeneralAccess::kPrivate, "lock", "Private", "", true, true},
                         {access::GeneralAccess::kOrganisation, "globe", "Organisation", "", false, true}};
        view.set_item(board);
        view.animate(1.0f);  // the sheet has faded in
        host_passes();
        outbox.clear();
    }
    // The host's loop: drain into the model (keeping what was sent), pump, sync, paint.
    void host_passes(int passes = 4) {
        for (int pass = 0; pass < passes; ++pass) {
            for (access::ShareRequest& action : view.take_outbox()) {
                pane.submit(action);
                outbox.push_back(std::move(action));
            }
            pane.pump(world.mock, 0);
            view.sync(pane, world.directory);
        }
        paint();
    }
    void paint() {
        sink.clear();
        pointer.follow(view);  // as the room does before each layout
        painter.layout(view, host, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), {}, &pointer);
        painter.paint(sink, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), view, host, {}, &pointer);
        painter.paint_popups(sink, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), view, host, {}, &pointer);
    }
    bool move(Point at) {
        const bool changed = pointer.pointer_move(view, painter.hits(), at, host);
        paint();
        return changed;
    }
    void click(Point at) { click(at, at); }
    void click(Point down, Point up) {
        pointer.pointer_down(view, painter.hits(), down);
        pointer.pointer_up(view, painter.hits(), up);
        host_passes(1);
    }
    template <class Action>
    std::vector<Action> sent() const {
        std::vector<Action> found;
        for (const access::ShareRequest& action : outbox)
            if (const auto* one = std::get_if<Action>(&action)) found.push_back(*one);
        return found;
    }
    std::optional<std::size_t> row_of(std::string_view key) const {
        for (std::size_t index = 0; index < view.rows().size(); ++index)
            if (view.rows()[index].key == key) return index;
        return std::nullopt;
    }
    Rect part_of(const std::vector<std::pair<Rect, std::size_t>>& parts, std::size_t index) const {
        for (const auto& [rect, at] : parts)
            if (at == index) return rect;
        ADD_FAILURE() << "no part for row " << index;
        return {};
    }

    scene::OfflineWorld world;
    access::AccessPane& pane = world.pane;
    ShareView view;
    ShareDialogPainter painter;
    SharePointer pointer;
    test_support::RecordingSink sink;
    std::vector<access::ShareRequest> outbox;
    Rect host{0, 0, 640, 700};
};

// The sheet is as tall as its sections and the list need, within the host less 48 (never under
// 200); the list gives up rows first, down to two, and "Done" keeps to the bottom right.
TEST_F(SharePointerDialog, TheSheetFitsTheHostAndTheListGivesWayFirst) {
    view.toggle_team(3);  // quant opens to its three members: five rows of 40
    host_passes();
    ASSERT_EQ(view.rows().size(), 5u);
    ASSERT_TRUE(view.search_shown());
    // With the search shown and two options, everything but the list takes 332 (the sheet's
    // title bar is 34 high and its padding 10).
    constexpr std::tuple<float, float, float, std::size_t> kCases[] = {
        // host height  sheet height  list height  rows shown whole
        {900, 532, 200, 5},  // room for every row
        {550, 502, 170, 4},  // the list takes what the budget leaves
        {500, 452, 120, 3},
        {240, 200, 80, 2},   // the budget stays at 200 and the list at two rows
    };
    for (const auto [host_height, sheet_height, list_height, shown] : kCases) {
        SCOPED_TRACE(testing::Message() << "host height " << host_height);
        host = {0, 0, 640, host_height};
        paint();
        const ShareLayout& at = view.placed();
        EXPECT_FLOAT_EQ(at.sheet.height, sheet_height);
        EXPECT_FLOAT_EQ(at.list.height, list_height);
        EXPECT_EQ(view.list().visible_cells().size(), shown);
        // The list spans the body; the sections sit one inset inside it, the search at its top.
        EXPECT_FLOAT_EQ(at.list.x, at.content.x);
        EXPECT_FLOAT_EQ(at.list.width, at.content.width);
        EXPECT_FLOAT_EQ(at.search.x, at.content.x + 12);
        EXPECT_FLOAT_EQ(at.search.y, at.content.y + 12);
        EXPECT_FLOAT_EQ(at.first_heading.y, at.search.y + at.search.height + 16);
        EXPECT_FLOAT_EQ(at.hint.y, at.list.y + at.list.height + 8);
        EXPECT_FLOAT_EQ(at.second_heading.y, at.hint.y + 14 + 16);
        EXPECT_FLOAT_EQ(at.done.x + at.done.width, at.sheet.x + at.sheet.width - 10 - 12);
        EXPECT_FLOAT_EQ(at.done.y + at.done.height, at.sheet.y + at.sheet.height - 10 - 12);
    }
}

TEST_F(SharePointerDialog, TheListTableFollowsThePointerAndTakesPressesOffTheParts) {
    ASSERT_FALSE(view.rows().empty());
    const table::Table& table = view.list().table();
    const Rect list = painter.hits().list;
    // On the first row's name, clear of its level cell, remove button and toggle.
    const Point on_row{list.x + list.width * 0.4f, list.y + 20};
    ASSERT_FALSE(view.cell_at(on_row.x, on_row.y));
    move(on_row);
    ASSERT_TRUE(table.pointer);
    EXPECT_EQ(table.body_row_at(table.pointer->x, table.pointer->y), table.body_row_at(on_row.x, on_row.y))
        << "the table's hovered row follows the pointer";

    pointer.pointer_down(view, painter.hits(), on_row);
    pointer.pointer_up(view, painter.hits(), on_row);
    EXPECT_TRUE(table.state().selected()) << "a press off every part selects the row";

    EXPECT_TRUE(pointer.pointer_left(view));
    ASSERT_TRUE(table.pointer);
    EXPECT_EQ(table.pointer->x, -10000.0f);
    EXPECT_FALSE(table.body_row_at(table.pointer->x, table.pointer->y)) << "the table's hover went far away";
}

TEST_F(SharePointerDialog, BackdropCloseButtonAndDoneCloseTheDialog) {
    struct Case {
        const char* what;
        Rect ShareHits::*part;
    };
    for (const Case c : {Case{"close", &ShareHits::close}, Case{"done", &ShareHits::done}}) {
        SCOPED_TRACE(c.what);
        const Rect part = painter.hits().*c.part;
        click(centre_of(part), {5, 5});  // released elsewhere: still open
        ASSERT_TRUE(view.is_open());
        click(centre_of(part));
        EXPECT_FALSE(view.is_open());
        ASSERT_FALSE(sent<access::action::Watch>().empty());
        EXPECT_FALSE(sent<access::action::Watch>().back().resource.has_value());
        SetUp();
    }
    pointer.pointer_down(view, painter.hits(), {3, 3});  // the backdrop
    EXPECT_FALSE(view.is_open());
}

TEST_F(SharePointerDialog, APressOnAResultAddsItAtOnceAsEditor) {
    click(centre_of(painter.hits().search));
    ASSERT_TRUE(view.search_focus());
    view.type("dev");
    host_passes(1);
    ASSERT_EQ(painter.hits().results.size(), 1u);
    const Rect row = painter.hits().results[0].first;

    pointer.pointer_down(view, painter.hits(), {row.x + 4, row.y + 4});
    host_passes(1);
    const auto granted = sent<access::action::Grant>();
    ASSERT_EQ(granted.size(), 1u) << "the press adds it";
    EXPECT_EQ(granted[0].level, AccessLevel::kEditor);
    EXPECT_TRUE(view.search_text().empty());
    pointer.pointer_up(view, painter.hits(), {row.x + 4, row.y + 4});
    host_passes(1);
    EXPECT_EQ(sent<access::action::Grant>().size(), 1u) << "the release adds nothing more";
}

TEST_F(SharePointerDialog, AResultsAddButtonAddsOnlyOnAReleaseOverItself) {
    click(centre_of(painter.hits().search));
    view.type("dev");
    host_passes(1);
    ASSERT_EQ(painter.hits().add_buttons.size(), 1u);
    // The button is 36 wide: its "plus" shows, the label beside it would not fit.
    EXPECT_EQ(std::ranges::count(sink.icons(), "plus"), 1);
    EXPECT_EQ(std::ranges::count(sink.texts(), "Add"), 0);
    const Rect add = painter.hits().add_buttons[0].first;
    const Rect row = painter.hits().results[0].first;

    pointer.pointer_down(view, painter.hits(), centre_of(add));
    pointer.pointer_up(view, painter.hits(), {row.x + 4, row.y + 4});  // left the button
    host_passes(1);
    EXPECT_TRUE(sent<access::action::Grant>().empty());
    EXPECT_FALSE(view.results().empty());

    pointer.pointer_down(view, painter.hits(), centre_of(add));
    pointer.pointer_up(view, painter.hits(), centre_of(add));
    host_passes(1);
    EXPECT_EQ(sent<access::action::Grant>().size(), 1u);
    EXPECT_TRUE(view.search_text().empty());
}

TEST(ShareResultInk, TheFaintInkGivesWayWhereItWouldNotRead) {
    const Rgba white{255, 255, 255, 1.0f}, dark_field{32, 33, 36, 1.0f};
    const Rgba faint_grey{118, 118, 118, 1.0f}, pale_grey{170, 170, 170, 1.0f}, muted{80, 80, 80, 1.0f};
    struct Case { Rgba faint, fill, expected; };
    const Case cases[] = {
        {faint_grey, white, faint_grey},  // 4.54 against white: reads
        {pale_grey, white, muted},        // 2.3: too faint
        {pale_grey, dark_field, pale_grey},
    };
    for (const Case& c : cases) EXPECT_EQ(result_hint_ink(c.faint, muted, c.fill), c.expected);
    EXPECT_NEAR(contrast_ratio(white, Rgba{0, 0, 0, 1.0f}), 21.0f, 1e-3f);
}

TEST_F(SharePointerDialog, TheFocusedSearchShowsItsCaretWhileTheBlinkShowsIt) {
    const auto carets = [&] {
        const Rect field = painter.hits().search;
        std::size_t count = 0;
        for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kFillRect))
            count += op->rect.width < 2.0f && op->rect.x > field.x && op->rect.x < field.x + field.width &&
                     op->rect.y > field.y && op->rect.y < field.y + field.height;
        return count;
    };
    click(centre_of(painter.hits().search));
    ASSERT_TRUE(view.search_focus());
    EXPECT_EQ(carets(), 0u) << "the blink's hidden phase";
    painter.set_caret_visible(true);
    paint();
    EXPECT_EQ(carets(), 1u);
    click(centre_of(painter.hits().options[0].first));  // focus leaves the search
    EXPECT_EQ(carets(), 0u);
}

// At most six results show; more ask for a longer query, none say so.
TEST_F(SharePointerDialog, TheResultListSaysWhenItFoundNoneOrMoreThanItShows) {
    constexpr std::tuple<const char*, bool, bool> kCases[] = {
        // query   "No matches"  "Keep typing to narrow down…"
        {"dev",    false, false},
        {"e",      false, true},
        {"zzzz",   true,  false},
    };
    click(centre_of(painter.hits().search));
    for (auto [query, none, more] : kCases) {
        SCOPED_TRACE(query);
        while (!view.search_text().empty()) view.on_key(ShareKey::kBackspace);
        view.type(query);
        host_passes(1);
        const std::vector<std::string> texts = sink.texts();
        EXPECT_EQ(std::ranges::count(texts, "No matches"), none ? 1 : 0);
        EXPECT_EQ(std::ranges::count(texts, "Keep typing to narrow down\u2026"), more ? 1 : 0);
        EXPECT_LE(painter.hits().results.size(), 6u);
    }
}

// A shorter window shows fewer results, never none, and keeps them inside the window; the cut
// still asks for a longer query.
TEST_F(SharePointerDialog, TheResultRowsAreCutToTheRoomTheWindowLeaves) {
    click(centre_of(painter.hits().search));
    view.type("e");
    std::vector<std::size_t> shown;
    for (const float height : {1400.0f, 640.0f, 200.0f}) {
        SCOPED_TRACE(height);
        host = {0, 0, 640, height};
        host_passes(1);
        shown.push_back(painter.hits().results.size());
        EXPECT_EQ(std::ranges::count(sink.texts(), "Keep typing to narrow down\u2026"), 1);
        const render_core::RectF drop = view.search()->drop_area();
        if (height > 400.0f) {
            EXPECT_LE(drop.y + drop.height, host.y + host.height);
        }
    }
    EXPECT_EQ(shown[0], 6u);
    EXPECT_LT(shown[1], shown[0]);
    EXPECT_GE(shown[1], 2u);
    EXPECT_EQ(shown[2], 1u);
}

TEST_F(SharePointerDialog, APressOutsideTheSearchClearsItsResults) {
    click(centre_of(painter.hits().search));
    view.type("dev");
    host_passes(1);
    ASSERT_FALSE(view.results().empty());
    click({painter.hits().sheet.x + 20, painter.hits().sheet.y + painter.hits().sheet.height - 10});
    EXPECT_TRUE(view.results().empty());
    EXPECT_TRUE(view.search_text().empty());
    EXPECT_TRUE(view.is_open());
}

TEST_F(SharePointerDialog, LevelMenuChangesOrRemovesAccess) {
    const auto open_menu = [&] {
        const auto team = row_of("t:3");
        ASSERT_TRUE(team.has_value());
        click(centre_of(part_of(painter.hits().level_cells, *team)));
        ASSERT_TRUE(view.level_menu() != nullptr);
    };
    // A press outside the open menu closes it and picks nothing.
    open_menu();
    click({painter.hits().sheet.x + 20, painter.hits().sheet.y + 60});
    EXPECT_FALSE(view.level_menu() != nullptr);

    open_menu();
    ASSERT_EQ(painter.hits().menu_entries.size(), 4u);  // the three levels, then "Remove access"
    EXPECT_EQ(view.level_menu()->back().first, "Remove access");
    // The pointer over an entry makes it the menu's one highlighted entry; every move repaints.
    EXPECT_TRUE(move(centre_of(painter.hits().menu_entries[2].first)));
    EXPECT_EQ(view.menu_highlighted(), 2u);
    EXPECT_TRUE(move(centre_of(painter.hits().menu_entries[2].first)));
    // Its scrollbar fades in under the pointer: the dialog asks for frames until it has.
    EXPECT_TRUE(view.animate(0.01f).animating);
    for (int frame = 0; frame < 40; ++frame) view.animate(0.016f);
    EXPECT_FALSE(view.animate(0.016f).animating);
    // The menu picks on the press; the release after it adds nothing.
    const Point editor = centre_of(painter.hits().menu_entries[1].first);
    pointer.pointer_down(view, painter.hits(), editor);
    EXPECT_FALSE(view.level_menu() != nullptr);
    pointer.pointer_up(view, painter.hits(), editor);
    host_passes(1);
    ASSERT_EQ(sent<access::action::Grant>().size(), 1u);
    EXPECT_EQ(sent<access::action::Grant>()[0].level, AccessLevel::kEditor);

    // From the keyboard: the menu opens lit on the row's level (now Editor), Down lights the next
    // and Enter picks it; Escape closes it sending nothing.
    open_menu();
    view.on_key(ShareKey::kDown);
    view.on_key(ShareKey::kEnter);
    host_passes(1);
    ASSERT_EQ(sent<access::action::Grant>().size(), 2u);
    EXPECT_EQ(sent<access::action::Grant>()[1].level, AccessLevel::kOwner);
    open_menu();
    view.on_key(ShareKey::kEscape);
    EXPECT_FALSE(view.level_menu() != nullptr);
    EXPECT_TRUE(view.is_open());

    open_menu();
    click(centre_of(painter.hits().menu_entries[3].first));
    EXPECT_EQ(sent<access::action::RemoveAccess>().size(), 1u);
    EXPECT_FALSE(row_of("t:3").has_value());
}

// A held press on a row part ends when the rows are built again under it (the pressed team loses
// its access elsewhere and a person gains it): the release acts on nothing, not on the row now
// in its place.
TEST_F(SharePointerDialog, AHeldPressFollowsItsRowWhenTheRowsAreBuiltAgainUnderIt) {
    const std::string bruno = "u:bruno.silva@velmar.example";
    const access::Principal bruno_principal = access::Principal::user(access::PrincipalId::user("bruno.silva@velmar.example"));
    pane.submit(access::action::Grant{view.item()->key, bruno_principal, AccessLevel::kViewer});
    host_passes();
    ASSERT_TRUE(row_of(bruno).has_value());
    const Point cell = centre_of(part_of(painter.hits().level_cells, *row_of("t:3")));
    pointer.pointer_down(view, painter.hits(), cell);
    // As many rows as before, so the sheet keeps its place and height.
    pane.submit(access::action::RemoveAccess{view.item()->key, access::Principal::team(3)});
    pane.submit(access::action::Grant{view.item()->key,
                                         access::Principal::user(access::PrincipalId::user("elena.novak@velmar.example")),
                                         AccessLevel::kViewer});
    host_passes();
    ASSERT_FALSE(row_of("t:3").has_value());
    ASSERT_TRUE(view.cell_at(cell.x, cell.y).has_value()) << "another row's level cell takes the pressed place";
    EXPECT_NE(view.cell_at(cell.x, cell.y)->key, "t:3");
    pointer.pointer_up(view, painter.hits(), cell);
    EXPECT_FALSE(view.level_menu() != nullptr) << "the release lies over a row that was not pressed";

    click(centre_of(*view.cell_rect(RowPart::kLevelCell, bruno)));
    ASSERT_TRUE(view.level_menu() != nullptr);
    EXPECT_EQ(*view.menu_target(), bruno_principal);
}

// The level cell's button record follows the pointer: hovered over it, pressed while a press on it
// is held, shown hovered only while the held press stays over it, and back at rest after the release.
TEST_F(SharePointerDialog, TheLevelCellsButtonRecordFollowsHoverAndAHeldPress) {
    const Rect cell = part_of(painter.hits().level_cells, *row_of("t:3"));
    const Point over = centre_of(cell), off{cell.x - 60.0f, cell.y + cell.height / 2.0f};
    const CellButtonState& record = view.cell_button(RowPart::kLevelCell);
    EXPECT_EQ(record.icon, "caret-down");
    EXPECT_EQ(record.enabled, 1);
    enum class Step { kMove, kDown, kUp };
    constexpr std::tuple<Step, bool, int, int> kSteps[] = {
        // step       over   hovered pressed
        {Step::kMove, true,  1, 0},
        {Step::kDown, true,  1, 1},
        {Step::kMove, false, 0, 1},  // wandered off: held, not shown pressed
        {Step::kMove, true,  1, 1},  // and back
        {Step::kMove, false, 0, 1},
        {Step::kUp,   false, 0, 0},  // released elsewhere: nothing opens
    };
    for (auto [step, on_cell, hovered, pressed] : kSteps) {
        const Point at = on_cell ? over : off;
        if (step == Step::kMove) move(at);
        else if (step == Step::kDown) pointer.pointer_down(view, painter.hits(), at);
        else pointer.pointer_up(view, painter.hits(), at);
        paint();
        SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(step) << " over " << on_cell);
        EXPECT_EQ(record.hovered, hovered);
        EXPECT_EQ(record.pressed, pressed);
    }
    EXPECT_FALSE(view.level_menu() != nullptr);
    EXPECT_EQ(view.cell_button(RowPart::kToggle).icon, "caret-right");
    EXPECT_EQ(view.check_button().icon, "check");
}

TEST_F(SharePointerDialog, GeneralAccessSendsOnlyANewChoice) {
    ASSERT_EQ(painter.hits().options.size(), 2u);
    click(centre_of(painter.hits().options[0].first));  // already selected
    EXPECT_TRUE(sent<access::action::SetGeneralAccess>().empty());
    click(centre_of(painter.hits().options[1].first), centre_of(painter.hits().options[0].first));  // wandered off
    EXPECT_TRUE(sent<access::action::SetGeneralAccess>().empty());
    click(centre_of(painter.hits().options[1].first));
    ASSERT_EQ(sent<access::action::SetGeneralAccess>().size(), 1u);
    EXPECT_EQ(sent<access::action::SetGeneralAccess>()[0].general, access::GeneralAccess::kOrganisation);
}

TEST_F(SharePointerDialog, MemberCrossExplainsAndOpenTeamShowsTheTeam) {
    click(centre_of(part_of(painter.hits().toggles, *row_of("t:3"))));
    const auto member = row_of("v:3:u:chiara.rossi@velmar.example");
    ASSERT_TRUE(member.has_value()) << "the toggle lists the team's members";
    click(centre_of(part_of(painter.hits().removes, *member)));
    ASSERT_TRUE(view.notice().has_value());
    EXPECT_NE(view.notice()->find("'s access comes from quant."), std::string::npos);
    EXPECT_TRUE(sent<access::action::RemoveAccess>().empty()) << "the cross sends nothing";
    const std::vector<std::string> texts = sink.texts();
    EXPECT_NE(std::ranges::find(texts, "Open team"), texts.end());

    click(centre_of(painter.hits().open_team));
    ASSERT_EQ(sent<access::action::OpenTeam>().size(), 1u);
    EXPECT_EQ(sent<access::action::OpenTeam>()[0].team, 3u);
    EXPECT_FALSE(view.notice().has_value());

    click(centre_of(part_of(painter.hits().toggles, *row_of("t:3"))));
    EXPECT_FALSE(row_of("v:3:u:chiara.rossi@velmar.example").has_value());
}


TEST_F(SharePointerDialog, TheSearchFieldTracksTheResultAndTheAddUnderThePointer) {
    click(centre_of(painter.hits().search));
    view.type("dev");
    host_passes(1);
    ASSERT_EQ(painter.hits().results.size(), 1u);
    const Rect row = painter.hits().results[0].first, add = painter.hits().add_buttons[0].first;
    const ShareSearch& search = *view.search();

    EXPECT_TRUE(move({row.x + 4, row.y + 4}));
    EXPECT_EQ(pointer.hover(), (ShareHover{SharePart::kResult, 0}));
    EXPECT_EQ(search.hovered(), 0u);
    move(centre_of(add));
    EXPECT_EQ(pointer.hover(), (ShareHover{SharePart::kAddButton, 0})) << "the button, not its row, lights";
    EXPECT_TRUE(search.button_hot());

    // A held "Add" shows pressed only while the pointer is on it, and lights no other row.
    pointer.pointer_down(view, painter.hits(), centre_of(add));
    EXPECT_EQ(pointer.hover(), (ShareHover{SharePart::kAddButton, 0, true}));
    move({row.x + 4, row.y + 4});
    EXPECT_EQ(pointer.hover(), (ShareHover{SharePart::kAddButton, 0, false}));
    EXPECT_FALSE(search.button_hot());
    move(centre_of(add));
    EXPECT_TRUE(pointer.hover().pressed);
    pointer.pointer_up(view, painter.hits(), {row.x + 4, row.y + 4});
    EXPECT_EQ(pointer.hover(), (ShareHover{SharePart::kResult, 0})) << "let go off the button: its row is under the pointer";
    EXPECT_TRUE(sent<access::action::SetLevel>().empty());
}

// A held "Add" ends when the pointer leaves the window: coming back, the button only lights, and
// a release over it adds no one.
TEST_F(SharePointerDialog, LeavingTheWindowLetsGoOfAHeldAdd) {
    click(centre_of(painter.hits().search));
    view.type("dev");
    host_passes(1);
    ASSERT_EQ(painter.hits().add_buttons.size(), 1u);
    const Rect row = painter.hits().results[0].first, add = painter.hits().add_buttons[0].first;
    const ShareSearch& search = *view.search();

    pointer.pointer_down(view, painter.hits(), centre_of(add));
    ASSERT_TRUE(search.button_pressed());
    EXPECT_TRUE(pointer.pointer_left(view));
    EXPECT_FALSE(search.button_pressed());
    EXPECT_FALSE(search.button_row());
    EXPECT_FALSE(search.hovered());

    move({row.x + 4, row.y + 4});
    EXPECT_EQ(pointer.hover(), (ShareHover{SharePart::kResult, 0})) << "the field no longer pins the held button's row";
    move(centre_of(add));
    EXPECT_EQ(pointer.hover(), (ShareHover{SharePart::kAddButton, 0}));
    pointer.pointer_up(view, painter.hits(), centre_of(add));
    host_passes(1);
    EXPECT_TRUE(sent<access::action::Grant>().empty());
    EXPECT_FALSE(view.results().empty());
}

TEST_F(SharePointerDialog, ANewResultListLightsNoRowUntilThePointerMoves) {
    click(centre_of(painter.hits().search));
    view.type("e");
    host_passes(1);
    ASSERT_GE(painter.hits().results.size(), 2u);
    const Rect second = painter.hits().results[1].first;
    move({second.x + 4, second.y + 4});
    ASSERT_EQ(pointer.hover(), (ShareHover{SharePart::kResult, 1}));
    view.type("l");
    host_passes(1);
    ASSERT_FALSE(painter.hits().results.empty());
    EXPECT_EQ(pointer.hover(), ShareHover{}) << "the old index would light someone else";
}

TEST_F(SharePointerDialog, HoverFollowsThePointerAndAHeldPressShowsOnlyOverItsPart) {
    const Rect done = painter.hits().done, option = painter.hits().options[1].first;
    EXPECT_TRUE(move(centre_of(done)));
    EXPECT_EQ(pointer.hover(), (ShareHover{SharePart::kDone}));
    EXPECT_FALSE(move({done.x + 2, done.y + 2})) << "still over the same part";
    // An option's wash is rounded at the box's outer corners.
    const std::size_t washes_before = sink.of(test_support::PaintOp::Kind::kFillRoundedRect).size();
    move(centre_of(option));
    EXPECT_EQ(pointer.hover(), (ShareHover{SharePart::kOption, 1}));
    EXPECT_GT(sink.of(test_support::PaintOp::Kind::kFillRoundedRect).size(), washes_before) << "the hovered option is lit";

    pointer.pointer_down(view, painter.hits(), centre_of(option));
    EXPECT_EQ(pointer.hover(), (ShareHover{SharePart::kOption, 1, true}));
    move(centre_of(done));  // wandering off: the option shows unpressed, Done does not light up
    EXPECT_EQ(pointer.hover(), (ShareHover{SharePart::kOption, 1, false}));
    move(centre_of(option));
    EXPECT_TRUE(pointer.hover().pressed);
    EXPECT_TRUE(pointer.pointer_left(view));
    EXPECT_EQ(pointer.hover(), ShareHover{});
    pointer.pointer_up(view, painter.hits(), centre_of(option));
    host_passes(1);
    EXPECT_TRUE(sent<access::action::SetGeneralAccess>().empty()) << "leaving the window ended the press";
}

TEST_F(SharePointerDialog, TheTitleBandMovesTheSheetAndItsEdgesResizeIt) {
    const Rect sheet = painter.hits().sheet;
    const Point title{sheet.x + 60, sheet.y + 20};
    EXPECT_FALSE(pointer.cursor_at(view, painter.hits(), title).has_value());
    pointer.pointer_down(view, painter.hits(), title);
    move({title.x - 40, title.y - 30});
    pointer.pointer_up(view, painter.hits(), {title.x - 40, title.y - 30});
    paint();
    EXPECT_TRUE(view.is_open()) << "a press on the title band does not close";
    EXPECT_FLOAT_EQ(painter.hits().sheet.x, sheet.x - 40);
    EXPECT_FLOAT_EQ(painter.hits().sheet.y, sheet.y - 30);
    EXPECT_FLOAT_EQ(painter.hits().close.x, sheet.x - 40 + sheet.width - 34) << "the parts travel with it";

    const Rect moved = painter.hits().sheet;
    const Point edge{moved.x + moved.width - 2, moved.y + moved.height / 2};
    EXPECT_EQ(pointer.cursor_at(view, painter.hits(), edge), ui_frames::CursorKind::ResizeHorizontal);
    pointer.pointer_down(view, painter.hits(), edge);
    move({edge.x - 500, edge.y});  // far past the narrowest the sheet may be
    pointer.pointer_up(view, painter.hits(), {edge.x - 500, edge.y});
    paint();
    EXPECT_FLOAT_EQ(painter.hits().sheet.width, ui_frames::FloatWindow::kMinSize.width);
    EXPECT_FLOAT_EQ(painter.hits().sheet.x, moved.x);

    view.close();
    EXPECT_FALSE(pointer.cursor_at(view, painter.hits(), edge).has_value()) << "closed: no preference";
}

TEST_F(SharePointerDialog, TheWheelMovesTheRowsOverThemAndAnOpenMenuWherever) {
    // A low host leaves the rows less room than they need.
    host = {0, 0, 640, 380};
    paint();
    click(centre_of(part_of(painter.hits().toggles, *row_of("t:3"))));  // its members join the rows
    const std::size_t rows = view.rows().size();
    ASSERT_GT(rows, 4u);
    const Rect list = painter.hits().list;
    ASSERT_LT(list.height, rows * 40.0f) << "the rows must overflow for this test";
    EXPECT_FALSE(painter.scroll(view, {list.x + 5, list.y - 10}, -1.0f)) << "not over the rows";
    EXPECT_TRUE(painter.scroll(view, centre_of(list), -1.0f));
    paint();
    const std::size_t capacity = static_cast<std::size_t>(list.height / 40.0f);
    EXPECT_EQ(painter.first_row(), std::min<std::size_t>(3, rows - capacity));
    EXPECT_TRUE(painter.scroll(view, centre_of(list), 10.0f));
    paint();
    EXPECT_EQ(painter.first_row(), 0u) << "never before the first row";
    EXPECT_TRUE(painter.scroll(view, centre_of(list), -10.0f));
    paint();
    EXPECT_EQ(painter.first_row(), rows - capacity) << "never past the last row";
    painter.scroll(view, centre_of(list), 10.0f);
    paint();

    // Only whole rows are shown, so each has its parts where it is painted.
    for (const auto& [rect, index] : painter.hits().level_cells) {
        EXPECT_GE(rect.y, list.y);
        EXPECT_LE(rect.y + rect.height, list.y + list.height);
    }

    // With the level menu open the wheel is the menu's, wherever the pointer is.
    ASSERT_FALSE(painter.hits().level_cells.empty());
    click(centre_of(painter.hits().level_cells.front().first));
    ASSERT_TRUE(view.level_menu() != nullptr);
    EXPECT_FALSE(painter.scroll(view, centre_of(list), -1.0f)) << "every entry fits: nothing to move";
    EXPECT_EQ(painter.first_row(), 0u);
}

class PickerPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        pane.teams = {{"Admins", {}, {}, 1, true}, {"quant", {{}, {}, {}}, {}, 3}, {"research", {{}}, {}, 2}};
        ++pane.rev_teams;
        picker.wire_pointer(&pointer, &painter.hits(), &kPickerHost);
        picker.open("Rates desk");
        picker.sync(pane);
        picker.animate(1.0f);  // the sheet has faded in
        paint();
    }
    void paint() {
        sink.clear();
        painter.layout(picker, kPickerHost, ui_paint::testing_fonts::fonts(), &pointer);
        painter.paint(sink, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), picker, kPickerHost, &pointer);
    }
    static constexpr ui_paint::Rect kPickerHost{0, 0, 640, 600};
    void click(Point at) {
        picker.pointer_down(at.x, at.y);
        picker.pointer_up(at.x, at.y);
        paint();
    }

    access::AccessPane pane;
    AudiencePicker picker;
    AudiencePickerPainter painter;
    PickerPointer pointer;
    test_support::RecordingSink sink;
};

TEST_F(PickerPointerTest, ChoicesAnswerAndBackingOutCancels) {
    using Kind = Audience::Kind;
    click(centre_of(painter.hits().choices.at(2)));
    EXPECT_EQ(picker.take_result(), (Audience{Kind::kEveryone}));

    SetUp();
    click(centre_of(painter.hits().choices.at(1)));  // "A team…" lists the teams
    ASSERT_EQ(painter.hits().teams.size(), 2u);
    click(centre_of(painter.hits().teams[1]));
    EXPECT_EQ(picker.take_result(), (Audience{Kind::kTeam, 2}));

    for (const bool outside : {true, false}) {
        SCOPED_TRACE(outside);
        SetUp();
        click(outside ? Point{2, 2} : centre_of(painter.hits().close));
        EXPECT_EQ(picker.take_result(), (Audience{Kind::kJustMe}));
        EXPECT_FALSE(picker.is_open());
    }

    // A press on one choice released on another does nothing.
    SetUp();
    const Point first = centre_of(painter.hits().choices[0]), last = centre_of(painter.hits().choices[2]);
    picker.pointer_down(first.x, first.y);
    picker.pointer_up(last.x, last.y);
    EXPECT_FALSE(picker.take_result().has_value());
    EXPECT_TRUE(picker.is_open());
}

TEST_F(PickerPointerTest, HoverFollowsThePointerOverEnabledItemsOnly) {
    using Part = PickerHover::Part;
    const auto move_to = [&](Point at) {
        const bool changed = picker.pointer_move(at.x, at.y);
        paint();
        return changed;
    };
    EXPECT_TRUE(move_to(centre_of(painter.hits().choices[2])));
    EXPECT_EQ(pointer.hover(), (PickerHover{Part::kChoice, 2}));
    EXPECT_FALSE(move_to(centre_of(painter.hits().choices[2]))) << "still over the same choice";
    EXPECT_TRUE(move_to(centre_of(painter.hits().close)));
    EXPECT_EQ(pointer.hover(), (PickerHover{Part::kClose}));

    click(centre_of(painter.hits().choices[1]));  // the team list shows
    move_to(centre_of(painter.hits().teams[0]));
    EXPECT_EQ(pointer.hover(), (PickerHover{Part::kTeam, 0}));
    EXPECT_TRUE(picker.pointer_left());
    EXPECT_EQ(pointer.hover(), PickerHover{});

    // Without teams "A team…" is disabled: the pointer over it hovers nothing.
    pane.teams.resize(1);
    ++pane.rev_teams;
    picker.open("Rates desk");
    picker.sync(pane);
    paint();
    move_to(centre_of(painter.hits().choices[1]));
    EXPECT_EQ(pointer.hover(), PickerHover{});
}

TEST_F(PickerPointerTest, TheSheetMovesByItsTitleBandAndResizesByItsEdges) {
    const ui_paint::Rect before = painter.hits().sheet;
    const Point title{before.x + 60, before.y + 20};
    EXPECT_FALSE(pointer.cursor_at(picker, painter.hits(), title).has_value());
    pointer.pointer_down(picker, painter.hits(), title);
    EXPECT_TRUE(pointer.pointer_move(picker, painter.hits(), {title.x - 40, title.y + 30}, kPickerHost));
    pointer.pointer_up(picker, painter.hits(), {title.x - 40, title.y + 30});
    paint();
    EXPECT_FLOAT_EQ(painter.hits().sheet.x, before.x - 40);
    EXPECT_FLOAT_EQ(painter.hits().sheet.y, before.y + 30);
    EXPECT_TRUE(picker.is_open()) << "a drag answers nothing";
    EXPECT_FALSE(picker.take_result().has_value());

    const ui_paint::Rect moved = painter.hits().sheet;
    const Point right_edge{moved.x + moved.width - 1, moved.y + moved.height / 2};
    EXPECT_EQ(pointer.cursor_at(picker, painter.hits(), right_edge), ui_frames::CursorKind::ResizeHorizontal);
    pointer.pointer_down(picker, painter.hits(), right_edge);
    pointer.pointer_move(picker, painter.hits(), {right_edge.x + 50, right_edge.y}, kPickerHost);
    pointer.pointer_up(picker, painter.hits(), {right_edge.x + 50, right_edge.y});
    paint();
    EXPECT_FLOAT_EQ(painter.hits().sheet.width, moved.width + 49) << "the edge follows the pointer";
    EXPECT_FALSE(pointer.cursor_at(picker, painter.hits(), {2, 2}).has_value()) << "outside the sheet";
}

TEST_F(PickerPointerTest, AReleaseDuringTheFadeOutEndsWhatItsPressHeld) {
    // A drag started on the title band, then Escape answers while the button is still down.
    const ui_paint::Rect sheet = painter.hits().sheet;
    pointer.pointer_down(picker, painter.hits(), {sheet.x + 60, sheet.y + 20});
    picker.dismiss();
    picker.animate(0.05f);  // half way out
    ASSERT_TRUE(picker.sheet_visible());
    pointer.pointer_up(picker, painter.hits(), {sheet.x + 200, sheet.y + 200});
    picker.open("Rates desk");
    picker.animate(1.0f);
    paint();
    pointer.pointer_move(picker, painter.hits(), {sheet.x + 300, sheet.y + 100}, kPickerHost);
    paint();
    EXPECT_FLOAT_EQ(painter.hits().sheet.x, sheet.x) << "the drag ended with the release";

    // The close button pressed, the picker answered by a key, the release lands while it fades:
    // the button is no longer armed when the picker opens again.
    pointer.pointer_down(picker, painter.hits(), centre_of(painter.hits().close));
    picker.dismiss();
    (void)picker.take_result();
    pointer.pointer_up(picker, painter.hits(), centre_of(painter.hits().close));
    picker.open("Rates desk");
    paint();
    pointer.pointer_up(picker, painter.hits(), centre_of(painter.hits().close));
    EXPECT_TRUE(picker.is_open());
    EXPECT_FALSE(picker.take_result().has_value());
}

}  // namespace velmar::access_pane::share_pointer_tests
