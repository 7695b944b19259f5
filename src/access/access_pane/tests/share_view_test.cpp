#include "access/access_pane/share_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "access/access/rows.hpp"
#include "access/principals/directory.hpp"
#include "access/access_pane/tests/access_scene.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::access_pane::share_view_tests {

using access::AccessLevel;
using access::Principal;

// The dialog over the offline access world: the host's loop of drain, pump and sync.
class ShareDialog : public ::testing::Test {
protected:
    ShareDialog() {
        board.key = {access::ResourceKind::asset("DASHBOARD", access::AssetBody::kVersioned), "1001"};
        board.name = "Rates desk";
        board.levels = {AccessLevel::kViewer, AccessLevel::kEditor, AccessLevel::kOwner};
        board.options = {{access::GeneralAccess::kPrivate, "lock", "Private", ""},
                         {access::GeneralAccess::kOrganisation, "globe", "Organisation", ""}};
        view.apply_look(ui_paint::testing_fonts::fonts());
        view.place_search({12, 60, 480, 28});  // where a layout would put it; its drop-down hangs below
    }
    // The centre of a result row's body, and of its "Add" button.
    ui_paint::Point row_body(std::size_t row) const {
        const auto rect = *view.search()->row_rect(row);
        return {rect.x + 60, rect.y + rect.height / 2};
    }
    ui_paint::Point add_button(std::size_t row) const {
        const auto rect = view.search()->button_rect_of(*view.search()->row_rect(row));
        return {rect.x + rect.width / 2, rect.y + rect.height / 2};
    }
    // Drains the outbox into the model, pumps the mock and syncs, a few host passes.
    void host_passes(int passes = 4) {
        for (int pass = 0; pass < passes; ++pass) {
            for (const access::ShareRequest& action : view.take_outbox()) pane.submit(action);
            pane.pump(mock, 0);
            view.sync(pane, directory);
        }
    }
    std::vector<std::string> row_words() const {
        std::vector<std::string> words;
        for (const ShareRow& row : view.rows())
            words.push_back(row.key + " " + row.level_text + (row.level_cell ? " cell" : "") +
                            (row.via ? " " + *row.via : ""));
        return words;
    }

    scene::OfflineWorld world;
    velmar_access::AccessMock& mock = world.mock;
    access::AccessPane& pane = world.pane;
    principals::Directory& directory = world.directory;
    ShareItem board;
    ShareView view;
};

TEST_F(ShareDialog, ListsWhoHasAccessAndAddsAPickedPersonAtTheItemsDefaultLevel) {
    view.set_item(board);
    host_passes();
    ASSERT_TRUE(view.search_shown());
    // The signed-in owner first (no level cell of their own), then the team.
    EXPECT_EQ(row_words(), (std::vector<std::string>{"u:avery.chen@velmar.example Owner", "t:3 Viewer cell"}));
    EXPECT_EQ(view.rows()[1].name, "quant");
    EXPECT_EQ(view.rows()[1].secondary, "Team · 3 members");
    EXPECT_TRUE(view.rows()[1].toggle);
    EXPECT_EQ(view.item()->options[0].selected, true);

    // Expanding the team lists its members under it, with the team's level and no level cell.
    view.toggle_team(3);
    host_passes(1);
    ASSERT_EQ(view.rows().size(), 5u);
    EXPECT_EQ(row_words()[2], "v:3:u:chiara.rossi@velmar.example Viewer via quant");
    EXPECT_TRUE(view.rows()[2].remove_button);

    // Search: people who already have access are not offered; Enter adds the selected one.
    view.set_search_focus(true);
    view.type("a");
    host_passes(1);
    for (const ShareResult& result : view.results()) EXPECT_NE(result.name, "Avery Chen");
    view.type("ra");  // "ara": people and teams whose name or handle holds it
    host_passes(1);
    ASSERT_FALSE(view.results().empty());
    const std::string picked = view.results()[0].name;
    view.on_key(ShareKey::kDown);
    view.on_key(ShareKey::kEnter);
    EXPECT_TRUE(view.search_text().empty());
    const auto outbox = view.take_outbox();
    ASSERT_EQ(outbox.size(), 1u);
    const auto& grant = std::get<access::action::Grant>(outbox[0]);
    EXPECT_EQ(grant.level, AccessLevel::kEditor) << "the second level the item offers";
    pane.submit(outbox[0]);
    host_passes();
    const auto added = std::ranges::find_if(view.rows(), [&](const ShareRow& row) { return row.name == picked && !row.member; });
    ASSERT_NE(added, view.rows().end());
    EXPECT_EQ(added->level_text, "Editor");
}

// Enter adds whoever is highlighted, so a new query must not leave a highlight on whoever now
// sits where the old one was; and the results scroll to reach matches past the rows shown.
TEST_F(ShareDialog, ANewQueryStartsTheResultsOverAndDownScrollsThroughThem) {
    view.set_item(board);
    host_passes();
    view.set_search_focus(true);
    view.type("a");
    host_passes(1);
    const std::size_t found = view.results().size();
    ASSERT_GT(found, kShareSearchMetrics.max_rows);
    for (std::size_t step = 0; step < found + 2; ++step) view.on_key(ShareKey::kDown);
    EXPECT_EQ(view.selected_result(), found - 1);
    EXPECT_EQ(view.search()->first_shown(), found - kShareSearchMetrics.max_rows);

    view.on_key(ShareKey::kDown);
    view.type("r");
    host_passes(1);
    ASSERT_FALSE(view.results().empty());
    EXPECT_FALSE(view.selected_result().has_value());
    EXPECT_EQ(view.search()->first_shown(), 0u);
    view.on_key(ShareKey::kEnter);
    EXPECT_TRUE(view.take_outbox().empty()) << "nothing was highlighted in the new list";
    EXPECT_EQ(view.search_text(), "ar");
}

TEST_F(ShareDialog, AResultsAddActsOnItsReleaseARowOnItsPressAndMemberAccessIsExplained) {
    view.set_item(board);
    host_passes();
    view.set_search_focus(true);
    view.type("e");
    host_passes(1);
    ASSERT_GE(view.results().size(), 2u);
    const std::size_t offered = view.results().size();
    // "Add" pressed, then released off it: nobody is added and the row stays.
    ASSERT_TRUE(view.press_search(add_button(0).x, add_button(0).y));
    EXPECT_TRUE(view.take_outbox().empty());
    view.release_search(row_body(1).x, row_body(1).y);
    host_passes(1);
    EXPECT_TRUE(view.take_outbox().empty());
    EXPECT_EQ(view.results().size(), offered);
    ASSERT_TRUE(view.press_search(add_button(0).x, add_button(0).y));
    view.release_search(add_button(0).x, add_button(0).y);
    EXPECT_EQ(view.take_outbox().size(), 1u);
    EXPECT_TRUE(view.search_text().empty()) << "an added result clears the search";
    // A press on a row's body adds it at once.
    view.type("e");
    host_passes(1);
    ASSERT_TRUE(view.press_search(row_body(1).x, row_body(1).y));
    EXPECT_EQ(view.take_outbox().size(), 1u);
    EXPECT_FALSE(view.press_search(600, 20)) << "outside the field and its drop-down";

    view.toggle_team(3);
    host_passes(1);
    view.release_member_remove(2);
    EXPECT_EQ(view.notice(), "Chiara Rossi's access comes from quant. Change the team's membership to remove it.");
    EXPECT_TRUE(view.take_outbox().empty());
    view.on_key(ShareKey::kEscape);  // Escape drops the notice first
    EXPECT_FALSE(view.notice());
    EXPECT_TRUE(view.is_open());
    view.release_member_remove(2);
    view.release_open_team();
    const auto outbox = view.take_outbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(std::get<access::action::OpenTeam>(outbox[0]).team, 3u);
}

TEST_F(ShareDialog, LevelMenuChangesAndRemovesAndGeneralAccessSwitches) {
    view.set_item(board);
    host_passes();
    view.open_level_menu(0);  // the user's own row has no level cell: no menu
    EXPECT_FALSE(view.level_menu());
    view.open_level_menu(1);
    ASSERT_TRUE(view.level_menu());
    EXPECT_EQ(view.level_menu()->back().first, "Remove access");
    view.apply_menu_choice(1);  // Editor
    host_passes();
    EXPECT_EQ(view.rows()[1].level_text, "Editor");

    view.set_general_access(access::GeneralAccess::kOrganisation);
    host_passes();
    EXPECT_TRUE(view.item()->options[1].selected);

    view.open_level_menu(1);
    view.apply_menu_choice(view.level_menu()->size() - 1);
    host_passes();
    EXPECT_EQ(row_words(), std::vector<std::string>{"u:avery.chen@velmar.example Owner"});
}

// With the level menu open, Up and Down move its selection (starting on the row's own level and
// stopping at either end), Enter applies it and Escape closes the menu without a request.
TEST_F(ShareDialog, TheLevelMenuWorksFromTheKeyboard) {
    view.set_item(board);
    host_passes();
    view.open_level_menu(1);
    ASSERT_TRUE(view.level_menu());
    EXPECT_EQ(view.level_menu()->at(view.menu_highlighted().value()).first, view.rows()[1].level_text);
    const std::size_t last = view.level_menu()->size() - 1;
    for (int step = 0; step < 6; ++step) EXPECT_TRUE(view.on_key(ShareKey::kDown));
    EXPECT_EQ(view.menu_highlighted(), last) << "Down stops at \"Remove access\"";
    view.on_key(ShareKey::kUp);
    EXPECT_EQ(view.level_menu()->at(view.menu_highlighted().value()).first, "Owner");
    view.on_key(ShareKey::kEnter);
    EXPECT_FALSE(view.level_menu());
    host_passes();
    EXPECT_EQ(view.rows()[1].level_text, "Owner");

    view.open_level_menu(1);
    for (int step = 0; step < 6; ++step) view.on_key(ShareKey::kUp);
    EXPECT_EQ(view.menu_highlighted(), 0u) << "Up stops at the first entry";
    view.on_key(ShareKey::kEscape);
    EXPECT_FALSE(view.level_menu());
    EXPECT_TRUE(view.take_outbox().empty());
    EXPECT_TRUE(view.is_open()) << "Escape closes the menu, not the dialog";
}

// A team's avatar is its badge, the administrators' team the shield; a person's carries whether
// the directory holds their photo.
TEST_F(ShareDialog, AvatarSourceShieldsTheAdministratorsAndCarriesAHeldPhoto) {
    view.set_item(board);
    host_passes();
    for (const access::Team& team : pane.teams) {
        SCOPED_TRACE(team.name);
        const AvatarSubject subject = principal_avatar_source(Principal::team(team.id), pane.teams, directory);
        EXPECT_EQ(std::get<AvatarSubject::Team>(subject.who).administrators, team.admin);
    }
    ASSERT_TRUE(access::admin_team(pane.teams)) << "the offline world has an administrators' team";
    ASSERT_TRUE(directory.me_principal());
    for (const principals::User& user : directory.entries()) {
        SCOPED_TRACE(user.principal.id);
        const AvatarSubject subject = principal_avatar_source(Principal::user(user.principal), pane.teams, directory);
        const auto& person = std::get<AvatarSubject::Person>(subject.who);
        EXPECT_EQ(person.photo_ready, user.photo == principals::PhotoState::kPresent);
        EXPECT_EQ(person.display, directory.display_or_id(user.principal));
    }
}

TEST_F(ShareDialog, TheSearchEditsAtItsCaretAndAPressInItPlacesTheCaret) {
    view.set_item(board);
    host_passes();
    ASSERT_TRUE(view.press_search(20, 74));  // in the field: it takes the keys
    EXPECT_TRUE(view.search_focus());
    view.type("ev");
    view.on_key(ShareKey::kHome);
    view.type("d");
    EXPECT_EQ(view.search_text(), "dev");
    view.on_key(ShareKey::kDelete);  // the "e" after the caret
    view.on_key(ShareKey::kEnd);
    view.on_key(ShareKey::kBackspace);
    EXPECT_EQ(view.search_text(), "d");
    host_passes(1);
    EXPECT_FALSE(view.results().empty()) << "the query follows the text";
    view.on_key(ShareKey::kBackspace);
    host_passes(1);
    EXPECT_TRUE(view.results().empty()) << "a blank field asks for nothing";
    view.type("dev");
    view.search()->field.prepare(ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(view.press_search(20.5f, 74));  // before the first letter
    view.type("x");
    EXPECT_EQ(view.search_text(), "xdev");
}

TEST_F(ShareDialog, EscapeDismissesTheSearchThenClosesAndReopeningWatchesAgain) {
    view.set_item(board);
    host_passes();
    view.set_search_focus(true);
    view.type("e");
    host_passes(1);
    ASSERT_FALSE(view.results().empty());
    view.on_key(ShareKey::kEscape);
    EXPECT_TRUE(view.results().empty());
    EXPECT_TRUE(view.is_open());
    view.on_key(ShareKey::kEscape);
    EXPECT_FALSE(view.is_open());
    EXPECT_FALSE(view.on_key(ShareKey::kEscape));

    ShareItem skill = board;
    skill.key.kind.tag = "SKILL";
    skill.key.id = "77";
    skill.editor_label = "Operator";
    view.set_item(skill);
    const auto outbox = view.take_outbox();
    ASSERT_EQ(outbox.size(), 2u);
    EXPECT_FALSE(std::get<access::action::Watch>(outbox[0]).resource);
    EXPECT_EQ(std::get<access::action::Watch>(outbox[1]).resource, skill.key);
    for (const auto& action : outbox) pane.submit(action);
    host_passes();
    // A grant that matches no level reads "Custom" and sorts last; Editor reads the item's word.
    ASSERT_FALSE(view.rows().empty());
    EXPECT_TRUE(view.rows().back().custom);
    EXPECT_EQ(view.rows()[1].level_text, "Operator");
}

}  // namespace velmar::access_pane::share_view_tests
