#pragma once
// Photo files become square avatar pictures: decode (PNG, JPEG, BMP) and crop the centred square
// (`principals::resample_photo` at the square's own side). Other sides come from
// `AvatarImage::resized`.
#include <cstdint>
#include <optional>
#include <span>

#include "access/principals/principal.hpp"

namespace velmar::identity {

// Pictures wider or taller than this are refused before their pixels are allocated.
inline constexpr std::uint32_t kMaxPhotoSide = 4096;

// File bytes to the picture's centred square at its own resolution; none when the bytes are no
// picture or it is larger than kMaxPhotoSide either way.
std::optional<principals::AvatarImage> decode_photo(std::span<const std::uint8_t> bytes);

}  // namespace velmar::identity
