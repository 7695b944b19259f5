/*
 * Checks cropping, area averaging, resizing and PNG decoding against pictures painted from small
 * colour functions. The colours encode source positions or mark forbidden areas, so a shifted crop
 * or a wrong weight shows up as a wrong pixel. Decoding is tested on PNG files written in memory,
 * so no fixture files are needed.
 */
#include "access/identity/resample.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace velmar::identity::resample_tests {

using principals::resample_photo;
using Rgb = std::array<std::uint8_t, 3>;

// A picture whose every pixel is colour(x, y), with a given alpha.
template <class Colour>
std::vector<std::uint8_t> painted(std::uint32_t width, std::uint32_t height, Colour colour, std::uint8_t alpha = 255) {
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            // Rows are the outer loop, which gives the row-major order the resampler reads.
            const Rgb rgb = colour(x, y);
            rgba.insert(rgba.end(), {rgb[0], rgb[1], rgb[2], alpha});
        }
    return rgba;
}

Rgb pixel_of(const principals::AvatarImage& image, std::uint32_t x, std::uint32_t y) {
    // Four bytes a pixel, row by row: at side 40, pixel (10, 39) starts at byte (39 * 40 + 10) * 4
    // = 6280. Both coordinates must be below the side.
    const std::size_t at = (std::size_t{y} * image.side + x) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
}

bool all_opaque(const principals::AvatarImage& image) {
    // Starts at the first pixel's alpha and steps a whole pixel. A picture without bytes passes,
    // so check the side or some pixels as well.
    for (std::size_t at = 3; at < image.rgba.size(); at += 4)
        if (image.rgba[at] != 255) return false;
    return true;
}

TEST(ResamplePhoto, CropKeepsTheCentredSquareUnchanged) {
    // 300 x 200: the square is columns 50 to 249; colours encode the source position.
    const auto position = [](std::uint32_t x, std::uint32_t y) {
        // Columns run to 299 and need two bytes: column 260 gives red 4 and green 1, so it can't
        // pass for column 4.
        return Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(y)};
    };
    const auto crop = resample_photo(300, 200, painted(300, 200, position, 0), 200);
    ASSERT_TRUE(crop);
    ASSERT_EQ(crop->side, 200u);
    // The steps only thin out the checks; the offset of 50 is (300 - 200) / 2.
    for (std::uint32_t y = 0; y < 200; y += 7)
        for (std::uint32_t x = 0; x < 200; x += 3) ASSERT_EQ(pixel_of(*crop, x, y), position(x + 50, y)) << x << "," << y;
    EXPECT_TRUE(all_opaque(*crop));  // alpha 0 in, opaque out
}

TEST(ResamplePhoto, AveragesTheAreaEachOutputPixelCovers) {
    // 240 -> 40: each output pixel is the plain mean of a 6 x 6 block.
    const auto ramp = [](std::uint32_t x, std::uint32_t y) {
        return Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 9};
    };
    const auto small = resample_photo(240, 240, painted(240, 240, ramp), 40);
    ASSERT_TRUE(small);
    EXPECT_EQ(pixel_of(*small, 0, 0), (Rgb{3, 3, 9}));  // mean of 0..5 is 2.5, rounded away from zero
    // Columns 60 to 65 average 62.5 and rows 234 to 239 average 236.5; both halves round up.
    EXPECT_EQ(pixel_of(*small, 10, 39), (Rgb{63, 237, 9}));

    // 250 x 240 -> 7: windows of 240/7 with fractional borders; the five columns on each side
    // outside the square are bright red and must never leak in.
    const auto framed = [](std::uint32_t x, std::uint32_t) {
        return x < 5 || x >= 245 ? Rgb{255, 0, 0} : Rgb{40, 80, 120};
    };
    const auto seven = resample_photo(250, 240, painted(250, 240, framed), 7);
    ASSERT_TRUE(seven);
    // The square holds a single colour, so each weighted mean must return it whatever the
    // fractions are; any red would shift the result.
    for (std::uint32_t y = 0; y < 7; ++y)
        for (std::uint32_t x = 0; x < 7; ++x) EXPECT_EQ(pixel_of(*seven, x, y), (Rgb{40, 80, 120}));

    // 2 x 2 -> 3: the middle column straddles both source columns with equal weight.
    const auto halves = [](std::uint32_t x, std::uint32_t) { return x == 0 ? Rgb{0, 0, 0} : Rgb{200, 100, 50}; };
    // Each output pixel is 2/3 of a source pixel wide. The middle one runs from 0.67 to 1.33 and
    // takes a third of a pixel from either side, hence the exact halfway colour.
    const auto grown = resample_photo(2, 2, painted(2, 2, halves), 3);
    ASSERT_TRUE(grown);
    EXPECT_EQ(pixel_of(*grown, 0, 1), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel_of(*grown, 1, 1), (Rgb{100, 50, 25}));
    EXPECT_EQ(pixel_of(*grown, 2, 1), (Rgb{200, 100, 50}));
    EXPECT_TRUE(all_opaque(*grown));
}

TEST(ResamplePhoto, RefusesEmptySizesAndMismatchedBytes) {
    // The first three rows have the byte count that width x height x 4 asks for, so only the zero
    // check can refuse them. The last two miss the required 64 by one byte and by one whole pixel.
    constexpr std::array<std::array<std::uint32_t, 4>, 5> kCases = {{
        // width height bytes side
        {0, 4, 0, 4},
        {4, 0, 0, 4},
        {4, 4, 64, 0},
        {4, 4, 63, 4},
        {4, 4, 68, 4},
    }};
    for (const auto& [width, height, bytes, side] : kCases) {
        SCOPED_TRACE(testing::Message() << width << "x" << height << " " << bytes << " bytes to " << side);
        EXPECT_FALSE(resample_photo(width, height, std::vector<std::uint8_t>(bytes, 7), side));
    }
}

TEST(ResizedImage, CopiesAtItsOwnSideAndResamplesOtherwise) {
    const principals::AvatarImage tile = principals::AvatarTile::make(4, 0x203040);
    const auto same = tile.resized(4);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->rgba, tile.rgba);
    const auto half = tile.resized(2);
    ASSERT_TRUE(half);
    // The low byte of the colour is red, so 0x203040 reads back as 0x40, 0x30, 0x20.
    EXPECT_EQ(pixel_of(*half, 1, 1), (Rgb{0x40, 0x30, 0x20}));
    // A side of 3 calls for 36 bytes and there are none, so the resampler refuses.
    EXPECT_FALSE((principals::AvatarImage{{}, 3}.resized(2)));
}

std::vector<std::uint8_t> png_of(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> file;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // `context` is the `file` vector passed below. Appending keeps the bytes in order
            // however many pieces the writer delivers.
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &file, width, height, 4, rgba.data(), width * 4);
    return file;
}

TEST(DecodePhoto, CropsToTheCentredSquareAndRefusesOversizeOrBrokenFiles) {
    // The colour wraps once x passes 25, which is harmless for the wide pictures below, where only
    // acceptance is checked.
    const auto columns = [](std::uint32_t x, std::uint32_t) { return Rgb{static_cast<std::uint8_t>(x * 10), 1, 2}; };
    const auto square = decode_photo(png_of(6, 4, painted(6, 4, columns)));
    ASSERT_TRUE(square);
    EXPECT_EQ(square->side, 4u);
    // The 4 x 4 square starts at column (6 - 4) / 2 = 1, so its columns carry 10 to 40.
    EXPECT_EQ(pixel_of(*square, 0, 0), (Rgb{10, 1, 2}));
    EXPECT_EQ(pixel_of(*square, 3, 3), (Rgb{40, 1, 2}));

    // Small on disk, too wide to be a photo: refused from the header alone.
    const std::uint32_t wide = kMaxPhotoSide + 1;
    EXPECT_FALSE(decode_photo(png_of(static_cast<int>(wide), 1, painted(wide, 1, columns))));
    // The limit is inclusive: exactly `kMaxPhotoSide` still decodes.
    EXPECT_TRUE(decode_photo(png_of(static_cast<int>(kMaxPhotoSide), 1, painted(kMaxPhotoSide, 1, columns))));
    std::vector<std::uint8_t> broken = png_of(6, 4, painted(6, 4, columns));
    // The start of the file survives, signature included, so recognising a PNG is not enough to
    // accept it.
    broken.resize(broken.size() / 2);
    EXPECT_FALSE(decode_photo(broken));
    EXPECT_FALSE(decode_photo(std::vector<std::uint8_t>{'n', 'o', 'p', 'e'}));
}

}  // namespace velmar::identity::resample_tests
