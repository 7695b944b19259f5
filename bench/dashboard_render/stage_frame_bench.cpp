// A full stage frame of 12 dashboards on the ring (two rows), drawn by the inline executor on
// this machine's GL (llvmpipe under SDL_VIDEODRIVER=offscreen) with vsync off: each frame turns
// the ring a little, so every panel is posed and drawn anew. "Steady" keeps the records (the
// direct layers are encoded once); "Rerecorded" gives every panel a new record generation each
// frame (every layer encoded again, up to the rebuild cap of 3 a frame). "Pictures" draws the
// same ring on the picture path: each panel from a 1024 x 512 raster of its record, re-rastered
// within the repaint budget when its record changes. The figures are the CPU side up to the
// swap; where the driver answers timestamp queries the counters add the GPU time of the ring's
// pass ("gpu_ring_ms", a frame or two late) and of the viewer's overlay after it ("gpu_overlay_ms"),
// each averaged over the frames that reported one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "dashboard/dashboard/layout/arrangement.hpp"
#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard_gfx/host/gl_render_host.hpp"
#include "bench_window.hpp"
#include "platform/event_loop.hpp"
#include "platform/window.hpp"

namespace {

using namespace velmar;
using namespace velmar::dashboard_gfx;

constexpr TargetId kStageRoot{1};
constexpr std::uint32_t kStageWidth = 1600, kStageHeight = 900;
constexpr std::size_t kPanels = 12;

// A dashboard page of 40 rows of table cells: about what a data view records, less its text.
std::shared_ptr<dashboard::Retained> page_record(std::size_t panel) {
    auto record = std::make_shared<dashboard::Retained>();
    const float width = kStageWidth, height = kStageHeight - 48.0f;
    auto rect = [&](float x, float y, float w, float h, std::array<float, 4> colour) {
        const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
        for (const auto& corner : corners) {
            dashboard::RectVertex vertex;
            vertex.local[0] = corner[0] * w, vertex.local[1] = corner[1] * h;
            vertex.pos[0] = x + vertex.local[0], vertex.pos[1] = y + vertex.local[1];
            vertex.size[0] = w, vertex.size[1] = h;
            std::copy(colour.begin(), colour.end(), vertex.colour);
            record->over_rects.push_back(vertex);
        }
    };
    rect(0, 0, width, height, {0.95f, 0.96f, 0.97f, 1.0f});
    for (int row = 0; row < 40; ++row)
        for (int column = 0; column < 6; ++column)
            rect(20.0f + column * 250.0f, 40.0f + row * 20.0f, 80.0f + static_cast<float>((row * 7 + panel) % 120), 14.0f,
                 {0.9f, 0.4f + 0.01f * column, 0.4f, 0.6f});
    record->content_width = width;
    record->content_height = height;
    record->background = {0.95f, 0.96f, 0.97f};
    record->generation = 1;
    return record;
}

struct StageRig {
    std::unique_ptr<platform::EventLoop> loop;
    std::shared_ptr<platform::Window> window;
    std::unique_ptr<RenderHost> host;
    std::vector<std::shared_ptr<dashboard::Retained>> records;
    std::array<dashboard::RecordHandle, kPanels> handles;
    dashboard::Scene scene;

    bool open() {
        window = bench_render::bench_window(loop, "stage frame bench", kStageWidth, kStageHeight);
        if (!window) return false;
        auto booted = boot_gl_host({{kStageRoot, window}}, HostOptions{.vsync = false, .gpu_clock = true});
        if (!booted) return false;
        host = std::move(*booted);
        host->resize_target(kStageRoot, {kStageWidth, kStageHeight});
        dashboard::Cylinder ring;
        dashboard::ArrangementMetrics metrics;
        metrics.aspect = static_cast<float>(kStageWidth) / (kStageHeight - 48.0f);
        metrics.panel_height = dashboard::kPanelWidth / metrics.aspect;
        scene.look.stage = {0.0f, 0.0f, kStageWidth, kStageHeight - 48.0f};
        for (std::size_t panel = 0; panel < kPanels; ++panel) {
            const dashboard::Pose pose = ring.slot_pose(panel, kPanels, metrics);
            scene.motion.poses.push_back({dashboard::PoseTransition::kAtRest, pose, pose});
            records.push_back(page_record(panel));
            dashboard::ScenePanel entry;
            entry.id = panel + 1;
            entry.presence = dashboard::Blend::at_rest(1.0f);
            scene.panels.push_back(entry);
        }
        scene.motion.radius_from = scene.motion.radius_to = *ring.radius(kPanels, metrics);
        scene.motion.orbit.distance = ring.fit_distance(kPanels, metrics);
        scene.motion.orbit.pitch = metrics.pitch = -0.12f;
        return true;
    }

    bool pictures = false;
    double gpu_ms = 0.0, overlay_ms = 0.0;
    std::uint64_t gpu_frames = 0, overlay_frames = 0;

    void frame(std::uint64_t identity, bool rerecord) {
        for (std::size_t panel = 0; panel < kPanels; ++panel) {
            if (rerecord) {
                // A new record each frame: what a repaint of every dashboard hands over.
                auto fresh = std::make_shared<dashboard::Retained>(*records[panel]);
                fresh->generation = identity + 1;
                records[panel] = std::move(fresh);
            }
            scene.panels[panel].content_raster = handles[panel].of(records[panel]);
            scene.panels[panel].extent = dashboard::ExtentRequest{1, 1024, 512, 1.0f};
        }
        scene.motion.orbit.angle = 0.01f * static_cast<float>(identity);
        PublishedFrame published;
        published.identity = identity;
        published.size = {kStageWidth, kStageHeight};
        published.background = 0xff181a1f;
        published.raster_mode = pictures ? 1 : 0;
        published.scene = std::make_shared<dashboard::Scene>(scene);
        const std::optional<FrameResult> result = host->frame(kStageRoot, published, dashboard::clock_now_ms());
        if (result && result->gpu && result->gpu->cylinder_ms) {
            gpu_ms += *result->gpu->cylinder_ms;
            ++gpu_frames;
        }
        if (result && result->gpu && result->gpu->overlay_ms) {
            overlay_ms += *result->gpu->overlay_ms;
            ++overlay_frames;
        }
    }
};

void stage_frames(benchmark::State& state, bool rerecord, bool pictures = false) {
    StageRig rig;
    rig.pictures = pictures;
    if (!rig.open()) {
        state.SkipWithError("no offscreen GL window");
        return;
    }
    std::uint64_t identity = 0;
    for (int warm = 0; warm < 5; ++warm) rig.frame(++identity, false);
    rig.gpu_ms = rig.overlay_ms = 0.0, rig.gpu_frames = rig.overlay_frames = 0;
    for (auto _ : state) rig.frame(++identity, rerecord);
    state.SetItemsProcessed(state.iterations());  // frames drawn and presented
    if (rig.gpu_frames > 0) state.counters["gpu_ring_ms"] = rig.gpu_ms / static_cast<double>(rig.gpu_frames);
    if (rig.overlay_frames > 0)
        state.counters["gpu_overlay_ms"] = rig.overlay_ms / static_cast<double>(rig.overlay_frames);
    rig.host.reset();
}

void BM_StageFrame12PanelsSteady(benchmark::State& state) { stage_frames(state, false); }
void BM_StageFrame12PanelsRerecorded(benchmark::State& state) { stage_frames(state, true); }
BENCHMARK(BM_StageFrame12PanelsSteady)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageFrame12PanelsRerecorded)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_StageFrame12PanelsPicturesSteady(benchmark::State& state) { stage_frames(state, false, true); }
void BM_StageFrame12PanelsPicturesRerecorded(benchmark::State& state) { stage_frames(state, true, true); }
BENCHMARK(BM_StageFrame12PanelsPicturesSteady)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageFrame12PanelsPicturesRerecorded)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
