#pragma once
// A panel's content on its way into a record: the frame thread paints the panel's surface into a
// painter (`record_panel`, cheap), and a cut turns that painting into the record's lists (opaque
// interiors by lane, over rects, glyphs, ops). The cut is the expensive half, so it is planned as
// a job that runs inline or on a worker; its result comes back through the layer's one-place
// mailbox, where a newer result replaces an untaken one.
//
//   record_panel(state, *surface, fonts, {w, h}, scale, fill, pool, misses);  // frame thread
//   if (auto job = take_planned(state.layers[0])) run_cut_job(std::move(*job));  // anywhere
//   if (auto result = state.layers[0].cut_mailbox->take()) install_cut(state.layers[0], std::move(*result));
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard_view/records/retained.hpp"
#include "paint/ui_paint/fill_cut.hpp"

namespace velmar::dashboard_view {

class DashSurface;
struct Highlight;

inline constexpr float kContentCornerRadius = 10.0f;
inline constexpr std::uint32_t kStations = 48;

// What the record step hands the cut.
struct CutInput {
    std::vector<RectVertex> vertices;
    std::vector<GlyphRecord> glyphs;
    std::vector<ShapeRecord> ops;
    std::vector<ShapeRecord> highlight_ops;
    float width = 1.0f, height = 1.0f;
    float scale = 1.0f;
    std::array<float, 3> background{0, 0, 0};
    float corner_radius = kContentCornerRadius;
    std::uint8_t fill_flag = 0;  // non-zero: no opaque interiors are cut out
    std::uint64_t generation = 0;
    double record_ms = 0.0;
};

using CutClock = std::chrono::steady_clock;

struct CutResult {
    SharedRecord record;
    std::optional<CutClock::time_point> queued;  // off-thread cuts: when the job was handed over
    ui_paint::FillCut fill_cut;            // back to the layer's cache
    std::vector<RectVertex> vertices;      // back to the layer's spare vertex lists
    std::vector<GlyphRecord> glyphs;       // back to the layer's glyph buffer
    ui_paint::FillCutStats stats;
    std::uint64_t job = 0;
    float ms = 0.0f;  // what the cut took
};

// Where the mailboxes of one stage note each result they take in, by the key they were given:
// the landing visits those panels alone rather than every mailbox. Shared with the cut workers.
class CutBoard {
public:
    void post(std::uint64_t key);
    // The keys posted since the last take, in posting order, repeats included.
    std::vector<std::uint64_t> take();
    // Something was posted since the last take.
    bool posted() const { return posted_.load(std::memory_order_acquire); }

private:
    std::mutex lock_;
    std::vector<std::uint64_t> keys_;
    std::atomic<bool> posted_{false};
};

// One layer's place for a finished cut. Shared by the frame thread and a cut worker.
class CutMailbox {
public:
    // From now on every result put here is posted to `board` under `key`; set before the
    // mailbox's first job goes out.
    void post_to(std::shared_ptr<CutBoard> board, std::uint64_t key) {
        board_ = std::move(board);
        key_ = key;
    }
    // True when the mailbox was empty; otherwise the older of the two results is dropped and counted.
    bool put(CutResult result);
    std::optional<CutResult> take();
    std::uint64_t replaced() const { return replaced_.load(std::memory_order_relaxed); }
    // The results replaced since the last call, which the landing never saw; the count restarts.
    std::uint64_t take_replaced() { return replaced_.exchange(0, std::memory_order_relaxed); }

private:
    mutable std::mutex lock_;
    std::optional<CutResult> result_;
    std::atomic<std::uint64_t> replaced_{0};
    std::shared_ptr<CutBoard> board_;
    std::uint64_t key_ = 0;
};

struct CutJob {
    CutInput input;
    std::optional<CutClock::time_point> queued;
    Retained record;  // the spare the cut fills
    ui_paint::FillCut fill_cut;
    std::shared_ptr<CutMailbox> mailbox;
    std::uint64_t job = 0;
    std::uint64_t key = 0;  // the panel the cut is for: its pool lane is "cut:<key>"
};

// What a landed cut gives the renderer to draw: the record's opaque and blended lanes, glyphs
// and quads, the same record the chrome and the previews publish.
using CutGeometry = Retained;

struct DirectLayer {
    static constexpr std::size_t kPoolSize = 2;
    // The geometry the renderer draws, shared with it; a landed cut replaces it, and the one it
    // replaces lives on until the renderer lets go of it.
    std::shared_ptr<CutGeometry> cut_geometry = std::make_shared<CutGeometry>();
    bool cut_ready = false;                          // a cut has landed
    std::vector<CutGeometry> geometry_pool;             // emptied geometries for the next cuts, at most kPoolSize
    std::vector<RectVertex> spare_vertices;          // one emptied vertex buffer for the next recording
    std::vector<std::vector<RectVertex>> vertex_pool;  // further emptied vertex buffers, at most kPoolSize
    std::optional<ui_paint::FillCut> spare_lanes;    // the cut's lane scratch, once a result handed one back
    std::vector<GlyphRecord> spare_glyphs;  // the painter's glyphs before they become the record's
    std::optional<CutJob> planned;
    std::uint64_t job_number = 0;
    std::uint64_t cut_pending = 0;     // 1 while a cut was planned and has not landed
    std::uint64_t cut_generation = 0;  // the job number of the latest planned cut
    std::uint32_t cut_boxes = 0;       // replaced geometries the renderer still held, over the layer's life
    // Copies of the last landed cut's figures: its cost, its search grid (columns, rows), its six
    // cover counters (covers, promoted, smothered, capped, laddered, no interior) and its pieces,
    // steps, visits and the most visits one piece took.
    float cut_cost_ms = 0.0f;
    std::array<std::uint64_t, 2> cut_grid{};
    std::array<std::uint64_t, 6> cut_covers{};
    std::uint64_t cut_pieces = 0, cut_steps = 0, cut_visits = 0, cut_worst = 0;
    std::shared_ptr<CutMailbox> cut_mailbox = std::make_shared<CutMailbox>();
    double last_record_ms = 0.0;
};

// A panel's records and the raster bookkeeping the repaint budget reads.
struct PanelKit {
    // A fresh record on the layer and the caption laid out and measured.
    static PanelKit create(std::string caption, float caption_size, float caption_line, std::array<float, 2> padding,
                             ui_paint::FontSystem& fonts);

    // The content's direct layer. What the viewer's chrome records for the panel (its band title
    // and the pill's plate, title and close cell) are the stage's caption and pill records, kept
    // by panel id and published with the panel (`Stage::scene`).
    std::array<DirectLayer, 1> layers;
    ui_paint::Painter painter;
    std::string caption;
    float caption_width = 0.0f;
    float caption_size = 0.0f;

    float raster_cost_ms = 0.0f;
    std::array<std::uint32_t, 2> measured_texels{256, 256};
    std::array<std::uint32_t, 2> target_texels{256, 256};
    float unset_metric = std::numeric_limits<float>::quiet_NaN();
    bool has_records = false;  // clear: glass, nothing recorded yet
    // The renderer's last word on the raster: it matches its target (apart from whether the kit
    // has records, which only recording sets).
    bool up_to_date = false;
    bool pending = false;
    bool content_changed = false;
    bool forced = false;
    // The viewer's look changed since the panel was last recorded: its pill and flat record are
    // made again (cleared by the next content or flat record).
    bool look_dirty = false;
    // Far from view on a ring of many panels, the record is a stand-in for its last cut (see
    // `stand_in_cut`) and the panel is recorded afresh once it comes near view again.
    bool stand_in = false;
    bool near = false;                   // the last walk over the ring's view found it near view
    std::uint64_t near_walk = 0;         // that walk's number, 0 while it never was near
    dashboard::Blend presence = dashboard::Blend::at_rest(1.0f);

    std::size_t vertex_count = 0;
    std::size_t glyph_count = 0;
};

// (2 x padding x + the widest laid-out line, padding y), laid out at `size` on lines `line` high.
std::array<float, 2> measure_caption(std::string_view text, float size, float line, std::array<float, 2> padding,
                                     ui_paint::FontSystem& fonts);

// The record step for the content layer; the cut stays planned on the layer. Returns its ms.
double record_panel(PanelKit& state, DashSurface& surface, ui_paint::FontSystem& fonts, std::array<float, 2> size,
                    float scale, std::uint8_t fill_flag, RetainedPool& pool, std::uint32_t& misses);
// Paints the surface and gathers what the cut needs; the painter's vertices move into it.
CutInput record_content(DashSurface& surface, ui_paint::FontSystem& fonts, float width, float height, float scale,
                        std::uint8_t fill_flag, ui_paint::Painter& painter, std::vector<GlyphRecord> glyph_buffer,
                        std::uint64_t generation);
// A highlight as a rounded-rect op: its alpha, its colour sRGB-encoded, its rect as the clip.
ShapeRecord highlight_op(const Highlight& highlight);

std::optional<CutJob> take_planned(DirectLayer& layer);
CutResult build_cut(CutJob job);
// Builds the cut and posts it; true when the mailbox was empty.
bool run_cut_job(CutJob job);
// The cut itself: fills the record's lists from the input. Returns the cut's statistics and ms.
std::pair<ui_paint::FillCutStats, double> cut_into(Retained& record, CutInput& input, ui_paint::FillCut& fill_cut);
// Makes a finished cut the layer's geometry and keeps its buffers for the next record.
void install_cut(DirectLayer& layer, CutResult result);
// Keeps only the buffers of a cut that no longer matches what the layer asked for.
void drop_cut(DirectLayer& layer, CutResult result);
// Frees the buffers the layer keeps for its next record and cut, its geometry left standing: for
// a layer that will not be recorded again for a long while.
void shed_spares(DirectLayer& layer);
// The layer's cut replaced by what a panel drawn too small for any of its detail shows of it: an
// empty record of the cut's size and generation whose background is the cut's tone. The cut and
// the layer's spare buffers are let go.
void stand_in_cut(DirectLayer& layer);

// Record and cut at once, for preview pages: the layer's writable geometry, generation + 1.
std::pair<double, ui_paint::FillCutStats> record_and_cut(DirectLayer& layer, DashSurface& surface,
                                                         ui_paint::FontSystem& fonts, ui_paint::Painter& painter,
                                                         std::array<float, 2> size, float scale,
                                                         std::uint8_t fill_flag, RetainedPool& pool,
                                                         std::uint32_t& misses);

}  // namespace velmar::dashboard_view
