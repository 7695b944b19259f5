#include "paint/ui_paint/text.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>
#include <memory>
#include <unordered_map>

#include "platform/fonts.hpp"

namespace velmar::ui_paint {

namespace {

// FreeType faces with their HarfBuzz fonts, one set per thread (labels live on their owner's
// thread), keyed by the font file's bytes, which the entry keeps alive.
struct ShaperFace {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    float size = 0.0f;
};

class ShaperCache {
public:
    ~ShaperCache() {
        for (auto& [key, entry] : faces_) hb_font_destroy(entry.font);  // releases the FT face
        if (library_) FT_Done_FreeType(library_);
    }
    ShaperFace* get(const platform::FontFace& face, float size) {
        if (!library_ && FT_Init_FreeType(&library_) != 0) return nullptr;
        auto found = faces_.find(face.bytes.get());
        if (found == faces_.end()) {
            ShaperFace entry{face.bytes};
            if (!face.bytes || FT_New_Memory_Face(library_, face.bytes->data(), static_cast<FT_Long>(face.bytes->size()),
                                                  0, &entry.face) != 0)
                return nullptr;
            entry.font = hb_ft_font_create_referenced(entry.face);
            hb_ft_font_set_load_flags(entry.font, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING);
            found = faces_.emplace(face.bytes.get(), std::move(entry)).first;
        }
        ShaperFace& entry = found->second;
        if (entry.size != size) {
            FT_Set_Char_Size(entry.face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0f)), 72, 72);
            hb_ft_font_changed(entry.font);
            entry.size = size;
        }
        return &entry;
    }

private:
    FT_Library library_ = nullptr;
    std::unordered_map<const void*, ShaperFace> faces_;
};

ShaperCache& cache() {
    thread_local ShaperCache instance;
    return instance;
}

const platform::FontFace* face_for(FontSystem& fonts, const TextAttrs& attrs) {
    if (attrs.family == kSansSerif) return fonts.query(platform::Generic::kSansSerif, attrs.weight, attrs.italic);
    if (attrs.family == kMonospace) return fonts.query(platform::Generic::kMonospace, attrs.weight, attrs.italic);
    return fonts.query(attrs.family, attrs.weight, attrs.italic);
}

LayoutLine shape_line(std::string_view text, std::size_t begin, std::size_t end, const platform::FontFace* face,
                      std::uint32_t face_index, ShaperFace* shaper, const TextAttrs& attrs, float font_size) {
    LayoutLine line;
    if (!shaper || begin == end) return line;
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(begin),
                       static_cast<int>(end - begin));
    hb_buffer_guess_segment_properties(buffer);
    hb_feature_t tnum{HB_TAG('t', 'n', 'u', 'm'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    hb_shape(shaper->font, buffer, attrs.tabular ? &tnum : nullptr, attrs.tabular ? 1u : 0u);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    float pen = 0.0f;
    line.glyphs.reserve(count);
    for (unsigned index = 0; index < count; ++index) {
        LayoutGlyph glyph;
        glyph.start = infos[index].cluster;
        glyph.end = static_cast<std::uint32_t>(end);
        for (unsigned next = index + 1; next < count; ++next)
            if (infos[next].cluster > glyph.start) {
                glyph.end = infos[next].cluster;
                break;
            }
        glyph.advance = static_cast<float>(positions[index].x_advance) / 64.0f;
        glyph.x = pen + static_cast<float>(positions[index].x_offset) / 64.0f;
        glyph.y = -static_cast<float>(positions[index].y_offset) / 64.0f;
        glyph.font_size = font_size;
        glyph.font[0] = face_index;
        glyph.weight = face->weight;
        glyph.glyph = static_cast<std::uint16_t>(infos[index].codepoint);
        glyph.colour = attrs.colour;
        pen += glyph.advance;
        line.glyphs.push_back(glyph);
    }
    line.width = pen;
    hb_buffer_destroy(buffer);
    return line;
}

}  // namespace

void TextBuffer::set_metrics(float font_size, float line_height) {
    if (font_size == font_size_ && line_height == line_height_) return;
    font_size_ = font_size;
    line_height_ = line_height;
    dirty_ = true;
}

void TextBuffer::set_text(std::string_view text, const TextAttrs& attrs) {
    text_.assign(text);
    attrs_ = attrs;
    dirty_ = true;
}

void TextBuffer::shape(FontSystem& fonts) {
    if (!dirty_) return;
    dirty_ = false;
    lines_.clear();
    const platform::FontFace* face = face_for(fonts, attrs_);
    const std::uint32_t face_index = face ? static_cast<std::uint32_t>(face - fonts.faces().data()) : 0;
    ShaperFace* shaper = face ? cache().get(*face, font_size_) : nullptr;
    float ascent = font_size_ * 0.8f, descent = font_size_ * 0.2f;
    if (shaper && shaper->face->size) {
        ascent = static_cast<float>(shaper->face->size->metrics.ascender) / 64.0f;
        descent = -static_cast<float>(shaper->face->size->metrics.descender) / 64.0f;
    }
    std::size_t begin = 0;
    for (;;) {
        const std::size_t feed = text_.find('\n', begin);
        const std::size_t end = feed == std::string::npos ? text_.size() : feed;
        LayoutLine line = shape_line(text_, begin, end, face, face_index, shaper, attrs_, font_size_);
        line.top = static_cast<float>(lines_.size()) * line_height_;
        line.height = line_height_;
        line.baseline = line.top + (line_height_ - (ascent + descent)) / 2.0f + ascent;
        lines_.push_back(std::move(line));
        if (feed == std::string::npos) break;
        begin = feed + 1;
    }
}

float measure_text(FontSystem& fonts, float font_size, float line_height, std::string_view family,
                   std::uint16_t weight, std::string_view text) {
    TextBuffer buffer(font_size, line_height);
    TextAttrs attrs;
    attrs.family.assign(family);
    attrs.weight = weight;
    buffer.set_text(text, attrs);
    buffer.shape(fonts);
    return buffer.first_line_width();
}

float text_width(std::string_view text, float font_size, float line_height, FontSystem& fonts) {
    return measure_text(fonts, font_size, line_height, kSansSerif, 400, text);
}
float text_width_weighted(std::string_view text, float font_size, float line_height, std::uint16_t weight,
                          FontSystem& fonts) {
    return measure_text(fonts, font_size, line_height, kSansSerif, weight, text);
}
float text_width_medium(std::string_view text, float font_size, float line_height, FontSystem& fonts) {
    return text_width_weighted(text, font_size, line_height, 500, fonts);
}
float text_width_semibold(std::string_view text, float font_size, float line_height, FontSystem& fonts) {
    return text_width_weighted(text, font_size, line_height, 600, fonts);
}

std::optional<float> cap_height_of(FontSystem& fonts, const std::uint32_t font[2], float font_size) {
    const auto faces = fonts.faces();
    if (font[0] >= faces.size()) return std::nullopt;
    ShaperFace* shaper = cache().get(faces[font[0]], font_size);
    if (!shaper) return std::nullopt;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(shaper->face, FT_SFNT_OS2));
    if (!os2 || os2->version < 2 || os2->sCapHeight == 0 || shaper->face->units_per_EM == 0) return std::nullopt;
    return font_size * static_cast<float>(os2->sCapHeight) / static_cast<float>(shaper->face->units_per_EM);
}

}  // namespace velmar::ui_paint
