// The viewer's recording cost: one panel painted and cut into its record, and a stage frame of
// twelve panels that all changed (budget, recording, inline cuts, landing).
#include <benchmark/benchmark.h>

#include <sstream>

#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace {

using namespace velmar;
using dashboard_view::fakes::FakeSurface;

// A dashboard-like picture: a background and a grid of cards, each with a header strip.
void fill_cards(FakeSurface& surface, int columns, int rows) {
    // Assigning rather than appending drops whatever the surface held. An 8 x 8 grid then gives 1
    // + 64 x 3 = 193 rects, with the last card ending at 1526 by 952, inside the 1536 x 960
    // background.
    surface.rects = {{0, 0, 1536, 960}};
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const float x = 16.0f + column * 190.0f, y = 16.0f + row * 118.0f;
            surface.rects.push_back({x, y, 180, 110});
            surface.rects.push_back({x, y, 180, 24});
            surface.rects.push_back({x + 8, y + 32, 120, 10});
        }
    }
}

void BM_RecordAndCutPanel(benchmark::State& state) {
    dashboard_view::RetainedPool pool;
    std::uint32_t misses = 0;
    dashboard_view::PanelKit kit;
    FakeSurface surface;
    fill_cards(surface, 8, 8);
    for (auto _ : state) {
        // The order matters: recording plans the cut, the job runs it, and installing takes the
        // result from the layer's mailbox. Both the planned job and the mailbox result are
        // dereferenced unchecked, so each pass must produce them for layer 0.
        dashboard_view::record_panel(kit, surface, ui_paint::testing_fonts::fonts(), {1536, 960}, 1.0f, 0, pool, misses);
        dashboard_view::run_cut_job(*dashboard_view::take_planned(kit.layers[0]));
        dashboard_view::install_cut(kit.layers[0], *kit.layers[0].cut_mailbox->take());
    }
    // Worked out from the input at six vertices a rect, 193 x 6 = 1158, not counted from the
    // finished record.
    state.counters["rect_verts"] = static_cast<double>(surface.rects.size() * 6);
}
BENCHMARK(BM_RecordAndCutPanel)->Unit(benchmark::kMillisecond);

void BM_StageFrameTwelveChanged(benchmark::State& state) {
    // `raster_k` and `glass_cap` match the twelve panels and `cuts_inline` is set, so the cuts are
    // part of the timed frame.
    auto pool = std::make_shared<dashboard_view::RetainedPool>();
    dashboard_view::Stage stage(dashboard_view::ViewerSettings{.raster_k = 12, .glass_cap = 12, .raster_ms = 1000.0f,
                                                               .cuts_inline = true},
                                pool, ui_paint::testing_fonts::fonts());
    for (int count = 0; count < 12; ++count) {
        // `fake_panel` hands back its surface through this pointer, which lets the cards be filled
        // in after the stage has taken the panel. It must be set before `fill_cards` dereferences
        // it.
        FakeSurface* surface = nullptr;
        stage.add_panel(ui_paint::testing_fonts::fonts(), dashboard_view::fakes::fake_panel("panel", &surface));
        fill_cards(*surface, 4, 4);
        // Relies on the kit of the panel just added being the last one.
        stage.panel_kits().back().forced = true;
    }
    std::ostringstream lines;
    for (auto _ : state) {
        // Marked again before each frame, so that every iteration meets twelve changed panels and
        // not only the first.
        for (dashboard_view::Panel& panel : stage.panels()) panel.dirty = true;
        benchmark::DoNotOptimize(stage.frame({0, 0, 1280, 800}, 1.0f, lines));
    }
    state.counters["misses"] = stage.misses();
}
BENCHMARK(BM_StageFrameTwelveChanged)->Unit(benchmark::kMillisecond);

}  // namespace
