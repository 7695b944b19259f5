#pragma once
// An App after init whose root window holds the fakes of window_port_fakes.hpp, for the tests of
// the App's window side.
#include <memory>
#include <string>
#include <vector>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/tests/window_port_fakes.hpp"

namespace velmar::velmar_client::window_fakes {

// An App after init with a root window (fake viewer, deck and hosted pane, window id 1), lines
// collected instead of printed.
struct WindowsFixture {
    App app{platform::Waker{}, nullptr, nullptr};
    FakeViewer* root = nullptr;
    FakeHosted* hosted = nullptr;
    FakeDeck* deck = nullptr;
    std::shared_ptr<FakeWindow> root_window = std::make_shared<FakeWindow>(1);
    std::vector<std::string> lines;

    WindowsFixture() {
        app.root_driver.emplace();
        app.say = [this](std::string_view line) { lines.emplace_back(line); };
        DashboardWindow window;
        auto viewer = std::make_unique<FakeViewer>();
        root = viewer.get();
        app.root_driver->dock = root;
        window.viewer = std::move(viewer);
        auto hosted_pane = std::make_unique<FakeHosted>();
        hosted = hosted_pane.get();
        window.hosted = std::move(hosted_pane);
        auto fake_deck = std::make_unique<FakeDeck>();
        deck = fake_deck.get();
        window.deck = std::move(fake_deck);
        window.window = root_window;
        window.window_id = 1;
        app.windows.push_back(std::move(window));
    }
    FakeHost& with_host() {
        auto host = std::make_unique<FakeHost>();
        FakeHost& held = *host;
        app.persist_host = std::move(host);
        return held;
    }
    FakeFactory& with_factory() {
        auto factory = std::make_unique<FakeFactory>();
        FakeFactory& held = *factory;
        app.window_factory = std::move(factory);
        return held;
    }
    // A popped-out dashboard window with its own fake viewer holding `ids`.
    FakeViewer& add_window(std::uint64_t window_id, std::initializer_list<std::uint64_t> ids) {
        DashboardWindow window;
        auto viewer = std::make_unique<FakeViewer>();
        FakeViewer& added = *viewer;
        added.hold(ids);
        window.viewer = std::move(viewer);
        window.window = std::make_shared<FakeWindow>(window_id);
        window.window_id = window_id;
        app.windows.push_back(std::move(window));
        return added;
    }
    // A tool window in `slot` with its window (id 100 + slot) and, except the browser, a pane.
    FakePane* add_tool(std::size_t slot, bool shown = true, float scale = 1.0f) {
        SatelliteSlot record;
        record.window = std::make_shared<FakeWindow>(100 + slot, scale);
        record.window_id = 100 + slot;
        record.shown = shown;
        app.satellites[slot] = std::move(record);
        if (slot == 0) {
            root->browser_layer = std::make_unique<FakeBrowser>();
            return nullptr;
        }
        auto pane = std::make_unique<FakePane>();
        FakePane* held = pane.get();
        app.tool_panes[slot] = std::move(pane);
        return held;
    }
};

}  // namespace velmar::velmar_client::window_fakes
