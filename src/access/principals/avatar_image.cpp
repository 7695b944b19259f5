/*
 * Resamples the centred square of an RGBA picture by averaging the source area under each output
 * pixel. `source_span` finds that area along one axis, and `resample_photo` combines a row span
 * and a column span into weights. `AvatarImage::resized` takes the same path for pictures that are
 * already square.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "access/principals/principal.hpp"

namespace velmar::principals {
namespace {

// `end` is exclusive. For 240 to 7, index 1 runs from about 34.29 to 68.57 and touches pixels 34
// to 68, so `end` is 69.
struct Span {
    double from, to;           // the output pixel's edges in source pixels
    std::uint32_t first, end;  // the source pixels it touches
};

Span source_span(std::uint32_t index, double scale, std::uint32_t limit) {
    const double from = index * scale, to = (index + 1) * scale;
    // Converting a double outside the integer's range is undefined, so the value is clamped before
    // the cast.
    const auto clamp_index = [](double value) {
        return static_cast<std::uint32_t>(std::clamp(value, 0.0, double{std::numeric_limits<std::uint32_t>::max()}));
    };
    const std::uint32_t first = clamp_index(std::floor(from));
    // Rounding can push the last edge slightly past the square; the limit stops `ceil` from adding
    // a pixel outside it.
    std::uint32_t end = std::min(clamp_index(std::ceil(to)), limit);
    if (end < first + 1) end = first + 1;
    return {from, to, first, end};
}

}  // namespace

std::optional<AvatarImage> resample_photo(std::uint32_t width, std::uint32_t height,
                                                      std::span<const std::uint8_t> rgba, std::uint32_t side) {
    if (width == 0 || height == 0 || side == 0) return std::nullopt;
    // The product is widened first: in 32 bits 65536 x 65536 would wrap to 0.
    if (rgba.size() != std::uint64_t{width} * height * 4) return std::nullopt;
    const std::uint32_t square = std::min(width, height);
    // An odd remainder leaves the extra column or row on the right or bottom: width 5 and height 2
    // skip one column left, two right.
    const std::size_t left = (width - square) / 2, top = (height - square) / 2;
    const double scale = static_cast<double>(square) / side;

    AvatarImage out;
    out.side = side;
    out.rgba.assign(std::size_t{side} * side * 4, 0);
    for (std::uint32_t row = 0; row < side; ++row) {
        const Span rows = source_span(row, scale, square);
        for (std::uint32_t column = 0; column < side; ++column) {
            const Span columns = source_span(column, scale, square);
            double red = 0, green = 0, blue = 0, total = 0;
            for (std::uint32_t y = rows.first; y < rows.end; ++y) {
                // The weight is the length of the overlap, so a pixel cut by an edge counts only
                // for the part inside.
                const double weight_y = std::min(rows.to, y + 1.0) - std::max(rows.from, static_cast<double>(y));
                if (weight_y <= 0) continue;
                for (std::uint32_t x = columns.first; x < columns.end; ++x) {
                    const double weight_x = std::min(columns.to, x + 1.0) - std::max(columns.from, static_cast<double>(x));
                    if (weight_x <= 0) continue;
                    const double weight = weight_x * weight_y;
                    const std::uint8_t* pixel = rgba.data() + ((top + y) * width + left + x) * 4;
                    red += weight * pixel[0];
                    green += weight * pixel[1];
                    blue += weight * pixel[2];
                    total += weight;
                }
            }
            std::uint8_t* target = out.rgba.data() + (std::size_t{row} * side + column) * 4;
            // Dividing by the weight actually summed, not by the theoretical area, keeps a plain
            // colour unchanged despite rounding in the edges.
            if (total > 0) {
                const auto channel = [total](double sum) {
                    return static_cast<std::uint8_t>(std::clamp(std::round(sum / total), 0.0, 255.0));
                };
                target[0] = channel(red);
                target[1] = channel(green);
                target[2] = channel(blue);
            }
            target[3] = 255;
        }
    }
    return out;
}

std::optional<AvatarImage> AvatarImage::resized(std::uint32_t to_side) const {
    // Side 0 is excluded here so that it reaches the resampler and is refused.
    if (to_side == side && to_side != 0) return *this;
    return resample_photo(side, side, rgba, to_side);
}

}  // namespace velmar::principals
