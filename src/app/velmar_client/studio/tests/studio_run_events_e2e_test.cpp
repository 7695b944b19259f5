// The Run section's event list end to end: the real client on SDL's offscreen driver is taken to
// the Studio by the rail, to its Run tab, and a click on an agent of the offline mock selects it;
// the Events segment and the "System Events" switch show the mock's ticks as they come. With the
// pointer over the list the row under it lights and the scrollbar fades in; a drag of the thumb to
// the top stops the list following new events, and a drag back to the end follows them again.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/frame/studio_handover.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/studio/sections.hpp"
#include "app/velmar_client/studio/studio_host.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;

namespace {

// The test owns this and the driver writes to it by reference, so the result outlasts the driver.
// stuck is filled on the timeout path and names the step that did not finish.
struct RunEventsSeen {
    std::string stuck;
};

// Wraps the real client and steers it with pushed SDL events. drive() waits for the client to be
// ready, builds the script once, then advances it until the last step holds or time runs out.
class RunEventsDriver final : public offscreen_client::ForwardingClient {
public:
    RunEventsDriver(std::unique_ptr<ClientApp> client, RunEventsSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    // Null until the deck rests on the Studio's page and the host is built. Steps therefore take
    // no positions from a page that is still sliding. The cast relies on studio_section naming the
    // page that holds the StudioHost.
    StudioHost* studio() const {
        App& app = client_->app();
        Deck* deck = root_deck(app);
        const std::optional<std::uint64_t> section = studio_section(app);
        if (!deck || !section || deck->current() != *section || deck->motion()) return nullptr;
        auto& host = static_cast<StudioHost&>(deck->page(*section));
        return host.built() ? &host : nullptr;
    }
    // Null unless the Run section is open. The steps after the Run tab dereference it unchecked,
    // because the step before them has already waited for an agent row, which needs the pane.
    agents_pane::AgentsPane* pane() const {
        StudioHost* host = studio();
        return host && host->studio().current() == StudioSection::kRun ? &host->studio().run().pane : nullptr;
    }
    // Tab and pane rectangles are relative to the deck's page, while SDL events are relative to
    // the window. With a page origin of (0, 48), a point at (60, 100) is sent as (60, 148).
    ui_paint::Point in_window(float x, float y) const {
        const ui_paint::Point origin = root_deck(client_->app())->page_origin();
        return {origin.x + x, origin.y + y};
    }
    void click(std::uint32_t window, float x, float y) const {
        const ui_paint::Point at = in_window(x, y);
        offscreen_client::push_left_click(window, static_cast<int>(at.x), static_cast<int>(at.y));
    }
    void move(std::uint32_t window, float x, float y) const {
        const ui_paint::Point at = in_window(x, y);
        offscreen_client::push_motion(window, static_cast<int>(at.x), static_cast<int>(at.y));
    }
    void button(std::uint32_t window, bool down, float x, float y) const {
        const ui_paint::Point at = in_window(x, y);
        offscreen_client::push_left_button(window, down, static_cast<int>(at.x), static_cast<int>(at.y));
    }

    // The first agent row of the list, found by asking the list what lies under points down it.
    std::optional<ui_paint::Point> agent_row() const {
        agents_pane::AgentsPane* shown = pane();
        if (!shown) return std::nullopt;
        // row_at is called through a non-const table, but agent_list() gives out a const one,
        // hence the cast.
        auto& list = const_cast<table::Table&>(shown->agent_list());
        // Probes x = 60 every 4 px over the window's 700 px height, so a row at least 4 px tall is
        // not stepped over.
        for (float y = 0.0f; y < 700.0f; y += 4.0f) {
            // A hit whose second part is unset is no agent, so the search goes on down the list.
            const auto row = list.row_at(60.0, y);
            if (row && row->second) return ui_paint::Point{60.0f, y};
        }
        return std::nullopt;
    }
    // The switch stays where it is for a few frames: its place moves once its label is shaped.
    bool switch_settled() {
        // Meant to be called once per poll, since it compares the box with that of the call
        // before. The box must have a width and hold its place for five calls running; one move
        // sets the count back to 0. Clicking earlier could miss the switch.
        const ui_paint::Rect box = pane()->system_events_box();
        const bool same = box.width > 0 && box.x == last_box_.x && box.y == last_box_.y;
        last_box_ = box;
        settled_frames_ = same ? settled_frames_ + 1 : 0;
        return settled_frames_ >= 5;
    }
    // Enough events for the list to scroll.
    bool list_overflows() const {
        const agents_pane::AgentsPane* shown = pane();
        if (!shown) return false;
        const float pitch = shown->density()[22];
        // Asks for more than two rows beyond the list's height. With a pitch of 20 and a height of
        // 400 the rows must exceed 440, so 23 events are enough and 22 are not.
        return pitch * static_cast<float>(shown->visible_events().size()) > shown->event_list_rect().height + 2 * pitch;
    }
    // A point in the middle of the scrollbar's lane, 4 px above the list's end. The thumb lies
    // there while the list is scrolled to its end, which is how the steps before the drag leave
    // it.
    ui_paint::Point lane_end() const {
        const agents_pane::AgentsPane& shown = *pane();
        const ui_paint::Rect list = shown.event_list_rect();
        return {list.x + list.width - shown.density()[31] / 2.0f, list.y + list.height - 4.0f};
    }
    static std::string rect_text(const ui_paint::Rect& rect) {
        return std::to_string(static_cast<int>(rect.x)) + "," + std::to_string(static_cast<int>(rect.y)) + " " +
               std::to_string(static_cast<int>(rect.width)) + "x" + std::to_string(static_cast<int>(rect.height));
    }
    // Text for the timeout message. It can be asked for at any stage, so it settles whether the
    // Studio and the Run section are shown before it reads the pane.
    std::string describe() const {
        if (!studio()) return "no Studio shown";
        const agents_pane::AgentsPane* shown = pane();
        if (!shown) return "the Run section is not shown";
        return "agent " + shown->selected_agent().value_or("none") + ", section " +
               std::to_string(static_cast<int>(shown->section())) + ", " + std::to_string(shown->visible_events().size()) +
               " events shown of " + std::to_string(studio()->studio().run().workspace().events().size()) + ", system " +
               std::to_string(shown->event_filter().system_events) + ", scroll " + std::to_string(shown->event_scroll()) +
               ", follows " + std::to_string(shown->follows_event_tail()) + ", switch at " + rect_text(shown->system_events_box()) +
               ", list at " + rect_text(shown->event_list_rect());
    }

    // Each step has a name for the timeout message, an action that pushes input, and a condition
    // that tells when it is done. The viewer is dereferenced unchecked, so drive() must have found
    // it first. The steps keep a reference to its stage.
    void build_script() {
        RootViewer& viewer = *dynamic_cast<RootViewer*>(windows_of(client_->app()).front().viewer.get());
        dashboard_view::Stage& stage = viewer.stage();
        script_.steps = {
            {"the rail's Studio button shows the Studio",
             [&stage](std::uint32_t window) {
                 const dashboard_view::RailLayout rail = stage.chrome().rail_layout(stage.chrome_view(1.0f));
                 const auto& entries = stage.chrome().rail_entries;
                 const auto at = std::ranges::find(entries, std::string("Studio"), &dashboard_view::RailEntry::label);
                 // The button's index among the rail entries picks its rectangle. at() throws if
                 // the index lies beyond the rectangles, rather than clicking somewhere arbitrary.
                 const dashboard_view::Rect& entry = rail.items.at(static_cast<std::size_t>(at - entries.begin()));
                 offscreen_client::push_left_click(window, static_cast<int>(entry.x + entry.width / 2),
                                                   static_cast<int>(entry.y + entry.height / 2));
             },
             [this] { return studio() != nullptr; }},
            {"the Run tab shows the agents",
             [this](std::uint32_t window) {
                 for (const StudioTab& tab : studio()->studio().tabs())
                     if (tab.label.text() == "Run")
                         click(window, tab.button.rect.x + tab.button.rect.width / 2,
                               tab.button.rect.y + tab.button.rect.height / 2);
             },
             [this] { return agent_row().has_value(); }},
            {"a click on an agent selects it",
             [this](std::uint32_t window) {
                 // Dereferenced without a check because the step before ended on agent_row()
                 // having a value.
                 const ui_paint::Point row = *agent_row();
                 click(window, row.x, row.y);
             },
             [this] { return pane()->selected_agent().has_value(); }},
            {"the Events segment shows the events",
             [this](std::uint32_t window) {
                 const ui_paint::Rect segment = pane()->section_segment(agents_pane::PaneSection::kEvents);
                 click(window, segment.x + segment.width / 2, segment.y + segment.height / 2);
             },
             [this] { return pane()->section() == agents_pane::PaneSection::kEvents && switch_settled(); }},
            {"the System Events switch shows the mock's ticks until the list scrolls",
             [this](std::uint32_t window) {
                 // The box is read at the moment of the click. The step before waited for it to
                 // hold still, so the centre found here is where the switch is.
                 const ui_paint::Rect box = pane()->system_events_box();
                 click(window, box.x + box.width / 2, box.y + box.height / 2);
             },
             [this] { return pane()->event_filter().system_events && list_overflows() && pane()->event_scroll() > 0; }},
            {"the row under the pointer lights and the scrollbar fades in",
             [this](std::uint32_t window) {
                 const ui_paint::Rect list = pane()->event_list_rect();
                 // One and a half rows below the top and 40 px in from the left, which is well
                 // inside the rows and away from the scrollbar's lane.
                 move(window, list.x + 40, list.y + 1.5f * pane()->density()[22]);
             },
             [this] { return pane()->hovered_event_row().has_value() && pane()->event_list_fade() >= 1.0f; }},
            {"the thumb dragged to the top stops the list following",
             [this](std::uint32_t window) {
                 const ui_paint::Point grab = lane_end();
                 // The pointer is moved onto the thumb before the button goes down. The button
                 // stays down when this step ends, and the next step continues the same drag.
                 move(window, grab.x, grab.y);
                 button(window, true, grab.x, grab.y);
                 // Ends 300 px above the list so that the drag runs past the thumb's travel. The
                 // step's condition compares the scroll with exactly 0.
                 move(window, grab.x, pane()->event_list_rect().y - 300);
             },
             [this] { return !pane()->follows_event_tail() && pane()->event_scroll() == 0.0f; }},
            {"the thumb dragged back to the end follows the events again",
             [this](std::uint32_t window) {
                 // The pointer goes as far below the list as it went above, and the button is
                 // released there, which ends the drag begun in the step before.
                 const ui_paint::Rect list = pane()->event_list_rect();
                 const float x = lane_end().x, y = list.y + list.height + 300;
                 move(window, x, y);
                 button(window, false, x, y);
             },
             [this] { return pane()->follows_event_tail(); }},
        };
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        // Tested ahead of the window and panel waits, so an initialised client that opens no
        // usable window also ends here with a message instead of hanging.
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.stuck = std::string(script_.current("the start")) + " (" + describe() + ")";
            done_ = true;
            return;
        }
        // These conditions can fail for several calls while the client starts. Each early return
        // just leaves the work to a later call.
        if (windows_of(app).empty() || !windows_of(app).front().viewer || windows_of(app).front().window_id == 0) return;
        auto* viewer = dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        if (!viewer || !root_deck(app) || frames_ < 3 || viewer->panel_count() < 2) return;
        // The counter moves only while there is no script. The first 59 calls that get this far
        // return, and the 60th builds the steps.
        if (script_.steps.empty() && ++settling_ < 60) return;  // the opening fade has settled
        if (script_.steps.empty()) build_script();
        // Redraws keep the offscreen loop turning while the deck slides and the mock ticks.
        windows_of(app).front().redraw.emplace_back("input");
        if (script_.advance(static_cast<std::uint32_t>(windows_of(app).front().window_id))) done_ = true;
    }

    // Refers to the test's own object, which must outlive the driver.
    RunEventsSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    offscreen_client::ScriptRun script_;
    int settling_ = 0;
    // The switch's box at the latest switch_settled() call. It starts empty, with zero width.
    ui_paint::Rect last_box_{};
    int settled_frames_ = 0;
};

}  // namespace

TEST(StudioRunEventsEndToEnd, TheEventRowUnderThePointerLightsAndTheThumbDragsTheList) {
    RunEventsSeen seen;
    // The factory captures seen by reference and wraps the client in the driver. The run has
    // returned by the time seen is read.
    const auto ran = offscreen_client::run_offscreen_client(
        "studio run events e2e", 1000, 700, "velmar-studio-run-events-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<RunEventsDriver>(std::move(client), seen); });
    // A run that failed to start or finish is reported first, since stuck would then say nothing
    // useful.
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at: " << seen.stuck;
}
