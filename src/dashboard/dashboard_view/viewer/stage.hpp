#pragma once
// The stage of one dashboard window: the open dashboards as panels, each with its records, driven
// once a frame. `frame` sizes the stage, runs the repaint budget, records the panels it chose,
// runs or hands off their cuts, records the docked flat page, and returns the records the renderer
// draws. Cuts handed off run on a worker pool and come back through each panel's mailbox; `land_cuts`
// installs them on the frame thread.
//
//   Stage stage(read_viewer_settings(pool != nullptr), spares, fonts);  // spares: shared with the renderer
//   stage.add_panel(Panel::docked("Sales", factory));
//   ViewerFrame out = stage.frame({0, 0, w, h}, scale, std::cerr);
//   if (pool) stage.dispatch_cuts(*pool);                // off the frame thread
//   ...on the cut wake: stage.wake_cuts(std::cerr);
#include <array>
#include <functional>
#include <limits>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <span>
#include <string_view>
#include <utility>
#include <ostream>
#include <vector>

#include "dashboard/dashboard/budget/frame_budget.hpp"
#include "dashboard/dashboard/records/render_figures.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard/viewer/viewer.hpp"
#include "dashboard/dashboard_view/chrome/chrome.hpp"
#include "dashboard/dashboard_view/chrome/preview_labels.hpp"
#include "dashboard/dashboard_view/lists/list_builders.hpp"
#include "dashboard/dashboard_view/records/caption_record.hpp"
#include "dashboard/dashboard_view/records/flat_draw.hpp"
#include "dashboard/dashboard_view/records/layer_commit.hpp"
#include "dashboard/dashboard_view/records/panel_record.hpp"
#include "dashboard/dashboard_view/viewer/frame_stats.hpp"
#include "dashboard/dashboard_view/viewer/panel.hpp"
#include "dashboard/dashboard_view/viewer/scene_publish.hpp"
#include "dashboard/dashboard_view/viewer/stage_layers.hpp"
#include "dashboard/dashboard_view/viewer/viewer_settings.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::dashboard_view {

struct BudgetInputs;

inline constexpr float kTopBarHeight = 48.0f;
inline constexpr double kSlowRecordMs = 8.0;

// The stage of a window: below the top bar and right of the rail, snapped to whole device pixels.
inline SurfaceRect stage_rect_of(SurfaceRect window, float rail_width, float scale) {
    const auto snapped = [scale](float value) { return std::round(value * scale) / scale; };
    return SurfaceRect{snapped(window.x + rail_width), snapped(window.y + kTopBarHeight),
                       snapped(std::max(window.width - rail_width, 1.0f)),
                       snapped(std::max(std::max(window.height, 1.0f) - kTopBarHeight, 1.0f))};
}

// What one frame hands the renderer.
struct ViewerFrame {
    SurfaceRect stage;
    std::array<std::uint32_t, 2> stage_extent{256, 256};
    SharedRecord flat;                                              // while one dashboard is docked flat
    std::vector<FlatRoundedRect> flat_rects;
    std::vector<std::size_t> recorded;  // panels recorded this frame, in budget order
    std::optional<std::uint64_t> preview;  // the dashboard whose preview was recorded this frame
};

// Why the layers over the stage still move this frame, as their owner stepped them.
struct LayerLive {
    bool browser = false;  // the browser sheet shown on the stage (never while it has a window of its own)
    bool prompt = false;   // the prompt and the dialog over it
    bool modal = false;    // the modal rooms beside the stage's overlay
};

// A browser preview's live dashboard, held in one of at most two slots beside the panels.
struct GhostRecord {
    std::uint64_t dashboard = 0;
    std::unique_ptr<DashSurface> surface;
    bool dirty = true;
    bool planned = false;  // a preview job has recorded it
    bool stale = false;    // its preview is to be recorded again
    std::uint64_t job = 0;
    std::uint32_t waited = 0;
    bool animating = false;
};
struct GhostPanel {
    PanelKit kit;
    std::optional<GhostRecord> record;  // none: a free slot
    // The last preview job: what it cost and the raster area (texels) it was made for.
    double record_ms = 0.0;
    double record_texels = 1.0;
};

// One entry of `Stage::surfaces`: a panel of the stage or one of its preview slots, with its id.
struct StageSurface {
    std::uint64_t id = 0;         // the panel's id; for a slot, the dashboard it previews (0: a free slot)
    Panel* panel = nullptr;       // set for a panel
    GhostPanel* slot = nullptr;   // set for a preview slot
    // What the visitor visits: none for a free slot, or a slot whose surface is lent out.
    DashSurface* surface() const;
};

// One raster request a preview page whose job has run, in slot order, of 1536 x 960 x `scale`
// texels (saturated); `handles` (one a slot, the stage's) hold the pages' references for the scene.
std::vector<dashboard::ItemRaster> preview_requests(std::span<const GhostPanel> previews,
                                                    std::span<RecordHandle> handles, float scale);

// The browser's preview as shown: the dashboard it previews (its ghost's key), none while the
// selected row's preview is no layout yet (loading, unavailable), and the preview's width in
// logical pixels.
struct BrowserPreview {
    std::optional<std::uint64_t> dashboard;
    float width = 0.0f;
};

// One line of the record census: a panel's caption (or "<flat>" for the flat record) and the
// lengths of its recorded lists, none while nothing was recorded.
struct CensusEntry {
    std::string name;
    struct Counts {
        std::size_t glyphs = 0, rects = 0, opaque = 0, quads = 0;
    };
    std::optional<Counts> counts;
};

// A pane taken out of a docked dashboard to open in a window of its own.
struct PoppedPane {
    std::uint64_t panel_id = 0;  // the panel it came from
    PaneHome home;               // where it sat in that dashboard's split tree
    std::optional<std::string> title;
    std::unique_ptr<docking::DockPanel> pane;
};

// The renderer's account of one panel's raster (for a ghost, `id` is the dashboard id).
struct RasterReport {
    std::uint64_t id = 0;
    std::array<std::uint32_t, 2> raster{0, 0};
    std::array<std::uint32_t, 2> target{0, 0};
    float cost_ms = 0.0f;
    bool up_to_date = false;
    bool retarget = false;
};
struct RenderReport {
    bool host_requests = false;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> content_requests;
    std::vector<RasterReport> panels;
    std::vector<RasterReport> ghosts;
    std::uint8_t layout = 0;
    std::uint64_t live_kits = 0;         // the renderer's panel kits and textures still pending,
    std::uint64_t pending_textures = 0;  // for the periodic diagnostics
};

class Stage {
public:
    Stage(ViewerSettings settings, std::shared_ptr<RetainedPool> pool, ui_paint::FontSystem& fonts);
    // A stage at the application's sizes showing one empty docked panel per name, in order, each
    // surface made through `surface_host`; without a pool the stage keeps its own spares.
    Stage(ui_paint::FontSystem& fonts, std::span<const std::string> names, const dashboard::ViewerMetrics& metrics,
          const docking::PanelFactory& surface_host, ViewerSettings settings = {},
          std::shared_ptr<RetainedPool> pool = nullptr);

    // The text context measures the new panel's title and caption.
    std::size_t add_panel(ui_paint::FontSystem& fonts, Panel panel);
    // The removed panel, handed back to the caller (another window may take it); none for an
    // index past the last panel.
    std::optional<Panel> remove_panel(std::size_t index);

    // Once a frame, after `advance`: `window` in logical pixels, `scale` physical pixels per logical
    // one; diagnostics go to `lines` (standard error in the application).
    ViewerFrame frame(SurfaceRect window, float scale, std::ostream& lines);
    // The stage rectangle of the last frame: the prompt, the browser sheet and the overlay are
    // laid out over it, so the pointer meets them there.
    const SurfaceRect& stage_rect() const { return ring_view_; }
    // The scene the renderer draws for this frame; pass it through a SceneChangeTest before
    // publishing, so an unchanged stage publishes nothing.
    dashboard::Scene scene(const ViewerFrame& frame, std::uint64_t render_host, std::array<std::uint32_t, 2> physical,
                           float scale);
    // Selection: the zoom toward panel `index` runs |1 - blend| x 0.45 s and ends with the
    // dashboard docked flat; escaping zooms back out to the ring (false with nothing selected);
    // stepping hands the flat view to the neighbour `step` panels on (false unless flat).
    void select_panel(std::size_t index);
    bool escape_selected(ui_paint::FontSystem& fonts);
    // Where the panel last stepped out of stands now; none once it is gone. Escape with nothing
    // selected goes back into it.
    std::optional<std::size_t> escape_target_index() const;
    // Docks panel `index` at once, without the zoom (an opened, restored or landed dashboard).
    void focus_panel(std::size_t index);
    // Switches the docked view to panel `index` with the 250 ms transfer; false when the view is
    // not flat, the index is out of range or already selected.
    bool transfer_to_panel(std::size_t index, ui_paint::FontSystem& fonts);
    // The neighbouring panel by `step` (-1 or +1), wrapping; nothing with fewer than two panels.
    bool step_flat(std::int32_t step, ui_paint::FontSystem& fonts);
    bool is_flat() const { return viewer_.is_flat(viewer_.now_ms()); }
    // Freezes the stage's time or lets it run again; on resume
    // every animation still running when time stopped starts later by the time it stood still,
    // so it goes on from where it stood.
    void set_paused(bool on);
    bool paused() const { return viewer_.paused; }
    // Some panel's tab still waits for its content; false while paused.
    bool content_owed() const;
    // Docked flat with no switch running.
    bool is_docked() const {
        return viewer_.view_mode(viewer_.now_ms()) == dashboard::kModeDocked;
    }
    // Labels each pane of the dashboard shown flat with its path in the layout ("a" the first
    // child of a split, "b" the second), over the page.
    void set_pane_overlay_on(bool shown);
    bool pane_overlay_on() const { return pane_overlay_on_; }
    // Stands the camera at once at the distance that shows the whole ring on a stage of that size
    // (logical pixels, as `frame` returns it), within the camera's limits. The first advance that
    // sees a stage does it; later the camera keeps its zoom relative to the fit.
    void fit_camera(SurfaceRect stage);
    // Frames the whole ring again on the stage last drawn, level (the Home key, a double click):
    // panels and camera glide there for 440 ms. Nothing while a dashboard is shown flat.
    void fit_all();
    // The distance that shows the whole ring, within the camera's limits (the grid's fit as is).
    float fitted_distance() const;
    // The camera triple now: distance and pitch gliding from where a re-pose began toward
    // `distance` and `pitch`, the yaw where the ring's spin has it.
    dashboard::CameraRig camera_now() const;
    // The ring's camera for the triple now, over the stage with the top bar inside it.
    dashboard::Camera camera() const;
    dashboard::Mat4 view_matrix() const { return camera().view; }
    // The ring's radius and curvature (1 curved, 0 flat) now, gliding while a re-pose runs.
    float ring_radius() const;
    float curvature() const;
    dashboard::ArrangementMetrics arrangement_metrics(SurfaceRect stage) const;
    // The stage's ten keyed layers; 1 (the ring) and 2 (the flat view) come from the scene itself.
    static constexpr std::uint8_t kLayerCount = 10;
    static constexpr std::uint8_t kLabelLayer = 4;  // the minimap and, over everything below it, the fade-in veil
    PaintedLayer& layer(std::uint8_t key) { return layers_[key]; }
    // The scale of the browser's preview rasters (0.5 to 1 in eighths), settled by `frame` once
    // the preview's width has asked for the same scale 30 frames running.
    float preview_scale = 0.5f;
    // The browser's preview as shown now; none while the browser or its preview is not shown.
    void set_browser_preview(std::optional<BrowserPreview> preview) { browser_preview_ = preview; }
    // At the last frame: the shown preview still waited for its record, or its scale was settling.
    bool preview_pending() const { return preview_pending_; }
    // Now: the shown preview's slot is not recorded yet or went stale, or, while the preview is
    // shown, its scale is still settling. The application hands the preview only while the
    // browser is open and lays one out, so without it nothing is pending.
    bool browser_has_pending() const;

    // The per-frame step before `frame`: ends finished motion, re-bases the ring's spin, keeps the
    // stillness timers, ticks the panels' surfaces and reports finished closings. True while the
    // stage needs another frame without input. `scale` is the window's scale factor; the hit
    // tests read it until the next advance.
    // `layers` are the reasons of the layers the application steps over the stage (its browser
    // sheet, its prompt and dialog, its modal rooms); the stage steps its own overlay, counts every
    // reason's mark in one order and answers for all of them.
    bool advance(float dt, float scale, SurfaceRect window, LayerLive layers = {});
    // The same at the scale of the last frame (before the first one, of the last advance).
    bool advance(float dt, SurfaceRect window) {
        return advance(dt, chrome_scale_ > 0.0f ? chrome_scale_ : advance_scale_, window);
    }
    // Every panel surface counts as active, none as background.
    bool panes_all_active = false;
    // Each label on the ring carries its close cell beside its text.
    bool panel_headers = true;
    // The first time-driven channel of the stage still moving at `now` ("spin", "presence", ...).
    std::optional<std::string_view> live_channel(double now) const;
    // Panels whose closing fade has finished, oldest first; each reported once.
    std::optional<std::uint64_t> take_closed_panel();
    // Starts the closing fade of the panel with that id (250 ms from full presence); the panel is
    // reported by take_closed_panel once it ends. Nothing for an id no panel has.
    void close_panel(std::uint64_t id);

    // A panel the pointer drags in the grid: its id, the slot it would drop into now, and where
    // on the panel it was taken (world units from its centre).
    struct PanelDrag {
        std::uint64_t id = 0;
        std::size_t drop_slot = 0;
        std::array<float, 2> grab{0, 0};
    };
    const std::optional<PanelDrag>& pressed_panel() const { return pressed_panel_; }
    // Where panel `index` stands in the arrangement, with the slots shifted while a panel is
    // dragged as if it already stood at its drop slot.
    std::size_t drag_slot(std::size_t index) const;
    // The arrangement's pose for panel `index` at its slot, shifted as `drag_slot` gives.
    dashboard::Pose slot_pose(std::size_t index) const;
    // Where panel `index` stands now: floating under the pointer while dragged, gliding while a
    // re-pose runs, else its slot.
    dashboard::Pose panel_pose(std::size_t index) const { return panel_pose(index, viewer_.now_ms()); }
    // The same at the viewer's time `now`, for a pass over every panel that reads the clock once.
    dashboard::Pose panel_pose(std::size_t index, double now) const;
    // Every panel's `panel_pose` at `now`, in panel order: the ring's metrics and the glide are
    // worked out once for the pass rather than once a panel.
    std::vector<dashboard::Pose> panel_poses(double now) const;
    // The ring slot nearest the pointer on the plane z = 0, and whether it is within reach.
    std::pair<bool, std::size_t> nearest_slot(float x, float y) const;
    // The pointer's ray through the ring's camera as it stands now: origin and unit direction.
    dashboard::Ray pointer_ray(float x, float y) const;
    // Where the pointer's ray meets the plane at depth `z`; none when it runs parallel or away.
    std::optional<dashboard::Vec3> pointer_on_plane(float x, float y, float z) const;
    // Turning the ring by hand: the angle is set outright and any spin left decays from its speed,
    // which is returned.
    float spin_to(float angle, double now);
    // A camera glide under way starts from the orbit and pitch as they are now.
    void anchor_camera_move();
    // Moves panel `from` to `to` (the rest close up), carrying selection, hover and zoom target
    // along; every panel glides to its new place. Out-of-range or equal indices do nothing.
    void move_panel(std::size_t from, std::size_t to);
    // Ends a drag where it stands, the panel gliding back into its slot; false without one.
    bool finish_panel_drag();
    // Escape's middle step: ends a panel drag, else the input the selected dashboard's surface
    // holds (a pane or splitter drag, a carry: dropped where it points); the dashboard stays
    // docked. False when nothing was in progress, and Escape goes on to step out of the panel.
    bool finish_input(ui_paint::FontSystem& fonts);
    // As finish_input, but the surface's gesture is undone: a dragged pane goes back, a carried
    // one waits as the surface's cargo.
    bool cancel_input(ui_paint::FontSystem& fonts);
    // The spotlight of the docked dashboard (one pane at a time across all panels): moves it by
    // `step` panes of the selected dashboard (from none: the first, or the last for a negative
    // step); answers whether it landed and on which pane.
    std::pair<bool, PanelId> cycle_focus(std::int32_t step);
    // Puts that pane of that panel in the spotlight, clearing every other; false without the panel.
    bool focus_pane(std::uint64_t panel, PanelId pane);
    // No panel keeps a pane in the spotlight; true when one did.
    bool clear_focus();
    // The first panel, in panel order, whose surface holds a focused pane, with that pane: Escape
    // lets that focus go before it steps out of anything else.
    std::optional<std::pair<std::uint64_t, PanelId>> first_escape_target() const;
    // Replaces the arrangement; the camera keeps its zoom relative to the new fit and panels and
    // camera glide to their new places.
    void set_layout_mode(std::unique_ptr<dashboard::Arrangement> arrangement);
    // A freshly opened window's fade-in: a veil of the stage's colour over the stage, opaque until
    // the window's first picture is on screen (`window_shown`), then lifting off in 250 ms
    // (smoothstep). Started again, it restarts from the opaque veil.
    void start_fade_in();
    // The window's picture reached the screen: a veil held opaque starts lifting now (a fade timed
    // from before the first picture would be partly over by the time it is seen). True when it
    // did: the window owes the frames of the fade.
    bool window_shown();
    // The window is opening: its veil stands or is lifting, and after that until a frame's
    // records leave no panel's content owed and no cut pending (kFirstContentMs at most from the
    // first picture): the data views' first rows often come after the fade.
    bool opening() const { return fade_in_held_ || viewer_.motion.birth.present() || first_content_from_.has_value(); }
    // Where everything stands now, for a glide that starts later: every panel's pose (by id), the
    // ring's radius, and the ghost pane's pose while it stands on the ring.
    struct ReposeSnapshot {
        std::vector<PoseSnapshot> poses;
        float radius = 1.0f;
        std::optional<dashboard::Pose> ghost;
    };
    ReposeSnapshot repose_snapshot() const;
    // Starts the 440 ms glide of every panel and the camera from that state (distance, yaw,
    // pitch), replacing one under way. Nothing on a stage without room, nor when no panel stood
    // anywhere and the camera already is where it aims.
    void begin_repose(std::vector<PoseSnapshot> poses, float radius, dashboard::CameraRig camera, float curvature,
                      std::optional<dashboard::Pose> ghost);
    // After the ring's layout changed from a fit of `old_fit`: the camera keeps its distance
    // relative to the new fit within the limits (the grid takes its fit). Nothing on a stage not
    // yet framed.
    void rescale_distance(float old_fit);

    // The chrome's one-shot requests, left set by a release until the application takes (and
    // clears) them: the user's avatar and the back button clicked, the rail entry released on, the
    // footer item hit, and the top bar's caption button released on.
    bool avatar_clicked = false;
    bool back_clicked = false;
    std::optional<std::size_t> released_chrome;
    std::optional<std::size_t> chrome_hit;
    std::optional<std::size_t> top_button_released;

    // Input state the advance reads (the input handlers keep it).
    bool pointer_down = false;
    std::uint64_t pointer_phase = 3;  // 0 turning the ring, 1 on a grid panel, 2 in the docked page, 3 released
    std::optional<std::size_t> hovered_panel;
    bool caption_hovered = false;  // the pointer is on the hovered panel's shown label
    bool name_labels = true;   // a hovered panel shows its label cell; published with the scene
    bool captions_on = false;  // the ring's caption labels show under every panel, not only the hovered one

    // The primary pointer, in the window's logical pixels. A press and release less than five
    // pixels apart is a click: on a ring panel it selects it, beside the docked page it steps back
    // to the ring, twice on empty stage within 0.4 s it frames the whole ring again; a press inside the docked page belongs to the page until its release. A drag
    // from empty stage turns the ring. `pointer_moved` is true when the hover changed.
    // `scale` is the window's device pixels a logical one: the docked page and the labels' close
    // cells are found where that scale draws them.
    void press(float x, float y, float scale, std::uint32_t modifiers, ui_paint::FontSystem& fonts);
    // A press with no modifier keys, as a scripted run gives one at a computed point.
    void press_primary(float x, float y, float scale, ui_paint::FontSystem& fonts) { press(x, y, scale, 0, fonts); }
    // Released where the pointer last moved to.
    void release(ui_paint::FontSystem& fonts, float scale);
    bool pointer_moved(float x, float y, ui_paint::FontSystem& fonts);
    // Wheel lines, positive toward the ring; docked, the page scrolls instead.
    void on_wheel(float delta, bool modifier);
    // Sideways wheel lines, positive to the right: only a docked page's pane scrolls with them.
    void wheel_sideways(float lines);
    // The panel under the point: a shown label first, then the ring, nearest first; off both, the
    // hovered panel while its label still holds the hover. None while the stage has not been framed.
    std::optional<std::size_t> hit_panel(float x, float y) const;
    // The nearest panel quad under the point, its label and hover aside; a closing panel is never
    // picked, and of two at the same distance the earlier wins. None while the stage has not been framed.
    std::optional<std::size_t> ring_pick(float x, float y) const;
    // One repaint-budget entry a panel kit, in kit order, at the camera and poses of now; the
    // frame driver passes `flat_or_paused` while the view is docked flat or paused, and then
    // every entry is hidden (the flat page is recorded apart).
    std::vector<dashboard::BudgetEntry> budget_entries(bool flat_or_paused) const;
    // The same from the panels' poses at `now`, as `panel_poses` gives them.
    std::vector<dashboard::BudgetEntry> budget_entries(bool flat_or_paused, std::span<const dashboard::Pose> poses,
                                                       double now) const;
    // Deep zoom lets the camera come closer than the fit; turning it off backs the cylinder's
    // camera out to 3 again. Either way the camera counts as settled at once.
    void set_deep_zoom(bool on);
    // While deep zoom is on, the panel nearest the camera once it is close (3.4 to enter, 4 to
    // stay); none in the grid.
    std::optional<std::size_t> deep_zoom_target() const;
    // Flattens or bends the ring over 0.7 s a unit, from wherever the curve stands; not in the grid.
    void toggle_curve();
    // The camera's distance limits for the current panels: closest, then farthest.
    std::pair<float, float> distance_limits() const;
    // The farthest the camera goes: a quarter past the fit, and always 0.1 beyond the closest.
    float far_distance() const;
    // `fitted_distance` for a stage of these metrics (one not drawn yet).
    float fitted_distance(const dashboard::ArrangementMetrics& metrics) const;

    // The planned cut of every panel, taken out and stamped with the hand-off time.
    std::vector<CutJob> take_cut_jobs();
    // Hands every planned cut to the pool, ahead of queued work, one lane a panel ("cut:<id>",
    // a newer cut replacing a queued older one). A cut that finds its panel's mailbox empty wakes
    // the frame thread through the cut waker when one is set (else the pool's wake hook), and the
    // wake's handler lands it (wake_cuts).
    void dispatch_cuts(ui_shell::WorkerPool& pool);
    void set_cut_waker(std::function<void()> wake) { cut_waker_ = std::move(wake); }
    std::uint64_t land_cuts(std::ostream& lines);
    std::uint64_t cuts_in_flight() const;
    // Whether some panel's mailbox holds a finished cut.
    bool cut_waiting() const;
    // The application's cut wake: lands what finished; returns the number of wakes so far.
    std::uint64_t wake_cuts(std::ostream& lines);

    // Browser previews: keep only these dashboards' ghosts (an empty list empties the pool), and
    // install a new one (none drops every ghost).
    void retain_ghosts(std::span<const std::uint64_t> dashboards);
    void install_ghost(ui_paint::FontSystem& fonts, std::optional<GhostRecord> record);
    const std::vector<GhostPanel>& ghost_panels() const { return ghost_panels_; }
    std::vector<GhostPanel>& ghost_panels() { return ghost_panels_; }
    // Every panel in panel order, then every preview slot in slot order: the persistence host's
    // turn visits them all (the previews' data-view tabs are served as the panels' are). The
    // entries point into the stage: valid until a panel or a slot is added or removed.
    std::vector<StageSurface> surfaces();

    // Takes the renderer's report of the previous frame; returns its host layout byte.
    std::uint8_t apply_render_report(const RenderReport& report);
    bool take_damage() { return std::exchange(damage_pending_, false); }
    // Content requests in ascending order without repeats; taken once.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> take_content_requests();
    // Whether the stage still moves without input. A resting panel (see `Panel::Rest`) stood still
    // at its last tick and is not asked again.
    bool wants_frame() const;
    // Seconds until the soonest timed frame a panel's surface asked for; none while no panel keeps
    // one. A resting panel answers from its last tick, less the time since.
    std::optional<float> next_panel_frame_in() const;
    // A changed panel whose record is owed now: the docked panel's page, or a shown panel the
    // budget serves (still glass, or facing the eye). One the ring has turned away, or one out of
    // view, waits until it faces the eye or shows again.
    bool owes_record() const;

    // ---- the stage's own layers, asked before the ring and the chrome (stage_layers.cpp)
    // The prompt and the browser sheet; each may be absent. They must outlive the stage.
    void set_layers(StageLayers layers) { layers_over_ = layers; }
    const StageLayers& layers() const { return layers_over_; }
    // The application's overlay, kept until the next one replaces it (none removes it).
    void set_overlay(std::unique_ptr<Overlay> overlay) {
        overlay_.reset();
        overlay_ = std::move(overlay);
    }
    Overlay* overlay() const { return overlay_.get(); }
    // The point belongs to one of the stage's layers (an open prompt or overlay, the browser sheet
    // under it) or to the user's avatar: a wheel turn or a secondary press there is not the stage's.
    bool own_layer_at(float x, float y) const;
    // The application's overlay (a room over the stage) is present and open: the wheel's zoom
    // modifier is Shift then, Ctrl otherwise.
    bool overlay_open() const { return overlay_ && overlay_->is_open(); }
    // The stage's layers need frames of their own: the browser sheet shows on the stage or the
    // prompt is open, else the overlay is still moving.
    bool layers_animating() const;
    // The cursor the open prompt, else the open overlay, else the shown browser sheet asks for:
    // a `StageCursor` as its byte, or `kNoCursorWish`.
    std::uint8_t layer_cursor(float x, float y) const;
    // The top bar's free band: on none of its buttons and, on the ring, on no hovered panel's label;
    // a secondary press there is a press on the window's title.
    bool top_bar_free_at(float x, float y) const;
    // The top bar's buttons and the back button, asked by a press before the stage and by the
    // release that follows it. Nothing of them answers under an open prompt or overlay or where
    // the browser sheet covers the point. A back button's click sets `back_clicked`.
    bool press_top_buttons(float x, float y);
    std::optional<std::size_t> release_top_buttons(float x, float y);
    bool press_back(float x, float y);
    bool release_back(float x, float y);
    // The enabled rail entry under the point (its index in the rail), none without a rail.
    std::optional<std::size_t> rail_hit(float x, float y) const;
    // A secondary press for the docked dashboard: only on its stage rectangle while it is shown flat.
    bool secondary_press(float x, float y, float scale, ui_paint::FontSystem& fonts);
    // A pane carried in from another window, offered to the docked dashboard at the point; given
    // back unless the dashboard took it (the drag then goes on inside it).
    std::unique_ptr<docking::DockPanel> accept_carry(float x, float y, std::unique_ptr<docking::DockPanel> carried);
    // What the pointer drags out of the docked dashboard, with the panel it came from.
    std::optional<std::pair<std::uint64_t, docking::TakenCarry>> take_drag_out(ui_paint::FontSystem& fonts);
    // Steps the drop choice of the pane the docked dashboard carries (a moved drag) by `step`;
    // true when there was one to step. Without one the wheel's leftover fraction is dropped.
    bool nudge_gesture(std::int32_t step);
    bool surface_engaged() const;
    float wheel_remainder = 0.0f;  // the part of a wheel turn not yet spent as a nudge
    // A pane some panel marked for a window of its own, taken out of its dashboard; panels in order.
    std::optional<PoppedPane> take_popped_pane();
    // Gives a popped pane back to the panel it came from; the pane comes back when that panel is
    // gone or would not place it (the caller then offers it elsewhere).
    std::unique_ptr<docking::DockPanel> return_pane(std::uint64_t panel_id, std::unique_ptr<docking::DockPanel> pane,
                                                    const PaneHome& home, ui_paint::FontSystem& fonts);
    // A key for the docked dashboard (its focused pane or its dock); true when it took it.
    bool key_to_docked(const docking::KeyEvent& key, ui_paint::FontSystem& fonts);
    // Hands a tab's content back to tab `tab` of the panel with id `panel_id`, which then draws
    // again; the content comes back when no such panel or tab takes it.
    std::unique_ptr<docking::DockPanel> offer_to_panel(std::uint64_t panel_id, PanelId tab,
                                                       std::unique_ptr<docking::DockPanel> content,
                                                       ui_paint::FontSystem& fonts);
    // The ghost pane: one more slot after the last panel that offers a new dashboard. Setting it
    // glides the ring to make room (or close it) as adding a panel would.
    void set_ghost_on_ring(bool on);
    bool ghost_on_ring() const { return ghost_on_ring_; }
    // Where the ghost pane stands now; none while it is off the ring.
    std::optional<dashboard::Pose> ghost_pose() const;
    // The pointer is on the ghost pane (with its top band) and no panel stands in front of it.
    bool ghost_hit(float x, float y) const;
    bool ghost_hovered() const { return ghost_hovered_; }
    // A click on the ghost pane asks the application for a new dashboard; taken once.
    bool take_ghost_click() { return std::exchange(ghost_clicked_, false); }
    // The layout thumbnail's opacity while a pane is dragged in the docked dashboard (layer 4).
    float minimap_fade() const { return minimap_fade_; }

    // ---- the chrome around the stage: rail, top bar, footer and tooltips
    Chrome& chrome() { return chrome_; }
    const Chrome& chrome() const { return chrome_; }
    // What the chrome sees of the stage now, for the window last framed or advanced.
    ChromeView chrome_view(float scale) const;
    // The chrome pass: the rail, the top bar and the footer into the chrome's base and overlay
    // layers, for a window of `width` x `height` logical pixels at `scale`, with `selected` docked
    // flat when `flat_selected`; how many of the two were published anew.
    std::uint32_t paint_chrome(ui_paint::FontSystem& fonts, float scale, float width, float height, bool flat_selected,
                               std::optional<std::size_t> selected, float footer_opacity) {
        ChromeView view = chrome_view(scale);
        view.window.width = width;
        view.window.height = height;
        view.flat_selected = flat_selected;
        view.selected = selected;
        return chrome_.paint(view, layers_[0], layers_[3], fonts, footer_opacity);
    }
    // The top bar's clock columns, divider and free edge at `scale`, from the stage as it stands.
    TopBarLayout top_bar_layout(float scale) const { return chrome_.top_bar_layout(chrome_view(scale), scale); }
    // The chrome is painted again at the next frame (a setter changed what it shows).
    void mark_chrome_dirty() { chrome_dirty_ = true; }
    // The top bar's connection line, the signed-in user and the visit banner; a change redraws
    // the chrome. The status and the visit answer whether they changed.
    bool set_status(std::optional<StatusLine> status);
    void set_identity(std::string user_id, std::string user_name);
    bool set_visit(std::optional<VisitInfo> visit);
    // The theme (index modulo 3): the chrome's palette and the stage's clear colour.
    void set_theme(std::uint64_t index);
    // The cell takes the theme index now and at every later set_theme (the cell held before is let go).
    void set_theme_cell(std::shared_ptr<std::uint64_t> cell);
    std::array<float, 4> clear_colour() const;
    // The application's sizes: adopted whole when any of the 42 differs; every text the chrome
    // measured and every title pill is measured again.
    void set_metrics(const dashboard::ViewerMetrics& metrics, ui_paint::FontSystem& fonts);
    // The stage below the top bar and right of the rail, edges on device pixels.
    SurfaceRect stage_rect(float scale) const;
    // Forgets hover and press (the pointer left the window); true when what shows changed.
    bool pointer_left(ui_paint::FontSystem& fonts);
    // As pointer_left, and a press still held ends (the window lost the keyboard focus).
    bool focus_lost(ui_paint::FontSystem& fonts);
    // A panel's persistence status: its preview label says it (shaped with `fonts`) and the
    // docked title's pill shows it. False when the index is no panel's or the status is the one
    // it has.
    bool set_panel_status(std::size_t index, std::optional<PanelStatus> status, ui_paint::FontSystem& fonts);
    // A new caption for the panel (a rename, Save As): its header, its label on the ring and its
    // band follow at the next frame; false when it already had it.
    bool set_caption(std::size_t index, std::string caption);
    // Measures every text again with `fonts` after the look or the interface size changed.
    void restyle_text(ui_paint::FontSystem& fonts);
    // The top bar's market clocks: false (and the list dropped) when it equals the one shown,
    // entry by entry; otherwise the clocks' widths and the tooltip are measured again.
    bool set_market_clocks(std::vector<MarketClock> clocks);
    // The user directory's broadcast: a photo of avatar `hash` reached the renderer at the
    // delivery's pixel size, or every size of it was let go of. The chrome draws the photo over
    // the avatar's tint while one is delivered at the size it paints, else the initials.
    void photo_delivered(std::uint64_t hash, const PhotoDelivery& delivery);
    void photo_evicted(std::uint64_t hash);
    // Cursor wishes of the docked dashboard: over its split handles (the axis), and over its
    // content; none unless a panel is selected and shown flat (and the content's only on the page).
    std::optional<std::uint8_t> surface_chrome_cursor(float x, float y) const;
    std::optional<std::uint8_t> content_cursor(float x, float y) const;
    // A press there moves the window: the rail's top corner, or the top bar while docked or paused.
    bool window_drag_area_at(float x, float y) const;
    // The top bar's slot the application lays its own strip in: height, inset, title size, title
    // line height and the room from 16 pixels left of the bar's content limit to the stage's end.
    // The chrome's texts are measured first, so the room counts the clocks as they will be drawn.
    std::array<float, 5> top_bar_slot();
    // Whether the top bar shows the clock strip: clocks are set and its layout keeps them.
    bool clocks_shown() const { return chrome_.clocks_shown(chrome_view(1.0f)); }
    // Where the rail stands its entries now, as the pointer finds them.
    RailLayout rail_layout() const { return chrome_.rail_layout(chrome_view(advance_scale())); }
    // Whether rail entry `index` answers the pointer now (by its kind, the pause, the selection,
    // the flat view and the active entry): the chrome paints and hovers it by the same answer. An
    // index past the rail's entries is a broken invariant.
    bool rail_entry_enabled(std::size_t index) const {
        return chrome_.rail_entry_enabled(chrome_view(advance_scale()), index);
    }
    // The top bar's caption button `index`, for what it opens to anchor at; none past the last.
    std::optional<SurfaceRect> caption_button_rect(std::size_t index) const;
    // Hands every docked surface (panels and previews) the look of the palette and sizes; all
    // of them record again.
    void apply_look();
    // The pop-out button's icon of this viewer's panels ("house" in a dashboard window of its own).
    std::string popout_icon = "arrow-square-out";
    // One caption label a panel, in panel order.
    const PreviewLabels& preview_labels() const { return preview_labels_; }
    PreviewLabels& preview_labels() { return preview_labels_; }
    // Where panel `index`'s caption label stands on screen through `camera` (its close cell is the badge).
    dashboard::LabelPlacement label_geometry(const dashboard::Camera& camera, std::size_t index, float scale) const;
    // The same through the camera now at the scale the stage's input reads, as the pointer finds the label.
    dashboard::LabelPlacement label_rect(std::size_t index) const {
        return label_geometry(camera(), index, advance_scale());
    }
    // The scale factor given to the last advance, which the pointer reads; 1 before the first
    // (and while a window reports no usable one).
    float advance_scale() const { return advance_scale_ > 0.0f ? advance_scale_ : 1.0f; }
    // The hovered panel's close cell under the point (grown by 4 px), as that panel's id; none
    // while its label is not lit, with a selection, or while it closes.
    std::optional<std::uint64_t> label_close_hit(float x, float y, float scale) const;
    // Whether (x, y) lies on the hovered panel's label while the label is shown (edges included).
    bool caption_hit(float x, float y, float scale) const;
    // Whether the pointer is still on a shown label or on the band below it down to its panel,
    // grown by 4 pixels; false while the label's emphasis is at 0.05 or below.
    bool label_hover_hold(std::size_t index, float x, float y) const;
    // On the ring's stage below the top bar, on no panel quad and off the ghost pane (a secondary
    // press there opens the workspace menu); false while paused or with a panel selected.
    bool on_empty_stage(float x, float y) const;

    dashboard::Viewer& viewer() { return viewer_; }
    const dashboard::Viewer& viewer() const { return viewer_; }
    std::vector<Panel>& panels() { return panels_; }
    const std::vector<Panel>& panels() const { return panels_; }
    std::vector<PanelKit>& panel_kits() { return panel_kits_; }
    // Each panel's recorded content in panel order, then the flat record as "<flat>".
    std::vector<CensusEntry> record_census() const;
    const ViewerSettings& settings() const { return settings_; }
    // The switches the stage was not built with, taken before its first frame.
    void set_settings(const ViewerSettings& settings);
    // The spare records shared with the renderer.
    const std::shared_ptr<RetainedPool>& record_pool() const { return pool_; }
    // The counters of the periodic diagnostics lines; the application adds the renderer's
    // figures since it last took them before each frame.
    const FrameStats& frame_stats() const { return frame_stats_; }
    FrameStats& frame_stats() { return frame_stats_; }
    // Records made fresh because no spare was at hand: the panels', the flat page's, the
    // previews' and the keyed layers'.
    std::uint32_t misses() const;
    // The renderer can show a flat record; off until the application has asked it.
    bool flat_records = false;
    // The renderer's capabilities: its largest raster side (at least 1024) and flat records.
    void set_texture_cap(std::uint32_t cap, bool flat) {
        texture_cap_ = std::max<std::uint32_t>(cap, 1024);
        flat_records = flat;
    }

private:
    // Leaves what a release on the chrome clicked in its one-shot request.
    void note_chrome_click(const ChromeClick& click);
    bool end_input(bool cancel, ui_paint::FontSystem& fonts);
    bool advance_paused(float dt, LayerLive layers);
    // The dock look of the current palette and metrics to every surface, each marked dirty.
    void give_dock_look();
    // The frame driver hides every budget entry while the view is docked flat or paused.
    bool budget_hidden(double now) const;
    // Whether the budget still has work after this frame's records and landed cuts: `budget` as
    // the frame planned from, each changed panel's entry made again.
    bool budget_has_work(std::span<const dashboard::BudgetEntry> budget, std::span<const std::size_t> recorded,
                         bool flat_or_paused, std::span<const dashboard::Pose> poses, double now);
    // What every budget entry is made with at the viewer's time `now`.
    BudgetInputs budget_inputs(bool flat_or_paused, double now) const;
    void record_chosen(std::span<const std::size_t> chosen, float scale, ViewerFrame& out, std::ostream& lines);
    void record_flat(double now, float scale, ViewerFrame& out, std::ostream& lines);
    // The preview job of this frame, when the shown preview's ghost owes a record.
    struct PreviewJob {
        GhostPanel* ghost = nullptr;
        double cost_ms = 0.0;
        bool ready = false;
    };
    void settle_preview_scale(float scale);
    PreviewJob preview_job();
    void run_preview_job(PreviewJob job, bool reserved, double spent_ms, ViewerFrame& out, std::ostream& lines);
    void periodic_lines(double now, std::ostream& lines);
    // First pictures (stage_first_pictures.cpp): a line each time the shown, facing panels with no
    // picture yet run out or come back, with how many of them are legible and how many face the eye.
    void note_first_pictures(std::span<const dashboard::BudgetEntry> budget, std::ostream& lines);
    // While the ring stands at rest and no cut is still out, records further first pictures after
    // the budget's few, nearest first, until this frame's records have taken `allowance_ms`; returns
    // their expected repaint cost, for what the frame has spent.
    double record_first_pictures(std::span<const dashboard::BudgetEntry> budget, float allowance_ms, double now,
                                 float scale, ViewerFrame& out, std::ostream& lines);
    // No turn, glide, zoom or selection, no panel under the pointer, the camera unmoved and the
    // pointer up for a while.
    bool ring_at_rest(double now) const;
    std::array<std::size_t, 2> pictures_owed_{0, 0};  // legible, facing: as the last line gave them

    ViewerSettings settings_;
    std::shared_ptr<RetainedPool> pool_;
    ui_paint::FontSystem& fonts_;
    dashboard::Viewer viewer_;
    std::vector<Panel> panels_;
    std::vector<PanelKit> panel_kits_;
    std::function<void()> cut_waker_;  // the viewer's wake for a finished cut; none: the pool's
    std::uint32_t misses_ = 0;
    std::array<float, 2> stage_size_{0, 0};
    std::array<std::uint32_t, 2> stage_extent_{256, 256};
    std::uint32_t texture_cap_ = 8192;

    struct FlatRecord {
        std::uint64_t panel = 0;
        SurfaceRect rect;
        float scale = 0.0f;
    };
    std::optional<FlatRecord> flat_record_;

    // Advance state.
    float elapsed_s_ = 0.0f;
    std::array<float, 2> ring_size_{0, 0};
    bool stage_seen_ = false;
    bool stage_resized_ = false;  // the ring area changed in the current advance
    bool last_live_ = false;      // what the last advance returned
    std::array<float, 3> camera_rest_{0, 0, 0};  // distance, yaw, pitch
    float still_s_ = 0.0f;
    float idle_s_ = 0.0f;
    std::vector<bool> closing_, close_reported_;
    // Where the next advance's sweep over the resting panels begins.
    std::size_t sweep_cursor_ = 0;
    // Whether the advance ticks panel `index` now: it is not resting, or its sweep turn has come.
    bool panel_live(std::size_t index, float dt, bool background, bool swept) const;
    std::deque<std::uint64_t> closed_panel_ids_;

    // Pointer state between press and release.
    SurfaceRect ring_view_{};  // the stage the last frame drew the ring and the docked page in
    bool framed_ = false;
    std::array<float, 2> press_point_{0, 0};
    std::array<float, 2> last_pointer_{0, 0};
    // The viewer's time in seconds of the last click on empty stage, for the double click; the
    // lowest float while there is none.
    float last_click_s_ = std::numeric_limits<float>::lowest();
    std::optional<std::size_t> press_index_;  // the grid panel a press began on
    std::optional<PanelDrag> pressed_panel_;
    mutable std::size_t drag_index_hint_ = 0;  // where the dragged panel stood when last looked for
    // The running re-pose: where each panel (by id) and the ghost pane stood when it began. Its
    // blend and the camera's starting triple ride in the motion block.
    struct CameraMove {
        std::vector<PoseSnapshot> from;
        std::optional<dashboard::Pose> ghost;
    };
    CameraMove camera_move_;
    // The last snapshot was taken for an append and no scene has been built since: it still
    // holds, in order, the panels that stood before the appends.
    bool repose_appending_ = false;
    // Where a glide starts: the snapshot with the camera and the curve as they stand.
    struct ReposeStart {
        ReposeSnapshot snapshot;
        dashboard::CameraRig camera;
        float curvature = 0.0f;
    };
    // The start of a glide from where everything stands now (none on a stage without room).
    // `appending`: a panel is about to be added at the end, and the last snapshot's poses are kept
    // (see repose_appending_).
    std::optional<ReposeStart> repose_start(bool appending);
    void repose_from(std::optional<ReposeStart> start);
    void repose_from_now(bool appending = false) { repose_from(repose_start(appending)); }
    void drag_to(float x, float y);
    void dock_settled(std::size_t index);
    dashboard::ArrangementMetrics ring_metrics() const { return arrangement_metrics(ring_view_); }
    // The running re-pose's starting pose of panel `index`, found by its id.
    const PoseSnapshot* snapshot_entry(std::size_t index) const;
    // What the ring's camera sees: the stage with the top bar above it, as the renderer draws it,
    // so a pick lands where the picture is.
    dashboard::StageRect camera_view() const {
        return dashboard::camera_viewport({ring_view_.x, ring_view_.y, ring_view_.width, ring_view_.height});
    }

public:
    float still_seconds() const { return still_s_; }
    // This frame's extent request of panel `index` (inactive: it keeps its raster).
    dashboard::ExtentRequest extent_request(std::size_t index) const {
        return index < extent_requests_.size() ? extent_requests_[index] : dashboard::ExtentRequest{0, 0, 0, 1.0f};
    }
    const std::vector<dashboard::ExtentRequest>& panel_extents() const { return panel_extents_; }
    float idle_seconds() const { return idle_s_; }

private:
    LayerSlot flat_slot_;
    FlatPainters flat_painters_;
    std::uint64_t cut_wakes_ = 0;
    std::vector<std::size_t> landed_;  // panels whose cut landed since the frame began
    // Every panel's cut mailbox posts here, so a landing visits only the panels whose cut came.
    std::shared_ptr<CutBoard> cut_board_ = std::make_shared<CutBoard>();
    std::uint64_t cuts_pending_ = 0;  // panels whose planned cut has not landed
    // Where each panel id was last found; checked against the panel before it is trusted.
    std::unordered_map<std::uint64_t, std::size_t> panel_at_;
    std::optional<std::size_t> index_of_panel(std::uint64_t id);
    // The docks' park count when a look over every surface last found no pane to pop out; a
    // panel that joins the stage may bring a parked pane, so the next look asks again.
    std::optional<std::uint64_t> parks_seen_;
    std::uint32_t stats_frames_ = 0;  // frames since the last periodic lines
    FrameStats frame_stats_;
    std::uint32_t changed_layers_ = 0;  // painted layers rebuilt this frame, for the scene's statistics
    std::shared_ptr<std::uint64_t> theme_cell_;
    std::uint32_t allocations_seen_ = 0;  // allocations already counted in a scene's statistics
    float frame_ms_ = 0.0f;  // how long the last frame's driver ran
    ui_paint::Painter preview_painter_;
    std::vector<GhostPanel> ghost_panels_;
    std::uint64_t preview_jobs_ = 0;
    float ms_per_mtexel_ = 1.0f;  // a preview raster's expected cost before its first job
    std::optional<BrowserPreview> browser_preview_;
    float preview_scale_candidate_ = 0.5f;
    std::uint32_t preview_scale_frames_ = 0;
    bool preview_pending_ = false;
    bool more_work_ = false;  // the panel budget still had work after the last frame's cuts
    bool damage_pending_ = false;
    std::uint8_t host_layout_ = 0;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> content_requests_;
    std::array<PaintedLayer, kLayerCount> layers_;
    std::vector<RecordHandle> record_handles_, ghost_handles_;
    // The ring's panels as the last scene listed them, written where a panel changed; each scene
    // shares its chunks. It holds no raster the handles above (and the bands' and pills') have let
    // go, so whether a renderer still draws a record reads the same as without it.
    dashboard::ScenePanels scene_panels_;
    // Lets go of a panel's raster in `scene_panels_` as its handle is released.
    void forget_scene_raster(std::size_t index, dashboard::RasterSlot slot);
    RecordHandle flat_handle_;
    // Each panel's header band, made again when its caption or the stage's width changes.
    struct BandCaption {
        std::string caption;
        float width = 0.0f;
        std::uint32_t colour = 0;  // the title's, 0xAARRGGBB
        bool written = false;
        std::uint64_t captions_seen = 0;  // captions_serial_ when the caption was last found current
        LayerSlot slot;  // rewritten in place once the renderer has let go of it
        RecordHandle handle;
    };
    // Changes whenever a panel's caption may have changed (a rename, a panel joining the stage):
    // while it stands, a band found current keeps its caption without comparing it.
    std::uint64_t captions_serial_ = 1;
    std::unordered_map<std::uint64_t, BandCaption> bands_;  // by panel id
    // The ghost pane's "New dashboard" label: measured when made and on every restyle, recorded
    // with the chrome, and published with the ghost pane while it stands on the ring.
    std::optional<ui_paint::Label> new_dashboard_button_;
    float new_dashboard_width_ = 0.0f;
    bool new_dashboard_recorded_ = false;
    LayerSlot new_dashboard_slot_;
    RecordHandle new_dashboard_handle_;
    void build_new_dashboard_label();
    void record_new_dashboard();
    dashboard::Ghost ghost_entry();
    // Each panel's pill over the ring (plate, title, close cell), recorded again when its width,
    // state, text or the chrome's look changes.
    struct PillRecords {
        float width = -1.0f;
        std::uint8_t state = 0;
        std::string text;
        std::uint64_t look = 0;
        bool written = false;
        std::array<LayerSlot, 3> slots;  // plate, title, close cell; rewritten in place
        std::array<RecordHandle, 3> handles;
    };
    std::unordered_map<std::uint64_t, PillRecords> pills_;  // by panel id
    // The entry of the panel at each index as last found, with that panel's id: a pass over the
    // ring finds a panel's entry without hashing its id while the panel keeps its place. The
    // maps' entries stay where they are as others come, so only dropping one clears these.
    template <class Entry>
    using ByIndex = std::vector<std::pair<std::uint64_t, Entry*>>;
    ByIndex<PillRecords> pill_at_;
    // What the pill at each index was last recorded from (id 0: none yet), beside the labels: a
    // pass over a ring whose pills stand compares these without reaching the pills' entries. A
    // pass leaves every index naming its own panel, so none names an entry dropped with its panel.
    struct PillSeen {
        std::uint64_t id = 0;
        float width = -1.0f;
        std::uint64_t look = 0;
        std::uint8_t state = 0;
    };
    std::vector<PillSeen> pill_seen_;
    ByIndex<BandCaption> band_at_;
    template <class Entry>
    Entry& entry_at(std::unordered_map<std::uint64_t, Entry>& by_id, ByIndex<Entry>& at, std::size_t index) {
        const std::uint64_t id = panels_[index].id;
        if (at.size() <= index) at.resize(index + 1, {0, nullptr});
        auto& [known_id, entry] = at[index];
        if (entry == nullptr || known_id != id) {
            entry = &by_id[id];
            known_id = id;
        }
        return *entry;
    }
    // The pill of the panel at `index` once recorded; never makes an entry.
    PillRecords* written_pill(std::size_t index) {
        const std::uint64_t id = panels_[index].id;
        if (index < pill_at_.size() && pill_at_[index].second != nullptr && pill_at_[index].first == id)
            return pill_at_[index].second->written ? pill_at_[index].second : nullptr;
        const auto found = pills_.find(id);
        if (found == pills_.end()) return nullptr;
        if (pill_at_.size() <= index) pill_at_.resize(index + 1, {0, nullptr});
        pill_at_[index] = {id, &found->second};
        return found->second.written ? &found->second : nullptr;
    }
    template <class Entry>
    void drop_closed(std::unordered_map<std::uint64_t, Entry>& by_id, ByIndex<Entry>& at, std::size_t filled) {
        const std::size_t before = by_id.size();
        drop_closed(by_id, filled);
        if (by_id.size() != before) at.clear();
    }
    // Drops the entries of panels no longer open. The caller has just made an entry for each of
    // the first `filled` panels, so a map no larger than that holds nothing stale, and the check
    // costs nothing in the usual frame; otherwise one pass over the open ids, never a pass over
    // the panels for each entry.
    template <class ById>
    void drop_closed(ById& by_id, std::size_t filled) const {
        if (by_id.size() <= filled) return;
        std::unordered_set<std::uint64_t> open;
        open.reserve(panels_.size());
        for (const Panel& panel : panels_) open.insert(panel.id);
        std::erase_if(by_id, [&](const auto& entry) { return !open.contains(entry.first); });
    }
    // What every pill is drawn from besides its own text, width and state.
    struct PillLook {
        std::uint32_t text_colour = 0;
        Linear plate{};
        dashboard::ViewerMetrics metrics;
        bool headers = true;
        bool operator==(const PillLook&) const = default;
    };
    PillLook pill_inputs_;
    std::uint64_t pill_look_ = 0;  // grows whenever pill_inputs_ change
    // The labels' texts serial and the chrome's recording count at the last pill pass: a label's
    // shown text changes only with a new text or a refit, so while both stand no pill's text is
    // compared.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> pill_texts_seen_;
    void record_pills(float scale);
    // The pill's width in label px: the label's text width and its pads and close cell, within
    // the caption metrics' bounds.
    float pill_width(std::size_t index) const;
    bool pane_overlay_on_ = false;
    float pane_overlay_fade_ = 0.0f;     // the overlay's strength
    float pane_overlay_seconds_ = 0.25f;  // a whole fade
    // Moves the overlay's fade toward its target; true while it still moves.
    bool step_pane_overlay(float dt);
    bool step_overlay(float dt);  // the modal overlay's own motion; true while it moves
    // The docked dashboard's titled panes, each labelled at its top left (the tooltip layer).
    void paint_pane_labels(PaintedLayer& layer);

    // Raster extents: each panel's wanted raster size and scale, chosen once a frame (the
    // selected panel at the stage extent, the deep zoom target at twice it, the rest at the
    // ring's front extent while the ring stands idle); consulted only when panels draw from
    // pictures rather than their records.
    void choose_extents(double now, float scale, std::span<const dashboard::Pose> poses, std::ostream& lines);
    // Held panels (see `Panel::held`) near view let go of their hold, a few a frame, once the
    // stage is framed (stage_wanted.cpp). Only a pass that finds a new view walks the panels.
    void release_wanted(double now, float scale, std::span<const dashboard::Pose> poses, std::ostream& lines);
    struct WantView {
        float distance = 0, yaw = 0, pitch = 0, radius = 0, curvature = 0, width = 0, height = 0, scale = 0;
        std::size_t panels = 0;
        std::optional<std::size_t> selected;
        bool flat = false;
        friend bool operator==(const WantView&, const WantView&) = default;
    };
    std::optional<WantView> want_view_;  // the view the last finished pass released for
    // Detail away from view: the panels a walk finds near view (with their neighbours and the
    // selected panel) keep the detail of their cuts; of the others at most `far_detail` do, those
    // near view most lately first, and the rest draw from a stand-in of their cut
    // (`stand_in_cut`) until they come near again. A ring of thousands of panels so holds about a
    // thousand panels' detail, not every panel's. `near` is what the walk found; `adding`: the
    // panels already near stay so.
    void mark_near(std::span<const std::size_t> near, bool adding);
    // Whether a cut landing for the panel keeps its detail (`detailed`: its record held a cut's
    // detail before); counts it among the far ones if it does and is not near.
    bool keep_detail(std::size_t index, bool detailed);
    void stand_in(std::size_t index);
    std::vector<std::uint64_t> near_ids_;  // the panels the last walk marked near
    std::uint64_t near_walks_ = 0;
    std::size_t far_detail_ = 0;  // panels not near view whose record holds their cut
    // The panels the last walk found facing, in view and tall enough to show a row, nearest first.
    std::vector<std::size_t> legible_;
    // A held panel may stand near view and no finished pass has looked since: the window keeps
    // drawing (`content_owed`) until one has.
    bool release_owed_ = false;
    std::size_t released_run_ = 0;  // let go since the last pass that finished
    std::vector<dashboard::ExtentRequest> panel_extents_;
    std::vector<dashboard::ExtentRequest> extent_requests_;
    std::uint32_t extent_retargets_ = 0;
    bool extents_moved_ = false;  // some raster extent changed since the last advance
    bool retarget_owed_ = false;

    // The chrome and what it was last painted for: `refresh_chrome` re-fits the labels when
    // something invalidated the chrome, ahead of the budget; the chrome's layers are painted
    // after the panels are recorded. The painters return how many of their layers published
    // new records.
    void refresh_chrome(float scale);
    std::uint32_t paint_chrome_layers(float scale);
    // The docked dashboard's thumbnail over the page (layer 4).
    std::uint32_t paint_label_layer();
    // The stage's own layers into their lists: the browser (6), the overlay (7, 8), the prompt (9).
    std::uint32_t paint_own_layers(float scale);
    std::optional<std::uint64_t> label_press_;  // the close cell a press began on
    std::optional<std::uint64_t> close_hot_;    // the close cell under the pointer
    Chrome chrome_;
    PreviewLabels preview_labels_;
    bool chrome_dirty_ = true;
    bool chrome_owed_ = false;  // re-fitted this frame, so painted again after the panels
    std::uint64_t chrome_records_ = 0;  // chrome recordings so far; the ghost pane's content generation
    bool chrome_press_ = false;
    SurfaceRect window_{};
    float chrome_scale_ = 0.0f;
    float advance_scale_ = 1.0f;
    std::optional<std::string> chrome_key_;

    // The stage's own layers and who owns the press in progress.
    StageLayers layers_over_;
    std::unique_ptr<Overlay> overlay_;
    bool prompt_press_ = false;
    bool overlay_press_ = false;
    bool browser_capture_ = false;
    bool prompt_open() const { return layers_over_.prompt && layers_over_.prompt->open(); }
    bool browser_open() const { return layers_over_.browser && layers_over_.browser->open(); }
    // The browser sheet is shown and holds the point (edges included).
    bool on_sheet(float x, float y) const;
    bool on_avatar(float x, float y) const;
    // Routes a press, release, movement or wheel to the layers; true when one of them took it.
    bool press_layers(float x, float y, ui_paint::FontSystem& fonts);
    bool release_layers(float x, float y, ui_paint::FontSystem& fonts);
    std::optional<bool> move_layers(float x, float y, ui_paint::FontSystem& fonts);
    bool wheel_layers(float delta, bool modifier);
    // The wheel over a docked dashboard carrying a pane: whole steps nudge its drop choice.
    void wheel_nudge(float delta);
    void layers_pointer_left();

    bool ghost_on_ring_ = false;
    bool ghost_hovered_ = false;
    bool ghost_clicked_ = false;
    // The ghost pane's glow under the pointer, 260 ms a whole rise or fall.
    dashboard::Blend highlight_ = dashboard::Blend::at_rest(0.0f);
    // Sets the ghost hover and re-aims the glow from where it stands; true when the hover changed.
    bool set_ghost_hover(bool hovered, double now);
    bool refit_pending_ = false;  // the ring area changed: the next frame glides to the new fit
    // Keeps a ring caption's width in step with the camera; true while a changed width waits for
    // the camera to settle.
    // `camera` is the ring's camera at the viewer's time `now`, taken once for the pass.
    // `pass` holds what is the same for every caption of one pass over the panels.
    struct CaptionPass {
        dashboard::Camera camera;
        dashboard::StageRect view;
        float scale = 1.0f;
        dashboard::LabelMetrics label;
        float panel_height = 0.0f;  // the ring's, in world units
        float flatness = 0.0f;
        // On a ring without flatness every caption is held to the same width wherever it stands:
        // a label already at it needs no placing.
        std::optional<float> fixed_width;
    };
    bool hold_caption_width(std::size_t index, bool camera_moving, const CaptionPass& pass, const dashboard::Pose& pose);
    // The width a caption is held to within `room` label px: whole steps of 8 after its margins.
    float caption_width_step(float room) const;
    // The ring's slots: the panels and, while it stands there, the ghost pane.
    std::size_t ring_count() const { return panels_.size() + (ghost_on_ring_ ? 1 : 0); }

    float minimap_fade_ = 0.0f;
    float minimap_seconds_ = 0.18f;  // the thumbnail's fade in and out
    // Moves the thumbnail's fade toward shown while a pane is dragged in the docked dashboard;
    // true while it still moves.
    bool step_minimap(float dt);
    void paint_minimap(PaintedLayer& layer);
    void paint_fade_in_veil(PaintedLayer& layer);
    // The veil while it stands opaque, as the scene's cover: the label layer paints it last.
    std::optional<dashboard::SceneCover> held_veil() const;
    bool fade_in_held_ = false;  // the fade-in waits for the window's first picture
    // The first picture's time, while the panels' first content is still being drawn (opening).
    std::optional<double> first_content_from_;
    static constexpr double kFirstContentMs = 2000.0;
};

}  // namespace velmar::dashboard_view
