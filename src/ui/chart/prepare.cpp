// Chart preparation: title and area, label width cache, legend, value domain and ticks, category
// label layout, the axis transition, the value axis, the series and the category labels, in that
// order, into one operation list.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <numeric>

#include "base/utf8.hpp"
#include "paint/ui_paint/text.hpp"
#include "shell/ui_shell/perf.hpp"
#include "ui/chart/frame.hpp"
#include "ui/chart/label_fit.hpp"
#include "ui/chart/scale.hpp"

namespace velmar::chart {
namespace detail {

float Frame::text_width(std::string_view text, float size, float line_height) const {
    return ui_paint::text_width(text, size, line_height, fonts);
}

// Callers think in baselines while a `TextOp` stores the label's top, so the first line's own
// baseline is subtracted. A label without a line is placed with its top at `baseline`.
void Frame::push_label(std::size_t label, float x, float baseline, const Rect& clip, Rgba colour) {
    const ui_paint::LayoutLine* line = model.pool.at(label).buffer().first_line();
    model.ops.emplace_back(TextOp{label, x, baseline - (line ? line->baseline : 0.0f), colour, clip});
}

void Frame::push_text_centred(std::string_view text, float size, float line_height, const Rect& rect,
                              const Rect& clip, Rgba colour) {
    const std::size_t label = take_label(text, size, line_height);
    float x = rect.x + (rect.width - label_width(label)) * 0.5f;
    // Rounds to a whole device pixel: at scale 2, x = 10.3 becomes 10.5. The guard keeps a zero or
    // tiny scale out of the division.
    if (pixel_scale > 0.001f) x = std::round(x * pixel_scale) / pixel_scale;
    // Takes 0.7 of the size as the height of the letters and centres that, not the line box. For
    // size 14 in a rect 100 high the baseline lies 54.9 below the top, so the letters span 45.1 to
    // 54.9.
    push_label(label, x, rect.y + (size * 0.7f + rect.height) * 0.5f, clip, colour);
}

}  // namespace detail

namespace {

using detail::Frame;
using detail::with_alpha_factor;

// Ease of the axis transition: flat at both ends.
float smootherstep(float t) {
    const float x = std::clamp(t, 0.0f, 1.0f);
    // The polynomial 6x^5 - 15x^4 + 10x^3, whose first and second derivatives are zero at 0 and 1.
    // It maps 0.25 to about 0.10 and 0.5 to 0.5.
    return ((6.0f * x - 15.0f) * x + 10.0f) * x * x * x;
}

std::size_t char_count(std::string_view text) {
    // Each UTF-8 character has exactly one byte that is not a continuation byte, so counting those
    // counts characters.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char byte) { return !utf8::is_continuation(byte); }));
}

// Rebuilds the category width cache when label size, data generation or category count has
// changed. Later steps dereference `model.widths`, so this has to run before any layout.
void refresh_widths(Frame& frame) {
    ChartModel& model = frame.model;
    const float size = model.metrics.category_label_size;
    const std::size_t count = model.data.categories.size();
    if (model.widths && model.widths->size == size && model.widths->generation == model.generation &&
        model.widths->count == count)
        return;
    CategoryWidths widths;
    // The epoch grows by one with each rebuild, which tells a new cache from the one it replaces
    // even if both have the same size and count.
    widths.epoch = model.widths ? model.widths->epoch + 1 : 1;
    widths.entries.assign(count, {false, 0.0f});
    std::vector<std::size_t> chosen(count);
    std::iota(chosen.begin(), chosen.end(), std::size_t{0});
    constexpr std::size_t kMeasuredUpFront = 32;
    if (count > kMeasuredUpFront) {
        // Long labels decide the widest width; the rest are measured when first shown.
        std::vector<std::size_t> chars(count);
        for (std::size_t category = 0; category < count; ++category)
            chars[category] = char_count(model.data.categories[category]);
        // Only the 32 labels with the most characters need to be in front, so a partial sort is
        // enough. Ties go to the lower index, which keeps the choice the same from run to run.
        std::partial_sort(chosen.begin(), chosen.begin() + kMeasuredUpFront, chosen.end(),
                          [&](std::size_t a, std::size_t b) { return chars[a] != chars[b] ? chars[a] > chars[b] : a < b; });
        chosen.resize(kMeasuredUpFront);
    }
    for (const std::size_t category : chosen) {
        const float width = frame.text_width(model.data.categories[category], size, size + 4.0f);
        widths.entries[category] = {true, width};
        widths.widest = std::max(widths.widest, width);
        ++widths.measured;
    }
    widths.size = size;
    widths.line_height = size + 4.0f;
    widths.generation = model.generation;
    widths.count = count;
    model.widths = std::move(widths);
}

// Measures a category on first use and remembers the result in the cache entry. It must use the
// size and line height of the up-front measurements, or widths within one cache would not be
// comparable.
float category_width(Frame& frame, std::size_t category) {
    auto& entry = frame.model.widths->entries[category];
    if (!entry.first) {
        const float size = frame.model.widths->size;
        entry = {true, frame.text_width(frame.model.data.categories[category], size, size + 4.0f)};
    }
    return entry.second;
}

// Draws one row of colour swatches with names and returns the height it takes, or 0 when there is
// no legend; the caller subtracts that height from the plot.
float legend(Frame& frame, const Rect& area) {
    const ChartModel& model = frame.model;
    const ChartMetrics& m = model.metrics;
    const bool pie = model.kind == ChartKind::kPie;
    // A pie is coloured by category, so its legend lists categories, even a single one. Other
    // kinds list series and need at least two; a heatmap has no such legend.
    if (!pie && (model.kind == ChartKind::kHeatmap || model.data.series.size() < 2)) return 0.0f;
    const std::vector<std::string>& names = pie ? model.data.categories : model.data.series;
    const Rect clip{area.x, area.y, area.width, m.legend_band};
    float x = area.x;
    // Stops at the first entry that would start beyond the right edge; an entry that starts inside
    // but runs over is cut by `clip`.
    for (std::size_t index = 0; index < names.size() && x < area.x + area.width; ++index) {
        frame.model.ops.emplace_back(
            FillOp{frame.style.palette[index % 6], {x, area.y + (m.legend_band - 10.0f) * 0.5f, 10.0f, 10.0f}});
        const std::size_t label = frame.take_label(names[index], m.legend_label_size, m.legend_band);
        frame.model.ops.emplace_back(TextOp{label, x + 16.0f, area.y, frame.style.text, clip});
        // An entry takes 16 for the swatch and the space after it, the name's width, and 18 before
        // the next swatch: a name 40 wide moves x by 74.
        x += 16.0f + frame.label_width(label) + 18.0f;
    }
    return m.legend_band;
}

// The domain rounded outward to whole steps of its own nice increment, at most ten rounds.
AxisState value_domain(ValueRange range, std::uint64_t count) {
    AxisState axis;
    double previous = 0.0;
    bool first = true;
    // Rounding outward widens the range, which may call for a larger increment, so this repeats
    // until the increment stays the same. For 0 to 97 and a count of 5 the increment is 20, the
    // range becomes 0 to 100, the next increment is 20 again and the loop ends.
    for (int round = 0; round < 10 && range.low < range.high; ++round) {
        const double increment = tick_increment(range.low, range.high, count);
        if ((!first && increment == previous) || increment == 0.0 || !std::isfinite(increment)) break;
        first = false;
        previous = increment;
        if (increment > 0.0) {
            range = {std::floor(range.low / increment) * increment, std::ceil(range.high / increment) * increment};
        } else {
            // A negative increment -k stands for steps of 1/k. For 0 to 0.97 and a count of 5 it
            // is -5, so the top becomes ceil(4.85) / 5 = 1.
            const double k = -increment;
            range = {std::floor(range.low * k) / k, std::ceil(range.high * k) / k};
        }
    }
    axis.domain = range;
    // Computed again from the final range, since the loop can end right after widening it. A flat
    // range never enters the loop and gets increment 0 and step 1.
    axis.increment = range.low < range.high ? tick_increment(range.low, range.high, count) : 0.0;
    axis.step = range.low < range.high ? tick_step(range.low, range.high, count) : 1.0;
    return axis;
}

// Tries the layouts from the one that shows most to the one that shows least. With gap 8, minimum
// 28 and a widest label of 100, a band of 108 gives one row, 54 two staggered rows, 40 shortened
// labels and 30 thinned ones. A fixed mode skips all the width tests.
LabelMode choose_mode(LabelMode fixed, float band, float widest, float gap, float minimum, bool no_abbreviation) {
    if (fixed != LabelMode::kAutomatic) return fixed;
    if (band >= widest + gap) return LabelMode::kOneRow;
    // In a staggered layout neighbours within a row are two bands apart, so each label has twice
    // the room.
    if (2.0f * band >= widest + gap) return LabelMode::kStaggered;
    if (band - gap >= minimum && !no_abbreviation) return LabelMode::kShortened;
    return LabelMode::kThinned;
}

void lay_out_categories(Frame& frame, AxisState& axis, const Rect& area) {
    ChartModel& model = frame.model;
    const ChartMetrics& m = model.metrics;
    const std::size_t count = model.data.categories.size();
    // Needs at least one category, which `prepare` ensures by returning early, and a gutter that
    // has already been set.
    const float band = std::max(area.width - axis.gutter, 1.0f) / static_cast<float>(count);
    const float widest = model.widths->widest;
    const float gap = m.label_gap;
    axis.mode = choose_mode(model.label_mode, band, widest, gap, m.fitted_label_minimum, model.data.no_abbreviation);
    axis.rows_factor = axis.mode == LabelMode::kStaggered ? 2.0f : 1.0f;
    // Shows every n-th category so that the widest label fits in n bands: with widest 100, gap 8
    // and band 20, 108 / 20 = 5.4 gives a step of 6. The lower limit of 1 keeps the loop below
    // moving.
    axis.label_step = axis.mode == LabelMode::kThinned
                          ? std::max<std::uint64_t>(static_cast<std::uint64_t>(std::ceil((widest + gap) / band)), 1)
                          : 1;
    const float size = m.category_label_size;
    // The two rows are kept apart because spacing matters only between labels of the same row.
    std::vector<CategoryPlacement> rows[2];
    for (std::size_t category = 0; category < count; category += axis.label_step) {
        CategoryPlacement placement;
        placement.category = category;
        if (axis.mode == LabelMode::kShortened) {
            placement.text = fit_label(model.data.categories[category], band - gap,
                                       [&](std::string_view text) { return frame.text_width(text, size, size + 4.0f); });
            // Measures the shortened text itself, as the cached width belongs to the full name.
            placement.width = frame.text_width(placement.text, size, size + 4.0f);
        } else {
            placement.text = model.data.categories[category];
            placement.width = category_width(frame, category);
        }
        // Centres the label on the middle of its band, using the gutter of the new axis rather
        // than one in mid-transition.
        placement.x = (static_cast<float>(category) + 0.5f) * band + area.x + axis.gutter - placement.width * 0.5f;
        placement.row = axis.mode == LabelMode::kStaggered && category % 2 == 1 ? 1 : 0;
        rows[placement.row].push_back(std::move(placement));
    }
    std::vector<Span> spans;
    for (std::vector<CategoryPlacement>& row : rows) {
        spans.clear();
        for (const CategoryPlacement& placement : row) spans.push_back({placement.x, placement.width});
        // Runs in every mode: a fixed mode is chosen without regard to width, and even "…" alone
        // can be wider than a narrow band. Indices in `kept` refer to `row`, which is why `spans`
        // is filled in the same order.
        for (const std::uint64_t kept : keep_spaced(spans, gap)) axis.placements.push_back(std::move(row[kept]));
    }
    // The rows were appended one after the other, so staggered labels arrive as even categories,
    // then odd ones; this restores category order.
    std::stable_sort(axis.placements.begin(), axis.placements.end(),
                     [](const CategoryPlacement& a, const CategoryPlacement& b) { return a.category < b.category; });
}

// Works out the axis this frame's size and data call for, without regard to any transition. The
// order is forced: height gives the tick count, tick labels give the gutter, and the gutter gives
// the width left for category labels.
AxisState make_axis(Frame& frame, const Rect& area, float legend_height) {
    const ChartModel& model = frame.model;
    const ChartMetrics& m = model.metrics;
    const ChartStats& stats = *model.stats;
    const ChartKind kind = model.kind;
    ValueRange range{0.0, 1.0};
    if (kind == ChartKind::kBar || kind == ChartKind::kArea) range = stats.stacked;
    if (kind == ChartKind::kLine) range = stats.value;
    // Reserves one row of category labels, since whether a second is needed is known only after
    // the gutter, which itself depends on the ticks.
    const float h0 = std::max(area.height - legend_height - m.category_band, 1.0f);
    // One tick per two tick spacings, held between 2 and 10: a height of 200 with spacing 16 gives
    // floor(6.25) = 6.
    const auto count = static_cast<std::uint64_t>(std::clamp(std::floor(h0 / (2.0f * m.tick_spacing)), 2.0f, 10.0f));
    AxisState axis = value_domain(range, count);
    switch (kind) {
    case ChartKind::kBar:
    case ChartKind::kLine:
    case ChartKind::kArea: {
        float widest = 0.0f;
        for (const double value : nice_ticks(axis.domain.low, axis.domain.high, count)) {
            AxisTick tick{axis_label(value, axis.step, model.data.percent), value, 0.0f, 1.0f};
            // Size and line height must match those used in `draw_value_axis`, which aligns the
            // label's right edge by this width.
            tick.width = frame.text_width(tick.label, m.value_label_size, m.tick_spacing);
            widest = std::max(widest, tick.width);
            axis.ticks.push_back(std::move(tick));
        }
        axis.gutter = widest + m.axis_gap;
        break;
    }
    case ChartKind::kHeatmap:
        // Row names appear only when a row is at least as high as a legend line. With a height of
        // 100 and a band of 26, three series (33.3 each) get names and four (25 each) do not.
        if (h0 / static_cast<float>(model.data.series.size()) >= m.legend_band) {
            float widest = 0.0f;
            for (const std::string& name : model.data.series)
                widest = std::max(widest, frame.text_width(name, m.legend_label_size, m.legend_band));
            axis.gutter = m.axis_gap + widest;
            axis.row_names = true;
        }
        break;
    case ChartKind::kPie:
        // A factor of 0 makes the category band zero high, which leaves that height to the pie.
        axis.rows_factor = 0.0f;
        break;
    }
    if (kind != ChartKind::kPie) lay_out_categories(frame, axis, area);
    return axis;
}

// Keeps, replaces or starts blending towards the new axis; returns the axis drawn this frame.
AxisState settle_axis(ChartModel& model, AxisState fresh) {
    const AxisKey key{model.generation, model.kind, model.metrics};
    // A change of data, kind or metrics drops both axes, so the new one appears at once. Only
    // differences that arise under the same key, such as a new area or label mode, are blended.
    if (!model.axis_key || *model.axis_key != key) {
        model.axis.reset();
        model.previous_axis.reset();
        model.axis_key = key;
    }
    model.prepared = true;
    const auto eased = [&] { return smootherstep(model.progress); };
    if (!model.animated || !model.axis) {
        model.axis = std::move(fresh);
    } else if (!fresh.same_as(*model.axis)) {
        // The fresh axis is compared with the target, not with the blended axis on screen;
        // otherwise each frame of a transition would look like a change and start it again.
        if (!model.previous_axis) {
            model.previous_axis = std::move(model.axis);
        } else {
            // A change during a transition starts from the axis as it is drawn now, so nothing
            // jumps. This has to come before `progress` is set to 0, because `eased` reads it.
            model.previous_axis = AxisState::blend(*model.previous_axis, *model.axis, eased());
        }
        model.progress = 0.0f;
        model.duration = 0.2f;
        model.axis = std::move(fresh);
    }
    assert(model.axis && "just set");
    if (!model.previous_axis) return *model.axis;
    // The result is a blend made for this frame; `model.axis` keeps the target untouched.
    return AxisState::blend(*model.previous_axis, *model.axis, eased());
}

void draw_value_axis(Frame& frame, const AxisState& axis, const Rect& area, const Rect& plot) {
    const ChartMetrics& m = frame.model.metrics;
    // The lower limit avoids a division by zero for a flat domain. Larger values lie higher: in a
    // domain of 0 to 100 and a plot 200 high, 25 lands 150 below the top.
    const double span = std::max(axis.domain.high - axis.domain.low, 2.220446049250313e-16);
    const auto y_of = [&](double value) {
        return frame.snap(plot.y + static_cast<float>((axis.domain.high - value) / span) * plot.height);
    };
    for (const AxisTick& tick : axis.ticks) {
        const float y = y_of(tick.value);
        const float fade = tick.fade < 1.0f ? tick.fade : 1.0f;
        // No grid line at zero, because the axis line below is drawn there in its own colour and
        // even with the grid off.
        if (m.grid && tick.value != 0.0)
            frame.model.ops.emplace_back(FillOp{with_alpha_factor(frame.style.grid, fade), {plot.x, y, plot.width, 1.0f}});
        // Right-aligned to the axis gap. The baseline lies 0.35 of the size below the line, half
        // of the 0.7 taken as letter height, which centres the digits on it.
        frame.push_text(tick.label, m.value_label_size, m.tick_spacing, plot.x - m.axis_gap - tick.width,
                        y + m.value_label_size * 0.35f, area, with_alpha_factor(frame.style.text, fade));
    }
    if (axis.domain.low <= 0.0 && 0.0 <= axis.domain.high)
        frame.model.ops.emplace_back(FillOp{frame.style.axis, {plot.x, y_of(0.0), plot.width, 1.0f}});
}

void draw_category_labels(Frame& frame, const AxisState& axis, const Rect& area, const Rect& plot, float band_height) {
    const ChartMetrics& m = frame.model.metrics;
    const float size = m.category_label_size;
    const float band = plot.width / static_cast<float>(frame.model.data.categories.size());
    const float bottom = plot.y + plot.height;
    const Rect clip{area.x, bottom, area.width, band_height};
    for (const CategoryPlacement& placement : axis.placements) {
        const std::size_t label = frame.take_label(placement.text, size, size + 4.0f);
        // Worked out again from the plot instead of taken from the placement, since the plot
        // follows the settled axis and its gutter may differ from the one used at layout.
        const float x = plot.x + (static_cast<float>(placement.category) + 0.5f) * band - frame.label_width(label) * 0.5f;
        // Centres the line box within its row: with a band of 22 and size 12 the first row starts
        // 3 below the plot and the second 25.
        const float top = bottom + static_cast<float>(placement.row) * m.category_band + (m.category_band - (size + 4.0f)) * 0.5f;
        const float fade = placement.fade < 1.0f ? placement.fade : 1.0f;
        frame.model.ops.emplace_back(TextOp{label, x, top, with_alpha_factor(frame.style.muted_text, fade), clip});
    }
}

}  // namespace

// Rebuilds the whole operation list for the current `rect`. Caches, statistics and axis state
// outlive the call; operations and pooled labels do not.
void Chart::prepare(FontSystem& fonts, const ChartStyle& style, float pixel_scale) {
    ChartModel& model = model_;
    const ChartMetrics& m = model.metrics;
    Frame frame{model, fonts, style, pixel_scale};

    float title_height = 0.0f;
    if (!config_.title.empty()) {
        title_.x = rect.x;
        title_.y = rect.y;
        title_.max_width = rect.width;
        title_.height = m.title_band;
        title_.fit(fonts);
        title_height = m.title_band;
    }
    model.area = {rect.x, rect.y + title_height, rect.width, std::max(rect.height - title_height, 1.0f)};
    const Rect area = model.area;
    // Operations and pool are emptied together, because each `TextOp` refers to its label by pool
    // index and would otherwise point at another text.
    model.ops.clear();
    model.pool.reset();

    {
        const ui_shell::ScopedPerfSpan span("chart.prepare.caches");
        refresh_widths(frame);
        assert(model.widths && "refreshed above");
        // Statistics depend on the data alone, so a resize or a new style reuses them; the
        // generation is stamped on afterwards to mark what they were computed from.
        if (!model.stats || model.stats->generation != model.generation) {
            model.stats = ChartStats::compute(model.data);
            model.stats->generation = model.generation;
        }
    }

    // Past this point the code divides by the numbers of categories and series, so both must be
    // non-zero.
    if (model.data.categories.empty() || model.data.series.empty()) {
        frame.push_text_centred("no data", m.message_size, m.message_line_height, area, area, style.muted_text);
        return;
    }

    // One optional timer serves several phases in turn; resetting it ends a phase before the
    // counts are recorded or the next phase starts.
    std::optional<ui_shell::ScopedPerfSpan> span;
    span.emplace("chart.prepare.axes+legend");
    const float legend_height = legend(frame, area);
    // The legend has to come first, as its height decides how many ticks fit. Everything after
    // this line uses the settled axis, so plot, ticks, series and labels move together.
    const AxisState axis = settle_axis(model, make_axis(frame, area, legend_height));
    const float band_height = frame.snap(m.category_band * axis.rows_factor);
    // Width and height are kept at 1 or more, so a gutter or bands larger than the area cannot
    // turn the plot inside out.
    model.plot = {area.x + axis.gutter, area.y + legend_height, std::max(area.width - axis.gutter, 1.0f),
                  std::max(area.height - legend_height - band_height, 1.0f)};
    const bool value_axis = model.kind == ChartKind::kBar || model.kind == ChartKind::kLine || model.kind == ChartKind::kArea;
    if (value_axis) draw_value_axis(frame, axis, area, model.plot);
    span.reset();

    span.emplace("chart.prepare.ink");
    detail::draw_series(frame, model.plot, axis.domain, axis.row_names);
    span.reset();
    // Taken before the category labels are added, so this count leaves them out.
    ui_shell::perf_mark_count("chart.ops", model.ops.size());
    ui_shell::perf_mark_count("chart.cats", model.data.categories.size());

    if (model.kind != ChartKind::kPie) {
        span.emplace("chart.prepare.labels");
        draw_category_labels(frame, axis, area, model.plot, band_height);
        span.reset();
        ui_shell::perf_mark_count("chart.shaped", model.pool.in_use());
    }
}

}  // namespace velmar::chart
