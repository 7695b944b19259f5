#include "app/velmar_client/viewer/root_viewer.hpp"

#include <cmath>
#include <cstring>

#include "app/velmar_client/viewer/data_view_dock.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"

namespace velmar::velmar_client {

dashboard_view::ViewerSettings root_viewer_settings(const ViewerSwitches& switches) {
    dashboard_view::ViewerSettings settings;
    if (switches.raster_k) settings.raster_k = *switches.raster_k;
    if (switches.glass_g) settings.glass_cap = *switches.glass_g;
    if (switches.raster_ms) settings.raster_ms = *switches.raster_ms;
    settings.fill = switches.fill_legacy;
    settings.direct_draw = switches.direct_draw;
    // Cuts run where the panel records: the root viewer hands no cut to the pool yet.
    settings.cuts_inline = true;
    if (switches.cut_slow_ms > 0.0f) settings.cut_slow_ms = switches.cut_slow_ms;
    return settings;
}

RootViewer::RootViewer(Fonts fonts, dashboard_view::ViewerSettings settings,
                       std::shared_ptr<dashboard::RetainedPool> pool,
                       std::shared_ptr<const velmar_dataview::MockService> data, std::ostream& lines)
    : fonts_(std::move(fonts)),
      data_(std::move(data)),
      lines_(lines),
      stage_(settings, pool ? std::move(pool) : std::make_shared<dashboard::RetainedPool>(), *fonts_) {}

RootViewer::~RootViewer() = default;

std::uint64_t RootViewer::place_dashboard(const DashboardPlacement& placement) {
    // New panes of the dock ("+", a split) start empty until the studio can fill them.
    dashboard_view::Panel panel =
        dashboard_view::Panel::docked(placement.caption, [](std::uint64_t, const docking::DockStyle&) {
            return std::make_unique<docking::DockPanel>();
        });
    const dashboard_view::PaneMaker make_pane = [this](const dashboard_persist::Panel& node,
                                                       const dashboard_persist::JsonMap& config) {
        return make_data_view_dock(node, config, *data_, *fonts_);
    };
    dashboard_view::restore_panel(panel, placement.doc, placement.view, {}, make_pane, lines_);
    const std::uint64_t id = panel.id;
    stage_.add_panel(std::move(panel));
    ++revision_;
    return id;
}

std::pair<std::uint64_t, bool> RootViewer::place_text(const TextPlacement& placement) {
    dashboard_view::Panel panel =
        dashboard_view::Panel::docked(placement.caption, [](std::uint64_t, const docking::DockStyle&) {
            return std::make_unique<docking::DockPanel>();
        });
    const std::uint64_t id = panel.id;
    stage_.add_panel(std::move(panel));
    ++revision_;
    return {id, false};
}

bool RootViewer::worth_keeping(std::string_view, std::string_view config) const { return !config.empty(); }

void RootViewer::set_metrics(const ViewerMetrics& metrics) {
    static_assert(sizeof(dashboard::ViewerMetrics) == sizeof(ViewerMetrics), "the viewer has 42 metrics");
    std::memcpy(&stage_.viewer().metrics, metrics.data(), sizeof(ViewerMetrics));
}

void RootViewer::relayout_text(const Fonts&) {
    for (dashboard_view::Panel& panel : stage_.panels()) panel.dirty = true;
}

bool RootViewer::grid() const { return const_cast<RootViewer*>(this)->stage_.viewer().arrangement->is_grid(); }

void RootViewer::set_grid_layout() {
    stage_.viewer().arrangement = std::make_unique<dashboard::Grid>();
    fitted_ = false;
}

std::size_t RootViewer::panel_count() const { return const_cast<RootViewer*>(this)->stage_.panels().size(); }

bool RootViewer::advance(float dt, float logical_width, float logical_height) {
    return stage_.advance(dt, dashboard_view::SurfaceRect{0, 0, logical_width, logical_height});
}

bool RootViewer::busy() const {
    auto& stage = const_cast<RootViewer*>(this)->stage_;
    if (stage.wants_frame() || stage.cuts_in_flight() > 0) return true;
    for (const dashboard_view::Panel& panel : stage.panels())
        if (panel.dirty) return true;
    return false;
}

std::optional<dashboard_gfx::PublishedFrame> RootViewer::build_frame(std::uint64_t window, std::uint32_t width,
                                                                     std::uint32_t height, float scale, bool force) {
    const float s = scale > 0.0f ? scale : 1.0f;
    const dashboard_view::SurfaceRect area{0, 0, static_cast<float>(width) / s, static_cast<float>(height) / s};
    dashboard_view::ViewerFrame out = stage_.frame(area, s, lines_);
    if (!out.recorded.empty()) ++revision_;
    if (!fitted_ || fitted_count_ != stage_.panels().size()) {
        stage_.fit_camera(out.stage);
        fitted_ = true;
        fitted_count_ = stage_.panels().size();
    }
    auto scene = std::make_shared<dashboard::Scene>(stage_.scene(out, window, {width, height}, s));
    if (!gate_.should_publish(*scene, force)) return std::nullopt;
    dashboard_gfx::PublishedFrame frame;
    frame.identity = ++identity_;
    frame.size = {width, height};
    frame.scale = s;
    frame.background = kStageBackground;
    frame.animating = scene->needs_frame;
    frame.scene = std::move(scene);
    return frame;
}

}  // namespace velmar::velmar_client

namespace velmar::velmar_client {

std::vector<DashboardPlacement> readable_dashboards(const dashboard_persist::MockStore& store) {
    std::vector<DashboardPlacement> placements;
    for (const dashboard_persist::StoredDoc& doc : store.store().docs) {
        const bool readable = doc.owner == store.principal() || doc.visibility != dashboard_persist::Visibility::kPrivate;
        if (!readable || doc.versions.empty()) continue;
        placements.push_back(DashboardPlacement{doc.name, doc.versions.back().doc, {}, std::nullopt});
    }
    return placements;
}

}  // namespace velmar::velmar_client
