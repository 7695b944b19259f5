// The pump's exchange between the mock host and a real dashboard browser: listings reach the
// browser, its selection comes back as the wanted preview, its commands become host requests and
// histories reach its versions list.
#include <gtest/gtest.h>

#include "access/principals/directory.hpp"
#include "app/velmar_client/persist/browser_sync.hpp"
#include "app/velmar_client/tests/persist_host_fixture.hpp"
#include "dashboard/dashboard_browser/browser.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

using Command = dashboard_browser::BrowserCommand;

class BrowserSyncTest : public PersistHostTest {
protected:
    BrowserSyncTest() : browser_(dashboard_browser::BrowserStyle{}, ui_paint::testing_fonts::fonts()) {}
    // One pump as far as the browser goes: the host's turn, then the exchange.
    BrowserSyncResult sync_pump() {
        pump();
        return sync_.step(*host_, browser_, nullptr);
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> ids;
        for (const auto& [mine, id] : browser_.listed_rows()) ids.push_back(id);
        return ids;
    }

    dashboard_browser::Browser browser_;
    BrowserSync sync_;
};

TEST_F(BrowserSyncTest, ListingReachesTheBrowserAndTheSelectionComesBack) {
    boot();
    browser_.set_open(true);
    sync_.step(*host_, browser_, nullptr);  // the host hears the browser opened and lists
    const BrowserSyncResult listing = sync_pump();
    EXPECT_TRUE(listing.rows);
    EXPECT_EQ(listed(), (std::vector<std::string>{"d-2", "d-1", "d-5", "d-3"}));  // own rows first, by name
    EXPECT_EQ(browser_.rows().size(), 4u);
    // The access service hears each row the browser shows, with its sharing.
    ASSERT_EQ(listing.listed.size(), 4u);
    for (std::size_t at = 0; at < listing.listed.size(); ++at) {
        EXPECT_EQ(listing.listed[at].first, browser_.rows()[at].id);
        EXPECT_EQ(listing.listed[at].second, browser_.rows()[at].shared);
    }

    browser_.select_id("d-3");
    sync_.step(*host_, browser_, nullptr);  // the pick goes to the host, which loads the preview
    BrowserSyncResult moved = sync_pump();
    for (int pass = 0; pass < 3 && !moved.preview; ++pass) moved = sync_pump();
    ASSERT_TRUE(moved.preview);
    EXPECT_EQ(moved.preview->key_hash, (PreviewKey{"d-3", 2}.hash()));
    EXPECT_EQ(moved.preview->placement.caption, "PM Overview");
    // The next rows carry the preview's shape and key for the panel.
    sync_pump();
    const dashboard_browser::BrowserRow* row = browser_.selected_row();
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(std::holds_alternative<PreviewReady>(row->preview));
    EXPECT_EQ(std::get<PreviewReady>(row->preview).key, (PreviewKey{"d-3", 2}.hash()));
}

TEST_F(BrowserSyncTest, CommandsBecomeHostRequestsAndHistoriesComeBack) {
    boot();
    open({"d-2"});
    browser_.set_open(true);
    sync_.step(*host_, browser_, nullptr);
    sync_pump();

    // An open of a dashboard already on the stage brings its panel forward.
    browser_.select_id("d-2");
    browser_.open_selected();
    EXPECT_EQ(sync_.step(*host_, browser_, nullptr).focus, (std::vector<PanelId>{panel_of("d-2")}));

    // The versions pane asks for the history; it lands in the browser's versions list, each
    // version's author by the name and photo the user directory knows.
    principals::Directory directory;
    directory.apply(principals::UsersAnswer{{{principals::PrincipalId::user("pm"), "pm", std::nullopt,
                                              "Pat Morgan", principals::PhotoState::kPresent}}});
    browser_.select_id("d-3");
    browser_.set_versions_open(true);
    EXPECT_TRUE(sync_.step(*host_, browser_, &directory).requests);
    sync_.step(*host_, browser_, &directory);
    pump();
    sync_.step(*host_, browser_, &directory);
    EXPECT_TRUE(browser_.versions().loaded());
    EXPECT_EQ(browser_.versions().latest(), 2u);
    EXPECT_FALSE(browser_.versions_mine());
    ASSERT_FALSE(browser_.versions().rows().empty());
    const dashboard_view::VersionRow& newest = browser_.versions().rows().front();
    EXPECT_EQ(newest.author, "Pat Morgan");
    EXPECT_EQ(newest.avatar, principals::AvatarKey::hash(principals::PrincipalKind::kUser, "pm"));
    EXPECT_TRUE(newest.photo);
    EXPECT_EQ(newest.saved_at, "");  // a seeded version carries the clock's zero: no date drawn

    const struct {
        Command::Kind from;
        BrowserRequest::Kind to;
    } kMap[] = {{Command::Kind::kLoadData, BrowserRequest::Kind::kPreviewShown},
                {Command::Kind::kFetchVersions, BrowserRequest::Kind::kHistory},
                {Command::Kind::kRestore, BrowserRequest::Kind::kRestoreVersion},
                {Command::Kind::kVisit, BrowserRequest::Kind::kVisitOwner},
                {Command::Kind::kDelete, BrowserRequest::Kind::kDelete}};
    for (const auto& m : kMap) {
        const BrowserRequest request = browser_request_of({m.from, "d-7", 4});
        EXPECT_EQ(request.kind, m.to);
        EXPECT_EQ(request.id, "d-7");
    }
    EXPECT_EQ(browser_request_of({Command::Kind::kRestore, "d-7", 4}).version, 4u);

    // A visit of another user's dashboard asks the user first.
    browser_.on_table_event(table::CellHit{"Shared with you\x1f" "d-3", 3, 0, 1});
    sync_.step(*host_, browser_, nullptr);
    pump();
    ASSERT_TRUE(host_->open_dialog());
}

}  // namespace
}  // namespace velmar::velmar_client
