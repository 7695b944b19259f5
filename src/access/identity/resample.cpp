/*
 * Turns the bytes of a photo file into a square picture, checking the size announced in the header
 * before decoding any pixels. The stb_image decoder is compiled into this file with static
 * linkage, limited to PNG, JPEG and BMP.
 */
#include "access/identity/resample.hpp"

#include <algorithm>
#include <limits>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

namespace velmar::identity {

std::optional<principals::AvatarImage> decode_photo(std::span<const std::uint8_t> bytes) {
    // stb_image takes the length as an int, so larger inputs are refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // The header alone first: a small file can announce a picture whose pixels would not fit.
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) return std::nullopt;
    if (width <= 0 || height <= 0 || width > static_cast<int>(kMaxPhotoSide) ||
        height > static_cast<int>(kMaxPhotoSide))
        return std::nullopt;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (!pixels) return std::nullopt;
    const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
    // The decoder was told to give 4 channels, whatever the file holds, so a 640x480 photo spans
    // 640 * 480 * 4 = 1228800 bytes and yields a square of side 480.
    auto square = principals::resample_photo(w, h, std::span<const std::uint8_t>(pixels, std::size_t{w} * h * 4), std::min(w, h));
    stbi_image_free(pixels);
    return square;
}

}  // namespace velmar::identity
