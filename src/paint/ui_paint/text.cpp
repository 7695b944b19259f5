/*
 * Turns text into positioned glyphs: TextBuffer::shape splits its text at line feeds and hands
 * each line to shape_line, or to shape_runs when needs_runs finds possible right-to-left text or a
 * non-ASCII character the face lacks. Both shape with HarfBuzz through a per-thread cache of
 * FreeType faces, and both give glyph byte offsets counted from the start of the whole text.
 * set_text and set_metrics mark the buffer dirty, so shape must run after them before the lines
 * are read. The width helpers build a temporary buffer for each call, and cap_height_of reads the
 * cached face's OS/2 table.
 */
#include "paint/ui_paint/text.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>
#include <memory>
#include <unordered_map>
#include <map>
#include <fribidi.h>
#include <algorithm>
#include <span>

#include "base/utf8.hpp"
#include "paint/render_core/spacing_glyphs.hpp"
#include "platform/fonts.hpp"

namespace velmar::ui_paint {

namespace {

// FreeType faces with their HarfBuzz fonts, one set per thread (labels live on their owner's
// thread), keyed by the font file's bytes, which the entry keeps alive.
struct ShaperFace {
    // FreeType reads a memory face straight from this storage without copying it, so it must
    // outlive the face. Holding it also keeps its address from being reused, which the cache key
    // relies on.
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    // The size the face is set to now. Zero means not set yet, so the first request for a real
    // size always sets it.
    float size = 0.0f;
};

class ShaperCache {
public:
    ~ShaperCache() {
        // Fonts go before the library, because each refers to a face that the library owns.
        for (auto& [key, entry] : faces_) hb_font_destroy(entry.font);  // releases the FT face
        if (library_) FT_Done_FreeType(library_);
    }
    // Finds or opens the face and sets it to the wanted size; null if FreeType cannot start or
    // open it. One entry serves all sizes, so a pointer from an earlier call sees its face resized
    // when the same face is requested at another size. Finish using one size before asking for the
    // next.
    ShaperFace* get(const platform::FontFace& face, float size) {
        if (!library_ && FT_Init_FreeType(&library_) != 0) return nullptr;
        const Key key{face.bytes.get(), face.index};
        auto found = faces_.find(key);
        if (found == faces_.end()) {
            ShaperFace entry{face.bytes};
            if (!face.bytes || FT_New_Memory_Face(library_, face.bytes->data(), static_cast<FT_Long>(face.bytes->size()),
                                                  static_cast<FT_Long>(face.index), &entry.face) != 0)
                return nullptr;
            entry.font = hb_ft_font_create_referenced(entry.face);
            // Without hinting, advances stay fractional instead of snapping to whole pixels.
            hb_ft_font_set_load_flags(entry.font, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING);
            found = faces_.emplace(key, std::move(entry)).first;
        }
        ShaperFace& entry = found->second;
        if (entry.size != size) {
            // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is one pixel: 13.0
            // becomes 832. The 0 width means the same as the height.
            FT_Set_Char_Size(entry.face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0f)), 72, 72);
            // HarfBuzz keeps its own copy of the scale and would go on shaping at the old size
            // without this call.
            hb_ft_font_changed(entry.font);
            entry.size = size;
        }
        return &entry;
    }

private:
    using Key = std::pair<const void*, std::uint32_t>;  // file, face in it
    FT_Library library_ = nullptr;
    // A std::map does not move its entries on insertion. shape holds one entry's pointer while
    // shape_runs adds fallback faces, so a container that relocates entries would break it.
    std::map<Key, ShaperFace> faces_;
};

ShaperCache& cache() {
    thread_local ShaperCache instance;
    return instance;
}

// The two generic family names go to the generic lookup; other names are looked up as they are.
// The result may be null, which shape checks.
const platform::FontFace* face_for(FontSystem& fonts, const TextAttrs& attrs) {
    if (attrs.family == kSansSerif) return fonts.query(platform::Generic::kSansSerif, attrs.weight, attrs.italic);
    if (attrs.family == kMonospace) return fonts.query(platform::Generic::kMonospace, attrs.weight, attrs.italic);
    return fonts.query(attrs.family, attrs.weight, attrs.italic);
}

LayoutLine shape_line(std::string_view text, std::size_t begin, std::size_t end, const platform::FontFace* face,
                      std::uint32_t face_index, ShaperFace* shaper, const TextAttrs& attrs, float font_size) {
    LayoutLine line;
    // A blank line or an unusable face gives a line without glyphs; shape still gives it a top, a
    // height and a baseline.
    if (!shaper || begin == end) return line;
    hb_buffer_t* buffer = hb_buffer_create();
    // The whole text is passed with the line as a range inside it, so cluster values come back as
    // offsets into the whole text and need no correction.
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(begin),
                       static_cast<int>(end - begin));
    hb_buffer_guess_segment_properties(buffer);
    hb_feature_t tnum{HB_TAG('t', 'n', 'u', 'm'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    const std::span<const hb_feature_t> features(&tnum, attrs.tabular ? 1u : 0u);
    hb_shape(shaper->font, buffer, features.data(), static_cast<unsigned>(features.size()));
    // Has to come after shaping and before the positions are read, so that its changes to the
    // buffer reach the glyphs below.
    render_core::place_spacing_glyphs(shaper->font, buffer, text, static_cast<unsigned>(begin),
                                      static_cast<unsigned>(end - begin), features);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    float pen = 0.0f;
    line.glyphs.reserve(count);
    for (unsigned index = 0; index < count; ++index) {
        LayoutGlyph glyph;
        glyph.start = infos[index].cluster;
        glyph.end = static_cast<std::uint32_t>(end);
        // Glyphs of one cluster share a byte range, so the end is the next larger cluster, not
        // simply the next glyph's. For a q with a combining acute both glyphs start at 0 and end
        // at 3. Searching forward relies on clusters rising along the line; shape_runs sorts them
        // instead.
        for (unsigned next = index + 1; next < count; ++next)
            if (infos[next].cluster > glyph.start) {
                glyph.end = infos[next].cluster;
                break;
            }
        // Positions are in 64ths of a pixel, matching the size set on the face.
        glyph.advance = static_cast<float>(positions[index].x_advance) / 64.0f;
        glyph.x = pen + static_cast<float>(positions[index].x_offset) / 64.0f;
        // HarfBuzz counts y upwards while the layout counts it downwards, hence the sign.
        glyph.y = -static_cast<float>(positions[index].y_offset) / 64.0f;
        glyph.font_size = font_size;
        glyph.font[0] = face_index;
        glyph.font[1] = face->index;
        glyph.weight = face->weight;
        // After shaping, codepoint holds a glyph index in the face, no longer a character.
        glyph.glyph = static_cast<std::uint16_t>(infos[index].codepoint);
        glyph.colour = attrs.colour;
        pen += glyph.advance;
        line.glyphs.push_back(glyph);
    }
    line.width = pen;
    hb_buffer_destroy(buffer);
    return line;
}

// One code point of a line with its byte range; invalid bytes read as U+FFFD, one byte each.
struct LineChar {
    char32_t code_point = 0;
    std::uint32_t start = 0, end = 0;
};

std::vector<LineChar> decode_line(std::string_view text, std::size_t begin, std::size_t end) {
    std::vector<LineChar> chars;
    // Cut at the line's end but not at its beginning: a sequence broken off there cannot read into
    // the next line, and offsets still count from the start of the text.
    const std::string_view line = text.substr(0, end);
    for (std::size_t at = begin; at < end;) {
        // A malformed byte is one U+FFFD.
        const utf8::Decoded decoded = utf8::decode(line, at);
        // At least one byte is consumed each time, or a zero length would loop forever.
        const std::size_t taken = std::max<std::size_t>(1, decoded.length);
        chars.push_back({decoded.code_point, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(at + taken)});
        at += taken;
    }
    return chars;
}

// A cheap range test that may say yes too often, which only costs the slower path. Besides the
// Hebrew, Arabic and other right-to-left blocks it takes in the directional marks, embeddings and
// isolates, since these can change levels in a line without any right-to-left letter.
bool right_to_left_possible(char32_t code_point) {
    return (code_point >= 0x0590 && code_point <= 0x08FF) || (code_point >= 0xFB1D && code_point <= 0xFDFF) ||
           (code_point >= 0xFE70 && code_point <= 0xFEFF) || (code_point >= 0x10800 && code_point <= 0x10FFF) ||
           (code_point >= 0x1E800 && code_point <= 0x1EFFF) || code_point == 0x200E || code_point == 0x200F ||
           (code_point >= 0x202A && code_point <= 0x202E) ||
           (code_point >= 0x2066 && code_point <= 0x2069);
}

// Whether the line needs runs: right-to-left text, or a character the face has no glyph for.
bool needs_runs(std::string_view text, std::size_t begin, std::size_t end, FT_Face face) {
    // Pure ASCII lines finish here without being decoded. The first byte of 0x80 or more triggers
    // one pass over the decoded line, and that pass settles the answer.
    for (std::size_t at = begin; at < end; ++at)
        if (static_cast<unsigned char>(text[at]) >= 0x80) {
            for (const LineChar& ch : decode_line(text, begin, end))
                if (right_to_left_possible(ch.code_point) || (ch.code_point >= 0x80 && FT_Get_Char_Index(face, ch.code_point) == 0))
                    return true;
            return false;
        }
    return false;
}

// Characters that belong to the cluster before them: they take its face.
bool joins_previous(char32_t code_point) {
    // Besides marks this accepts the zero width joiner, variation selectors and emoji skin tones.
    // If one of them got another face than its base, the two would fall into separate runs and
    // HarfBuzz could not combine them.
    const hb_unicode_general_category_t category =
        hb_unicode_general_category(hb_unicode_funcs_get_default(), code_point);
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || code_point == 0x200D ||
           (code_point >= 0xFE00 && code_point <= 0xFE0F) || (code_point >= 0x1F3FB && code_point <= 0x1F3FF);
}

// A line laid out run by run: FriBidi levels, a face for every character (the line's face, else
// the fallback for its script), HarfBuzz over each run of one level and face, runs placed in
// visual order (rule L2 of the bidi algorithm over whole runs).
void shape_runs(LayoutLine& line, FontSystem& fonts, std::string_view text, std::size_t begin, std::size_t end,
                const platform::FontFace* primary, const TextAttrs& attrs, float font_size) {
    line.mixed = true;
    const std::vector<LineChar> chars = decode_line(text, begin, end);
    const auto count = static_cast<FriBidiStrIndex>(chars.size());
    std::vector<FriBidiChar> logical(chars.size());
    for (std::size_t at = 0; at < chars.size(); ++at) logical[at] = chars[at].code_point;
    std::vector<FriBidiCharType> types(chars.size());
    std::vector<FriBidiBracketType> brackets(chars.size());
    std::vector<FriBidiLevel> levels(chars.size(), 0);
    fribidi_get_bidi_types(logical.data(), count, types.data());
    fribidi_get_bracket_types(logical.data(), count, types.data(), brackets.data());
    // Neutral lets FriBidi take the paragraph's direction from the first strong character of this
    // line, so each line decides for itself.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    // Zero reports failure; the line is then laid out as if all of it were left to right.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), count, &direction, levels.data()) == 0)
        std::fill(levels.begin(), levels.end(), FriBidiLevel{0});

    // Faces are held as indices from here on, because looking up a fallback can grow the face list
    // and move its elements. The pointer passed in must point into that list.
    const auto index_of = [&](const platform::FontFace* face) { return static_cast<std::size_t>(face - fonts.faces().data()); };
    const std::size_t primary_index = index_of(primary);
    std::vector<std::size_t> face_of(chars.size(), primary_index);
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    for (std::size_t at = 0; at < chars.size(); ++at) {
        const char32_t code_point = chars[at].code_point;
        if (at > 0 && joins_previous(code_point)) {
            face_of[at] = face_of[at - 1];
            continue;
        }
        // ASCII stays with the line's face without a coverage lookup, so spaces and digits do not
        // split off into fallback runs.
        if (code_point < 0x80 || fonts.covers(fonts.faces()[primary_index], code_point)) continue;
        const auto script = static_cast<std::uint32_t>(hb_unicode_script(unicode, code_point));
        // With no fallback found the character keeps the line's face.
        if (const platform::FontFace* fallback = fonts.fallback_for(code_point, script)) face_of[at] = index_of(fallback);
    }

    // A stretch of one level and one face. Its glyph positions count from the run's own left edge
    // until the final pass puts the runs side by side.
    struct Run {
        std::size_t first, last;  // chars [first, last)
        FriBidiLevel level;
        std::size_t face;
        std::vector<LayoutGlyph> glyphs;
        float width = 0.0f;
    };
    std::vector<Run> runs;
    for (std::size_t at = 0; at < chars.size(); ++at) {
        // With "`pnl` " before four Hebrew letters, characters 0 to 5 have level 0 and 6 to 9 have
        // level 1, giving the runs [0, 6) and [6, 10) if one face covers the letters.
        if (runs.empty() || runs.back().level != levels[at] || runs.back().face != face_of[at])
            runs.push_back({at, at + 1, levels[at], face_of[at], {}, 0.0f});
        else runs.back().last = at + 1;
    }
    hb_feature_t tnum{HB_TAG('t', 'n', 'u', 'm'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    for (Run& run : runs) {
        const platform::FontFace& face = fonts.faces()[run.face];
        ShaperFace* shaper = cache().get(face, font_size);
        // A run whose face cannot be opened adds no glyphs and no width; the others are still laid
        // out.
        if (!shaper) continue;
        const std::uint32_t from = chars[run.first].start, to = chars[run.last - 1].end;
        hb_buffer_t* buffer = hb_buffer_create();
        // The whole line is given as context, so letters at a run's edge can still take their
        // joined forms. Clusters then count from the line's start, and begin is added back further
        // down.
        hb_buffer_add_utf8(buffer, text.data() + begin, static_cast<int>(end - begin), from - static_cast<unsigned>(begin),
                           static_cast<int>(to - from));
        hb_buffer_guess_segment_properties(buffer);
        // The bidi level decides, not the guess from the script: digits inside right-to-left text
        // get level 2, which is even, and are shaped left to right.
        hb_buffer_set_direction(buffer, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        const std::span<const hb_feature_t> features(&tnum, attrs.tabular ? 1u : 0u);
        hb_shape(shaper->font, buffer, features.data(), static_cast<unsigned>(features.size()));
        render_core::place_spacing_glyphs(shaper->font, buffer, text.substr(begin, end - begin),
                                          from - static_cast<unsigned>(begin), to - from, features);
        unsigned glyph_count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &glyph_count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &glyph_count);
        std::vector<std::uint32_t> starts;
        for (unsigned index = 0; index < glyph_count; ++index) starts.push_back(infos[index].cluster + static_cast<std::uint32_t>(begin));
        // A right-to-left run comes back in visual order with falling clusters, so the next larger
        // start is searched in a sorted copy. Two-byte letters starting at 6, 8, 10 and 12 arrive
        // as 12, 10, 8, 6; the one at 8 ends at 10, and the one at 12 ends at the run's end, 14.
        std::vector<std::uint32_t> sorted = starts;
        std::sort(sorted.begin(), sorted.end());
        float pen = 0.0f;
        for (unsigned index = 0; index < glyph_count; ++index) {
            LayoutGlyph glyph;
            glyph.start = starts[index];
            const auto next = std::upper_bound(sorted.begin(), sorted.end(), glyph.start);
            glyph.end = next == sorted.end() ? to : *next;
            glyph.advance = static_cast<float>(positions[index].x_advance) / 64.0f;
            glyph.x = pen + static_cast<float>(positions[index].x_offset) / 64.0f;
            glyph.y = -static_cast<float>(positions[index].y_offset) / 64.0f;
            glyph.font_size = font_size;
            glyph.font[0] = static_cast<std::uint32_t>(run.face);
            glyph.font[1] = face.index;
            glyph.weight = face.weight;
            glyph.glyph = static_cast<std::uint16_t>(infos[index].codepoint);
            glyph.level = run.level;
            glyph.colour = attrs.colour;
            pen += glyph.advance;
            run.glyphs.push_back(glyph);
        }
        run.width = pen;
        hb_buffer_destroy(buffer);
    }
    // Reverse every stretch of runs at or above each odd level, highest level first.
    std::vector<std::size_t> order(runs.size());
    for (std::size_t at = 0; at < order.size(); ++at) order[at] = at;
    // The large start value stays when no level is odd, so the loop below does not run and the
    // order is unchanged.
    int highest = 0, lowest_odd = 1000;
    for (const Run& run : runs) {
        highest = std::max<int>(highest, run.level);
        if (run.level & 1) lowest_odd = std::min<int>(lowest_odd, run.level);
    }
    // For levels 0, 1, 2, 1 the pass at 2 reverses a single run, and the pass at 1 turns the last
    // three around, giving the order 0, 3, 2, 1. Only whole runs move, since HarfBuzz has already
    // put the glyphs inside each in visual order.
    for (int level = highest; level >= lowest_odd && level > 0; --level) {
        for (std::size_t at = 0; at < order.size();) {
            if (runs[order[at]].level < level) {
                ++at;
                continue;
            }
            std::size_t stretch = at;
            while (stretch < order.size() && runs[order[stretch]].level >= level) ++stretch;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(at), order.begin() + static_cast<std::ptrdiff_t>(stretch));
            at = stretch;
        }
    }
    float pen = 0.0f;
    for (const std::size_t at : order) {
        // Glyphs are copied and shifted by the width of the runs to their left. They end up in
        // visual order, so their start offsets need not rise along the line.
        for (LayoutGlyph glyph : runs[at].glyphs) {
            glyph.x += pen;
            line.glyphs.push_back(glyph);
        }
        pen += runs[at].width;
    }
    line.width = pen;
}

}  // namespace

void TextBuffer::set_metrics(float font_size, float line_height) {
    // Unchanged metrics return early, so callers may set them every frame without causing a
    // reshape.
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

// Does nothing unless the buffer is dirty; passing another FontSystem does not cause a reshape by
// itself. There is always at least one line afterwards, even for empty text, and a trailing line
// feed adds an empty last line.
void TextBuffer::shape(FontSystem& fonts) {
    if (!dirty_) return;
    dirty_ = false;
    lines_.clear();
    const platform::FontFace* face = face_for(fonts, attrs_);
    const std::uint32_t face_index = face ? static_cast<std::uint32_t>(face - fonts.faces().data()) : 0;
    ShaperFace* shaper = face ? cache().get(*face, font_size_) : nullptr;
    // Used when no face could be opened: lines then have no glyphs but still a plausible baseline.
    float ascent = font_size_ * 0.8f, descent = font_size_ * 0.2f;
    if (shaper && shaper->face->size) {
        // Read once from the line's own face, so fallback glyphs do not shift a line's baseline.
        // FreeType gives the descender as a negative number, hence the sign below.
        ascent = static_cast<float>(shaper->face->size->metrics.ascender) / 64.0f;
        descent = -static_cast<float>(shaper->face->size->metrics.descender) / 64.0f;
    }
    std::size_t begin = 0;
    for (;;) {
        const std::size_t feed = text_.find('\n', begin);
        const std::size_t end = feed == std::string::npos ? text_.size() : feed;
        LayoutLine line;
        if (shaper && needs_runs(text_, begin, end, shaper->face)) {
            shape_runs(line, fonts, text_, begin, end, face, attrs_, font_size_);
            face = &fonts.faces()[face_index];  // fallback faces may have grown the list
        } else
            line = shape_line(text_, begin, end, face, face_index, shaper, attrs_, font_size_);
        // The line is not stored yet, so the count of lines so far is its index.
        line.top = static_cast<float>(lines_.size()) * line_height_;
        line.height = line_height_;
        // The space left over is split evenly above and below. At size 13 and line height 18
        // without a face, ascent 10.4 and descent 2.6 leave 5, so the first baseline is 2.5 + 10.4
        // = 12.9.
        line.baseline = line.top + (line_height_ - (ascent + descent)) / 2.0f + ascent;
        lines_.push_back(std::move(line));
        if (feed == std::string::npos) break;
        begin = feed + 1;
    }
}

float measure_text(FontSystem& fonts, float font_size, float line_height, std::string_view family,
                   std::uint16_t weight, std::string_view text) {
    // Shapes the text anew on each call; only the opened faces are reused. Code that measures the
    // same text often should keep the result.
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

// Only font[0], the index in the face list, is used here. The result is empty when the index is
// out of range, the face cannot be opened or the font states no cap height, so callers need a
// fallback.
std::optional<float> cap_height_of(FontSystem& fonts, const std::uint32_t font[2], float font_size) {
    const auto faces = fonts.faces();
    if (font[0] >= faces.size()) return std::nullopt;
    ShaperFace* shaper = cache().get(faces[font[0]], font_size);
    if (!shaper) return std::nullopt;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(shaper->face, FT_SFNT_OS2));
    // The cap height field exists only from version 2 of the OS/2 table, and 0 counts as not
    // stated. The units check guards the division below.
    if (!os2 || os2->version < 2 || os2->sCapHeight == 0 || shaper->face->units_per_EM == 0) return std::nullopt;
    // The table is in font units and does not depend on the size set on the face: 700 of 1000
    // units at size 13 gives 9.1.
    return font_size * static_cast<float>(os2->sCapHeight) / static_cast<float>(shaper->face->units_per_EM);
}

}  // namespace velmar::ui_paint
