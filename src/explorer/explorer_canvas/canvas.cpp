/*
 * Turns layout requests into installed layouts and keeps the camera fitted to them. A change to
 * the request, metrics, direction, model or text raises the generation; prepare() then builds
 * inline or launches a job, and a later prepare() installs the result only if its generation is
 * still current. Jobs work on captured copies and shared pointers, never on the canvas itself, and
 * meet it only at the generation cell and the mailbox. Replaced layouts and requests go through
 * retire(), so freeing them doesn't hold up a frame when there is a pool.
 */
#include "explorer/explorer_canvas/canvas.hpp"

#include <algorithm>
#include <limits>
#include <mutex>
#include <unordered_set>

#include "base/log.hpp"
#include "platform/fonts.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::explorer_canvas {

// The layout jobs' own font system: shaping on a worker never touches the frame thread's.
struct GraphCanvas::JobFonts {
    // Held for a whole build, because jobs share this font system and may overlap when no lane is
    // named.
    std::mutex lock;
    platform::FontSystem fonts;

    // Same files in the same order, so face indices of shaped glyphs mean the same faces.
    explicit JobFonts(const platform::FontSystem& source) {
        // Faces that share one byte buffer are loaded once, keyed by the buffer's address.
        std::unordered_set<const void*> loaded;
        for (const platform::FontFace& face : source.faces()) {
            if (!face.bytes || !loaded.insert(face.bytes.get()).second) continue;
            fonts.load_font_data(*face.bytes);
        }
        fonts.set_generic_family(platform::Generic::kSansSerif, source.generic_family(platform::Generic::kSansSerif));
        fonts.set_generic_family(platform::Generic::kMonospace, source.generic_family(platform::Generic::kMonospace));
    }
};

Camera fit_camera(Size content, Size viewport, Camera current) {
    if (content.width <= 0 || content.height <= 0 || viewport.width <= 0 || viewport.height <= 0) return current;
    // Content 1000 by 500 in a viewport of 800 by 600 gives min(0.8, 1.2) * 0.95 = 0.76, with pans
    // of 20 and 110.
    float zoom = std::min(viewport.width / content.width, viewport.height / content.height) * 0.95f;
    zoom = std::min(std::max(std::min(zoom, 1.0f), 0.1f), 5.0f);
    // Content still too large at the 0.1 floor gets pan 0, so its top left corner stays in view
    // instead of moving off to negative coordinates.
    return Camera{zoom, std::max((viewport.width - zoom * content.width) * 0.5f, 0.0f),
                  std::max((viewport.height - zoom * content.height) * 0.5f, 0.0f)};
}

// The layout starts as an empty object, not null, because painting, hit tests and prepare()
// dereference it unchecked.
GraphCanvas::GraphCanvas()
    : layout_(std::make_shared<const CanvasLayout>()),
      generation_cell_(std::make_shared<std::atomic<std::uint64_t>>(0)),
      mailbox_(std::make_shared<Mailbox>()) {}

GraphCanvas::~GraphCanvas() {
    // Jobs still queued or running find themselves superseded and post nothing.
    generation_cell_->store(std::numeric_limits<std::uint64_t>::max());
    // Bundled so that everything leaves in one payload. Without a pool the bundle is simply freed
    // here.
    struct Remains {
        std::shared_ptr<const CanvasLayout> layout, final_layout;
        std::shared_ptr<const LayoutRequest> request;
        std::shared_ptr<JobFonts> fonts;
        std::shared_ptr<Mailbox> mailbox;
    };
    retire(std::make_shared<Remains>(Remains{std::move(layout_), std::move(final_layout_), std::move(pending_request_),
                                             std::move(job_fonts_), std::move(mailbox_)}));
}

// The shared pointer to void keeps the original deleter, so payloads of different types can be
// dropped through one call.
void GraphCanvas::retire(std::shared_ptr<const void> payload) {
    if (pool_ && payload) pool_->retire_payload(std::move(payload));
}

void GraphCanvas::set_jobs(std::shared_ptr<ui_shell::WorkerPool> pool, std::optional<std::string> lane) {
    pool_ = std::move(pool);
    lane_ = std::move(lane);
}

// The member and the cell must hold the same number: prepare() checks deliveries against the
// first, jobs check themselves against the second. The release store pairs with the job's acquire
// load.
void GraphCanvas::bump_generation() {
    ++request_generation_;
    generation_cell_->store(request_generation_, std::memory_order_release);
}

void GraphCanvas::request_layout(LayoutRequest request) {
    // The request stays pending until a result is installed or its build fails, so a superseded
    // build can be launched again from it.
    retire(std::exchange(pending_request_, std::make_shared<const LayoutRequest>(std::move(request))));
    bump_generation();
}

void GraphCanvas::relayout() {
    ++relayout_count_;
    bump_generation();
    // The next launch copies the font set afresh. A job already running keeps the old copy alive
    // through its own pointer.
    retire(std::exchange(job_fonts_, nullptr));
    if (!pending_request_) pending_request_ = layout_->request;
}

void GraphCanvas::set_horizontal(bool horizontal) {
    if (horizontal == horizontal_) return;
    horizontal_ = horizontal;
    // The relayout count is left alone, so a change of direction does not by itself force cards to
    // be measured again.
    bump_generation();
    if (!pending_request_) pending_request_ = layout_->request;
}

void GraphCanvas::model_adopted() {
    // This only outdates running builds. The new model's request must follow before the next
    // prepare(), since install() marks whatever it installs as belonging to the current model.
    bump_generation();
    ++model_generation_;
    last_click_.reset();
    // A press on empty canvas survives, so a pan in progress continues.
    if (press_ && press_->card) press_.reset();
}

void GraphCanvas::prepare(ui_paint::FontSystem& fonts, const ExplorerMetrics& metrics) {
    if (!last_metrics_ || !(*last_metrics_ == metrics)) {
        last_metrics_ = metrics;
        bump_generation();
        if (!pending_request_) pending_request_ = layout_->request;
    }
    // Cleared before the take: if it were cleared afterwards, a result posted in between would
    // lose its flag and animate() would not ask for the frame that installs it.
    mailbox_->filled.store(false, std::memory_order_relaxed);
    if (std::optional<Delivery> delivery = mailbox_->slot.take()) {
        if (delivery->generation == request_generation_) {
            running_job_.reset();
            if (!delivery->result) {
                layout_failed_ = true;
                // Dropping the request stops the same failing build from being launched every
                // frame. The layout on screen stays.
                retire(std::exchange(pending_request_, nullptr));
            } else {
                // These metrics match the ones the job used, since a change would have raised the
                // generation above.
                install(std::move(*delivery->result), metrics);
            }
        } else {
            retire(std::make_shared<Delivery>(std::move(*delivery)));
        }
    }
    // New builds wait for the transition to end; animate() keeps asking for frames while a request
    // is pending then.
    if (transition_running_) return;
    if (!pending_request_ || running_job_ == request_generation_) return;
    // Card measurements may be reused only if the metrics equal those of the last install and no
    // relayout() came since. Before the first install this is true.
    const bool remeasure = !(metrics_ && *metrics_ == metrics && relayout_count_ == relayout_at_install_);
    if (!pool_) {
        install(build_layout(fonts, metrics, pending_request_, *layout_, horizontal_, remeasure), metrics);
        return;
    }
    if (!job_fonts_) job_fonts_ = std::make_shared<JobFonts>(fonts);
    launch(metrics, remeasure);
}

void GraphCanvas::launch(const ExplorerMetrics& metrics, bool remeasure) {
    running_job_ = request_generation_;
    struct Inputs {
        std::uint64_t generation;
        std::shared_ptr<std::atomic<std::uint64_t>> cell;
        std::shared_ptr<JobFonts> fonts;
        ExplorerMetrics metrics;
        std::shared_ptr<const LayoutRequest> request;
        std::shared_ptr<const CanvasLayout> previous;
        bool horizontal;
        bool remeasure;
        // Weak, so a job that outlasts the canvas does not keep its mailbox alive.
        std::weak_ptr<Mailbox> mailbox;
    };
    auto body = [inputs = Inputs{request_generation_, generation_cell_, job_fonts_, metrics, pending_request_, layout_,
                                 horizontal_, remeasure, mailbox_}](const ui_shell::WakeHook& wake) mutable {
        auto current = [&] { return inputs.cell->load(std::memory_order_acquire) == inputs.generation; };
        if (!current()) return;
        // Without a result the delivery means failure, so a build that throws still reports back
        // and prepare() can clear its request.
        Delivery delivery{inputs.generation, std::nullopt};
        {
            std::lock_guard guard(inputs.fonts->lock);
            try {
                delivery.result = build_layout(inputs.fonts->fonts, inputs.metrics, inputs.request, *inputs.previous,
                                               inputs.horizontal, inputs.remeasure);
            } catch (const std::exception& error) {
                log::error("explorer", "PANIC at canvas layout: {}", error.what());
            }
        }
        // Checked again because the generation may have moved on during the wait for the lock or
        // the build.
        if (!current()) return;
        if (auto mailbox = inputs.mailbox.lock()) {
            const bool was_empty = mailbox->slot.put(std::move(delivery));
            mailbox->filled.store(true, std::memory_order_relaxed);
            // If the slot was already full, the earlier delivery has woken the host and has not
            // been taken yet.
            if (was_empty && wake) wake();
        }
    };
    pool_->submit(ui_shell::PoolJob{.lane = lane_, .label = "picture", .body = std::move(body), .on_failure = {}},
                  /*replace=*/false);
}

void GraphCanvas::install(LayoutResult result, const ExplorerMetrics& metrics) {
    struct Replaced {
        std::shared_ptr<const CanvasLayout> layout, final_layout;
        std::shared_ptr<const LayoutRequest> request;
    };
    retire(std::make_shared<Replaced>(Replaced{std::exchange(layout_, std::move(result.shown)),
                                               std::exchange(final_layout_, std::move(result.settled)),
                                               std::exchange(pending_request_, nullptr)}));
    content_size_ = result.content_size;
    metrics_ = metrics;
    relayout_at_install_ = relayout_count_;
    // Hits answer again from here, as the two model generations now agree.
    layout_generation_ = model_generation_;
    // A double click or a press on a card must not span two layouts, where the card may have moved
    // or gone.
    last_click_.reset();
    if (press_ && press_->card) press_.reset();
    transition_running_ = !result.unchanged;
    transition_elapsed_ = 0;
    if (result.unchanged) return;
    if (view_placed_) {
        // Half a pixel of slack ignores rounding: at zoom 0.5 in a viewport 800 wide, content of
        // 1601 (800.5) still fits, while 1602 (801) overflows.
        const bool overflows = content_size_.width * camera_.zoom > viewport_.width + 0.5f ||
                               content_size_.height * camera_.zoom > viewport_.height + 0.5f;
        if (auto_fit || overflows) {
            const Camera target = fit();
            if (!(target == camera_)) start_tween(target);
        }
        return;
    }
    if (content_size_.width > 0 && content_size_.height > 0 && viewport_.width > 0 && viewport_.height > 0)
        camera_ = fit();
    view_placed_ = true;
    tween_.active = false;
}

// Starts from the camera as it is now, so replacing a running tween causes no jump.
void GraphCanvas::start_tween(Camera to) { tween_ = Tween{true, camera_, to, 0.0f}; }

void GraphCanvas::refit() {
    // Before the first install there is nothing to fit; install() places the view itself.
    if (!view_placed_) return;
    camera_ = fit();
    tween_.active = false;
}

}  // namespace velmar::explorer_canvas
