#pragma once
// Photos become square avatar tiles: decode (PNG, JPEG, BMP), crop the centred square, and
// resample it to any side with an area-weighted box filter. The output is always opaque; the
// source's alpha is ignored.
#include <cstdint>
#include <optional>
#include <span>

#include "access/principals/principal.hpp"

namespace velmar::identity {

// Pictures wider or taller than this are refused before their pixels are allocated.
inline constexpr std::uint32_t kMaxPhotoSide = 4096;

// The centred square of a `width` x `height` RGBA picture resampled to `side`; none when a size
// is 0 or `rgba` is not width x height x 4 bytes. At side = min(width, height) it is a crop that
// keeps every colour.
std::optional<principals::AvatarImage> resample_photo(std::uint32_t width, std::uint32_t height,
                                                      std::span<const std::uint8_t> rgba, std::uint32_t side);
// A square image at another side: a copy at its own side.
std::optional<principals::AvatarImage> resized(const principals::AvatarImage& image, std::uint32_t side);
// File bytes to the picture's centred square at its own resolution; none when the bytes are no
// picture or it is larger than kMaxPhotoSide either way.
std::optional<principals::AvatarImage> decode_photo(std::span<const std::uint8_t> bytes);

}  // namespace velmar::identity
