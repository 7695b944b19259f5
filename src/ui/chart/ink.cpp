// Series ink: the marks of each chart kind, kept proportional to device pixels. Bands narrower
// than a device pixel are sampled, stacked segments thinner than one are merged, lines draw at
// most two series per device pixel of height and pie slices under a pixel of arc are pooled.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "shell/ui_shell/perf.hpp"
#include "ui/chart/frame.hpp"

namespace velmar::chart::detail {
namespace {

// Geometry shared by the drawing functions. Positions are in logical pixels and the scale only
// decides what counts as thin. Categories are passed as data indices, not as positions in the
// drawn list, so sampled ones keep their true place.
struct Plot {
    Rect rect;
    ValueRange domain;
    float scale;  // device pixels per logical pixel, at least 0.01
    float band;   // width of one category
    std::vector<std::size_t> drawn;  // the categories drawn

    float pixel() const { return 1.0f / scale; }
    float y_of(double value) const {
        // The tiny floor keeps a domain with equal ends from dividing by zero. For a domain of 0
        // to 10, a top of 100 and a height of 50, the value 7.5 lands at 112.5.
        const double span = std::max(domain.high - domain.low, 2.220446049250313e-16);
        return rect.y + static_cast<float>((domain.high - value) / span * rect.height);
    }
    // Gives the middle of the category's band: left edge 20, band 10 and category 2 give 45.
    float x_of(std::size_t category) const { return rect.x + (static_cast<float>(category) + 0.5f) * band; }
};

// One side's run of segments too thin to draw alone, drawn as one block.
struct Pending {
    bool active = false;
    double lower = 0.0, upper = 0.0;
    // The series with the tallest segment in the run, whose colour the merged block takes.
    std::size_t series = 0;
    float tallest = 0.0f;
};

// Stacks each drawn category away from zero, positive values upwards and negative ones downwards,
// each side with its own running sum and its own run of thin segments. The values 3, -2 and 4
// cover 0 to 3, -2 to 0 and 3 to 7.
void draw_bars(Frame& frame, const Plot& plot) {
    const ChartModel& model = frame.model;
    // Bands under one logical pixel are treated as one pixel wide here, so sampled bars can be
    // wider than their band. The x below stays centred on the band either way.
    const float width = std::max(plot.band, 1.0f) * model.metrics.bar_fraction;
    const float pixel = plot.pixel();
    std::vector<ChartOp>& ops = frame.model.ops;
    for (const std::size_t category : plot.drawn) {
        const float x = plot.band * static_cast<float>(category) + plot.rect.x + (plot.band - width) * 0.5f;
        const auto block = [&](double lower, double upper, std::size_t series, float least) {
            const float top = plot.y_of(upper);
            const float height = std::max(plot.y_of(lower) - top, least);
            ops.emplace_back(FillOp{frame.style.palette[series % 6], {x, top, width, height}});
        };
        Pending sides[2];  // positive, negative
        double sums[2] = {0.0, 0.0};
        const std::vector<double>& values = model.data.values[category];
        for (std::size_t series = 0; series < values.size(); ++series) {
            const double value = values[series];
            // A NaN added to a sum would spoil every later segment on that side, and a zero has no
            // height to draw.
            if (value == 0.0 || std::isnan(value)) continue;
            const int side = value > 0.0 ? 0 : 1;
            const double lower = side == 0 ? sums[0] : sums[1] + value;
            const double upper = side == 0 ? sums[0] + value : sums[1];
            sums[side] += value;
            const float height = plot.y_of(lower) - plot.y_of(upper);
            Pending& pending = sides[side];
            // A tall segment is drawn directly only when no run is waiting. Otherwise it joins the
            // run, so the thin segments before it are not lost: with a pixel of 1, heights 0.4,
            // 0.3 and 5 become one block of 5.7 in the third series' colour.
            if (height >= pixel && !pending.active) {
                block(lower, upper, series, 0.0f);
                continue;
            }
            if (!pending.active) {
                pending = {true, lower, upper, series, height};
            } else {
                pending.lower = std::min(pending.lower, lower);
                pending.upper = std::max(pending.upper, upper);
                // On equal heights the later series wins the colour.
                if (height >= pending.tallest) {
                    pending.series = series;
                    pending.tallest = height;
                }
            }
            if (plot.y_of(pending.lower) - plot.y_of(pending.upper) >= pixel) {
                block(pending.lower, pending.upper, pending.series, 0.0f);
                pending.active = false;
            }
        }
        // A run that never reached a pixel is still drawn, stretched down from its top to one
        // device pixel, so small values stay visible.
        for (const Pending& pending : sides)
            if (pending.active) block(pending.lower, pending.upper, pending.series, pixel);
    }
}

void draw_lines(Frame& frame, const Plot& plot) {
    ChartModel& model = frame.model;
    const ChartMetrics& m = model.metrics;
    const std::size_t series_count = model.data.series.size();
    // With a plot height of 100 at scale 1 the limit is 200 lines. For 450 series the rounded-up
    // stride is 3, so 150 are drawn and 300 counted as omitted.
    const auto per_pixel = static_cast<std::size_t>(std::max(2.0f * std::ceil(plot.rect.height * plot.scale), 1.0f));
    const std::size_t stride = std::max<std::size_t>((series_count + per_pixel - 1) / per_pixel, 1);
    if (stride > 1) {
        model.series_omitted = series_count - (series_count + stride - 1) / stride;
        ui_shell::perf_mark_count("chart.series_omitted", model.series_omitted);
    }
    const bool markers = m.marker_size > 0.0f && model.points_visible;
    std::vector<double> ys(plot.drawn.size());
    for (std::size_t series = 0; series < series_count; series += stride) {
        // The colour follows the series index and not the count of lines drawn, so skipping series
        // does not recolour the rest.
        const Rgba colour = frame.style.palette[series % 6];
        for (std::size_t point = 0; point < plot.drawn.size(); ++point) {
            const double value = model.data.values[plot.drawn[point]][series];
            // NaN is passed through so that the split into finite runs sees the gap and no line
            // bridges it.
            ys[point] = std::isnan(value) ? value : plot.y_of(value);
        }
        for (const auto& [begin, end] : finite_runs(ys)) {
            // A run of a single point makes no line, so it shows only when markers are on.
            if (end - begin >= 2) {
                PolylineOp line{m.line_width, colour, {}};
                line.points.reserve(end - begin);
                for (std::size_t point = begin; point < end; ++point)
                    line.points.push_back({plot.x_of(plot.drawn[point]), static_cast<float>(ys[point])});
                model.ops.emplace_back(std::move(line));
            }
            if (!markers) continue;
            for (std::size_t point = begin; point < end; ++point) {
                const float half = m.marker_size * 0.5f;
                model.ops.emplace_back(FillOp{colour, {plot.x_of(plot.drawn[point]) - half,
                                                       static_cast<float>(ys[point]) - half, m.marker_size, m.marker_size}});
            }
        }
    }
}

// Joins neighbouring series into layers and draws each as a gradient band with an outline on its
// outer edge. Needs the model's stats, whose slots lie category by category: with 4 series,
// category 2 and series 1 is slot 9.
void draw_areas(Frame& frame, const Plot& plot) {
    ChartModel& model = frame.model;
    const ChartMetrics& m = model.metrics;
    const std::size_t series_count = model.data.series.size();
    const std::vector<StackSlot>& slots = model.stats->slots;
    const auto slot = [&](std::size_t category, std::size_t series) -> const StackSlot& {
        return slots[category * series_count + series];
    };
    const auto span_of = [&](std::size_t category, std::size_t a, std::size_t z) {
        return std::pair{std::min(slot(category, a).lower, slot(category, z).lower),
                         std::max(slot(category, a).upper, slot(category, z).upper)};
    };
    std::size_t layers = 0;
    struct Edge {
        bool present = false;
        float x = 0.0f, outer = 0.0f, inner = 0.0f;
    };
    std::vector<Edge> edges(plot.drawn.size());
    for (std::size_t a = 0; a < series_count;) {
        std::size_t z = a;
        for (;; ++z) {
            if (z + 1 == series_count) break;
            // The layer from a to z ends as soon as one drawn category shows it at least a pixel
            // tall, or lacks a slot at either end. Series are therefore merged only while they are
            // thin across the whole plot.
            const bool closes = std::any_of(plot.drawn.begin(), plot.drawn.end(), [&](std::size_t category) {
                if (!slot(category, a).present || !slot(category, z).present) return true;
                const auto [lower, upper] = span_of(category, a, z);
                return plot.y_of(lower) - plot.y_of(upper) >= plot.pixel();
            });
            if (closes) break;
        }
        ++layers;
        // A merged layer takes the colour, and below the sign, of its last series.
        const Rgba base = frame.style.palette[z % 6];
        Rgba outer_colour = base, inner_colour = base;
        outer_colour.a = std::max(base.a * m.area_outer_alpha, 0.0f);
        inner_colour.a = std::max(base.a * m.area_inner_alpha, 0.0f);
        for (std::size_t point = 0; point < plot.drawn.size(); ++point) {
            const std::size_t category = plot.drawn[point];
            Edge& edge = edges[point];
            edge.present = slot(category, a).present && slot(category, z).present;
            if (!edge.present) continue;
            const auto [lower, upper] = span_of(category, a, z);
            const bool up = model.data.values[category][z] >= 0.0;
            edge.x = plot.x_of(category);
            // The outer edge is the one further from zero: the upper bound for positive values,
            // the lower for negative ones.
            edge.outer = plot.y_of(up ? upper : lower);
            edge.inner = plot.y_of(up ? lower : upper);
        }
        for (std::size_t point = 1; point < edges.size(); ++point) {
            const Edge& left = edges[point - 1];
            const Edge& right = edges[point];
            if (!left.present || !right.present) continue;
            // Two triangles sharing the diagonal from left outer to right inner fill the strip
            // between neighbouring points. A point missing on either side leaves a gap.
            model.ops.emplace_back(TriangleOp{{{left.x, left.outer}, {right.x, right.outer}, {right.x, right.inner}},
                                              {outer_colour, outer_colour, inner_colour}});
            model.ops.emplace_back(TriangleOp{{{left.x, left.outer}, {right.x, right.inner}, {left.x, left.inner}},
                                              {outer_colour, inner_colour, inner_colour}});
        }
        PolylineOp outline{m.line_width, base, {}};
        const auto flush = [&] {
            // Copies the outline instead of moving it, because its width and colour serve the
            // layer's next run after a gap.
            if (outline.points.size() >= 2) model.ops.emplace_back(outline);
            outline.points.clear();
        };
        for (const Edge& edge : edges) {
            if (!edge.present) {
                flush();
                continue;
            }
            outline.points.push_back({edge.x, edge.outer});
        }
        flush();
        a = z + 1;
    }
    if (layers < series_count) {
        model.series_omitted = series_count - layers;
        ui_shell::perf_mark_count("chart.series_omitted", model.series_omitted);
    }
}

// Rounds before the cast, which would otherwise truncate. Going from 200 to 100 at t = 0.25 gives
// 175.
std::uint8_t heat_channel(std::uint8_t from, std::uint8_t to, double t) {
    return static_cast<std::uint8_t>(std::clamp(std::round(from + t * (to - from)), 0.0, 255.0));
}

void draw_heatmap(Frame& frame, const Plot& plot, bool row_names) {
    ChartModel& model = frame.model;
    const ChartMetrics& m = model.metrics;
    const ChartStyle& style = frame.style;
    const std::size_t rows = model.data.series.size();
    const float row_height = plot.rect.height / static_cast<float>(rows);
    // Leaves one logical pixel between cells, so a band of 10 gives a width of 9. A band under 1
    // gets a full pixel, as subtracting the gap would leave nothing.
    const float cell_width = std::max(plot.band - 1.0f, plot.band < 1.0f ? 1.0f : 0.0f);
    const float cell_height = std::max(row_height - 1.0f, row_height < 1.0f ? 1.0f : 0.0f);
    const double largest = model.stats->largest_magnitude;
    for (const std::size_t row : sample_indices(rows, plot.rect.height * plot.scale, row_height * plot.scale)) {
        const float top = plot.rect.y + row_height * static_cast<float>(row);
        if (row_names) {
            const std::size_t label = frame.take_label(model.data.series[row], m.legend_label_size, m.legend_band);
            // Subtracting the label's shown width right-aligns the row name, ending it one axis
            // gap left of the plot.
            frame.push_label(label, plot.rect.x - m.axis_gap - frame.label_width(label),
                             top + row_height * 0.5f + m.legend_label_size * 0.35f, model.area, style.text);
        }
        for (const std::size_t category : plot.drawn) {
            const double value = model.data.values[category][row];
            if (std::isnan(value)) continue;
            // Scales by the largest magnitude so that both signs share one strength: with a
            // largest of 8, the value -2 gives -0.25, a quarter of the way from neutral to the
            // negative colour.
            const double t = std::clamp(value / largest, -1.0, 1.0);
            const Rgba& far = t >= 0.0 ? style.heat_positive : style.heat_negative;
            const double amount = std::fabs(t);
            const Rgba colour{heat_channel(style.heat_neutral.r, far.r, amount),
                              heat_channel(style.heat_neutral.g, far.g, amount),
                              heat_channel(style.heat_neutral.b, far.b, amount), 1.0f};
            model.ops.emplace_back(FillOp{
                colour, {plot.rect.x + plot.band * static_cast<float>(category) + 0.5f, top + 0.5f, cell_width, cell_height}});
        }
    }
}

void draw_pie(Frame& frame, const Plot& plot) {
    ChartModel& model = frame.model;
    const ChartMetrics& m = model.metrics;
    const Rect& rect = plot.rect;
    if (model.stats->pie_shares.empty()) {
        frame.push_text_centred("no positive values to compose", m.message_size, m.message_line_height, rect, rect,
                                frame.style.muted_text);
        return;
    }
    const float radius = std::min(rect.width, rect.height) * 0.5f - 4.0f;
    // With the margin of 4 taken off, a plot whose shorter side is under 24 shows no pie.
    if (radius < 8.0f) return;
    const Point centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
    constexpr double kTurn = 2.0 * std::numbers::pi;
    const auto wedge = [&](double start, double angle, Rgba colour) {
        // A full turn uses 64 triangles and a quarter 16, with never fewer than two.
        const auto segments = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(angle / kTurn * 64.0)), 2);
        const auto rim = [&](double at) {
            return Point{centre.x + radius * static_cast<float>(std::cos(at)), centre.y + radius * static_cast<float>(std::sin(at))};
        };
        for (std::size_t segment = 0; segment < segments; ++segment) {
            // Each angle is computed from the start and not added up, so neighbouring triangles
            // meet at exactly the same rim point.
            const double from = start + angle * static_cast<double>(segment) / static_cast<double>(segments);
            const double to = start + angle * static_cast<double>(segment + 1) / static_cast<double>(segments);
            model.ops.emplace_back(TriangleOp{{centre, rim(from), rim(to)}, {colour, colour, colour}});
        }
    };
    // The angle whose arc is one device pixel long: radius 50 at scale 2 gives 0.01 radians.
    const double least = 1.0 / (static_cast<double>(radius) * plot.scale);
    // As y grows downwards, this starts at the top and proceeds clockwise.
    double at = -std::numbers::pi / 2.0;
    double remainder = 0.0;
    for (const PieShare& share : model.stats->pie_shares) {
        const double angle = kTurn * share.share;
        if (angle < least) {
            // The position does not advance for a pooled slice, so the drawn slices stay adjacent
            // and the pooled one follows the last of them.
            remainder += angle;
            continue;
        }
        wedge(at, angle, frame.style.palette[share.category % 6]);
        at += angle;
    }
    if (remainder > 0.0) wedge(at, remainder, frame.style.grid);
}

}  // namespace

// Heatmaps and pies are drawn anew on each call, since they may record text whose pool indices
// would go stale in a cache. Bars, lines and areas record none and are reused while their key
// holds.
void draw_series(Frame& frame, const Rect& plot_rect, const ValueRange& domain, bool row_names) {
    ChartModel& model = frame.model;
    const float scale = std::max(frame.pixel_scale, 0.01f);
    const float band = plot_rect.width / static_cast<float>(model.data.categories.size());
    // Width and band are both converted to device pixels for sampling: 1000 categories over 400
    // logical pixels at scale 1 have a band of 0.4 and are cut to about 400.
    Plot plot{plot_rect, domain, scale, band, sample_indices(model.data.categories.size(), plot_rect.width * scale, band * scale)};
    switch (model.kind) {
    case ChartKind::kHeatmap:
        model.series_omitted = 0;
        draw_heatmap(frame, plot, row_names);
        return;
    case ChartKind::kPie:
        model.series_omitted = 0;
        draw_pie(frame, plot);
        return;
    case ChartKind::kBar:
    case ChartKind::kLine:
    case ChartKind::kArea:
        break;
    }
    const ChartMetrics& m = model.metrics;
    // The generation stands for the data and stats. Any further setting that the bar, line or area
    // drawing reads has to enter this key, or old marks would be replayed after it changes.
    InkKey key{{plot_rect.x, plot_rect.y, plot_rect.width, plot_rect.height}, domain, model.generation, frame.pixel_scale, model.kind, model.points_visible,
               {m.bar_fraction, m.line_width, m.marker_size, m.area_outer_alpha, m.area_inner_alpha}, frame.style.palette};
    if (model.ink_key && *model.ink_key == key) {
        frame.extend_ops(model.ink_ops);
        return;
    }
    // The operations may already hold other entries, so only those added from this index on go
    // into the cache.
    const std::size_t first = model.ops.size();
    model.series_omitted = 0;  // kept with the cached operations
    if (model.kind == ChartKind::kBar) draw_bars(frame, plot);
    if (model.kind == ChartKind::kLine) draw_lines(frame, plot);
    if (model.kind == ChartKind::kArea) draw_areas(frame, plot);
    model.ink_ops.assign(model.ops.begin() + static_cast<std::ptrdiff_t>(first), model.ops.end());
    model.ink_key = key;
}

}  // namespace velmar::chart::detail
