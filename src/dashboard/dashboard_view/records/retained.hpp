#pragma once
// The viewer's side of the retained records the renderer draws: the record, its slot and pool
// (from the dashboard core, shared with the renderer), and the step that turns what the
// painting layer wrote (vertices, glyph records, shape records) into the record's formats.
//
//   Retained& record = RetainedPool::writable(slot, pool, misses);
//   append_vertices(painter.vertices, record.over_rects);
//   append_glyphs(glyphs, record.glyphs);  append_ops(records.shapes, record.ops);
#include <span>
#include <vector>

#include "dashboard/dashboard/records/retained.hpp"
#include "paint/ui_paint/painter.hpp"
#include "paint/ui_paint/retained.hpp"

namespace velmar::dashboard_view {

using dashboard::DirectOp;
using dashboard::GlyphOp;
using dashboard::LayerSlot;
using dashboard::ops_equal;
using dashboard::Retained;
using dashboard::RetainedPool;
using dashboard::SharedRecord;
// What the painter writes; the record's own vertex is dashboard::RectVertex (the same layout).
using ui_paint::GlyphRecord;
using ui_paint::RectVertex;
using ui_paint::ShapeRecord;

// A shape record as the op the direct pass draws; a framed rect's first colour is its border.
DirectOp direct_op(const ShapeRecord& shape);
// A glyph record with its pen at the baseline in content px; the ladder key words are the face
// in its file and the weight.
GlyphOp glyph_op(const GlyphRecord& glyph);

void append_ops(std::span<const ShapeRecord> shapes, std::vector<DirectOp>& out);
void append_glyphs(std::span<const GlyphRecord> glyphs, std::vector<GlyphOp>& out);
void append_vertices(std::span<const RectVertex> vertices, std::vector<dashboard::RectVertex>& out);

}  // namespace velmar::dashboard_view
