#include "app/velmar_client/viewer/root_viewer.hpp"
#include "ui/docking/panel.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/control/label_rows.hpp"
#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "app/velmar_client/dvtab/pane_kinds.hpp"
#include "app/velmar_client/dvtab/pane_sheet.hpp"
#include "app/velmar_client/dvtab/view_tabs.hpp"
#include "app/velmar_client/dvtab/tab_service.hpp"
#include "app/velmar_client/init/settings.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/persist/work_tally.hpp"
#include "app/velmar_client/persist/root_browser.hpp"
#include "app/velmar_client/satellite/satellite_frame.hpp"
#include "base/json/value.hpp"
#include "dashboard/dashboard_view/lists/list_builders.hpp"
#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "app/velmar_client/viewer/root_layers.hpp"
#include "app/velmar_client/shared/wheel_turn.hpp"
#include "base/panic.hpp"
#include "dashboard/dashboard/records/texels.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "paint/ui_paint/colour.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "ui/ui_core/section_rail.hpp"

namespace velmar::velmar_client {

dashboard_view::ViewerSettings root_viewer_settings(const ViewerSwitches& switches) {
    dashboard_view::ViewerSettings settings;
    if (switches.raster_k) settings.raster_k = *switches.raster_k;
    if (switches.glass_g) settings.glass_cap = *switches.glass_g;
    if (switches.raster_ms) settings.raster_ms = *switches.raster_ms;
    settings.fill = switches.fill_legacy;
    settings.direct_draw = switches.direct_draw;
    settings.cuts_inline = switches.cuts_inline;
    settings.cut_slow_ms = switches.cut_slow_ms;
    if (switches.gpu_ms_per_mtexel) settings.gpu_ms_per_mtexel = *switches.gpu_ms_per_mtexel;
    if (switches.preview_margin) settings.preview_margin = *switches.preview_margin;
    return settings;
}

void refresh_render_switches(dashboard_view::ViewerSettings& settings, const Lookup& lookup, bool has_worker_pool) {
    const std::optional<std::string> direct = lookup("DASH_DIRECT_DRAW"), fill = lookup("DASH_FILL"),
                                     cuts = lookup("DASH_CUTS"), slow = lookup("DASH_CUT_SLOW_MS");
    const auto view = [](const std::optional<std::string>& value) -> std::optional<std::string_view> {
        if (!value) return std::nullopt;
        return std::string_view(*value);
    };
    settings.direct_draw = read_direct_draw(view(direct));
    settings.fill = read_fill_legacy(view(fill));
    settings.cuts_inline = read_cuts_inline(view(cuts), has_worker_pool);
    settings.cut_slow_ms = read_cut_slow_ms(view(slow));
}

namespace {

dashboard::ViewerMetrics stage_metrics(const ViewerMetrics& metrics) {
    static_assert(sizeof(dashboard::ViewerMetrics) == sizeof(ViewerMetrics), "the viewer has 42 metrics");
    dashboard::ViewerMetrics out;
    std::memcpy(static_cast<void*>(&out), metrics.data(), sizeof(ViewerMetrics));
    return out;
}

}  // namespace

// The normal interface size until the look says otherwise: the root window shows the rail. Its
// panels come later, each built by whoever opens it, so the stage starts with none.
RootViewer::RootViewer(Fonts fonts, dashboard_view::ViewerSettings settings,
                       std::shared_ptr<dashboard::RetainedPool> pool, std::ostream& lines)
    : fonts_(std::move(fonts)),
      lines_(lines),
      stage_(*fonts_, {}, stage_metrics(viewer_metrics(1)), docking::PanelFactory{}, settings,
             pool ? std::move(pool) : std::make_shared<dashboard::RetainedPool>()) {
    // The settings pop-over is modal over the stage: the stage's cursor and window drag give way to it.
    auto overlay = std::make_unique<SettingsLayer>(settings_popover_, settings_host_, stage_.chrome().palette(), *fonts_);
    settings_layer_ = overlay.get();
    stage_.set_overlay(std::move(overlay));
    dashboard_view::StageLayers layers = stage_.layers();
    layers.prompt = &prompt_paint_;
    stage_.set_layers(layers);
    // The rail's entries stand for the deck's sections; the assistant's joins once it is there.
    set_rail(false);
    dashboard_view::Chrome& chrome = stage_.chrome();
    // The footer is the viewer's view menu; its first two items choose the arrangement.
    std::vector<dashboard_view::FooterItem> view_menu;
    for (const ViewMenuItem& item : view_menu_items())
        view_menu.push_back({.label = std::string(item.label), .icon = std::string(item.icon)});
    for (std::size_t arrangement = 0; arrangement < 2; ++arrangement) {
        view_menu[arrangement].grouped = true;
        view_menu[arrangement].group = 1;
    }
    chrome.set_footer(dashboard_view::Footer(std::move(view_menu)));
    // The borderless window's own buttons, as the workspace menu's caption buttons number them; a
    // client window has its strip installed again from that list when it is set up.
    chrome.caption = ui_core::Caption({ui_core::CaptionItem{std::nullopt, "Menu", "dots-three", {}},
                                       ui_core::CaptionItem{std::nullopt, std::nullopt, "minus", {}},
                                       ui_core::CaptionItem{"corners-in", std::nullopt, "corners-out", {}},
                                       ui_core::CaptionItem{std::nullopt, std::nullopt, "x", {}}});
    refresh_footer();
}

namespace {

// The chrome's look of a rail entry by its style: the assistant and settings buttons are
// buttons, drawn as labelled tiles and available whatever the stage does (a deck page over a
// paused stage included); the sections are tiles, separators dividers.
std::uint8_t rail_look(std::uint8_t style) {
    using Entry = ui_core::SectionRailEntry;
    switch (style) {
    case Entry::kButton: return 1;
    case Entry::kSection: return 2;
    default: return 4;
    }
}

}  // namespace

void RootViewer::set_rail(bool assistant) {
    if (rail_assistant_ == assistant) return;
    rail_assistant_ = assistant;
    const std::uint64_t section = deck_ ? deck_->pending().value_or(deck_->current()) : 0;
    build_rail(ui_core::section_rail(assistant), ui_core::section_rail_position(section, assistant));
}

void RootViewer::build_rail(std::vector<ui_core::SectionRailEntry> rail, std::optional<std::size_t> active) {
    rail_ = std::move(rail);
    std::vector<dashboard_view::RailEntry> entries;
    for (const ui_core::SectionRailEntry& entry : rail_)
        entries.push_back({std::string(entry.name), std::string(entry.icon), rail_look(entry.style), entry.group});
    stage_.chrome().set_rail_entries(std::move(entries), active);
    stage_.mark_chrome_dirty();
}

std::uint64_t RootViewer::set_theme(std::uint64_t index) {
    theme_ = index % 3;
    if (stage_.chrome().theme_index() != theme_) stage_.set_theme(theme_);
    if (Settings* settings = settings_popover_.held()) settings->select(SettingsRow::kTheme, theme_);
    return theme_;
}

bool RootViewer::set_clocks(std::span<const ClockRow> rows) {
    std::vector<dashboard_view::MarketClock> clocks;
    for (const ClockRow& row : rows)
        clocks.push_back({row.time, row.caption, std::string(row.name), std::string(row.label), row.selected});
    return stage_.set_market_clocks(std::move(clocks));
}

bool RootViewer::set_connection_status(std::string_view text, std::string_view icon, std::uint8_t tone) {
    return stage_.set_status(dashboard_view::StatusLine{std::string(text), std::string(icon), std::min<std::uint8_t>(tone, 2)});
}

void RootViewer::set_identity(std::string_view user_id, std::string_view name) {
    stage_.set_identity(std::string(user_id), std::string(name.empty() ? user_id : name));
}

bool RootViewer::set_visiting(const std::optional<VisitBanner>& visit) {
    std::optional<dashboard_view::VisitInfo> info;
    if (visit) info = dashboard_view::VisitInfo{visit->user_id, visit->display_name, visit->number};
    return stage_.set_visit(std::move(info));
}

float RootViewer::rail_width() const { return stage_.viewer().metrics.rail_width; }

std::optional<std::size_t> RootViewer::take_view_menu_pick() { return std::exchange(view_menu_pick_, std::nullopt); }

std::optional<std::pair<std::uint8_t, std::uint64_t>> RootViewer::take_deck_pick() {
    if (deck_picks_.empty()) return std::nullopt;
    const auto pick = deck_picks_.front();
    deck_picks_.erase(deck_picks_.begin());
    return pick;
}

void RootViewer::toggle_auto_rotate() {
    stage_.viewer().auto_rotate = !stage_.viewer().auto_rotate;
    refresh_footer();
}

void RootViewer::toggle_curve() {
    stage_.toggle_curve();
    refresh_footer();
}

std::optional<FrameRect> RootViewer::caption_button_rect(std::size_t index) const {
    const std::optional<dashboard_view::SurfaceRect> rect = stage_.caption_button_rect(index);
    if (!rect) return std::nullopt;
    return FrameRect{rect->x, rect->y, rect->width, rect->height};
}

void RootViewer::install_caption(ui_core::Caption caption) {
    caption.alternate = stage_.chrome().caption.alternate;
    stage_.chrome().caption = std::move(caption);
    stage_.mark_chrome_dirty();
}

void RootViewer::set_caption_toggled(bool toggled) {
    stage_.chrome().caption.alternate = toggled;
    stage_.mark_chrome_dirty();
}

std::optional<std::size_t> RootViewer::take_caption_press() { return std::exchange(caption_press_, std::nullopt); }

void RootViewer::toggle_name_labels() {
    stage_.name_labels = !stage_.name_labels;
    refresh_footer();
}

bool RootViewer::name_labels() const { return stage_.name_labels; }

void RootViewer::refresh_footer() { sync_view_marks(*this, stage_.viewer().arrangement->is_grid()); }

void sync_view_marks(RootViewer& viewer, bool grid) {
    dashboard_view::Stage& stage = viewer.stage();
    dashboard_view::Footer& footer = stage.chrome().footer;
    auto& items = footer.items;
    if (items.empty()) return;
    const dashboard::Viewer& flags = stage.viewer();
    const std::array<ViewMark, 5> marks = view_marks(grid, {flags.auto_rotate, flags.curve_on, stage.name_labels});
    // A shorter menu keeps its own length.
    for (std::size_t item = 0; item < items.size() && item < marks.size(); ++item) {
        items[item].selected = marks[item].checked;
        footer.set_enabled(item, marks[item].enabled);
    }
    stage.mark_chrome_dirty();
}

bool RootViewer::serve_chrome_clicks() {
    bool changed = false;
    if (const std::optional<std::size_t> entry = std::exchange(stage_.released_chrome, std::nullopt)) {
        // The entry is looked up in the list the rail was built from, and acts by its kind.
        if (*entry < rail_.size() && rail_[*entry].kind != ui_core::SectionRailEntry::kSeparatorKind)
            deck_picks_.emplace_back(static_cast<std::uint8_t>(rail_[*entry].kind), rail_[*entry].number);
    }
    if (const std::optional<std::size_t> button = std::exchange(stage_.top_button_released, std::nullopt))
        caption_press_ = *button;
    if (std::exchange(stage_.back_clicked, false)) home_clicked_ = true;
    // The avatar asks for nothing here yet: its click is spent.
    stage_.avatar_clicked = false;
    if (const std::optional<std::size_t> item = std::exchange(stage_.chrome_hit, std::nullopt)) {
        // The window's request step acts on the pick and refreshes the marks.
        view_menu_pick_ = *item;
        changed = true;
    }
    return changed;
}

RootViewer::~RootViewer() = default;

void RootViewer::use_pane_kinds(PaneKinds kinds) {
    kinds_ = std::move(kinds);
    work_tally_.reset();
    if (!kinds_.kinds) kinds_.kinds = std::make_shared<const tabpane::ComponentRegistry>();
    tabpane::PaneServices& panes = tab_services_.panes;
    panes.new_tab = kinds_.new_tab;
    panes.style_source = [look = kinds_.look](const docking::DockStyle& dock) {
        return tabpane::TabStyle::derive(dock, look ? tab_strip_style(*look) : tabpane::tab_size_preset(1, true));
    };
    panes.actions = tabpane::client_header_actions();
    if (!panes.icons) panes.icons = std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build());
}

std::size_t RootViewer::new_dashboard(std::string title, bool empty) {
    dashboard_view::Panel panel = new_docked_panel(std::move(title));
    // The panel's own factory makes the first pane, as it makes every later one.
    if (!empty) panel.surface->insert_from_factory(std::nullopt, docking::Side::kLeft);
    ++revision_;
    return stage_.add_panel(*fonts_, std::move(panel));
}

std::optional<std::string> RootViewer::apply_dataview_to_panel(std::uint64_t panel_id, std::string_view title,
                                                               const dataview_pane::DvtabConfig& config,
                                                               bool use_last_pane, std::string* shown_title) {
    if (!tab_services_.panes.new_tab) return std::nullopt;
    auto& panels = stage_.panels();
    const auto panel = std::find_if(panels.begin(), panels.end(), [&](const dashboard_view::Panel& held) {
        return held.id == panel_id && held.surface != nullptr;
    });
    if (panel == panels.end()) return std::nullopt;
    const std::vector<docking::PanelId> existing = panel->surface->pane_ids();
    if (use_last_pane && !existing.empty()) {
        auto* last = dynamic_cast<tabpane::TabPane*>(panel->surface->content_of(existing.back()));
        if (!last) return std::nullopt;
        std::optional<std::string> instance_id;
        last->visit_components(apply_config_visitor(config, instance_id));
        if (!instance_id) return std::nullopt;
        last->set_title(*instance_id, title, *fonts_);
        if (shown_title) *shown_title = last->selected_title().value_or(std::string(title));
        panel->dirty = true;
        ++revision_;
        return instance_id;
    }
    const docking::DockStyle dock;
    auto pane = std::make_unique<tabpane::TabPane>(0, tab_services_, dock, *fonts_);
    tabpane::Tab tab = tab_services_.panes.new_tab(*fonts_, tab_services_.panes.style_source(dock));
    tab.title = std::string(title);
    pane->add_tab(std::move(tab), *fonts_);
    // The walk names the tab that took the view; none when the new tab is not a data view.
    std::optional<std::string> instance_id;
    pane->visit_components(apply_config_visitor(config, instance_id));
    if (!instance_id) return std::nullopt;
    if (shown_title) *shown_title = pane->selected_title().value_or(std::string(title));
    const std::optional<docking::PanelId> beside =
        existing.empty() ? std::nullopt : std::optional<docking::PanelId>(existing.back());
    if (!panel->surface->insert(std::move(pane), beside, docking::Side::kRight)) return std::nullopt;
    panel->dirty = true;
    ++revision_;
    return instance_id;
}

PlacedDashboard RootViewer::build_dashboard(const DashboardBuild& build) {
    PlacedDashboard placed;
    dashboard_view::Panel panel = restored_panel(build, &placed.configs);
    placed.panel = panel.id;
    built_.insert_or_assign(panel.id, std::move(panel));
    return placed;
}

void RootViewer::place(const PanelPlacement& placement) {
    auto built = built_.extract(placement.panel);
    if (built.empty()) return;
    // On the ring its tabs wait until the stage finds it near view; a satellite shows it at once.
    built.mapped().held = !placement.satellite;
    if (built.mapped().held)
        for_each_dashboard_tab(std::span(&built.mapped(), 1),
                               [](dashboard_view::Panel&, std::string_view, DvTab& tab) { tab.hold(); });
    const std::uint64_t id = stage_or_send_away(std::move(built.mapped()), placement.satellite);
    if (placement.satellite) return;
    // Loads land in any order; the ring keeps the order the dashboards were asked in.
    if (placement.before) {
        const std::vector<dashboard_view::Panel>& panels = stage_.panels();
        const auto at = std::find_if(panels.begin(), panels.end(),
                                     [&](const dashboard_view::Panel& panel) { return panel.id == *placement.before; });
        if (at != panels.end()) stage_.move_panel(panels.size() - 1, static_cast<std::size_t>(at - panels.begin()));
    }
    if (placement.select) select_by_id(id);
}

std::uint64_t RootViewer::stage_or_send_away(dashboard_view::Panel panel, const std::optional<WindowFrame>& satellite) {
    const std::uint64_t id = panel.id;
    if (satellite) {
        std::string caption = panel.caption;
        window_bound_.push_back({std::make_unique<PanelCargo>(std::move(panel), fonts_.get()), std::move(caption), *satellite});
        return id;
    }
    stage_.add_panel(*fonts_, std::move(panel));
    ++revision_;
    return id;
}

void RootViewer::keep_previews(std::span<const std::uint64_t> keys) { stage_.retain_ghosts(keys); }

void RootViewer::install_preview(const DashboardBuild& build, std::uint64_t key) {
    dashboard_view::Panel panel = restored_panel(build);
    // The preview shows the user's own view of the dashboard: each data view builds over it.
    for_each_dashboard_tab(std::span(&panel, 1),
                           [](dashboard_view::Panel&, std::string_view, DvTab& tab) { tab.reprime(); });
    // Keyed by the browser's preview key: the renderer's raster of it is what the browser's image shows.
    stage_.install_ghost(*fonts_, dashboard_view::GhostRecord{.dashboard = key, .surface = std::move(panel.surface)});
}

dashboard_view::Panel RootViewer::restored_panel(const DashboardBuild& build, dashboard_persist::JsonMap* configs) {
    if (!kinds_.kinds) use_pane_kinds({});
    dashboard_view::Panel panel = new_docked_panel(build.caption);
    // The surface takes the ring's dock look before it is filled: the restore makes its panes and
    // their components with the surface's style (a preview stands in the same look).
    dashboard_view::SurfaceLook look = panel.surface->look();
    look.dock = dashboard_view::dock_look(stage_.chrome().palette(), stage_.viewer().metrics, stage_.popout_icon);
    panel.surface->apply_look(look);
    dashboard_persist::JsonMap restored = dashboard_view::Panel::restore(
        panel, build.doc, build.view, build.foreign, *kinds_.kinds, tab_services_, *fonts_, lines_);
    if (configs) *configs = std::move(restored);
    return panel;
}

std::pair<std::uint64_t, bool> RootViewer::build_text(const TextPlacement& placement) {
    if (!kinds_.kinds) use_pane_kinds({});
    std::vector<DockedLine> lines = placement.lines;
    if (lines.empty()) {
        const std::uint32_t colour = text_colour();
        std::string_view body = placement.body;
        for (std::size_t end = body.find('\n');; end = body.find('\n')) {
            lines.push_back({std::string(body.substr(0, end)), placement.text_size, placement.line_height, colour});
            if (end == std::string_view::npos) break;
            body.remove_prefix(end + 1);
        }
    }
    dashboard_view::Panel panel = new_docked_panel(placement.caption);
    const docking::DockStyle dock;
    tabpane::TabServices services = tab_services_;
    services.panes.new_tab = nullptr;  // a panel of text takes no data views
    auto pane = std::make_unique<tabpane::TabPane>(0, services, dock, *fonts_);
    pane->add_tab(tabpane::Tab{placement.tab_title, std::make_unique<LabelRows>(lines, placement.line_height, *fonts_)},
                  *fonts_);
    const bool taken = panel.surface->insert(std::move(pane), std::nullopt, docking::Side::kLeft).has_value();
    const std::uint64_t id = panel.id;
    built_.insert_or_assign(id, std::move(panel));
    return {id, taken};
}

std::uint32_t RootViewer::text_colour() const {
    const std::uint32_t word = stage_.chrome().palette().text_word;
    return word != 0 ? word : StageBuilder::text_colour();
}

bool RootViewer::worth_keeping(std::string_view type_id, std::string_view config) const {
    return kinds_.kinds ? kinds_.kinds->worth_keeping(type_id, config) : !config.empty();
}

void RootViewer::set_metrics(const ViewerMetrics& metrics, const Fonts& fonts) {
    stage_.set_metrics(stage_metrics(metrics), fonts ? *fonts : *fonts_);
}

void RootViewer::relayout_text(const Fonts& fonts) {
    // The stage tells the browser through its browser layer, in its turn among the restyle's steps.
    stage_.restyle_text(fonts ? *fonts : *fonts_);
}

bool RootViewer::set_panel_status(std::size_t index, const std::optional<PanelBadge>& badge, const Fonts& fonts) {
    // The persistence host's status in the words the viewer's labels use; a clean panel says nothing.
    std::optional<dashboard_view::PanelStatus> status;
    if (badge) {
        std::optional<dashboard_view::PanelOwner> owner;
        if (!badge->owner_id.empty()) owner = dashboard_view::PanelOwner{badge->owner_id, badge->owner_name};
        status = dashboard_view::PanelStatus{.owner = std::move(owner),
                                              .pinned = badge->pinned,
                                              .status = static_cast<dashboard_view::StatusKind>(badge->state)};
    }
    return stage_.set_panel_status(index, std::move(status), fonts ? *fonts : *fonts_);
}

bool RootViewer::set_panel_caption(std::size_t index, std::string_view caption) {
    return stage_.set_caption(index, std::string(caption));
}

bool RootViewer::grid() const { return stage_.viewer().arrangement->is_grid(); }

void RootViewer::set_grid_layout() { set_layout_mode(true, 10, 19); }

void RootViewer::set_layout_mode(bool grid, std::uint32_t two_rows_at, std::uint32_t three_rows_at) {
    if (grid) {
        stage_.set_layout_mode(std::make_unique<dashboard::Grid>());
    } else {
        auto cylinder = std::make_unique<dashboard::Cylinder>();
        cylinder->two_rows_from = two_rows_at;
        cylinder->three_rows_from = three_rows_at;
        stage_.set_layout_mode(std::move(cylinder));
    }
    refresh_footer();
}

std::size_t RootViewer::panel_count() const { return stage_.panels().size(); }

std::uint64_t RootViewer::panel_id(std::size_t index) const { return stage_.panels().at(index).id; }

std::string RootViewer::panel_caption(std::size_t index) const { return stage_.panels().at(index).caption; }

std::vector<ViewerPanel> RootViewer::panels() const {
    std::vector<ViewerPanel> out;
    for (const dashboard_view::Panel& panel : stage_.panels())
        out.push_back({panel.id, panel.caption});
    return out;
}

std::optional<std::size_t> RootViewer::selected_index() const {
    const dashboard::Viewer& viewer = stage_.viewer();
    return viewer.docked ? viewer.selected : std::nullopt;
}

std::vector<LeafPath> RootViewer::leaf_paths(std::size_t panel) const {
    auto& panels = stage_.panels();
    std::vector<LeafPath> out;
    if (panel >= panels.size()) return out;
    for (auto& [path, leaf] : dashboard_view::pane_paths(panels[panel].surface->layout_tree()))
        out.push_back({leaf, std::move(path)});
    return out;
}

std::optional<PaneTabs> RootViewer::tabs_at(std::size_t panel, std::uint64_t leaf) const {
    auto& panels = stage_.panels();
    if (panel >= panels.size()) return std::nullopt;
    const docking::DockPanel* content = panels[panel].surface->content_of(leaf);
    if (!content) return std::nullopt;
    const docking::TabsInfo info = content->tabs_info();
    PaneTabs tabs;
    tabs.active = info.selected;
    for (const docking::TabRecord& tab : info.tabs) tabs.tabs.push_back({tab.title, tab.type_id, tab.instance_id});
    return tabs;
}

bool RootViewer::select_by_id(std::uint64_t panel) {
    auto& panels = stage_.panels();
    for (std::size_t index = 0; index < panels.size(); ++index) {
        if (panels[index].id != panel) continue;
        stage_.select_panel(index);
        return true;
    }
    return false;
}

bool RootViewer::light_spotlight(std::uint64_t panel, std::uint64_t leaf) {
    auto& panels = stage_.panels();
    const auto found = std::find_if(panels.begin(), panels.end(), [&](const auto& p) { return p.id == panel; });
    if (found == panels.end()) return false;
    const std::vector<LeafPath> leaves = leaf_paths(static_cast<std::size_t>(found - panels.begin()));
    if (std::none_of(leaves.begin(), leaves.end(), [&](const LeafPath& l) { return l.leaf == leaf; })) return false;
    stage_.focus_pane(panel, leaf);
    return true;
}

bool RootViewer::take_new_dashboard_request() { return stage_.take_ghost_click(); }

bool RootViewer::cycle_focus(std::int32_t step) {
    return stage_.cycle_focus(step).first;
}

std::optional<Spotlight> RootViewer::first_escape_target() const {
    const auto target = stage_.first_escape_target();
    if (!target) return std::nullopt;
    return Spotlight{target->first, target->second};
}

void RootViewer::set_pane_overlay_on(bool shown) {
    if (pane_overlay_on_ == shown) return;
    pane_overlay_on_ = shown;
    stage_.set_pane_overlay_on(shown);
}

std::vector<std::string> RootViewer::record_lines() {
    std::vector<std::string> lines;
    const std::vector<dashboard_view::CensusEntry> census = stage_.record_census();
    // One line a panel, in panel order, then the stage's flat record ('<flat>').
    for (const dashboard_view::CensusEntry& entry : census) {
        if (!entry.counts) {
            lines.push_back(fmt::format("[golden]   record '{}': none", entry.name));
            continue;
        }
        lines.push_back(fmt::format("[golden]   record '{}': {} glyphs, {} rects, {} opaque, {} quads", entry.name,
                                    entry.counts->glyphs, entry.counts->rects, entry.counts->opaque,
                                    entry.counts->quads));
    }
    return lines;
}

namespace {

// The tab pane of the docked dashboard that takes a key: the one whose tab is modal (an open
// configure sheet takes every key), else the focused one (the last pressed, or the spotlight's).
// The pointer only hovering a pane gives it no keys.
struct KeyTaker {
    tabpane::TabPane* pane = nullptr;
    bool modal = false;
};

bool inside(const ui_paint::Rect& rect, float x, float y) {
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

// The pane under the pointer is the one holding the keys.
bool hovered_is_focused(const dashboard_view::Panel& flat) {
    const auto* docked = dynamic_cast<const dashboard_view::DockSurface*>(flat.surface.get());
    if (!docked) return false;
    const std::optional<docking::PanelId> hovered = docked->dock().hovered();
    return hovered && hovered == flat.surface->focus();
}

KeyTaker flat_key_taker(dashboard_view::Panel& flat) {
    const std::optional<docking::PanelId> focused = flat.surface->focus();
    KeyTaker taker;
    for (const docking::PanelId id : flat.surface->pane_ids()) {
        auto* pane = dynamic_cast<tabpane::TabPane*>(flat.surface->content_of(id));
        if (!pane) continue;
        if (pane->is_modal()) return {pane, true};
        if (focused == id) taker.pane = pane;
    }
    return taker;
}

// The selected data-view tab of the pane, if it is one.
DvTab* selected_dv_tab(tabpane::TabPane& pane) {
    const std::optional<std::string> selected = pane.selected_instance();
    DvTab* found = nullptr;
    if (!selected) return found;
    pane.visit_components([&](std::string_view instance, tabpane::Component& component) {
        if (!found && instance == *selected) found = dynamic_cast<DvTab*>(&component);
    });
    return found;
}

}  // namespace

bool RootViewer::forward_to_flat_view(const ui_shell_gfx::RunnerEvent& event) {
    if (!stage_.is_flat() || !stage_.viewer().selected || deck_covers()) return false;
    // Once a section is picked the keyboard is on its way there, even before the slide starts.
    const bool keys = event.kind == ui_shell_gfx::RunnerKind::kKey || event.kind == ui_shell_gfx::RunnerKind::kText;
    if (keys && deck_ && deck_->keyboard_page() != 0) return false;
    dashboard_view::Panel& flat = stage_.panels()[*stage_.viewer().selected];
    bool taken = false;
    if (event.kind == ui_shell_gfx::RunnerKind::kPressed) {
        // A secondary press opens the actions menu of the data view under it. The stage lays the
        // page out where it shows it before the hit: the panes' last layout may be the ring's.
        if (auto* docked = dynamic_cast<dashboard_view::DockSurface*>(flat.surface.get()))
            docked->set_secondary_press([this, docked](docking::DockPanel& content, float x, float y) {
                auto* pane = dynamic_cast<tabpane::TabPane*>(&content);
                if (!pane) return false;
                docked->prepare_frame();
                pane->layout(tab_services_.panes.style_source(docked->dock().style()), frame_scale_, *fonts_);
                DvTab* tab = selected_dv_tab(*pane);
                if (!tab || !inside(pane->content_rect(), x, y)) return false;
                tab->press({x, y}, DvTab::kSecondaryPress);
                tab->release();
                return true;
            });
        taken = stage_.secondary_press(event.x, event.y, frame_scale_, *fonts_);
        // The pane whose menu opened holds the keys: Escape closes the menu there.
        if (taken) focus_pane_at(event.x, event.y);
    } else {
        const KeyTaker taker = flat_key_taker(flat);
        if (event.kind == ui_shell_gfx::RunnerKind::kKey && !event.flag) return taker.modal;
        std::optional<docking::KeyEvent> key;
        if (event.kind == ui_shell_gfx::RunnerKind::kText) {
            key = docking::KeyEvent{0, event.text, event.modifiers};
        } else {
            key = dock_key_from_name(event.text, event.modifiers);
        }
        const bool escape = event.kind == ui_shell_gfx::RunnerKind::kKey && key && key->key == docking::kKeyEscape;
        if (!taker.pane && !escape) return false;
        if (taker.pane) {
            // A modal tab takes every key; otherwise the key is the focused pane's.
            if (taker.modal) {
                if (key) taker.pane->key(*key, *fonts_);
                taken = true;
            } else {
                taken = key && flat.surface->route_to_focus(*key, *fonts_);
            }
            // A character the focused tab's field takes as text is its key too, never also a
            // letter of the window's.
            if (!taken && event.kind == ui_shell_gfx::RunnerKind::kKey && taker.pane->takes_text() &&
                types_text(key_event_from_name(event.text, true, event.repeat), event.modifiers))
                return true;
        }
        // An Escape the focused pane left goes to the dock: over a pane whose tab lets it, it
        // takes the hover away before the window's own Escape steps run. A hovered pane that is
        // the focused one has had the key and its Escape question already.
        if (!taken && escape && !(taker.pane && !taker.modal && hovered_is_focused(flat)))
            taken = stage_.key_to_docked(*key, *fonts_);
    }
    if (taken) flat.dirty = true;
    return taken;
}

bool RootViewer::right_press(const ui_shell_gfx::RunnerEvent& event) {
    if (const std::optional<bool> taken = deck_input(event); taken && *taken) return true;
    return forward_to_flat_view(event);
}

void RootViewer::focus_pane_at(float x, float y) {
    if (!stage_.is_flat() || !stage_.viewer().selected || deck_covers()) return;
    const dashboard_view::Panel& flat = stage_.panels()[*stage_.viewer().selected];
    auto* docked = dynamic_cast<dashboard_view::DockSurface*>(flat.surface.get());
    if (!docked) return;
    for (const docking::PaneRect& at : docked->dock().panel_rects())
        if (at.rect.contains({x, y})) {
            light_spotlight(flat.id, at.id);
            return;
        }
}

namespace {

// The Fields page as a person finds it: the fields picked, in their sections' order; the first
// catalogue field in view that is not picked yet (offer) and its category's heading (offerhead),
// the end of the picked list (drop), the last picked field (lastpick) and the catalogue list (shelf).
std::string fields_page_places(const configure::ConfigureDialog& dialog) {
    const configure::FieldsPanel& panel = dialog.fields_panel();
    const auto centre = [](const ui_paint::Rect& rect) {
        return fmt::format("{},{}", static_cast<int>(rect.x + rect.width / 2), static_cast<int>(rect.y + rect.height / 2));
    };
    std::vector<std::string> picked;
    std::optional<std::pair<std::string, ui_paint::Rect>> last;
    for (const dataview::DraftSection& section : panel.model().sections())
        for (std::size_t entry = 0; entry < section.entries.size(); ++entry) {
            picked.push_back(section.entries[entry].id);
            last = std::pair{section.entries[entry].id, panel.selected_row_rect(section.list, entry)};
        }
    std::string line = fmt::format(" picks='{}'", fmt::join(picked, ","));
    const std::vector<configure_model::AvailableRow>& rows = panel.model().available();
    std::optional<std::size_t> heading;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].category) heading = row;
        const ui_paint::Rect rect = panel.available_row_rect(row);
        if (rows[row].category || rect.height <= 0.0f || std::ranges::find(picked, rows[row].id) != picked.end()) continue;
        line += fmt::format(" offer='{}' offer@{}", rows[row].id, centre(rect));
        if (heading && panel.available_row_rect(*heading).height > 0.0f)
            line += fmt::format(" offerhead@{}", centre(panel.available_row_rect(*heading)));
        break;
    }
    const ui_paint::Rect list = panel.selected_rect();
    line += fmt::format(" drop@{},{}", static_cast<int>(list.x + list.width / 2), static_cast<int>(list.y + list.height - 8.0f));
    if (last && last->second.height > 0.0f) line += fmt::format(" lastpick='{}' lastpick@{}", last->first, centre(last->second));
    if (panel.available_rect().width > 0.0f) line += fmt::format(" shelf@{}", centre(panel.available_rect()));
    return line;
}

}  // namespace

RootViewer::Shown RootViewer::shown() const {
    Shown shown;
    const std::uint64_t section = deck_ ? deck_->pending().value_or(deck_->current()) : 0;
    shown.switching = deck_ && (deck_->pending().has_value() || deck_->switching());
    const bool assistant = rail_assistant_.value_or(false);
    if (const std::optional<std::size_t> at = ui_core::section_rail_position(section, assistant))
        shown.section = std::string(ui_core::section_rail(assistant)[*at].name);
    if (!stage_.is_flat() || !stage_.viewer().selected) return shown;
    const dashboard_view::Panel& flat = stage_.panels()[*stage_.viewer().selected];
    shown.docked = flat.caption;
    const std::optional<docking::PanelId> focused = flat.surface->focus();
    for (const docking::PanelId id : flat.surface->pane_ids()) {
        auto* pane = dynamic_cast<tabpane::TabPane*>(flat.surface->content_of(id));
        if (!pane) continue;
        DvTab* tab = selected_dv_tab(*pane);
        if (focused == id) shown.focus = pane->selected_instance().value_or("pane");
        if (tab && !tab->pane().filter().text.empty()) shown.filters.push_back(tab->pane().filter().text);
        if (tab && tab->menu_open()) shown.table_menu = true;
        const auto centre = [](const auto& rect) {
            return fmt::format("{},{}", static_cast<int>(rect.x + rect.width / 2), static_cast<int>(rect.y + rect.height / 2));
        };
        const std::vector<ui_paint::Rect> places = pane->strip().item_rects();
        for (std::size_t index = 0; index < places.size() && index < pane->strip().items.size(); ++index)
            shown.tabs += fmt::format(" '{}'@{}", pane->strip().items[index].label.text(), centre(places[index]));
        if (tab) {
            const table::Table* shown_table = tab->pane().shown_table();
            shown.tables += fmt::format(" {}@{} x={}/{}", pane->selected_instance().value_or("pane"), centre(tab->area()),
                                        shown_table ? static_cast<int>(shown_table->horizontal.offset) : 0,
                                        shown_table ? static_cast<int>(shown_table->horizontal.max_offset()) : 0);
        }
        if (tab && focused == id) {
            ui_paint::Rect more = tab->pane().more_button_rect();
            more.x += tab->area().x;
            more.y += tab->area().y;
            shown.sheet = "more@" + centre(more);
            if (const configure::ConfigureDialog* dialog = tab->sheet().dialog(); dialog && dialog->is_open()) {
                shown.sheet += fmt::format(" page={} name@{} name='{}' fields@{}", static_cast<int>(dialog->active_tab()),
                                           centre(dialog->data_tab().name_rect()), dialog->model().draft().name,
                                           centre(dialog->tab_buttons()[1].rect));
                if (dialog->active_tab() == configure_model::Tab::kFields) shown.sheet += fields_page_places(*dialog);
                shown.sheet += fmt::format(" motion={}", dialog->moving() ? "moving" : "still");
            }
        }
    }
    return shown;
}

bool RootViewer::handle_input(const ui_shell_gfx::RunnerEvent& event) {
    using ui_shell_gfx::RunnerKind;
    if (event.kind == RunnerKind::kPointerMoved) pointer_ = std::array<float, 2>{event.x, event.y};
    if (const std::optional<bool> taken = settings_popover_.input(event, settings_host_)) {
        // Under the pop-over the stage hears no pointer: what it still shows hovered (the gear and
        // its tooltip) goes, or it would outlast the pop-over.
        const bool dropped = stage_.pointer_left(*fonts_);
        return *taken || dropped;
    }
    if (const std::optional<bool> taken = deck_input(event)) return *taken;
    constexpr std::uint32_t kPrimary = 0;
    constexpr std::uint32_t kSecondary = 1;
    constexpr std::uint32_t kCtrl = 0x20u;
    switch (event.kind) {
    case RunnerKind::kPointerMoved:
        pointer_ = std::array<float, 2>{event.x, event.y};
        return stage_.pointer_moved(event.x, event.y, *fonts_);
    case RunnerKind::kPressed:
        if (event.button == kSecondary) return forward_to_flat_view(event);
        if (event.button != kPrimary) return false;
        stage_.press(event.x, event.y, frame_scale_, event.modifiers, *fonts_);
        // A press that went into the docked page (laid out where it shows) gives the keys to the
        // pane it landed in.
        if (stage_.pointer_phase == 2) focus_pane_at(event.x, event.y);
        return true;
    case RunnerKind::kReleased:
        if (event.button != kPrimary || !stage_.pointer_down) return false;
        stage_.release(*fonts_, frame_scale_);
        serve_chrome_clicks();
        return true;
    case RunnerKind::kWheel: {
        const WheelInput turn = wheel_turn(event.x, event.y, event.flag, event.modifiers, stage_.overlay_open(),
                                          stage_.advance_scale());
        if (turn.sideways != 0.0f) stage_.wheel_sideways(turn.sideways);
        if (turn.down != 0.0f || turn.sideways == 0.0f) stage_.on_wheel(turn.down, turn.zoom);
        return true;
    }
    case RunnerKind::kKey: {
        if (!event.flag) return false;
        if (event.text == "Escape") {
            if (stage_.escape_selected(*fonts_)) return true;
            if (stage_.viewer().selected) return false;
            const std::optional<std::size_t> target = stage_.escape_target_index();
            if (target) stage_.select_panel(*target);
            return target.has_value();
        }
        if (event.text == "Home" && !stage_.viewer().selected) {
            stage_.fit_all();
            return true;
        }
        const bool plain = (event.modifiers & kCtrl) == 0;
        if (plain && (event.text == "C" || event.text == "c")) {
            toggle_curve();
            return true;
        }
        if (plain && (event.text == "Z" || event.text == "z")) {
            stage_.set_deep_zoom(!stage_.viewer().deep_zoom);
            return true;
        }
        if (event.text == "Left" || event.text == "ArrowLeft") return stage_.step_flat(-1, *fonts_);
        if (event.text == "Right" || event.text == "ArrowRight") return stage_.step_flat(1, *fonts_);
        return false;
    }
    case RunnerKind::kPointerLeft:
        pointer_.reset();
        return stage_.pointer_left(*fonts_);
    case RunnerKind::kFocusLost: return stage_.focus_lost(*fonts_);
    default: return false;
    }
}

namespace {

// The docked dashboard's cursor kinds: its split handles by axis, and its tables' column and row
// edges alike, and the hand over what a press in a pane acts on; 2 and anything unknown is the
// arrow.
std::optional<CursorShape> dock_cursor(std::optional<std::uint8_t> kind) {
    if (!kind) return std::nullopt;
    if (*kind == 0) return CursorShape::kColResize;
    if (*kind == 1) return CursorShape::kRowResize;
    if (*kind == docking::kPointerCursor) return CursorShape::kPointer;
    return std::nullopt;
}

// A deck page's cursor codes: 0 its column divider, 1 a row divider, anything else the arrow.
std::optional<CursorShape> section_cursor(std::uint8_t kind) {
    if (kind == 0) return CursorShape::kColResize;
    if (kind == 1) return CursorShape::kRowResize;
    return std::nullopt;
}

}  // namespace

CursorShape RootViewer::cursor_wish() const {
    if (!pointer_) return CursorShape::kDefault;
    const auto [x, y] = *pointer_;
    // An open prompt or the browser sheet answers before anything under it.
    if (const std::uint8_t layer = stage_.layer_cursor(x, y); layer != dashboard_view::kNoCursorWish)
        return cursor_shape(static_cast<dashboard_view::StageCursor>(layer));
    // A shown section hides the docked dashboard: its handles answer nothing under the page, and
    // the page's own divider (the Hub's column splitter) answers there instead.
    const bool covered = deck_covers();
    if (!covered)
        if (const auto shape = dock_cursor(stage_.surface_chrome_cursor(x, y))) return *shape;
    if (deck_)
        if (const auto shape = section_cursor(deck_->cursor_at(x, y))) return *shape;
    if (!covered)
        if (const auto shape = dock_cursor(stage_.content_cursor(x, y))) return *shape;
    // The chrome's buttons light up under the pointer and the title strip moves the window on a
    // press; neither asks for a cursor of its own.
    return CursorShape::kDefault;
}

BrowserCursorFlags RootViewer::browser_cursor_flags(float x, float y) const {
    // A sheet that is closing wishes for no cursor of its own.
    if (!browser_ || !browser_->is_open() || browser_->windowed()) return {};
    return browser_->cursor_flags(x, y);
}

bool RootViewer::window_drag_area_at(float x, float y) const {
    if (!stage_.window_drag_area_at(x, y)) return false;
    return !(deck_ && deck_->header_hit(x, y));
}

std::optional<CursorShape> RootViewer::take_cursor_change() {
    const CursorShape wish = cursor_wish();
    if (cursor_taken_ == wish) return std::nullopt;
    cursor_taken_ = wish;
    return wish;
}

bool RootViewer::advance(float dt, float scale, float logical_width, float logical_height,
                         dashboard_view::LayerLive layers) {
    deck_elapsed_ += dt;
    window_size_ = {logical_width, logical_height};
    follow_deck_on_rail();
    // The stage steps the browser's previews with its panels, and leaves them while paused.
    return stage_.advance(dt, scale, dashboard_view::SurfaceRect{0, 0, logical_width, logical_height}, layers) ||
           deck_busy();
}

std::uint64_t RootViewer::panels_held_work() const {
    if (!kinds_.work) return PersistHost::queued_work(stage_.panels());
    // The tally watches the tabs from its first count on (its first count finds every panel), so
    // a window nobody asks costs the tabs' notes nothing.
    if (!work_tally_) work_tally_ = std::make_unique<WorkTally>(kinds_.work->watch());
    return work_tally_->count(stage_.panels());
}

bool RootViewer::busy() const {
    const dashboard_view::Stage& stage = stage_;
    return stage.wants_frame() || stage.cuts_in_flight() > 0 || deck_busy() || settings_popover_.moving() ||
           stage.owes_record();
}

std::optional<double> RootViewer::settle_end(double clock_ms) const {
    const dashboard::Viewer& viewer = stage_.viewer();
    const dashboard::Blend& transition = viewer.motion.pose_blend;
    std::optional<double> end;
    if (transition.from != transition.to && transition.duration_ms > 0.0 &&
        clock_ms < transition.start_ms + transition.duration_ms)
        end = transition.start_ms + transition.duration_ms;
    const bool panels_animating = std::ranges::any_of(
        viewer.panel_presence, [clock_ms](const dashboard::Blend& presence) { return dashboard::blend_running(presence, clock_ms); });
    // A running fade wants its next frame a display period on, not at once: due now, every turn of
    // the loop would build another frame before the last was shown.
    constexpr double kFramePeriodMs = 1000.0 / 60.0;
    if (panels_animating) end = end ? std::min(*end, clock_ms + kFramePeriodMs) : clock_ms + kFramePeriodMs;
    // A pane's own timed frame: the window is drawn when the soonest falls due.
    if (const std::optional<float> in = stage_.next_panel_frame_in()) {
        const double due = clock_ms + std::max(static_cast<double>(*in), 0.0) * 1000.0;
        end = end ? std::min(*end, due) : due;
    }
    return end;
}

void RootViewer::paint_dialog(ui_frames::Prompt& prompt, DialogTexts& texts, ui_paint::PaintSink& sink,
                              const ui_paint::Rect& stage, ui_paint::FontSystem& fonts) {
    // The viewer's palette, so the question follows the theme as the stage under it does.
    velmar_client::paint_dialog(sink, prompt, texts, stage, stage_.chrome().palette(), fonts);
}

bool RootViewer::paint_browser_window(RootBrowser& browser, ui_paint::FontSystem& fonts, const ui_paint::Rect& window,
                                      float scale, SatelliteFrame& list, const OverlayRecorder& over) {
    if (!browser.window_shown()) {
        list.forget();
        return false;
    }
    const OverlayRecorder layer = [&](ui_paint::PainterSink& sink, const ui_paint::Rect& host) {
        browser.record_window(sink, host, scale);
    };
    return list.paint(fonts, browser.icons(), window.width, window.height, scale, {}, layer, over);
}

void RootViewer::set_overlay_rooms(OverlayRecorder lower, OverlayRecorder upper) {
    settings_layer_->set_rooms(std::move(lower), std::move(upper));
}

std::optional<dashboard_gfx::PublishedFrame> RootViewer::build_frame(std::uint64_t window, std::uint32_t width,
                                                                     std::uint32_t height, float scale, bool force,
                                                                     bool keep_drawing) {
    const float s = scale > 0.0f ? scale : 1.0f;
    frame_scale_ = s;
    const dashboard_view::SurfaceRect area{0, 0, static_cast<float>(width) / s, static_cast<float>(height) / s};
    // Cuts finished on the pool land before the stage records, so this frame shows them.
    const bool pooled = !stage_.settings().cuts_inline;
    if (pooled && stage_.cut_waiting()) stage_.wake_cuts(lines_);
    step_deck(area.width, area.height, s);
    // The pop-over stands on the stage right of the rail and below the top bar.
    const dashboard_view::SurfaceRect stage = dashboard_view::stage_rect_of(area, rail_width(), s);
    settings_host_ = ui_paint::Rect{stage.x, stage.y, stage.width, stage.height};
    dashboard_view::ViewerFrame out = stage_.frame(area, s, lines_);
    if (pooled) {
        VELMAR_ASSERT(cut_pool_ != nullptr, "a viewer whose cuts leave the frame thread has the pool they run on");
        // A first picture that never comes (a hidden window, say) holds the cuts no longer than this.
        constexpr std::chrono::milliseconds kCutHold{500};
        if (cuts_held_since_ && std::chrono::steady_clock::now() - *cuts_held_since_ >= kCutHold) cuts_held_since_.reset();
        if (!cuts_held_since_ || await_cuts_) stage_.dispatch_cuts(*cut_pool_);
        if (await_cuts_) land_awaited_cuts();
    }
    if (!out.recorded.empty()) ++revision_;
    auto scene = std::make_shared<dashboard::Scene>(stage_.scene(out, window, {width, height}, s));
    publish_deck(*scene);
    if (const auto hud = hud_.record(stage_.chrome().palette(), area.width, area.height,
                                     stage_.chrome().footer.band_height(), s, *fonts_))
        scene->label_rasters.push_back(dashboard::LayerRaster{HudStrip::kLayer, hud_handle_.of(hud)});
    // The frame the deck's snapshot is taken of is sent whatever it holds.
    if (!gate_.should_publish(*scene, force || snapshot_ask_)) {
        if (!keep_drawing) return std::nullopt;
        ++repeats_;
    }
    dashboard_gfx::PublishedFrame frame;
    frame.identity = ++identity_;
    frame.size = {width, height};
    frame.scale = s;
    // The stage's tone is the look's: the theme's stage colour, back in sRGB bytes.
    const std::array<float, 4> clear = stage_.clear_colour();
    const ui_paint::Rgba tone = ui_paint::from_linear({clear[0], clear[1], clear[2], 1.0f});
    frame.background = ui_paint::to_word(tone);
    frame.raster_mode = stage_.settings().direct_draw ? 0 : 1;
    // A panel raster never needs more texels than the window shows it at (zoomed into focus):
    // a pooled target larger than that is not worth keeping for a raster that may come back.
    const auto [reserve_width, reserve_height] =
        dashboard::raster_texels(static_cast<float>(width), static_cast<float>(height), 1.0f, ~std::uint32_t{0});
    frame.raster_reserve = {reserve_width, reserve_height};
    frame.legacy_fill = stage_.settings().fill;
    frame.scene = std::move(scene);
    return frame;
}

void RootViewer::land_awaited_cuts() {
    // A cut whose job failed never writes its mailbox; after this long the frame goes on without it.
    constexpr auto kPatience = std::chrono::seconds(20);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    stage_.land_cuts(lines_);
    while (stage_.cuts_in_flight() > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            lines_ << fmt::format("[viewer] {} cut(s) still out after {} s; the frame goes on without them\n",
                                  stage_.cuts_in_flight(), kPatience.count());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stage_.land_cuts(lines_);
    }
}

}  // namespace velmar::velmar_client
