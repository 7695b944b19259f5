/*
 * Turns glyph keys into tightly packed mask or RGBA pixels through FreeType, and orders the keys
 * that wait for it. The queue and the rasteriser share nothing but the key, whose equality and
 * hash decide what counts as the same glyph. A raster goes from cached face to size, subpixel
 * shift, glyph load, optional slant and render, and then into one of three pixel copies. FreeType
 * keeps size and transform on the face, so both are set again for each glyph. The two factories
 * differ only in how a source index finds its font bytes.
 */
#include "paint/render_core/glyph_raster.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <bit>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/fonts.hpp"

namespace velmar::render_core {

bool GlyphKey::operator==(const GlyphKey& other) const noexcept {
    // Sizes are compared as bits, not as floats, which keeps equality in step with the hash: equal
    // keys must hash alike.
    return font[0] == other.font[0] && font[1] == other.font[1] && size_bits == other.size_bits && flags == other.flags &&
           glyph == other.glyph && weight == other.weight && x_bin == other.x_bin && y_bin == other.y_bin;
}

float GlyphKey::size() const noexcept { return std::bit_cast<float>(size_bits); }

std::size_t GlyphKeyHash::operator()(const GlyphKey& key) const noexcept {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Each step folds in the hash so far, so the order of the three words below matters and
    // swapped values do not cancel out.
    auto mix = [&hash](std::uint64_t value) {
        hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    };
    mix((std::uint64_t{key.font[0]} << 32) | key.font[1]);
    mix((std::uint64_t{key.size_bits} << 32) | key.flags);
    // The fields fill separate bits: glyph from 32 up, weight 16 to 31, x_bin 8 to 15, y_bin 0 to
    // 7. A wider bin type would overlap its neighbour.
    mix((std::uint64_t{key.glyph} << 32) | (std::uint64_t{key.weight} << 16) | (std::uint64_t{key.x_bin} << 8) | key.y_bin);
    return static_cast<std::size_t>(hash);
}

// A key sits in at most one of the two lists, and each list has a set that mirrors it. A key
// already needed ignores further pushes, so a later prefetch cannot demote it.
void RasterQueue::push(const GlyphKey& key, bool prefetch) {
    if (queued_needed_.contains(key)) return;
    if (queued_prefetch_.contains(key)) {
        if (prefetch) return;
        // Promoted: it leaves the prefetch list and waits behind the other needed-now keys.
        std::erase(prefetch_, key);
        queued_prefetch_.erase(key);
    }
    if (prefetch) {
        prefetch_.push_back(key);
        queued_prefetch_.insert(key);
    } else {
        needed_.push_back(key);
        queued_needed_.insert(key);
    }
}

// Prefetches are handed out only while no needed key waits. The key leaves its set as well as its
// list, otherwise a later push of the same key would be dropped as a duplicate.
std::optional<std::pair<GlyphKey, bool>> RasterQueue::pop() {
    if (!needed_.empty()) {
        GlyphKey key = needed_.front();
        needed_.pop_front();
        queued_needed_.erase(key);
        return std::pair{key, false};
    }
    if (!prefetch_.empty()) {
        GlyphKey key = prefetch_.front();
        prefetch_.pop_front();
        queued_prefetch_.erase(key);
        return std::pair{key, true};
    }
    return std::nullopt;
}

namespace {

class FreetypeRasterizer final : public GlyphRasterizer {
public:
    using Lookup = std::function<std::shared_ptr<const std::vector<std::uint8_t>>(std::uint32_t)>;
    explicit FreetypeRasterizer(Lookup sources) : sources_(std::move(sources)) {
        // If library_ is still null after this, face_for records the faces it is asked for as
        // failed, and they give no raster.
        FT_Init_FreeType(&library_);
    }
    ~FreetypeRasterizer() override {
        // Faces go before the library, which would otherwise free them itself and leave these
        // pointers dangling. Failed faces are stored as null, hence the check. files_ is destroyed
        // only after this body, so the font bytes outlast the faces.
        for (auto& [id, face] : faces_)
            if (face) FT_Done_Face(face);
        if (library_) FT_Done_FreeType(library_);
    }

    std::optional<RasterImage> rasterize(const GlyphKey& key) override {
        FT_Face face = face_for(key.font[0], key.font[1]);
        if (!face) return std::nullopt;
        const float size = key.size();
        // Written as a negated comparison so that NaN is refused too, before lround sees it.
        if (!(size > 0.0f) || !std::isfinite(size)) return std::nullopt;
        // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel: 11.3 px
        // becomes 723. A width of 0 means the same as the height.
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0f)), 72, 72) != 0) {
            // Bitmap-only faces (colour emoji) take their nearest strike.
            if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
        }
        // A bin is a quarter pixel, 16 of FreeType's 64 units: x_bin 3 shifts by 48, or 0.75 px
        // right. FreeType's y axis points up, so the minus sign makes y_bin shift downwards.
        FT_Vector shift{static_cast<FT_Pos>(key.x_bin) * 16, -static_cast<FT_Pos>(key.y_bin) * 16};
        FT_Set_Transform(face, nullptr, &shift);
        FT_Int32 load = FT_LOAD_DEFAULT | FT_LOAD_COLOR;
        if (key.flags & kFlagNoHinting) load |= FT_LOAD_NO_HINTING;
        if (FT_Load_Glyph(face, key.glyph, load) != 0) return std::nullopt;
        // The slant works on the outline, so it has to come before rendering; glyphs that load as
        // bitmaps stay upright.
        if ((key.flags & kFlagFakeItalic) && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(face->glyph);
        if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return std::nullopt;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        if (bitmap.width == 0 || bitmap.rows == 0) return std::nullopt;
        RasterImage image;
        image.left = static_cast<std::int16_t>(face->glyph->bitmap_left);
        image.top = static_cast<std::int16_t>(face->glyph->bitmap_top);
        image.width = bitmap.width;
        image.height = bitmap.rows;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
            image.content = RasterContent::kColour;
            image.bytes.resize(std::size_t{image.width} * image.height * 4);
            for (std::uint32_t row = 0; row < image.height; ++row) {
                // Source rows are pitch bytes apart, which can be more than the pixels need, while
                // the copy has no padding. The row is cast to a signed type because pitch can be
                // negative.
                const std::uint8_t* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
                for (std::uint32_t column = 0; column < image.width; ++column) {
                    const std::uint8_t* bgra = source + column * 4;
                    std::uint8_t* rgba = &image.bytes[(std::size_t{row} * image.width + column) * 4];
                    // Dividing by alpha with rounding: a stored 64 at alpha 128 becomes (64 * 255
                    // + 64) / 128 = 128. The index 2 - channel also turns BGR into RGB.
                    const unsigned alpha = bgra[3];
                    // FreeType's colour glyphs are premultiplied; the atlas keeps straight alpha.
                    for (int channel = 0; channel < 3; ++channel)
                        rgba[channel] = alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (bgra[2 - channel] * 255u + alpha / 2) / alpha));
                    rgba[3] = static_cast<std::uint8_t>(alpha);
                }
            }
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            image.content = RasterContent::kMask;
            image.bytes.resize(std::size_t{image.width} * image.height);
            for (std::uint32_t row = 0; row < image.height; ++row)
                std::memcpy(&image.bytes[std::size_t{row} * image.width], bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch,
                            image.width);
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            image.content = RasterContent::kMask;
            image.bytes.resize(std::size_t{image.width} * image.height);
            for (std::uint32_t row = 0; row < image.height; ++row)
                for (std::uint32_t column = 0; column < image.width; ++column) {
                    // Eight pixels to a byte, leftmost in the highest bit: column 10 is in byte 1,
                    // shifted down by 5. Each bit widens to 0 or 255 to match the grey masks.
                    const std::uint8_t byte = bitmap.buffer[static_cast<std::ptrdiff_t>(row) * bitmap.pitch + column / 8];
                    image.bytes[std::size_t{row} * image.width + column] = (byte >> (7 - column % 8)) & 1 ? 255 : 0;
                }
        } else {
            return std::nullopt;
        }
        return image;
    }

private:
    FT_Face face_for(std::uint32_t source, std::uint32_t index) {
        const std::uint64_t id = (std::uint64_t{source} << 32) | index;
        // A hit may be null: that face failed before and is not opened again.
        if (auto found = faces_.find(id); found != faces_.end()) return found->second;
        FT_Face face = nullptr;
        auto bytes = sources_(source);
        // A source not there yet is asked for again next time; a file that fails stays failed.
        if (!bytes) return nullptr;
        // FreeType reads a memory face from the caller's buffer without copying it, so the bytes
        // must be held for as long as the face.
        files_.push_back(bytes);
        if (!library_ || FT_New_Memory_Face(library_, bytes->data(), static_cast<FT_Long>(bytes->size()),
                                            static_cast<FT_Long>(index), &face) != 0)
            face = nullptr;
        faces_[id] = face;
        return face;
    }

    FT_Library library_ = nullptr;
    Lookup sources_;
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> files_;  // kept while their faces live
    std::map<std::uint64_t, FT_Face> faces_;
};

}  // namespace

std::unique_ptr<GlyphRasterizer> make_freetype_rasterizer(std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> sources) {
    return std::make_unique<FreetypeRasterizer>(
        [sources = std::move(sources)](std::uint32_t source) -> std::shared_ptr<const std::vector<std::uint8_t>> {
            // An index past the end gives null, which face_for treats as a source not there yet.
            return source < sources.size() ? sources[source] : nullptr;
        });
}

std::unique_ptr<GlyphRasterizer> make_font_system_rasterizer(std::shared_ptr<const platform::FontSources> sources) {
    // The list is asked at each face_for miss rather than copied here, so sources added later can
    // be found.
    return std::make_unique<FreetypeRasterizer>([sources = std::move(sources)](std::uint32_t source) {
        return sources ? sources->at(source) : nullptr;
    });
}

}  // namespace velmar::render_core
