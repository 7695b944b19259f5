// The workspace menu's rows and the caption buttons.
#include <gtest/gtest.h>

#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/windows/workspace_menu.hpp"

using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;

namespace {

using Kind = PersistRequest::Kind;

// The root window shows dashboards 7 and 8 with 8 docked; a popped-out window holds 9.
struct MenuFixture : WindowsFixture {
    FakeHost& host = with_host();
    FakeViewer& popped = add_window(2, {9});
    FakeHosted* popped_host = nullptr;
    std::vector<std::string> actions_taken;
    WindowActions actions;

    MenuFixture() {
        root->hold({7, 8});
        root->selected = 8;
        root->is_docked = true;
        auto hosted_pane = std::make_unique<FakeHosted>();
        popped_host = hosted_pane.get();
        app.windows[1].hosted = std::move(hosted_pane);
        actions.go_to_section = [this](std::size_t window, std::uint64_t section, std::string_view) {
            actions_taken.push_back("section " + std::to_string(window) + " " + std::to_string(section));
            root->room_frame.reset();
        };
        actions.new_dashboard = [this](std::size_t window, bool select) {
            actions_taken.push_back("new " + std::to_string(window) + (select ? " selected" : ""));
        };
        actions.toggle_browser = [this] { actions_taken.push_back("toggle browser"); };
    }
    bool pick(std::size_t window, std::string row) {
        (window == 0 ? hosted : popped_host)->picked = std::move(row);
        return serve_workspace_menu(app, window, actions);
    }
};

}  // namespace

TEST(WindowsWorkspaceMenu, OneActionAtATime) {
    MenuFixture f;
    f.pick(0, "dash:save");
    EXPECT_EQ(f.app.pending_persist_request, (PersistRequest{Kind::kSave, 8, "Dash 8"}));
    f.pick(0, "dash:save");
    f.pick(0, "ws:close-all");
    EXPECT_EQ(f.lines, (std::vector<std::string>{
                           "[menu] an action is already pending -- this one is dropped (one at a time)",
                           "[menu] an action is already pending -- this one is dropped (one at a time)",
                       }));
    EXPECT_EQ(f.app.pending_persist_request, (PersistRequest{Kind::kSave, 8, "Dash 8"}));

    // The root window's close button replaces whatever waits with Quit.
    press_caption_button(f.app, 0, 3);
    EXPECT_EQ(f.app.pending_persist_request, (PersistRequest{Kind::kQuit}));
    EXPECT_EQ(f.host.quits, 1);
}

TEST(WindowsWorkspaceMenu, RowsBecomeRequestsAboutTheFocusedDashboard) {
    struct Case {
        std::size_t window;
        const char* row;
        std::optional<PersistRequest> want;
    };
    const Case kCases[] = {
        {0, "ws:close-all", PersistRequest{Kind::kCloseAll}},
        {0, "ws:home", PersistRequest{Kind::kHome}},
        {0, "dash:save-as", PersistRequest{Kind::kSaveAs, 8, "Dash 8"}},
        {0, "dash:rename", PersistRequest{Kind::kRename, 8}},
        {0, "dash:share", PersistRequest{Kind::kShare, 8}},
        {0, "dash:revert", PersistRequest{Kind::kRevert, 8}},
        {0, "dash:close", PersistRequest{Kind::kClose, 8}},
        {1, "dash:close", PersistRequest{Kind::kClose, 9}},  // a window's only panel counts
        {0, "dash:custody", std::nullopt},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.row);
        MenuFixture f;
        f.pick(test.window, test.row);
        EXPECT_EQ(f.app.pending_persist_request, test.want);
        EXPECT_EQ(f.app.windows[test.window].redraw.back(), "input");
        EXPECT_TRUE(f.lines.empty());
    }
    // The root window showing the ring without a docked selection has no focused dashboard.
    MenuFixture f;
    f.root->is_docked = false;
    f.pick(0, "dash:save");
    EXPECT_FALSE(f.app.pending_persist_request);
    EXPECT_FALSE(focused_dashboard(f.app, 0));

    // Without a persistence host the request is dropped silently.
    MenuFixture bare;
    bare.app.persist_host.reset();
    bare.pick(0, "dash:save");
    EXPECT_FALSE(bare.app.pending_persist_request);
    EXPECT_TRUE(bare.lines.empty());
}

TEST(WindowsWorkspaceMenu, UnknownRowIsNamed) {
    MenuFixture f;
    EXPECT_TRUE(f.pick(0, "dash:explode"));
    EXPECT_EQ(f.lines, (std::vector<std::string>{"[menu] an unknown workspace-menu row: dash:explode"}));
    EXPECT_EQ(f.app.windows[0].redraw, (RedrawReasons{"input"}));
    // The row was taken: the next call finds nothing to serve.
    EXPECT_TRUE(serve_workspace_menu(f.app, 0, f.actions));
    EXPECT_EQ(f.lines.size(), 1u);
    EXPECT_EQ(f.app.windows[0].redraw.size(), 1u);
}

TEST(WindowsWorkspaceMenu, WindowRows) {
    MenuFixture f;
    // New dashboard over a deck section: back to the dashboards first.
    f.root->room_frame = FrameRect{0, 0, 10, 10};
    f.pick(0, "ws:new");
    EXPECT_EQ(f.actions_taken, (std::vector<std::string>{"section 0 0", "new 0 selected"}));

    // Browse with the browser open and its window shown focuses that window.
    f.add_tool(0);
    f.root->browser_layer->open = true;
    f.pick(0, "ws:browse");
    ASSERT_FALSE(f.app.window_requests.empty());
    EXPECT_EQ(f.app.window_requests.back().op, WindowOp::kFocus);
    EXPECT_EQ(f.app.window_requests.back().window, 100u);
    f.root->browser_layer->open = false;
    f.pick(0, "ws:browse");
    EXPECT_EQ(f.actions_taken.back(), "toggle browser");

    // Pop out: only the root window, 1100 x 700 at (40, 60) when the position is unknown.
    f.pick(1, "dash:pop-out");
    EXPECT_TRUE(f.app.pending_satellites.empty());
    f.pick(0, "dash:pop-out");
    ASSERT_EQ(f.app.pending_satellites.size(), 1u);
    EXPECT_EQ(f.app.pending_satellites[0].kind, SatelliteRequestKind::kPopOut);
    EXPECT_EQ(f.app.pending_satellites[0].panel_id, 8u);
    const WindowRequest& create = f.app.window_requests.back();
    EXPECT_EQ(create.title, "Dash 8");
    EXPECT_EQ(create.position, (std::pair<std::int32_t, std::int32_t>{40, 60}));
    EXPECT_EQ(create.width, 1100u);
    f.root_window->outer = std::pair{200, 100};
    f.root_window->factor = 2.0f;
    f.pick(0, "dash:pop-out");
    EXPECT_EQ(f.app.window_requests.back().position, (std::pair<std::int32_t, std::int32_t>{148, 122}));

    // Bring home: nothing in the root window; a popped-out window closes, its dashboard home.
    f.pick(0, "dash:bring-home");
    EXPECT_EQ(f.app.windows.size(), 2u);
    EXPECT_FALSE(f.pick(1, "dash:bring-home"));
    EXPECT_EQ(f.app.windows.size(), 1u);
    EXPECT_EQ(f.root->ids(), (std::vector<std::uint64_t>{7, 8, 9}));
    EXPECT_EQ(f.app.window_requests.back().op, WindowOp::kRelease);
    EXPECT_EQ(f.app.window_requests.back().window, 2u);

    f.pick(0, "dash:back");
    EXPECT_EQ(f.root->calls.back(), "overview");
}

TEST(WindowsWorkspaceMenu, CaptionButtons) {
    const auto& buttons = caption_buttons();
    EXPECT_EQ(buttons[0].text, "Menu");
    EXPECT_EQ(buttons[0].icon, "dots-three");
    EXPECT_EQ(buttons[2].icon, "corners-out");
    EXPECT_EQ(buttons[2].toggled_icon, "corners-in");
    EXPECT_EQ(buttons[3].icon, "x");

    MenuFixture f;
    press_caption_button(f.app, 0, 0);
    EXPECT_EQ(f.hosted->menu_at, (std::pair{128.0f, 24.0f}));  // the button's lower-right corner
    press_caption_button(f.app, 0, 1);
    EXPECT_EQ(f.root_window->minimised, 1);
    press_caption_button(f.app, 0, 2);
    EXPECT_TRUE(f.root_window->maximised_now);
    EXPECT_TRUE(f.root->caption_toggled);
    press_caption_button(f.app, 0, 2);
    EXPECT_FALSE(f.root->caption_toggled);
    press_caption_button(f.app, 0, 4);  // past the list: nothing
    press_caption_button(f.app, 1, 3);  // a popped-out window's close brings its dashboard home
    EXPECT_EQ(f.app.windows.size(), 1u);
    EXPECT_EQ(f.root->ids().back(), 9u);

    // Without a persistence host the root's close ends the loop.
    MenuFixture bare;
    bare.app.persist_host.reset();
    press_caption_button(bare.app, 0, 3);
    ASSERT_EQ(bare.app.window_requests.size(), 1u);
    EXPECT_EQ(bare.app.window_requests[0].op, WindowOp::kExit);
}
