// Input of the tool windows: routing, the modal gate, wheel steps, paste, drags and the browser.
#include <gtest/gtest.h>

#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/client_app.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"

using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;
using velmar::ui_shell_gfx::RunnerEvent;
using velmar::ui_shell_gfx::RunnerKind;

namespace {

struct DispatchFixture : WindowsFixture {
    InputServices services;
    std::optional<std::string> clipboard = std::string("from clipboard");
    std::vector<std::string> written;
    std::vector<std::pair<std::size_t, RunnerKind>> dashboard_events;
    std::vector<std::size_t> shown;
    std::uint64_t hub_revision = 0;

    DispatchFixture() {
        services.read_clipboard = [this] { return clipboard; };
        services.write_clipboard = [this](const std::string& text) { written.push_back(text); };
        services.now_ms = [] { return std::uint64_t{1'700'000'000'000}; };
        services.handle_input = [this](std::size_t index, const RunnerEvent& event) {
            dashboard_events.emplace_back(index, event.kind);
        };
        services.hub_revision = [this] { return hub_revision; };
        services.show_tool_window = [this](std::size_t slot) { shown.push_back(slot); };
    }
    void send(std::uint64_t window, const RunnerEvent& event) { dispatch_input(app, window, event, services); }
};

}  // namespace

TEST(WindowsInputDispatch, RoutesByWindowId) {
    DispatchFixture f;
    f.add_window(2, {5});
    FakePane* inspector = f.add_tool(3);
    EXPECT_EQ(viewer_for_window(f.app, 1), (WindowRef{WindowRole::kDashboard, 0}));
    EXPECT_EQ(viewer_for_window(f.app, 2), (WindowRef{WindowRole::kDashboard, 1}));
    EXPECT_EQ(viewer_for_window(f.app, 103), (WindowRef{WindowRole::kInspector, 0}));
    EXPECT_EQ(viewer_for_window(f.app, 77), std::nullopt);

    f.send(2, moved(1, 2));
    f.send(77, moved(1, 2));  // nobody's: dropped
    f.send(103, moved(10, 20));
    EXPECT_EQ(f.dashboard_events, (std::vector<std::pair<std::size_t, RunnerKind>>{{1, RunnerKind::kPointerMoved}}));
    EXPECT_EQ(f.app.windows[1].state.pointer_x, 1.0f);  // kept for a pane torn out later
    EXPECT_EQ(f.app.windows[1].state.pointer_y, 2.0f);
    EXPECT_EQ(inspector->calls, (std::vector<std::string>{"move 10,20"}));

    // A tool window without its pane drops everything.
    const auto kept = std::move(f.app.tool_panes[3]);
    f.send(103, button(true));
    EXPECT_EQ(inspector->calls.size(), 1u);
}

TEST(WindowsInputDispatch, ModalPromptHoldsTheToolWindows) {
    DispatchFixture f;
    FakePane* inspector = f.add_tool(3);
    f.root->prompt = true;
    f.send(103, moved(30, 40));
    f.send(103, button(true));
    f.send(103, button(false));
    f.send(103, wheel(1, true));
    f.send(103, key("Return"));
    EXPECT_TRUE(inspector->calls.empty());
    // Press, wheel and key each bring the root window forward; the release is dropped.
    ASSERT_EQ(f.app.window_requests.size(), 3u);
    for (const WindowRequest& request : f.app.window_requests) {
        EXPECT_EQ(request.op, WindowOp::kFocus);
        EXPECT_EQ(request.window, 1u);
    }
    EXPECT_EQ(f.app.windows[0].redraw, (RedrawReasons{"input", "input", "input"}));
    f.send(103, RunnerEvent{.kind = RunnerKind::kPointerLeft});
    EXPECT_EQ(inspector->calls, (std::vector<std::string>{"left"}));

    // The stored position survives: the next press after the prompt lands there.
    f.root->prompt = false;
    f.send(103, button(true));
    EXPECT_EQ(inspector->calls.back(), "press 30,40");
}

TEST(WindowsInputDispatch, WheelStepsByWindow) {
    DispatchFixture f;
    f.add_tool(0);
    FakePane* assistant = f.add_tool(1);
    // 120 physical pixels at scale 1 (pixel mode carries the negated logical distance).
    f.send(100, wheel(-120, false));
    f.send(101, wheel(-120, false));
    f.send(100, wheel(1, true));
    f.send(101, wheel(1, true));
    EXPECT_EQ(f.root->browser_layer->wheels, (std::vector<float>{3.0f, 1.0f}));
    EXPECT_EQ(assistant->wheel_deltas, (std::vector<float>{2.5f, 1.0f}));
    // Physical distance: a logical 60 at scale 2 is 120 pixels.
    FakePane* editor = f.add_tool(4, true, 2.0f);
    f.send(104, wheel(-60, false));
    EXPECT_EQ(editor->wheel_deltas, (std::vector<float>{2.5f}));
}

TEST(WindowsInputDispatch, AssistantPasteReadsTheClipboardItself) {
    DispatchFixture f;
    FakePane* assistant = f.add_tool(1);
    const auto text_of = [](const PaneKey& key) { return key.kind == PaneKey::Kind::kText ? key.text : "?"; };
    f.app.root_driver->modifiers = 0x20;
    f.send(101, key("V"));
    f.clipboard = std::string();
    f.send(101, key("V"));  // an empty text is still delivered
    f.clipboard.reset();
    f.send(101, key("V"));  // unreadable: nothing
    f.send(101, key("V", true));  // a repeat goes through the translator, which gives nothing
    ASSERT_EQ(assistant->pane_keys.size(), 2u);
    EXPECT_EQ(text_of(assistant->pane_keys[0]), "from clipboard");
    EXPECT_EQ(text_of(assistant->pane_keys[1]), "");
    // Control with Alt is not a paste: the key goes to the translator, typed text follows.
    f.app.root_driver->modifiers = 0x120;
    f.send(101, key("V"));
    f.send(101, typed("v"));
    ASSERT_EQ(assistant->pane_keys.size(), 3u);
    EXPECT_EQ(text_of(assistant->pane_keys[2]), "v");
    // Control-only Enter submits the other way.
    f.app.root_driver->modifiers = 0x20;
    f.send(101, key("Return"));
    EXPECT_EQ(assistant->pane_keys.back().kind, PaneKey::Kind::kSubmitAlt);
}

TEST(WindowsInputDispatch, PressesDragsShowsAndRevisions) {
    DispatchFixture f;
    f.add_tool(2);
    FakePane* assistant = f.add_tool(1);
    FakePane* editor = f.add_tool(4);
    FakePane* teams = f.add_tool(5);
    auto& editor_window = static_cast<FakeWindow&>(*f.app.satellites[4]->window);

    editor->drag = WindowDrag{true, 1, -1};
    f.send(104, moved(5, 6));
    f.app.root_driver->modifiers = 0x4;
    f.send(104, button(true));
    f.send(104, button(true, 1));  // not the primary button: ignored
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"move 5,6", "press shift 5,6"}));
    EXPECT_EQ(editor_window.drags, (std::vector<WindowDrag>{{true, 1, -1}}));

    // The editor's copy reaches the system clipboard after the key.
    editor->clipboard = "copied";
    f.app.root_driver->modifiers = 0x20;
    f.send(104, key("C"));
    EXPECT_EQ(editor->editor_keys.back().kind, EditorKey::Kind::kCopy);
    EXPECT_EQ(f.written, (std::vector<std::string>{"copied"}));

    // A release that asks for the window shows it; a hub change redraws the root.
    assistant->show = true;
    f.hub_revision = 1;
    f.send(101, button(false));
    EXPECT_EQ(f.shown, (std::vector<std::size_t>{1}));
    EXPECT_TRUE(f.app.windows[0].redraw.empty());  // the revision did not move during the release
    f.services.hub_revision = [&f, calls = 0]() mutable { return calls++ == 0 ? f.hub_revision : f.hub_revision + 1; };
    f.send(101, button(false));
    EXPECT_EQ(f.app.windows[0].redraw, (RedrawReasons{"input"}));
    // Both assistant windows redraw on release.
    EXPECT_FALSE(f.app.satellites[2]->redraw.empty());

    // Teams: form keys, control-only gives nothing; cursor kinds map to cursors.
    f.app.root_driver->modifiers = 0;
    f.send(105, key("Tab"));
    f.app.root_driver->modifiers = 0x20;
    f.send(105, key("Return"));
    EXPECT_EQ(teams->form_keys, (std::vector<FormKey>{{FormKey::Kind::kTab}}));
    teams->cursor = 4;
    f.send(105, moved(1, 1));
    EXPECT_EQ(static_cast<FakeWindow&>(*f.app.satellites[5]->window).cursors.back(), CursorShape::kColResize);
}

TEST(WindowsInputDispatch, CursorKindsByWindow) {
    const std::tuple<std::size_t, std::optional<std::uint8_t>, CursorShape> kCases[] = {
        {3, 0, CursorShape::kEwResize},   {3, 3, CursorShape::kNeswResize}, {3, 4, CursorShape::kColResize},
        {3, 5, CursorShape::kRowResize},  {3, std::nullopt, CursorShape::kDefault},
        {1, 2, CursorShape::kNwseResize}, {1, 4, CursorShape::kDefault},    {4, 7, CursorShape::kColResize},
    };
    for (const auto& [slot, kind, want] : kCases) {
        SCOPED_TRACE(testing::Message() << "slot " << slot << " kind " << (kind ? int(*kind) : -1));
        DispatchFixture f;
        f.add_tool(slot)->cursor = kind;
        f.send(100 + slot, moved(2, 2));
        EXPECT_EQ(static_cast<FakeWindow&>(*f.app.satellites[slot]->window).cursors.back(), want);
    }
}

TEST(WindowsInputDispatch, BrowserWindow) {
    DispatchFixture f;
    FakeHost& host = f.with_host();
    f.add_tool(0, true, 2.0f);
    FakeBrowser& browser = *f.root->browser_layer;
    f.send(100, moved(10, 20));
    EXPECT_EQ(browser.last_bounds, (FrameRect{0, 0, 400, 300}));  // 800 x 600 pixels at scale 2
    EXPECT_EQ(static_cast<FakeWindow&>(*f.app.satellites[0]->window).cursors.back(), CursorShape::kPointer);

    // With a renderer the bounds follow the refreshed render target, not a resize it has not taken.
    std::vector<std::uint64_t> refreshed;
    f.services.target_size = [&refreshed](std::uint64_t window) {
        refreshed.push_back(window);
        return std::pair<std::uint32_t, std::uint32_t>{640, 480};
    };
    f.send(100, moved(11, 20));
    EXPECT_EQ(browser.last_bounds, (FrameRect{0, 0, 320, 240}));
    EXPECT_EQ(refreshed, (std::vector<std::uint64_t>{100}));
    f.services.target_size = nullptr;

    // Escape dismisses first, closes the second time: the host learns it and the window hides.
    browser.dismissable = 1;
    f.send(100, key("Escape"));
    EXPECT_TRUE(f.app.satellites[0]->shown);
    f.send(100, key("Escape"));
    EXPECT_FALSE(browser.open);
    EXPECT_FALSE(f.app.satellites[0]->shown);
    EXPECT_EQ(host.browser_open, false);
    ASSERT_FALSE(f.app.window_requests.empty());
    EXPECT_EQ(f.app.window_requests.back().op, WindowOp::kHide);

    // A release after which the browser is closed hides its window in the same event.
    DispatchFixture g;
    FakeHost& other_host = g.with_host();
    g.add_tool(0);
    g.root->browser_layer->close_on_release = true;
    g.send(100, moved(3, 4));
    g.send(100, button(true));
    g.send(100, button(false));
    EXPECT_FALSE(g.app.satellites[0]->shown);
    EXPECT_EQ(other_host.browser_open, false);
    EXPECT_EQ(g.root->browser_layer->calls, (std::vector<std::string>{"press 3,4", "release"}));

    // A character and the blank arrive as a key and then as text: each is typed once.
    DispatchFixture typing;
    typing.add_tool(0);
    for (const auto& [name, text] : {std::pair{"F", "f"}, std::pair{"Space", " "}}) {
        typing.send(100, key(name));
        typing.send(100, typed(text));
    }
    typing.send(100, key("Down"));
    EXPECT_EQ(typing.root->browser_layer->calls, (std::vector<std::string>{"type f", "type  ", "highlight 1"}));

    // Before init the browser window takes nothing.
    DispatchFixture h;
    h.add_tool(0);
    h.app.root_driver.reset();
    h.send(100, button(true));
    EXPECT_TRUE(h.root->browser_layer->calls.empty());
}

TEST(WindowsInputDispatch, LoopFlagsReachEachViewerOfItsWindow) {
    ClientApp client(velmar::ui_shell_gfx::AppStart{}, nullptr, nullptr);
    App& app = client.app();
    for (std::uint64_t id : {1u, 2u}) {
        DashboardWindow window;
        window.viewer = std::make_unique<FakeViewer>();
        window.window_id = id;
        app.windows.push_back(std::move(window));
    }
    const auto flags = [&](std::size_t index) { return static_cast<FakeViewer&>(*app.windows[index].viewer).frame_flags; };
    client.set_window_flags(2, true, false);
    client.set_window_flags(9, true, true);  // no such window: nobody changes
    EXPECT_EQ(flags(0), std::nullopt);
    EXPECT_EQ(flags(1), (std::pair{true, false}));
}

// What a dashboard window's viewer hears of its window's own state: the held pane overlay lets
// go with the focus, and a size change (the system's maximize or restore included) shows the
// caption button that undoes the window's state. A focus loss that cancels a carry is the
// carry's and reaches nothing else.
TEST(WindowsInputDispatch, FocusLossAndResizeReachTheViewersChrome) {
    const auto count = [](const FakeViewer& viewer, const char* call) {
        return std::count(viewer.calls.begin(), viewer.calls.end(), call);
    };
    DispatchFixture f;
    FakeViewer& popped = f.add_window(2, {5});
    f.send(2, RunnerEvent{.kind = RunnerKind::kFocusLost});
    EXPECT_EQ(count(popped, "pane overlay off"), 1);
    EXPECT_EQ(count(*f.root, "pane overlay off"), 0);
    EXPECT_EQ(f.dashboard_events.back(), (std::pair<std::size_t, RunnerKind>{1, RunnerKind::kFocusLost}));

    f.root_window->maximised_now = true;
    f.send(1, RunnerEvent{.kind = RunnerKind::kLogicalResize, .window = 1, .x = 1920, .y = 1080});
    EXPECT_TRUE(f.root->caption_toggled);
    f.root_window->maximised_now = false;
    f.send(1, RunnerEvent{.kind = RunnerKind::kLogicalResize, .window = 1, .x = 800, .y = 600});
    EXPECT_FALSE(f.root->caption_toggled);

    f.app.carry = PanelCarry{.source = 2};
    popped.calls.clear();
    f.send(2, RunnerEvent{.kind = RunnerKind::kFocusLost});
    EXPECT_FALSE(f.app.carry);
    EXPECT_EQ(count(popped, "pane overlay off"), 0);
}
