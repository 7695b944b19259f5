// Dashboard window frames: sized to the window, the deck's reserved extent and stage, what is
// owed, the stall, the frame built between the halves, the statistics row and the HUD text.
#include <gtest/gtest.h>

#include <cmath>

#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/viewer/hud_strip.hpp"
#include "app/velmar_client/windows/deck_update.hpp"
#include "app/velmar_client/windows/frame_window.hpp"

using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;
using namespace std::chrono_literals;
namespace ui_paint = velmar::ui_paint;

namespace {

struct DeckFixture : WindowsFixture {
    DeckUpdateServices services;
    std::vector<std::string> marks;
    std::vector<std::chrono::milliseconds> stalls;
    std::chrono::steady_clock::time_point clock = std::chrono::steady_clock::time_point{} + 100s;
    double clock_ms = 1000.0;

    DeckFixture() {
        root_window->factor = 2.0f;  // 800 x 600 pixels: 400 x 300 logical
        services.now = [this] { return clock; };
        services.clock_ms = [this] { return clock_ms; };
        services.mark = [this](std::string_view mark) { marks.emplace_back(mark); };
        services.sleep = [this](std::chrono::milliseconds stall) { stalls.push_back(stall); };
    }
    // Stands for the window's viewer: it builds a frame when it never built one, or when the
    // update says the window is busy or owes frames; an unchanged scene is not built again.
    bool build(DeckUpdate& step) {
        seen = step;
        const bool sent = !built_once || step.busy || step.owed;
        built_once = built_once || sent;
        return sent;
    }
    FrameOutcome update(std::size_t window = 0) {
        FrameOutcome outcome;
        deck_update(outcome, app, window, 0.016f, services, [this](DeckUpdate& step) { return build(step); });
        clock += 16ms;
        return outcome;
    }
    bool built_once = false;
    DeckUpdate seen;  // what the first half handed to the build
};

}  // namespace

// Only a frame that went to the renderer is numbered and stamps the process clock.
TEST(WindowsDeckUpdate, OnlyASentFrameIsNumbered) {
    DeckFixture f;
    int stamped = 0;
    for (int frame = 0; frame < 4; ++frame) stamped += f.update().clock_flag ? 1 : 0;
    EXPECT_EQ(stamped, 1);
    const FrameOutcome quiet = f.update();
    EXPECT_FALSE(quiet.clock_flag);
    EXPECT_EQ(quiet.frame_number, 1u);
    EXPECT_FALSE(quiet.owed);

    // The viewer moved: the frame is owed, built and numbered.
    f.root->moved = true;
    f.clock_ms = 1250.0;
    const FrameOutcome moved = f.update();
    EXPECT_TRUE(moved.owed);
    EXPECT_TRUE(f.seen.viewer_changed);
    EXPECT_TRUE(moved.clock_flag);
    EXPECT_EQ(moved.clock_ms, 1250.0);
    EXPECT_EQ(moved.frame_number, 2u);
    EXPECT_EQ(f.app.windows[0].state.frame.last_built, f.clock - 16ms);
    EXPECT_EQ(f.marks, (std::vector<std::string>{"live.viewer.update"}));
}

// What the build folds into the update (a frame the viewer still owes) reaches the outcome.
TEST(WindowsDeckUpdate, TheBuildCanOweAFurtherFrame) {
    DeckFixture f;
    f.update();
    FrameOutcome outcome;
    deck_update(outcome, f.app, 0, 0.016f, f.services, [](DeckUpdate& step) {
        step.owed = true;
        return false;
    });
    EXPECT_TRUE(outcome.owed);
    EXPECT_TRUE(f.app.windows[0].state.frame.owed);
    EXPECT_FALSE(outcome.clock_flag) << "nothing was sent";
}

TEST(WindowsDeckUpdate, DeckAreaExtentAndStage) {
    DeckFixture f;
    f.root->rail = 48;
    f.deck->extent = 120.3f;
    f.update();
    EXPECT_EQ(f.root->stage, (FrameRect{0, 0, 400, 300}));
    EXPECT_EQ(f.deck->area, (FrameRect{48, 0, 352, 300}));
    EXPECT_EQ(f.root->reserved, 120.3f);
    // The render target's size wins over the window's own; a target not there yet leaves it to the window.
    std::pair<std::uint32_t, std::uint32_t> target{1000, 500};
    f.services.target_size = [&target](std::uint64_t) { return target; };
    f.update();
    EXPECT_EQ(f.root->stage, (FrameRect{0, 0, 500, 250}));
    target = {0, 0};
    f.update();
    EXPECT_EQ(f.root->stage, (FrameRect{0, 0, 400, 300}));
    f.services.target_size = nullptr;
    // Steps under half a pixel are ignored; a NaN counts as 0.
    f.deck->extent = 120.7f;
    f.update();
    EXPECT_EQ(f.root->reserved_sets, 1);
    f.deck->extent = std::nanf("");
    f.update();
    EXPECT_EQ(f.root->reserved, 0.0f);

    // A new stage frame lays the cards out again once; NaN never equals, so it always does.
    const int before = f.deck->layouts;
    f.root->stage_value = {1, 2, 3, 4, 5};
    f.update();
    f.update();
    EXPECT_EQ(f.deck->layouts, before + 1);
    EXPECT_TRUE(f.deck->dirty);
    f.root->stage_value[0] = std::nanf("");
    f.update();
    f.update();
    EXPECT_EQ(f.deck->layouts, before + 3);
}

TEST(WindowsDeckUpdate, BusyAndCoveredByDeckState) {
    struct Case {
        const char* what;
        std::optional<DeckPort::Switch> target;
        std::size_t section;
        bool moving, dirty, card_busy;
        bool covered, forced;
    };
    const Case kCases[] = {
        {"switching", DeckPort::Switch{0, 200, 0, 1}, 0, false, true, false, true, true},
        {"switching, settled", DeckPort::Switch{0, 200, 0, 1}, 0, false, false, false, true, false},
        {"card busy", std::nullopt, 1, false, false, true, true, true},
        {"card quiet", std::nullopt, 2, false, false, false, true, false},
        {"dashboards moving", std::nullopt, 0, true, false, false, false, true},
        {"dashboards still", std::nullopt, 0, false, true, true, false, false},
    };
    // `forced`: the build is told the window is busy, which makes it build the frame.
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.what);
        DeckFixture f;
        f.update();  // the first frame is always sent
        f.deck->target = test.target;
        f.deck->section = test.section;
        f.deck->is_moving = test.moving;
        f.deck->dirty = test.dirty;
        f.deck->busy_card = test.card_busy;
        f.clock_ms = 5000.0;  // past any switch: nothing runs inline
        const FrameOutcome outcome = f.update();
        EXPECT_EQ(f.root->covered, test.covered);
        EXPECT_EQ(f.seen.busy, test.forced);
        EXPECT_EQ(outcome.clock_flag, test.forced);
    }
}

TEST(WindowsDeckUpdate, OwedInlineAndContent) {
    DeckFixture f;
    f.update();
    // A running panel blend owes frames only with the inline renderer.
    f.root->blending = true;
    EXPECT_TRUE(f.update().owed);
    f.app.root_driver->threaded = true;
    EXPECT_FALSE(f.update().owed);
    f.root->blending = false;
    // A running switch likewise.
    f.app.root_driver->threaded = false;
    f.deck->target = DeckPort::Switch{f.clock_ms - 10, 300, 0, 1};
    EXPECT_TRUE(f.update().owed);
    f.deck->target.reset();
    // Content owed counts only while the viewer is not covered; a card's when it is current.
    f.root->owes_content = true;
    EXPECT_TRUE(f.update().owed);
    EXPECT_TRUE(f.seen.owed) << "content owed forces the frame the build publishes";
    f.deck->section = 1;
    EXPECT_FALSE(f.update().owed);
    f.deck->owes = true;
    EXPECT_TRUE(f.update().owed);
    EXPECT_EQ(std::count(f.marks.begin(), f.marks.end(), "live.deck.content_owed"), 1);
}

// The timing row the HUD and the performance ledger read: the first update owed nothing before
// it; the next reports the one before it owed, the gap since it and since the last frame built.
TEST(WindowsDeckUpdate, StatisticsRowOfEachUpdate) {
    DeckFixture f;
    f.app.windows[0].refresh_period = 0.02f;
    std::vector<std::optional<float>> latencies{12.5f};  // taken once, then nothing stamped
    f.services.first_anim = [&latencies](std::chrono::steady_clock::time_point) {
        const std::optional<float> taken = latencies.empty() ? std::nullopt : latencies.back();
        if (!latencies.empty()) latencies.pop_back();
        return taken;
    };
    f.root->moved = true;
    f.update();
    const FrameStatistics first = f.app.windows[0].state.frame.statistics;
    EXPECT_TRUE(first.first_anim);
    EXPECT_EQ(first.first_anim_ms, 12.5f);
    EXPECT_FALSE(first.owed_before);
    EXPECT_EQ(first.since_update_ms, 0.0f);
    EXPECT_NEAR(first.dt_ms, 16.0f, 1e-3f);
    EXPECT_NEAR(first.frame_period_ms, 20.0f, 1e-3f);
    EXPECT_FALSE(first.update_ms) << "measured only with the HUD on";
    f.root->moved = false;
    f.update();  // owed from the first; the same picture is not built again
    f.update();
    const FrameStatistics third = f.app.windows[0].state.frame.statistics;
    EXPECT_FALSE(third.first_anim);
    EXPECT_FALSE(third.owed_before) << "the second update owed nothing";
    EXPECT_NEAR(third.since_update_ms, 16.0f, 1e-3f);
    EXPECT_NEAR(third.since_built_ms, 32.0f, 1e-3f);
    EXPECT_EQ(third.panels, f.root->panel_count());
    f.update();
    f.root->moved = true;
    f.update();
    f.update();
    EXPECT_TRUE(f.app.windows[0].state.frame.statistics.owed_before);
}

TEST(WindowsDeckUpdate, StallEveryThirtiethRootUpdateOnly) {
    DeckFixture f;
    f.app.root_driver->stall_ms = 7;
    f.add_window(2, {5});
    for (int frame = 0; frame < 60; ++frame) {
        f.update(0);
        f.update(1);  // a popped-out window never stalls
    }
    EXPECT_EQ(f.stalls, (std::vector<std::chrono::milliseconds>{7ms, 7ms}));
    EXPECT_EQ(std::count(f.marks.begin(), f.marks.end(), "stall.injected"), 2);
}

// The phase loop steps only the root window's viewer, only with the switch on; a toggle owes a frame.
TEST(WindowsDeckUpdate, PhaseLoopTogglesOnlyInTheRoot) {
    DeckFixture f;
    FakeViewer& popped = f.add_window(2, {5});
    f.update();
    EXPECT_EQ(f.root->phase_steps, 0);
    f.app.root_driver->phase_loop = true;
    EXPECT_FALSE(f.update().owed) << "nothing toggled";
    f.root->phase_toggles = popped.phase_toggles = true;
    EXPECT_TRUE(f.update().owed);
    f.update(1);
    EXPECT_EQ(f.root->phase_steps, 2);
    EXPECT_EQ(popped.phase_steps, 0);
    EXPECT_EQ(std::count(f.marks.begin(), f.marks.end(), "live.phase.loop"), 1);
}

TEST(WindowsDeckUpdate, HudText) {
    HudFacts facts;
    facts.fps = 59.5f;
    facts.ms_per_frame = 16.8f;
    facts.panels = 4;
    facts.popped_out = 1;
    facts.adapter_line = "llvmpipe";
    const std::string overview = hud_text(facts);
    EXPECT_TRUE(overview.starts_with("  59.5 fps  16.80 ms | 4 dashboards (1 popped out) | click: open"));
    EXPECT_NE(overview.find("| vsync ON (llvmpipe)\n[V] vsync  [T] theme"), std::string::npos);

    facts.card = 1;
    facts.switching = true;
    facts.motion = "slide-fade";
    EXPECT_NE(hud_text(facts).find("surface (switching) | the Dashboard tile: back | [M]/Ctrl+M: switch motion "
                                   "(slide-fade) | Ctrl+T: theme"),
              std::string::npos);
    facts.switching = false;
    facts.section_name = "Hub";
    facts.vsync = false;
    EXPECT_NE(hud_text(facts).find("| Hub | the Dashboard tile"), std::string::npos);
    EXPECT_NE(hud_text(facts).find("vsync OFF"), std::string::npos);
    facts.card.reset();
    facts.one_dashboard_open = true;
    EXPECT_NE(hud_text(facts).find("| dashboard OPEN | drag 'new panel' from the rail"), std::string::npos);
}

// Dashboard windows are framed by the client's frames around the deck update; the tool
// window route answers none for them, nor for a window nobody holds.
TEST(WindowsDeckUpdate, FrameWindowAnswersNoneForDashboardWindows) {
    DeckFixture f;
    f.add_window(2, {5});
    FrameServices services;
    for (const std::uint64_t window : {77ull, 1ull, 2ull}) {
        SCOPED_TRACE(window);
        const FrameOutcome outcome = frame_window(f.app, window, 0.016f, services);
        EXPECT_FALSE(outcome.sheet);
        EXPECT_FALSE(outcome.owed);
    }
    EXPECT_EQ(f.app.windows[0].state.frame.frame_number, 0u) << "no deck update ran";
}

// The HUD strip sits above the footer and records again only when its text or the window changed.
TEST(WindowsDeckUpdate, HudStripRecordsItsTextOverTheFooter) {
    const ui_paint::Rect strip = HudStrip::strip_rect(1600, 900, 40);
    EXPECT_EQ(strip.y, 900 - 64 - 40);
    EXPECT_EQ(strip.height, 104);
    EXPECT_EQ(strip.width, 1600);

    HudStrip hud;
    ui_paint::FontSystem& fonts = *satellite_fixtures::fonts();
    const ui_paint::Theme theme = ui_paint::Theme::light();
    EXPECT_EQ(hud.record(theme, 800, 600, 40, 1, fonts), nullptr) << "no text, no strip";
    HudFacts facts;
    facts.fps = 60.0f;
    hud.set_text(hud_text(facts));
    const auto first = hud.record(theme, 800, 600, 40, 1, fonts);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->glyphs.empty());
    EXPECT_EQ(hud.record(theme, 800, 600, 40, 1, fonts), first);
    hud.set_text(hud_text(facts));
    EXPECT_EQ(hud.record(theme, 800, 600, 40, 1, fonts), first) << "the same text again";
    EXPECT_NE(hud.record(theme, 800, 620, 40, 1, fonts), first) << "a taller window";
    facts.fps = 30.0f;
    hud.set_text(hud_text(facts));
    const auto second = hud.record(theme, 800, 620, 40, 1, fonts);
    EXPECT_GT(second->generation, first->generation);
    hud.set_text(std::nullopt);
    EXPECT_EQ(hud.record(theme, 800, 620, 40, 1, fonts), nullptr);
}
