/*
 * Records a dashboard surface into draw lists, cuts them into the geometry a panel is drawn from,
 * and brings the result back to the panel's layer. On the job path record_panel leaves a CutJob in
 * the layer, take_planned lifts it out, run_cut_job cuts it and posts the result in a mailbox, and
 * install_cut or drop_cut receives it. Vertex, glyph and lane buffers travel with the job and
 * return as the layer's spares. record_and_cut does both steps in one call, straight into the
 * layer's geometry. Job numbers tell newer results from older ones.
 */
#include "dashboard/dashboard_view/records/panel_record.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "dashboard/dashboard/records/record_tone.hpp"
#include "dashboard/dashboard_view/records/footprint.hpp"
#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "paint/ui_paint/text.hpp"

namespace velmar::dashboard_view {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// max(side, 1), a NaN side kept.
float at_least_one(float side) { return std::isnan(side) ? side : std::max(side, 1.0f); }

// An emptied vertex buffer is held for the next recording, else pooled, else freed.
void keep_vertex_list(DirectLayer& layer, std::vector<RectVertex> list) {
    // clear() keeps the capacity, which is what makes the buffer worth holding. A capacity of 0
    // below therefore means that no spare is held, not merely that the spare is empty.
    list.clear();
    if (layer.spare_vertices.capacity() == 0) {
        layer.spare_vertices = std::move(list);
    } else if (layer.vertex_pool.size() < DirectLayer::kPoolSize) {
        layer.vertex_pool.push_back(std::move(list));
    }
}

// Unlike keep_vertex_list, this leaves the held spare alone and fills just the pool. At kPoolSize
// the list is freed on return, as it was passed by value.
void pool_vertex_list(DirectLayer& layer, std::vector<RectVertex> list) {
    if (layer.vertex_pool.size() >= DirectLayer::kPoolSize) return;
    list.clear();
    layer.vertex_pool.push_back(std::move(list));
}

// One set of lanes is held at most; a second one is freed when the function returns.
void keep_lanes(DirectLayer& layer, ui_paint::FillCut lanes) {
    if (!layer.spare_lanes) layer.spare_lanes = std::move(lanes);
}

// A geometry only the layer holds is emptied and pooled while the pool has room, else freed.
void keep_geometry(DirectLayer& layer, Retained geometry) {
    if (layer.geometry_pool.size() >= DirectLayer::kPoolSize) return;
    geometry.clear_lists();
    layer.geometry_pool.push_back(std::move(geometry));
}

// Lets go of a geometry the layer no longer draws: pooled when the layer held the only
// reference, counted when the renderer still draws it (it is freed when the renderer lets go).
void release_geometry(DirectLayer& layer, SharedRecord geometry) {
    // A null geometry has a count of 0 and fails both tests, so a layer without an earlier cut
    // passes through here with no effect. With a count of 1 the contents can be moved out, since
    // no other holder can see them.
    if (geometry.use_count() == 1) {
        keep_geometry(layer, std::move(*geometry));
    } else if (geometry) {
        ++layer.cut_boxes;
    }
}

}  // namespace

// The key list and its flag change under the same lock, so the flag is up once a key is in. The
// same key may be listed more than once, as repeats aren't filtered.
void CutBoard::post(std::uint64_t key) {
    std::lock_guard guard(lock_);
    keys_.push_back(key);
    posted_.store(true, std::memory_order_release);
}

// The flag is lowered and the list emptied in one locked step; a key posted later raises the flag
// again and waits for the next take.
std::vector<std::uint64_t> CutBoard::take() {
    std::lock_guard guard(lock_);
    posted_.store(false, std::memory_order_relaxed);
    return std::exchange(keys_, {});
}

// Returns whether the box was empty, not whether this result was kept. With job 7 waiting, job 6
// is dropped and job 8 takes its place, and both calls count a replacement and return false. Equal
// numbers favour the newcomer.
bool CutMailbox::put(CutResult result) {
    std::optional<CutResult> replaced;
    bool was_empty = false;
    {
        std::lock_guard guard(lock_);
        was_empty = !result_.has_value();
        if (!was_empty) replaced_.fetch_add(1, std::memory_order_relaxed);
        // Cuts of one panel run side by side on the pool, so an older one can finish last; the
        // newest stays, or the landing would wait forever for the one it asked for.
        if (was_empty || result_->job <= result.job) {
            replaced = std::move(result_);
            result_ = std::move(result);
        } else {
            replaced = std::move(result);
        }
    }
    // Posted once the result is in: a landing that takes the key finds it.
    if (board_) board_->post(key_);
    // `replaced` is dropped here, outside the lock: freeing a record's buffers takes a while.
    return was_empty;
}

std::optional<CutResult> CutMailbox::take() {
    std::lock_guard guard(lock_);
    std::optional<CutResult> out = std::move(result_);
    // Moving from an optional leaves it engaged, so without the reset the next put would see a
    // full box and compare against a moved-from result.
    result_.reset();
    return out;
}

// Returns the widest shaped line plus the horizontal padding on both sides, then padding[1]
// unchanged. A widest line of 90 with padding 12 gives 114; without lines the width is the padding
// alone. A line height of 0 or less falls back to 1.3 times the size, rounded.
std::array<float, 2> measure_caption(std::string_view text, float size, float line, std::array<float, 2> padding,
                                     ui_paint::FontSystem& fonts) {
    ui_paint::TextBuffer buffer(size, line > 0.0f ? line : std::round(size * 1.3f));
    buffer.set_text(text, ui_paint::TextAttrs{});
    buffer.shape(fonts);
    float widest = 0.0f;
    for (const ui_paint::LayoutLine& line : buffer.lines()) widest = std::max(widest, line.width);
    return {2.0f * padding[0] + widest, padding[1]};
}

PanelKit PanelKit::create(std::string caption, float caption_size, float caption_line, std::array<float, 2> padding,
                              ui_paint::FontSystem& fonts) {
    PanelKit state;
    // Measured before the caption is moved into the state, since the move may leave the string
    // empty.
    state.caption_width = measure_caption(caption, caption_size, caption_line, padding, fonts)[0];
    state.caption = std::move(caption);
    state.caption_size = caption_size;
    return state;
}

// The linear colour channels become sRGB bytes, while alpha is passed on unencoded, both in the
// colour and in the op's own field. The clip equals the rect, so the highlight can't paint outside
// itself.
ShapeRecord highlight_op(const Highlight& highlight) {
    ShapeRecord op;
    op.tag = ui_paint::ShapeTag::RoundedRect;
    op.colour = ui_paint::Rgba{srgb_byte(highlight.colour[0]), srgb_byte(highlight.colour[1]),
                               srgb_byte(highlight.colour[2]), highlight.alpha};
    op.alpha = highlight.alpha;
    op.rect = ui_paint::Rect{highlight.rect.x, highlight.rect.y, highlight.rect.width, highlight.rect.height};
    op.radii = highlight.radii;
    op.clip = op.rect;
    return op;
}

// Scale and rect are set before painting, with the origin at 0, 0, so the lists come out in the
// panel's own coordinates. The painter's vertices and the glyph buffer move into the returned
// input, which owns all it needs for a later cut.
CutInput record_content(DashSurface& surface, ui_paint::FontSystem& fonts, float width, float height, float scale,
                        std::uint8_t fill_flag, ui_paint::Painter& painter, std::vector<GlyphRecord> glyph_buffer,
                        std::uint64_t generation) {
    const Clock::time_point start = Clock::now();
    surface.set_scale(scale, 0);
    surface.set_rect(SurfaceRect{0.0f, 0.0f, at_least_one(width), at_least_one(height)});
    painter.vertices.clear();
    painter.set_opacity(1.0f);

    ui_paint::Records scratch;
    surface.paint(painter, scratch, fonts);
    ui_paint::Records::emit_glyphs(scratch, fonts, glyph_buffer);

    CutInput input;
    input.ops = std::move(scratch.shapes);
    input.background = surface.look().background;
    // Highlights stay out of the ordinary ops because cut_into puts them in the record's late_ops.
    for (const Highlight& highlight : surface.highlights()) input.highlight_ops.push_back(highlight_op(highlight));
    input.vertices = std::move(painter.vertices);
    // Leaves the painter with a fresh list without storage; record_panel looks for that zero
    // capacity before it adopts a spare buffer.
    painter.vertices = {};
    input.glyphs = std::move(glyph_buffer);
    input.width = at_least_one(width);
    input.height = at_least_one(height);
    input.scale = scale;
    input.fill_flag = fill_flag;
    input.generation = generation;
    input.record_ms = ms_since(start);
    return input;
}

// Plans a cut without running it, and returns the milliseconds spent recording. Works on the first
// layer alone: it reclaims an unused job, gathers spare buffers, records the surface and stores
// the job in layer.planned.
double record_panel(PanelKit& state, DashSurface& surface, ui_paint::FontSystem& fonts, std::array<float, 2> size,
                    float scale, std::uint8_t fill_flag, RetainedPool& pool, std::uint32_t& misses) {
    DirectLayer& layer = state.layers[0];
    // A job whose cut never ran gives its buffers back before the next one is planned.
    if (std::optional<CutJob> stale = take_planned(layer)) {
        keep_vertex_list(layer, std::move(stale->input.vertices));
        keep_geometry(layer, std::move(stale->record));
        keep_lanes(layer, std::move(stale->fill_cut));
    }
    // The last recording moved the painter's storage away with its input. A returned buffer is
    // adopted here, the held spare before the pooled ones, so the painter need not grow a new one.
    if (state.painter.vertices.capacity() == 0) {
        if (layer.spare_vertices.capacity() > 0) {
            state.painter.adopt_buffer(layer.spare_vertices);
            layer.spare_vertices = {};
        } else if (!layer.vertex_pool.empty()) {
            state.painter.adopt_buffer(layer.vertex_pool.back());
            layer.vertex_pool.pop_back();
        }
    }
    Retained record = RetainedPool::take_spare(layer.geometry_pool, pool, misses);
    ui_paint::FillCut fill_cut = layer.spare_lanes ? std::move(*layer.spare_lanes) : ui_paint::FillCut{};
    // The reset marks the lanes as gone; a moved-from optional would still count as a held spare
    // and keep_lanes would refuse the next set.
    layer.spare_lanes.reset();
    std::vector<GlyphRecord> glyphs = std::move(layer.spare_glyphs);
    glyphs.clear();

    // Raised before recording so that the input's generation, the job and cut_generation below all
    // carry the same number.
    ++layer.job_number;
    CutInput input = record_content(surface, fonts, size[0], size[1], scale, fill_flag, state.painter,
                                    std::move(glyphs), layer.job_number);
    // The time and the two counts are read before the input is moved into the job.
    const double ms = input.record_ms;
    state.vertex_count = input.vertices.size();
    state.glyph_count = input.glyphs.size();
    layer.planned = CutJob{std::move(input), std::nullopt, std::move(record), std::move(fill_cut), layer.cut_mailbox,
                           layer.job_number};
    // Marks a cut as under way; install_cut sets this back to 0 when a result is taken in.
    layer.cut_pending = 1;
    layer.cut_generation = layer.job_number;
    layer.last_record_ms = ms;
    return ms;
}

// Hands over the planned job and leaves the slot empty, so a second call returns nothing until
// another recording is planned.
std::optional<CutJob> take_planned(DirectLayer& layer) {
    std::optional<CutJob> job = std::move(layer.planned);
    layer.planned.reset();
    return job;
}

// Fills the record from the input in the order opaque lanes, remaining rects, glyphs and ops, and
// returns the cut's statistics with its milliseconds. Each list is cleared before it is filled, so
// a reused record keeps nothing of its former content in them. The input's lists are read, not
// moved, which lets the callers recover their storage.
std::pair<ui_paint::FillCutStats, double> cut_into(Retained& record, CutInput& input, ui_paint::FillCut& fill_cut) {
    const Clock::time_point start = Clock::now();
    const ui_paint::FillCutStats stats =
        ui_paint::fill_cut(input.vertices, input.width, input.height, input.corner_radius, input.fill_flag != 0, fill_cut);
    // The painter's vertices are split in its own format, then taken over as the record's.
    std::vector<RectVertex> strips;
    record.opaque_rects.clear();
    record.lane_ends.clear();
    for (const std::vector<RectVertex>& lane : fill_cut.groups) {
        strips.clear();
        ui_paint::split_into_strips(lane, input.width, kStations, strips);
        append_vertices(strips, record.opaque_rects);
        // Ends are running totals over one shared list: lanes of 10, 0 and 6 vertices give 10, 10
        // and 16. An empty lane still gets its entry, so positions match the groups.
        record.lane_ends.push_back(static_cast<std::uint32_t>(record.opaque_rects.size()));
    }
    strips.clear();
    ui_paint::split_into_strips(fill_cut.rest, input.width, kStations, strips);
    record.over_rects.clear();
    append_vertices(strips, record.over_rects);
    record.glyphs.clear();
    append_glyphs(input.glyphs, record.glyphs);
    record.ops.clear();
    append_ops(input.ops, record.ops);
    record.late_ops.clear();
    append_ops(input.highlight_ops, record.late_ops);
    record.content_width = input.width;
    record.content_height = input.height;
    record.background = input.background;
    record.generation = input.generation;
    // Comes after the lists, sizes and background are all set, so that it works from the finished
    // record.
    record.rebuild();
    return {stats, ms_since(start)};
}

// Takes the job by value and cuts into the record it carries, touching no layer. The vertex, glyph
// and lane buffers go back in the result so that the layer can reuse them. The time in ms covers
// the cut and the packing of the result.
CutResult build_cut(CutJob job) {
    const Clock::time_point start = Clock::now();
    auto [stats, cut_ms] = cut_into(job.record, job.input, job.fill_cut);
    (void)cut_ms;
    CutResult result;
    result.record = std::make_shared<Retained>(std::move(job.record));
    result.queued = job.queued;
    result.fill_cut = std::move(job.fill_cut);
    result.vertices = std::move(job.input.vertices);
    result.glyphs = std::move(job.input.glyphs);
    result.stats = stats;
    result.job = job.job;
    result.ms = static_cast<float>(ms_since(start));
    return result;
}

bool run_cut_job(CutJob job) {
    // The mailbox is copied out first because the job is moved into build_cut; this copy keeps the
    // box alive until put returns. It must not be null.
    std::shared_ptr<CutMailbox> mailbox = job.mailbox;
    return mailbox->put(build_cut(std::move(job)));
}

// Makes the result the layer's current geometry and ends the wait for a cut. The old geometry is
// released last, when the layer's own pointer no longer counts towards its references, so a count
// of 1 means that nobody else draws it.
void install_cut(DirectLayer& layer, CutResult result) {
    keep_vertex_list(layer, std::move(result.vertices));
    layer.spare_glyphs = std::move(result.glyphs);
    keep_lanes(layer, std::move(result.fill_cut));
    SharedRecord old = std::exchange(layer.cut_geometry, std::move(result.record));
    layer.cut_ready = true;
    layer.cut_pending = 0;
    release_geometry(layer, std::move(old));
}

// Recovers a result's buffers without showing it. The current geometry, cut_ready and cut_pending
// stay as they are, so a layer waiting for a newer cut goes on waiting.
void drop_cut(DirectLayer& layer, CutResult result) {
    pool_vertex_list(layer, std::move(result.vertices));
    layer.spare_glyphs = std::move(result.glyphs);
    keep_lanes(layer, std::move(result.fill_cut));
    release_geometry(layer, std::move(result.record));
}

void shed_spares(DirectLayer& layer) {
    // Moved out rather than assigned `{}`, which would empty each list and keep its storage.
    std::vector<CutGeometry>().swap(layer.geometry_pool);
    std::vector<RectVertex>().swap(layer.spare_vertices);
    std::vector<std::vector<RectVertex>>().swap(layer.vertex_pool);
    layer.spare_lanes.reset();
    std::vector<GlyphRecord>().swap(layer.spare_glyphs);
}

// Replaces the layer's geometry with a record that has no lists, just the old size, generation and
// spare word, and a background toned from the old content. The layer must hold a geometry, as it
// is dereferenced without a test.
void stand_in_cut(DirectLayer& layer) {
    const CutGeometry& cut = *layer.cut_geometry;
    auto stand_in = std::make_shared<CutGeometry>();
    stand_in->content_width = cut.content_width;
    stand_in->content_height = cut.content_height;
    stand_in->generation = cut.generation;
    stand_in->background = dashboard::record_tone(cut);
    stand_in->spare_word = cut.spare_word;
    // Must follow the copies above, since the reference to the old cut may dangle from here on.
    release_geometry(layer, std::exchange(layer.cut_geometry, std::move(stand_in)));
    // Shed after the release, which may just have pooled the old geometry; in the other order that
    // one would keep its memory.
    shed_spares(layer);
}

// Records and cuts at once, without a job, a mailbox or a change to the layer's pending state.
// Returns the milliseconds for both steps and the cut's statistics.
std::pair<double, ui_paint::FillCutStats> record_and_cut(DirectLayer& layer, DashSurface& surface,
                                                         ui_paint::FontSystem& fonts, ui_paint::Painter& painter,
                                                         std::array<float, 2> size, float scale,
                                                         std::uint8_t fill_flag, RetainedPool& pool,
                                                         std::uint32_t& misses) {
    const Clock::time_point start = Clock::now();
    Retained& record = RetainedPool::writable(layer.cut_geometry, layer.geometry_pool, pool, misses);
    // The generation goes one past the record's own, and cut_into writes it back into that record,
    // so nothing else needs to raise it.
    CutInput input = record_content(surface, fonts, size[0], size[1], scale, fill_flag, painter,
                                    {}, record.generation + 1);
    ui_paint::FillCut fill_cut;
    const auto [stats, cut_ms] = cut_into(record, input, fill_cut);
    (void)cut_ms;
    // The painter keeps the vertex storage for the next recording.
    input.vertices.clear();
    // record_content left the painter an empty list, so the swap returns the cleared buffer to it
    // and nothing recorded is lost.
    std::swap(painter.vertices, input.vertices);
    return {ms_since(start), stats};
}

}  // namespace velmar::dashboard_view
