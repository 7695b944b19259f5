#pragma once
// Keeps spacing characters in their own place after shaping. Some fonts list their spacing
// accents (` ´ ¨ ^ ...) in the coverage of their mark-to-base lookups, so HarfBuzz hangs them
// over the glyph before them while they keep their own advance: "`pnl`" draws its closing
// backtick on the "l" and leaves a gap after it. A character that is not a combining mark
// starts a cluster of its own and is never placed as a mark of another.
//
//   hb_buffer_add_utf8(buffer, text.data(), size, offset, length);
//   hb_shape(font, buffer, features, count);
//   render_core::place_spacing_glyphs(font, buffer, text, offset, length, {features, count});
#include <span>
#include <string_view>

struct hb_font_t;
struct hb_buffer_t;
struct hb_feature_t;

namespace velmar::render_core {

// `buffer` was shaped with `font` and `features` from `text[offset, offset + length)`, `text`
// being what was given to hb_buffer_add_utf8 (its clusters are byte offsets into it). A glyph
// that begins the cluster of a spacing character and that the font's mark positioning moved
// gets the placement it has with mark positioning off. Text without such a glyph costs one scan.
void place_spacing_glyphs(hb_font_t* font, hb_buffer_t* buffer, std::string_view text, unsigned offset,
                          unsigned length, std::span<const hb_feature_t> features);

}  // namespace velmar::render_core
