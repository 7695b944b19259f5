#include "paint/render_core/spacing_glyphs.hpp"

#include <hb-ot.h>
#include <hb.h>

#include <vector>

#include "base/utf8.hpp"

namespace velmar::render_core {
namespace {

bool is_combining_mark(char32_t code_point) {
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), code_point)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return true;
        default: return false;
    }
}

// Glyphs that begin the cluster of a spacing character and were given an offset. Marks that
// HarfBuzz folds into their base's cluster never begin one; a glyph the font classes as a mark
// is positioned as the font means.
std::vector<unsigned> moved_spacing_glyphs(hb_font_t* font, hb_buffer_t* buffer, std::string_view text) {
    std::vector<unsigned> moved;
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    if (positions == nullptr) return moved;
    const bool backward = HB_DIRECTION_IS_BACKWARD(hb_buffer_get_direction(buffer));
    hb_face_t* face = hb_font_get_face(font);
    for (unsigned index = 0; index < count; ++index) {
        if (positions[index].x_offset == 0 && positions[index].y_offset == 0) continue;
        // In logical order the first glyph of a cluster; a backward run lists its glyphs reversed.
        const unsigned neighbour = backward ? index + 1 : index - 1;
        const bool first = backward ? index + 1 == count : index == 0;
        if (!first && infos[neighbour].cluster == infos[index].cluster) continue;
        const std::uint32_t at = infos[index].cluster;
        if (at >= text.size() || is_combining_mark(utf8::decode(text, at).code_point)) continue;
        if (hb_ot_layout_get_glyph_class(face, infos[index].codepoint) == HB_OT_LAYOUT_GLYPH_CLASS_MARK) continue;
        moved.push_back(index);
    }
    return moved;
}

}  // namespace

void place_spacing_glyphs(hb_font_t* font, hb_buffer_t* buffer, std::string_view text, unsigned offset,
                          unsigned length, std::span<const hb_feature_t> features) {
    const std::vector<unsigned> moved = moved_spacing_glyphs(font, buffer, text);
    if (moved.empty()) return;
    // The same run shaped again without mark positioning: the glyphs are the same (mark and mkmk
    // hold positioning lookups only), so each moved glyph can take its placement from there.
    std::vector<hb_feature_t> plain(features.begin(), features.end());
    plain.push_back({HB_TAG('m', 'a', 'r', 'k'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
    plain.push_back({HB_TAG('m', 'k', 'm', 'k'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
    hb_buffer_t* again = hb_buffer_create();
    hb_segment_properties_t properties;
    hb_buffer_get_segment_properties(buffer, &properties);
    hb_buffer_set_segment_properties(again, &properties);
    hb_buffer_set_flags(again, hb_buffer_get_flags(buffer));
    hb_buffer_set_cluster_level(again, hb_buffer_get_cluster_level(buffer));
    hb_buffer_add_utf8(again, text.data(), static_cast<int>(text.size()), offset, static_cast<int>(length));
    hb_shape(font, again, plain.data(), static_cast<unsigned>(plain.size()));
    unsigned count = 0, again_count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    const hb_glyph_info_t* again_infos = hb_buffer_get_glyph_infos(again, &again_count);
    const hb_glyph_position_t* again_positions = hb_buffer_get_glyph_positions(again, &again_count);
    if (again_count == count) {
        for (const unsigned index : moved) {
            if (again_infos[index].codepoint != infos[index].codepoint || again_infos[index].cluster != infos[index].cluster)
                continue;
            positions[index].x_offset = again_positions[index].x_offset;
            positions[index].y_offset = again_positions[index].y_offset;
        }
    }
    hb_buffer_destroy(again);
}

}  // namespace velmar::render_core
