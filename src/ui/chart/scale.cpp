/*
 * Computes tick distances, tick values and tick texts for the value axis. `tick_increment` is the
 * base: `tick_step` turns its signed result into a plain distance, `nice_ticks` counts in whole
 * multiples of it, and the label functions derive their decimals from the step. Nothing is kept
 * between calls.
 */
#include "ui/chart/scale.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace velmar::chart {
namespace {

constexpr double kSqrt50 = 7.0710678118654755;
constexpr double kSqrt10 = 3.1622776601683795;
constexpr double kSqrt2 = 1.4142135623730951;

// Truncation towards zero that saturates instead of overflowing; NaN gives 0.
std::int64_t saturating_index(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kTop = 9223372036854775807.0;  // rounds to 2^63
    // Casting a double outside the integer's range is undefined. 2^63 itself does not fit, hence
    // `>=`, while the next smaller double does.
    if (value >= kTop) return std::numeric_limits<std::int64_t>::max();
    if (value <= -kTop) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

}  // namespace

double tick_increment(double start, double stop, std::uint64_t count) {
    const double raw = (stop - start) / static_cast<double>(count);
    const double power = std::floor(std::log10(raw));
    const double error = raw / std::pow(10.0, power);
    // The thresholds are the geometric means of neighbouring factors, such as √10 between 2 and 5.
    // For 0 to 100 and a count of 5, raw is 20 and error 2, so the factor is 2 and the increment
    // 20.
    const double factor = error >= kSqrt50 ? 10.0 : error >= kSqrt10 ? 5.0 : error >= kSqrt2 ? 2.0 : 1.0;
    if (power >= 0.0) return std::pow(10.0, power) * factor;
    // For 0 to 1 and a count of 5, raw is 0.2, power -1 and the factor 2, giving -5: a distance of
    // 1/5.
    return -std::pow(10.0, -power) / factor;
}

double tick_step(double start, double stop, std::uint64_t count) {
    const double increment = tick_increment(start, stop, count);
    return increment > 0.0 ? increment : -1.0 / increment;
}

std::vector<double> nice_ticks(double start, double stop, std::uint64_t count) {
    std::vector<double> ticks;
    if (count == 0) return ticks;
    if (start == stop) {
        ticks.push_back(start);
        return ticks;
    }
    // Written as a negation so that NaN, which fails each comparison, is turned away too.
    if (!(start < stop)) return ticks;
    const double increment = tick_increment(start, stop, count);
    if (increment == 0.0 || !std::isfinite(increment)) return ticks;
    const bool inverse = increment < 0.0;
    const double m = inverse ? -increment : increment;
    const std::int64_t first = saturating_index(inverse ? std::ceil(start * m) : std::ceil(start / m));
    const std::int64_t last = saturating_index(inverse ? std::floor(stop * m) : std::floor(stop / m));
    // No multiple may lie inside the range: 0.1 to 0.9 with a count of 1 gives a distance of 1, so
    // first is 1 and last 0.
    if (first > last) return ticks;
    ticks.reserve(static_cast<std::size_t>(last - first) + 1);
    // Leaves by equality after the push, because `k <= last` would always hold if `last` were the
    // largest integer, and `++k` would overflow.
    for (std::int64_t k = first;; ++k) {
        const double index = static_cast<double>(k);
        ticks.push_back(inverse ? index / m : index * m);
        if (k == last) break;
    }
    return ticks;
}

std::string tick_label(double value, double step) {
    int decimals = 0;
    if (std::isfinite(step) && step != 0.0)
        decimals = static_cast<int>(std::max(0.0, -std::floor(std::log10(std::fabs(step)))));
    const std::string fixed = fmt::format("{:.{}f}", value, decimals);
    std::string_view rest = fixed;
    const bool negative = rest.starts_with('-');
    // The sign is set aside before grouping, or -100 would come out as "-,100".
    if (negative) rest.remove_prefix(1);
    const std::size_t point = rest.find('.');
    const std::string_view digits = rest.substr(0, point);
    std::string label;
    label.reserve(fixed.size() + digits.size() / 3);
    if (negative) label += '-';
    for (std::size_t at = 0; at < digits.size(); ++at) {
        // A comma goes in wherever the digits left are a multiple of three, except at the start:
        // 1234567 gets one before the 2 and one before the 5.
        if (at > 0 && (digits.size() - at) % 3 == 0) label += ',';
        label += digits[at];
    }
    if (point != std::string_view::npos) label += rest.substr(point);
    return label;
}

std::string axis_label(double value, double step, bool percent) {
    if (!percent) return tick_label(value, step);
    // The step is scaled along with the value so that the decimals fit the percentage: 0.125 with
    // a step of 0.005 gives "12.5%".
    return tick_label(value * 100.0, step * 100.0) + "%";
}

}  // namespace velmar::chart
