#include "dashboard/dashboard/records/record_tone.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace velmar::dashboard {
namespace {

float srgb_channel(std::uint8_t value) {
    const float c = static_cast<float>(value) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// One layer of a record's pieces, each over what lies under the layer (not over one another):
// the share of the content they cover and their colour weighted by it.
struct Layer {
    float share = 0.0f;
    std::array<float, 3> weighted{};
    void add(float r, float g, float b, float piece) {
        piece = std::max(piece, 0.0f);
        share += piece, weighted[0] += r * piece, weighted[1] += g * piece, weighted[2] += b * piece;
    }
    // Laid over `tone`; pieces that cover more than the whole content count as the whole.
    void lay_over(std::array<float, 3>& tone) const {
        const float fit = share > 1.0f ? 1.0f / share : 1.0f;
        for (std::size_t channel = 0; channel < 3; ++channel)
            tone[channel] = tone[channel] * (1.0f - share * fit) + weighted[channel] * fit;
    }
};

// The triangles [first, end) of `vertices` as one layer; each counts the part of its bounding
// box inside the content (a rect's triangle is half of it).
void lay_triangles(std::array<float, 3>& tone, const std::vector<RectVertex>& vertices, std::size_t first,
                   std::size_t end, float width, float height) {
    Layer layer;
    for (end = std::min(end, vertices.size()); first + 2 < end; first += 3) {
        const RectVertex& a = vertices[first];
        const RectVertex& b = vertices[first + 1];
        const RectVertex& c = vertices[first + 2];
        const float area = std::fabs((b.pos[0] - a.pos[0]) * (c.pos[1] - a.pos[1]) -
                                     (c.pos[0] - a.pos[0]) * (b.pos[1] - a.pos[1])) / 2.0f;
        const float left = std::min({a.pos[0], b.pos[0], c.pos[0]}), right = std::max({a.pos[0], b.pos[0], c.pos[0]});
        const float top = std::min({a.pos[1], b.pos[1], c.pos[1]}), bottom = std::max({a.pos[1], b.pos[1], c.pos[1]});
        const float box = (right - left) * (bottom - top);
        if (box <= 0.0f) continue;
        const float inside = std::max(std::min(right, width) - std::max(left, 0.0f), 0.0f) *
                             std::max(std::min(bottom, height) - std::max(top, 0.0f), 0.0f);
        layer.add(a.colour[0], a.colour[1], a.colour[2], area * inside / box * a.colour[3] / (width * height));
    }
    layer.lay_over(tone);
}

void lay_ops(std::array<float, 3>& tone, const std::vector<DirectOp>& ops, float area) {
    Layer layer;
    for (const DirectOp& op : ops) {
        if (op.tag != OpTag::kRoundedRect && op.tag != OpTag::kBorderedRect) continue;
        layer.add(srgb_channel(op.r), srgb_channel(op.g), srgb_channel(op.b), op.rect.w * op.rect.h * op.alpha / area);
    }
    layer.lay_over(tone);
}

}  // namespace

std::array<float, 3> record_tone(const Retained& record) {
    std::array<float, 3> tone = record.background;
    const float width = std::max(record.content_width, 1.0f), height = std::max(record.content_height, 1.0f);
    const float area = width * height;
    lay_ops(tone, record.ops, area);
    // The opaque interiors lane after lane, each lane over the ones before it.
    std::size_t lane_start = 0;
    for (const std::uint32_t lane_end : record.lane_ends) {
        lay_triangles(tone, record.opaque_rects, lane_start, lane_end, width, height);
        lane_start = std::max<std::size_t>(lane_start, lane_end);
    }
    lay_triangles(tone, record.opaque_rects, lane_start, record.opaque_rects.size(), width, height);
    lay_triangles(tone, record.over_rects, 0, record.over_rects.size(), width, height);
    Layer ink;
    for (const GlyphOp& glyph : record.glyphs) {
        const float alpha = static_cast<float>(glyph.colour >> 24) / 255.0f;
        ink.add(srgb_channel(static_cast<std::uint8_t>(glyph.colour >> 16)),
                srgb_channel(static_cast<std::uint8_t>(glyph.colour >> 8)),
                srgb_channel(static_cast<std::uint8_t>(glyph.colour)), 0.25f * glyph.size * glyph.size * alpha / area);
    }
    ink.lay_over(tone);
    lay_ops(tone, record.late_ops, area);
    return tone;
}

}  // namespace velmar::dashboard
