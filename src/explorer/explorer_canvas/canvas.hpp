#pragma once
// The graph canvas: cards and routed edges of the ego graph around the explorer's focus, with the
// camera (zoom, pan, fit and its tween), the animated change between two layouts, hover, press,
// drag-to-pan, click and double click. Layouts are built by jobs on the host's worker pool (inline
// without one) under a generation check; a later frame installs the result.
//
//   canvas.request_layout(layout_request(model, config, ego));
//   canvas.prepare(fonts, metrics);                       // every frame: installs or launches
//   canvas.paint(sink, config.kinds, metrics, style, dark);
//   canvas.press(x, y);  canvas.pointer_move(x, y);  CanvasClick click = canvas.release(x, y);
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "explorer/explorer/config.hpp"
#include "explorer/explorer_canvas/card_layout.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "shell/ui_shell/mailbox.hpp"

namespace velmar::ui_shell {
class WorkerPool;
}

namespace velmar::explorer_canvas {

struct CanvasStyle {
    ui_paint::Rgba edge;           // ordinary edges
    ui_paint::Rgba edge_selected;  // edges touching the selected card
    ui_paint::Rgba halo;           // behind the selected card
    explorer::InkTriple card;      // cards of a kind the configuration lacks
    float radius = 6;

    // Derived for every paint: edges in the secondary text colour, the selection in the accent,
    // unknown kinds on the surface; the corner radius is the theme's, kept within 2..m11.
    static CanvasStyle from_theme(const ui_paint::Theme& theme, const ExplorerMetrics& metrics);
};

enum class ClickKind : std::uint8_t { kNothing, kClick, kDoubleClick };
struct CanvasClick {
    ClickKind kind = ClickKind::kNothing;
    std::string id;
    friend bool operator==(const CanvasClick&, const CanvasClick&) = default;
};

struct Camera {
    float zoom = 1;
    float pan_x = 0;
    float pan_y = 0;
    friend bool operator==(const Camera&, const Camera&) = default;
};

inline constexpr float kTransitionSeconds = 0.88f;
inline constexpr float kTweenSeconds = 0.46f;
inline constexpr float kDoubleClickSeconds = 0.35f;
inline constexpr double kDragThreshold = 4.0;

// The fit of content into a viewport: 0.95 of the tight fit, never magnifying, centred when
// smaller; `current` when a side is 0 or less.
Camera fit_camera(Size content, Size viewport, Camera current);

class GraphCanvas {
public:
    using Clock = std::chrono::steady_clock;

    GraphCanvas();
    ~GraphCanvas();
    GraphCanvas(const GraphCanvas&) = delete;
    GraphCanvas& operator=(const GraphCanvas&) = delete;

    // Layout builds and dropped layouts go to the pool from now on (one at a time on the lane when
    // one is named); none builds inline.
    void set_jobs(std::shared_ptr<ui_shell::WorkerPool> pool, std::optional<std::string> lane = std::nullopt);

    // Once a frame: installs a finished build of the current generation, or launches the next.
    void prepare(ui_paint::FontSystem& fonts, const ExplorerMetrics& metrics);
    void request_layout(LayoutRequest request);
    // Text must be shaped anew: every card is measured again at the next build.
    void relayout();
    // The other layer direction lays the same graph out again.
    void set_horizontal(bool horizontal);
    // A new model was adopted: cards of the old one stop answering hits until the next install.
    void model_adopted();
    void set_viewport(Size viewport) { viewport_ = viewport; }

    void paint(ui_paint::PaintSink& sink, std::span<const explorer::KindSpec> kinds, const ExplorerMetrics& metrics,
               const CanvasStyle& style, bool dark) const;
    // The topmost card under a canvas-local point; none while the layout is of an older model.
    std::optional<std::string> hit(double x, double y) const;
    void press(double x, double y);
    bool pointer_move(double x, double y);  // true: repaint
    CanvasClick release(double x, double y, Clock::time_point now = Clock::now());
    void cancel_press();
    // Advances the transition and the camera tween; true while something moves or a result waits.
    bool animate(float dt);
    Camera fit() const { return fit_camera(content_size_, viewport_, camera_); }
    // The resize rule: zoom and pan jump to the fit and a running tween stops.
    void refit();
    void zoom_at(double x, double y, float factor);

    const CanvasLayout& layout() const noexcept { return *layout_; }
    const Camera& camera() const noexcept { return camera_; }
    void set_camera(Camera camera) { camera_ = camera; }
    Size content_size() const noexcept { return content_size_; }
    Size viewport() const noexcept { return viewport_; }
    bool horizontal() const noexcept { return horizontal_; }
    bool transition_running() const noexcept { return transition_running_; }
    bool tween_active() const noexcept { return tween_.active; }
    bool view_placed() const noexcept { return view_placed_; }
    bool request_pending() const noexcept { return pending_request_ != nullptr; }
    bool job_running() const noexcept { return running_job_.has_value(); }
    // Read and cleared by the explorer after prepare().
    bool take_layout_failed() noexcept { return std::exchange(layout_failed_, false); }
    std::uint64_t superseded_results() const noexcept { return mailbox_->slot.superseded(); }

    std::optional<std::string> selected;
    std::optional<std::string> hovered;
    bool auto_fit = false;

private:
    struct Delivery {
        std::uint64_t generation = 0;
        std::optional<LayoutResult> result;  // none: the build failed
    };
    // The one-deep slot and a flag that lets animate() see a waiting result without taking it.
    struct Mailbox {
        ui_shell::LatestMailbox<Delivery> slot;
        std::atomic<bool> filled{false};
    };
    struct JobFonts;
    struct Press {
        std::optional<std::string> card;  // none: empty canvas
    };
    struct Tween {
        bool active = false;
        Camera from, to;
        float elapsed = 0;
    };

    void bump_generation();
    void install(LayoutResult result, const ExplorerMetrics& metrics);
    void launch(const ExplorerMetrics& metrics, bool remeasure);
    // Dropped on the pool's retirement thread, or here without a pool.
    void retire(std::shared_ptr<const void> payload);
    float clock() const;  // seconds into the transition; very large outside one
    void start_tween(Camera to);

    std::shared_ptr<const CanvasLayout> layout_;
    std::shared_ptr<const CanvasLayout> final_layout_;
    std::shared_ptr<const LayoutRequest> pending_request_;
    std::shared_ptr<std::atomic<std::uint64_t>> generation_cell_;
    std::shared_ptr<Mailbox> mailbox_;
    std::shared_ptr<JobFonts> job_fonts_;
    std::shared_ptr<ui_shell::WorkerPool> pool_;
    std::optional<std::string> lane_;
    std::optional<std::uint64_t> running_job_;
    std::optional<Press> press_;
    std::optional<Press> last_click_;
    Clock::time_point last_click_time_{};
    double press_x_ = 0, press_y_ = 0;
    Camera pan_at_press_{};
    bool dragged_ = false;
    bool transition_running_ = false;
    float transition_elapsed_ = 0;
    Tween tween_;
    Size content_size_{};
    Size viewport_{};
    std::uint64_t relayout_count_ = 0;
    std::uint64_t relayout_at_install_ = 0;
    std::uint64_t request_generation_ = 0;
    std::uint64_t model_generation_ = 0;
    std::uint64_t layout_generation_ = 0;
    std::optional<ExplorerMetrics> last_metrics_;
    std::optional<ExplorerMetrics> metrics_;
    Camera camera_{};
    bool horizontal_ = true;
    bool view_placed_ = false;
    bool layout_failed_ = false;
};

}  // namespace velmar::explorer_canvas
