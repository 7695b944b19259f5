/*
 * Turns one line of text into grapheme stops with a pen x, a white-space flag and a break flag for
 * each. shape_line cuts the graphemes, then asks shape_mixed for cluster positions, then
 * shape_clusters, and falls back to a fixed advance when both decline. Both helpers leave the
 * cluster list untouched when they return false, so the next one starts from an empty list.
 * HarfBuzz fonts come from a cache per thread, so threads share no face.
 */
#include "ui/ui_edit/shaping.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <linebreak.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/unicode.hpp"
#include "paint/ui_paint/text.hpp"
#include "platform/fonts.hpp"
#include "ui/ui_edit/unicode.hpp"

namespace velmar::ui_edit {
namespace {

// One FreeType face and HarfBuzz font per font file, kept for the thread's life: parsing a face
// costs far more than shaping a line.
class FaceCache {
public:
    // The fonts go first: each holds a reference to its FreeType face, and FT_Done_FreeType closes
    // the faces along with the library. Entries may be null, which hb_font_destroy accepts.
    ~FaceCache() {
        for (auto& [bytes, font] : fonts_) hb_font_destroy(font);
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }
    // The key is the address of the byte vector, and FreeType reads from those bytes without
    // copying them, so the vector must stay alive and unchanged while the cache holds its entry.
    hb_font_t* font_for(const std::vector<std::uint8_t>& bytes, float size) {
        if (library_ == nullptr && FT_Init_FreeType(&library_) != 0) return nullptr;
        auto found = fonts_.find(&bytes);
        if (found == fonts_.end()) {
            // A file that fails to parse is stored as null, so later calls return at once instead
            // of parsing it again.
            FT_Face face = nullptr;
            if (FT_New_Memory_Face(library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
                found = fonts_.emplace(&bytes, nullptr).first;
            else
                found = fonts_.emplace(&bytes, hb_ft_font_create_referenced(face)).first;
        }
        hb_font_t* font = found->second;
        if (font == nullptr) return nullptr;
        FT_Face face = hb_ft_font_get_face(font);
        // One face serves every size, so the size is set on each call and HarfBuzz is told to
        // reread it. The unit is 1/64 point and 72 dpi makes a point a pixel: 14 becomes 896.
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64.0f), 72, 72);
        hb_ft_font_changed(font);
        // Without hinting the advances keep their fractions instead of being rounded to whole
        // pixels.
        hb_ft_font_set_load_flags(font, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING);
        return font;
    }

private:
    FT_Library library_ = nullptr;
    std::unordered_map<const std::vector<std::uint8_t>*, hb_font_t*> fonts_;
};

FaceCache& face_cache() {
    thread_local FaceCache cache;
    return cache;
}

void mark_breaks(std::string_view line, ShapedLine& shaped) {
    static std::once_flag init;
    // The line-break tables are shared by the whole process, so they are set up once across all
    // threads.
    std::call_once(init, [] { init_linebreak(); });
    shaped.break_before.assign(shaped.stops.size(), 0);
    if (line.empty()) return;
    std::vector<char> breaks(line.size());
    // The library writes one verdict per byte, about a break after it. In "ab cd" the break
    // follows byte 2, the space, so the stop at offset 3 is flagged. The first and last stops stay
    // 0.
    set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(line.data()), line.size(), nullptr, breaks.data());
    // A stop inside the line may begin a visual line when a break is allowed after the byte before it.
    for (std::size_t stop = 1; stop + 1 < shaped.stops.size(); ++stop) {
        const char kind = breaks[shaped.stops[stop] - 1];
        shaped.break_before[stop] = kind == LINEBREAK_ALLOWBREAK || kind == LINEBREAK_MUSTBREAK;
    }
}

// Pen x of every byte offset that starts a cluster, from HarfBuzz; false without a face.
bool shape_clusters(platform::FontSystem& fonts, std::string_view family, float font_size, std::string_view line,
                    std::vector<std::pair<std::uint32_t, float>>& clusters, float& total) {
    const platform::FontFace* face = fonts.query(family, 400, false);
    if (face == nullptr || !face->bytes) return false;
    hb_font_t* font = face_cache().font_for(*face->bytes, font_size);
    if (font == nullptr) return false;
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, line.data(), static_cast<int>(line.size()), 0, static_cast<int>(line.size()));
    // Guessing fills in script and language but also a direction, so the direction must be set
    // after it.
    hb_buffer_guess_segment_properties(buffer);
    // Caret stops follow the logical order; a line is laid out left to right.
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    float pen = 0.0f;
    for (unsigned index = 0; index < count; ++index) {
        // Glyphs of one cluster, such as a letter and its mark, are adjacent, so only the first
        // records the pen while all of them advance it.
        if (clusters.empty() || clusters.back().first != infos[index].cluster)
            clusters.emplace_back(infos[index].cluster, pen);
        pen += static_cast<float>(positions[index].x_advance) / 64.0f;
    }
    hb_buffer_destroy(buffer);
    total = pen;
    return true;
}

// Logical pen x of every cluster from the label layout, for lines the single-face path cannot
// serve; false when the line is plain. Levels come out per grapheme.
bool shape_mixed(platform::FontSystem& fonts, std::string_view family, float font_size, std::string_view line,
                 const std::vector<std::uint32_t>& stops, std::vector<std::pair<std::uint32_t, float>>& clusters,
                 float& total, std::vector<std::uint8_t>& levels) {
    // Pure ASCII skips the cost of the label layout.
    if (std::all_of(line.begin(), line.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }))
        return false;
    ui_paint::TextBuffer buffer(font_size, font_size * 1.5f);
    ui_paint::TextAttrs attrs;
    attrs.family.assign(family);
    buffer.set_text(line, attrs);
    buffer.shape(fonts);
    const ui_paint::LayoutLine* laid = buffer.first_line();
    if (laid == nullptr || !laid->mixed) return false;
    std::vector<std::pair<std::uint32_t, float>> advances;  // cluster start, advance
    // Levels are spread over bytes first because a glyph may cover several graphemes; bytes that
    // no glyph covers keep level 0.
    std::vector<std::uint8_t> byte_level(line.size(), 0);
    for (const ui_paint::LayoutGlyph& glyph : laid->glyphs) {
        advances.emplace_back(glyph.start, glyph.advance);
        for (std::uint32_t at = glyph.start; at < glyph.end && at < line.size(); ++at) byte_level[at] = glyph.level;
    }
    // Sorting by start byte gives logical order. Glyphs starting at 8, 6 and 4 with advances 7, 8
    // and 9 become clusters at x 0 (byte 4), 9 (byte 6) and 17 (byte 8), with a total of 24.
    std::sort(advances.begin(), advances.end());
    float pen = 0.0f;
    for (const auto& [start, advance] : advances) {
        if (clusters.empty() || clusters.back().first != start) clusters.emplace_back(start, pen);
        pen += advance;
    }
    total = pen;
    bool any_odd = false;
    levels.clear();
    for (std::size_t stop = 0; stop + 1 < stops.size(); ++stop) {
        levels.push_back(byte_level[stops[stop]]);
        any_odd = any_odd || (levels.back() & 1);
    }
    // An empty list tells callers that x is also the caret position, so a line without an odd
    // level must not keep its levels.
    if (!any_odd) levels.clear();
    return true;
}

}  // namespace

ShapedLine shape_line(platform::FontSystem& fonts, std::string_view family, float font_size, std::string_view line) {
    ShapedLine shaped;
    shaped.stops.push_back(0);
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t next = next_grapheme(line, at);
        // The first code point decides for the whole grapheme. An empty line ends up with the
        // single stop 0 and no white entry.
        shaped.white.push_back(unicode::is_white_space(decode(line, at).code_point));
        shaped.stops.push_back(static_cast<std::uint32_t>(next));
        at = next;
    }
    shaped.x.assign(shaped.stops.size(), 0.0f);
    std::vector<std::pair<std::uint32_t, float>> clusters;
    float total = 0.0f;
    if (shape_mixed(fonts, family, font_size, line, shaped.stops, clusters, total, shaped.level) ||
        shape_clusters(fonts, family, font_size, line, clusters, total)) {
        std::sort(clusters.begin(), clusters.end());
        // The closing entry gives the last stop the full width and the last real cluster an end to
        // interpolate towards.
        clusters.emplace_back(static_cast<std::uint32_t>(line.size()), total);
        // A stop inside a cluster (a ligature over two graphemes) shares its width by bytes.
        std::size_t cluster = 0;
        // Stops and clusters both ascend, so the cluster index only moves forward.
        for (std::size_t stop = 0; stop < shaped.stops.size(); ++stop) {
            const std::uint32_t at = shaped.stops[stop];
            while (cluster + 1 < clusters.size() && clusters[cluster + 1].first <= at) ++cluster;
            const auto [begin, x0] = clusters[cluster];
            if (at == begin || cluster + 1 >= clusters.size()) {
                shaped.x[stop] = x0;
            } else {
                const auto [end, x1] = clusters[cluster + 1];
                // For a cluster over bytes 3 to 5 running from x 20 to 30, a stop at byte 4 lands
                // on 25.
                shaped.x[stop] = x0 + (x1 - x0) * static_cast<float>(at - begin) / static_cast<float>(end - begin);
            }
        }
    } else {
        for (std::size_t stop = 1; stop < shaped.stops.size(); ++stop)
            shaped.x[stop] = shaped.x[stop - 1] + 0.6f * font_size;
    }
    mark_breaks(line, shaped);
    return shaped;
}

}  // namespace velmar::ui_edit
