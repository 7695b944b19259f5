/*
 * Holds everything of the chart widget except preparation. Setters write configuration, input and
 * metrics into one model, preparation records operations there, and paint replays them through the
 * sink. A new input raises the model's generation, and the cache keys carry that number, so they
 * stop matching without being cleared. The transition runs on two axis states: tick moves the
 * progress and drops the older state at the end, while the blend mixes the two. Ticks and
 * preparations have to alternate, because a tick that finds no preparation since the last one
 * discards both states.
 */
#include "ui/chart/chart.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::chart {

// Hands out an index and not a reference, since a later call may grow the vector and move the
// labels.
std::size_t LabelPool::label(std::string_view text, float font_size, float line_height, FontSystem& fonts) {
    if (in_use_ == labels_.size()) labels_.emplace_back("", font_size, line_height, fonts);
    Label& label = labels_[in_use_];
    // A reused label may still carry the width limit and elision of its last use, so both are
    // cleared before fitting.
    label.max_width = std::numeric_limits<float>::infinity();
    label.elide = false;
    if (label.font_size() != font_size || label.line_height() != line_height)
        label.set_metrics(font_size, line_height, fonts);
    if (label.text() != text) label.set_text(text);
    label.fit(fonts);
    return in_use_++;
}

// Covers the labels beyond the in-use count too, because a later frame may take them again with an
// unchanged text.
void LabelPool::refit(FontSystem& fonts) {
    for (Label& label : labels_) {
        label.touch();  // the font context changed under unchanged texts
        label.fit(fonts);
    }
}

// Positions, widths, gutter and fades are not compared, so two layouts that differ only there
// count as the same.
bool AxisState::same_as(const AxisState& other) const {
    if (domain != other.domain || increment != other.increment || mode != other.mode ||
        label_step != other.label_step || ticks.size() != other.ticks.size() ||
        placements.size() != other.placements.size())
        return false;
    for (std::size_t index = 0; index < ticks.size(); ++index)
        if (ticks[index].value != other.ticks[index].value) return false;
    for (std::size_t index = 0; index < placements.size(); ++index)
        if (placements[index].category != other.placements[index].category) return false;
    return true;
}

AxisState AxisState::blend(const AxisState& previous, const AxisState& current, float e) {
    const auto mix = [e](double from, double to) { return from + (to - from) * e; };
    // Whatever is not mixed below, such as mode, label step and increment, comes from the current
    // state at once.
    AxisState out = current;
    out.domain = {mix(previous.domain.low, current.domain.low), mix(previous.domain.high, current.domain.high)};
    out.rows_factor = static_cast<float>(mix(previous.rows_factor, current.rows_factor));
    out.gutter = static_cast<float>(mix(previous.gutter, current.gutter));

    out.ticks.clear();
    for (const AxisTick& tick : current.ticks) {
        AxisTick blended = tick;
        const auto before = std::find_if(previous.ticks.begin(), previous.ticks.end(),
                                         [&](const AxisTick& old) { return old.value == tick.value; });
        // A tick in both states continues from its old fade: 0.5 at e = 0.5 gives 0.75. One that
        // is new starts from 0.
        blended.fade = before == previous.ticks.end() ? e : before->fade + (1.0f - before->fade) * e;
        out.ticks.push_back(std::move(blended));
    }
    for (const AxisTick& tick : previous.ticks) {
        const bool kept = std::any_of(current.ticks.begin(), current.ticks.end(),
                                      [&](const AxisTick& now) { return now.value == tick.value; });
        if (kept) continue;
        // Leaving ticks are appended after the current ones, so the result is not sorted by value.
        out.ticks.push_back(tick);
        out.ticks.back().fade = tick.fade * (1.0f - e);
    }
    std::erase_if(out.ticks, [](const AxisTick& tick) { return !(tick.fade > 0.0f); });

    out.placements.clear();
    for (const CategoryPlacement& placement : current.placements) {
        CategoryPlacement blended = placement;
        const auto before = std::find_if(previous.placements.begin(), previous.placements.end(),
                                         [&](const CategoryPlacement& old) { return old.category == placement.category; });
        if (before == previous.placements.end()) {
            blended.fade = e;
        } else {
            // A category in both states slides from its old x to its new one, while a new category
            // fades in at its final place.
            blended.x = static_cast<float>(mix(before->x, placement.x));
            blended.fade = before->fade + (1.0f - before->fade) * e;
        }
        out.placements.push_back(std::move(blended));
    }
    for (const CategoryPlacement& placement : previous.placements) {
        const bool kept = std::any_of(current.placements.begin(), current.placements.end(),
                                      [&](const CategoryPlacement& now) { return now.category == placement.category; });
        if (kept) continue;
        out.placements.push_back(placement);
        out.placements.back().fade = placement.fade * (1.0f - e);
    }
    std::erase_if(out.placements, [](const CategoryPlacement& placement) { return !(placement.fade > 0.0f); });
    return out;
}

// Operations are replayed in recorded order, so later ones cover earlier ones. Text operations
// hold pool indices, so the pool must not be reset and refilled between recording and painting.
void ChartModel::paint_ops(ui_paint::PaintSink& sink) const {
    for (const ChartOp& op : ops) {
        if (const auto* fill = std::get_if<FillOp>(&op)) {
            sink.fill_rect(fill->rect, fill->colour);
        } else if (const auto* triangle = std::get_if<TriangleOp>(&op)) {
            sink.triangle(triangle->points, triangle->colours, area);
        } else if (const auto* line = std::get_if<PolylineOp>(&op)) {
            sink.polyline(line->points, line->width, area, line->colour);
        } else {
            const TextOp& text = std::get<TextOp>(op);
            assert(text.label < pool.size() && "a text operation names a pooled label");
            sink.text(pool.at(text.label).buffer(), text.x, text.y, text.clip, text.colour);
        }
    }
}

// The title is built before the configuration is moved from, which relies on title_ being declared
// ahead of config_ in the class.
Chart::Chart(ChartConfig config, FontSystem& fonts) : title_(config.title, 14.0f, 26.0f, fonts), config_(std::move(config)) {
    title_.set_weight(600, fonts);
    model_.points_visible = config_.points_visible;
    model_.kind = config_.kind;
}

void Chart::set_animated(bool on) {
    model_.animated = on;
    if (!on) {
        model_.axis.reset();
        model_.previous_axis.reset();
    }
}

void Chart::set_config(ChartConfig config) {
    // Kind and point visibility are part of the ink key, so changing them redraws the marks
    // without a new generation.
    model_.kind = config.kind;
    model_.points_visible = config.points_visible;
    if (title_.text() != config.title) title_.set_text(config.title);
    config_ = std::move(config);
}

ChartInput Chart::set_input(ChartInput input) {
    ++model_.generation;
    input.stats.generation = model_.generation;
    // Moving out of the optionals leaves them engaged with moved-from values until the assignments
    // below replace them. Without earlier stats or binding the caller gets default ones.
    ChartInput previous{std::move(model_.data), model_.stats ? std::move(*model_.stats) : ChartStats{},
                        binding_ ? std::move(*binding_) : ChartBinding{}};
    model_.data = std::move(input.data);
    model_.stats = std::move(input.stats);
    binding_ = std::move(input.binding);
    return previous;
}

void Chart::set_metrics(const ChartMetrics& metrics, FontSystem& fonts) {
    model_.metrics = metrics;
    if (title_.font_size() != metrics.title_size || title_.line_height() != metrics.title_band)
        title_.set_metrics(metrics.title_size, metrics.title_band, fonts);
}

// The cached ink can stay, as bars, lines and areas contain no text. Widths and axis states were
// measured with the old fonts and are dropped.
void Chart::refresh_fonts(FontSystem& fonts) {
    title_.touch();
    title_.fit(fonts);
    model_.pool.refit(fonts);
    model_.widths.reset();
    model_.axis.reset();
    model_.previous_axis.reset();
}

bool Chart::tick(float dt) {
    if (!model_.prepared) {
        model_.axis.reset();
        model_.previous_axis.reset();
        return false;
    }
    model_.prepared = false;
    if (!model_.previous_axis) return false;
    // With a duration of 0.2 a dt of 0.05 adds 0.25, so a transition from 0 takes four ticks.
    // Progress above 1 runs back down to 1.
    const float delta = dt / model_.duration;
    model_.progress = model_.progress < 1.0f ? std::min(model_.progress + delta, 1.0f)
                                             : std::max(model_.progress - delta, 1.0f);
    // The exact comparison works because min and max return the bound itself. This last tick still
    // returns true, so the finished state gets painted.
    if (model_.progress == 1.0f) model_.previous_axis.reset();
    return true;
}

void Chart::paint(ui_paint::PaintSink& sink, const ChartStyle& style) const {
    if (!config_.title.empty() && !title_.text().empty())
        sink.text(title_.buffer(), title_.x, title_.y, rect, style.text);
    model_.paint_ops(sink);
}

// Span and band are in device pixels. Eight indices over a span of 4 with a band of 0.5 give 0, 2,
// 4 and 6.
std::vector<std::size_t> sample_indices(std::size_t count, float span, float band) {
    std::vector<std::size_t> indices;
    if (count == 0) return indices;
    if (band >= 1.0f) {
        indices.resize(count);
        for (std::size_t index = 0; index < count; ++index) indices[index] = index;
        return indices;
    }
    // Rounding up with a floor of 1 gives a non-empty input at least one index, even over a tiny
    // span.
    const std::size_t samples = static_cast<std::size_t>(std::max(std::ceil(span), 1.0f));
    indices.reserve(std::min(samples, count));
    for (std::size_t sample = 0; sample < samples; ++sample) {
        // The clamp to the last index can produce the same index several times, which the check
        // below drops.
        const std::size_t index = std::min(static_cast<std::size_t>(std::floor(static_cast<float>(sample) / band)), count - 1);
        if (!indices.empty() && indices.back() == index) continue;
        indices.push_back(index);
    }
    return indices;
}

}  // namespace velmar::chart
