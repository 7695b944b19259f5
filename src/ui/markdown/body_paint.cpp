// Painting a laid-out body through the host's sink, the link under a point, and the body's
// plain text for selection (byte offsets, images as U+FFFC, blocks joined by "\n").
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/markdown/body.hpp"

namespace velmar::markdown {
namespace {

using Kind = MarkdownBlockKind;

// Takes three bytes in UTF-8, so each image moves every later text offset by 3.
constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC";

using ui_paint::intersect;

// Counts the bytes that text() appends for this item. The two must agree, because index_at and
// selection_rects turn these lengths into offsets in that string.
std::size_t item_length(const LineItem& item, const std::vector<InlineRun>& runs) {
    if (std::holds_alternative<ImageItem>(item)) return kObjectReplacement.size();
    const TextItem& text = std::get<TextItem>(item);
    std::size_t length = 0;
    for (std::size_t index = text.run_from; index < text.run_to && index < runs.size(); ++index)
        if (const auto* run = std::get_if<TextRun>(&runs[index])) length += run->text.size();
    return length;
}

// Relative to the block's text origin, not to the body.
float item_top(const LineItem& item) {
    return std::visit([](const auto& line) { return line.y; }, item);
}

float item_height(const LineItem& item) {
    return std::visit([](const auto& line) { return line.height; }, item);
}

}  // namespace

// Draws what the last layout placed. Slot positions already include the body's margin, so only the
// origin is added. The tail is not a node of the tree and is painted separately.
void MarkdownBody::paint(float origin_x, float origin_y, const Rect& clip, PaintSink& sink) const {
    paint_children(0, origin_x, origin_y, clip, sink);
    if (!tail_text_.empty())
        paint_items(tail_slot_, origin_x + tail_slot_.x, origin_y + tail_slot_.y, clip, sink);
}

// Every level gets the same ox and oy, because nested slots also hold positions relative to the
// body; adding a parent's position would shift its children twice.
void MarkdownBody::paint_children(NodeId node, float ox, float oy, const Rect& clip, PaintSink& sink) const {
    const MarkdownStyle& style = *style_;
    for (const NodeId child : tree_.node(node).children) {
        const BlockSlot& slot = slots_[child];
        const Rect block{ox + slot.x, oy + slot.y, slot.width, slot.height};
        // Skips blocks wholly above or below the clip: with a clip from 100 to 300, a block from
        // 40 to 90 is passed over, while one ending exactly at 100 is still drawn. A block without
        // height is never skipped here.
        if (block.height > 0.0f && (block.y > clip.y + clip.height || block.y + block.height < clip.y)) continue;
        switch (tree_.node(child).kind) {
            case Kind::kParagraph:
            case Kind::kHeading:
            case Kind::kSetextHeading:
            case Kind::kTableCell: paint_items(slot, block.x, block.y, clip, sink); break;
            case Kind::kFencedCode: {
                const float padding = style.code_padding;
                // The fill goes first so that it lies under the text and the label.
                sink.fill_rect(block, style.code_background);
                // The same inset as in layout and text_origin; if they differed, clicks and
                // selection would miss the painted glyphs.
                paint_items(slot, block.x + padding, block.y + padding, clip, sink);
                if (slot.label)
                    paint_text(sink, *slot.label, block.x + block.width - slot.label->widest_line() - padding,
                               block.y + padding / 2.0f, clip, style.muted);
                break;
            }
            case Kind::kThematicBreak: sink.fill_rect(block, style.rule); break;
            case Kind::kBlockQuote:
                sink.fill_rect(Rect{block.x, block.y, style.quote_bar_width, block.height}, style.muted);
                paint_children(child, ox, oy, clip, sink);
                break;
            case Kind::kBulletList:
            case Kind::kOrderedList:
                for (const NodeId item : tree_.node(child).children) {
                    const BlockSlot& item_slot = slots_[item];
                    const float top = oy + item_slot.y;
                    // An item without height is not skipped, so the marker of an empty item can
                    // still be drawn.
                    if (item_slot.height > 0.0f &&
                        (top > clip.y + clip.height || top + item_slot.height < clip.y))
                        continue;
                    const std::uint8_t task = tree_.node(item).task_state;
                    // State 1 is an open box and any other non-zero state a ticked one, as in
                    // layout_list. The marker shaped there for a task item is not painted.
                    if (task != 0) paint_task_box(sink, task != 1, ox + item_slot.x, top, clip);
                    else if (item_slot.marker)
                        paint_text(sink, *item_slot.marker, ox + item_slot.x, top, clip, style.muted);
                    paint_children(item, ox, oy, clip, sink);
                }
                break;
            case Kind::kTable: {
                sink.stroke_rect(block, 1.0f, style.table_border);
                // Cells are clipped one pixel inside the table's edge so that they cannot paint
                // over its border. The sizes are held at zero for a table smaller than its border.
                const Rect inside = intersect(clip, Rect{block.x + 1.0f, block.y + 1.0f,
                                                         std::max(block.width - 2.0f, 0.0f),
                                                         std::max(block.height - 2.0f, 0.0f)});
                // Rows draw nothing themselves; the call goes through to their cells.
                for (const NodeId row : tree_.node(child).children)
                    if (tree_.node(row).kind == Kind::kTableRow) paint_children(row, ox, oy, inside, sink);
                break;
            }
            default: break;
        }
    }
}

// Task boxes are drawn rather than set as U+2610/U+2611: the embedded fonts have no such glyphs.
void MarkdownBody::paint_task_box(PaintSink& sink, bool done, float x, float top, const Rect& clip) const {
    const MarkdownStyle& style = *style_;
    const float side = std::round(style.body_size * 0.85f);
    const Rect box{std::round(x + 1.0f), std::round(top + (style.line_height(style.body_size) - side) / 2.0f), side,
                   side};
    if (ui_paint::is_empty(intersect(box, clip))) return;
    // A closed 1-pixel outline through the middle of the box's edge pixels, each corner a
    // quarter circle of a few segments; a framed rect would fill the inside.
    const float radius = std::max(2.0f, std::round(side / 5.0f));
    const float left = box.x + 0.5f, top_edge = box.y + 0.5f, right = box.x + side - 0.5f,
                bottom = box.y + side - 0.5f;
    // The order must follow the corner index in the loop below, which also sets each arc's start
    // angle.
    const ui_paint::Point centres[] = {{right - radius, top_edge + radius},
                                       {right - radius, bottom - radius},
                                       {left + radius, bottom - radius},
                                       {left + radius, top_edge + radius}};
    // Four steps make five points per corner, so the closed outline has 21 points.
    constexpr int kSteps = 4;
    constexpr float kQuarter = 1.5707964f;
    std::vector<ui_paint::Point> outline;
    for (int corner = 0; corner < 4; ++corner) {
        // Corners clockwise from the top right, each from its start angle a quarter turn on.
        const float start = (corner - 1) * kQuarter;
        // Both ends of the arc are included, so the straight sides come from joining one corner's
        // last point to the next corner's first.
        for (int step = 0; step <= kSteps; ++step) {
            const float angle = start + kQuarter * static_cast<float>(step) / kSteps;
            outline.push_back({centres[corner].x + radius * std::cos(angle),
                               centres[corner].y + radius * std::sin(angle)});
        }
    }
    // The polyline is open by itself; repeating the first point draws the last side.
    outline.push_back(outline.front());
    sink.polyline(outline, 1.0f, clip, style.muted);
    if (!done) return;
    // The points are fractions of the side, so the tick scales with the box: for a side of 12 it
    // starts 2.88 across and 6.24 down.
    const ui_paint::Point check[] = {{box.x + side * 0.24f, box.y + side * 0.52f},
                                     {box.x + side * 0.43f, box.y + side * 0.71f},
                                     {box.x + side * 0.77f, box.y + side * 0.30f}};
    sink.polyline(check, 1.5f, clip, style.muted);
}

// Here x and y are the block's text origin, to which each item adds its own y. Code backgrounds
// are filled before the glyphs they lie behind.
void MarkdownBody::paint_items(const BlockSlot& slot, float x, float y, const Rect& clip, PaintSink& sink) const {
    for (const LineItem& item : slot.items) {
        if (const auto* image = std::get_if<ImageItem>(&item)) {
            const Rect box{x, y + image->y, image->width, image->height};
            sink.draw_image(image->url ? std::string_view(*image->url) : std::string_view(), box, clip);
            continue;
        }
        const TextItem& text = std::get<TextItem>(item);
        for (const Rect& background : text.backgrounds)
            sink.fill_rect(Rect{x + background.x, y + text.y + background.y, background.width, background.height},
                           style_->inline_code_background);
        // After the caches are released there is no shaped text to draw; images and fills still
        // appear.
        if (text.shaped) paint_text(sink, *text.shaped, x, y + text.y, clip, text_colour());
    }
}

// Narrows the point down from block to item, line and glyph, and answers with the link of that
// glyph's run. The coordinates are relative to the body's top-left. The tail is not searched, as
// its single run carries no link.
std::optional<std::string> MarkdownBody::link_at(float x, float y) const {
    for (NodeId id = 0; id < slots_.size() && id < tree_.node_count(); ++id) {
        const Kind kind = tree_.node(id).kind;
        // Containers cover the same area as their children and hold no text items, so only leaf
        // blocks are tested.
        if (!is_leaf_block(kind)) continue;
        const BlockSlot& slot = slots_[id];
        if (x < slot.x || x > slot.x + slot.width || y < slot.y || y > slot.y + slot.height) continue;
        const auto [origin_x, origin_y] = text_origin(TextBlock{&slot, kind});
        for (const LineItem& item : slot.items) {
            const auto* text = std::get_if<TextItem>(&item);
            if (!text || !text->shaped) continue;
            // Glyph and line positions are relative to their item, so the item's y is removed as
            // well as the block's origin.
            const float local_y = y - origin_y - text->y;
            if (local_y < 0.0f || local_y > text->height) continue;
            const float local_x = x - origin_x;
            for (const ShapedLine& line : text->shaped->lines()) {
                if (local_y < line.top || local_y > line.top + line.height) continue;
                for (const ShapedGlyph& glyph : line.glyphs) {
                    if (local_x < glyph.x || local_x > glyph.x + glyph.width) continue;
                    if (glyph.run >= slot.runs.size()) continue;
                    // A glyph's run number indexes the slot's full run list, images included,
                    // which is why shaping keeps the original indices.
                    const auto* run = std::get_if<TextRun>(&slot.runs[glyph.run]);
                    if (!run) continue;
                    // The glyph under the point decides: plain text ends the search instead of
                    // trying other glyphs.
                    if (!run->link) return std::nullopt;
                    return *run->link;
                }
                // Only the first line containing the point is tried, so a point on the edge
                // between two lines belongs to the upper one.
                break;
            }
        }
    }
    return std::nullopt;
}

// Goes depth first, which gives document order. The collected pointers refer to slots in the deque
// and must not be kept across set_text.
void MarkdownBody::collect_text_blocks(NodeId node, std::vector<TextBlock>& out) const {
    for (const NodeId child : tree_.node(node).children) {
        const Kind kind = tree_.node(child).kind;
        if (is_leaf_block(kind)) out.push_back(TextBlock{&slots_[child], kind});
        else collect_text_blocks(child, out);
    }
}

std::vector<MarkdownBody::TextBlock> MarkdownBody::text_blocks() const {
    std::vector<TextBlock> blocks;
    collect_text_blocks(0, blocks);
    // Listed as a paragraph so that text_origin adds no inset, matching how the tail is painted.
    if (!tail_text_.empty()) blocks.push_back(TextBlock{&tail_slot_, Kind::kParagraph});
    return blocks;
}

std::size_t MarkdownBody::block_length(const BlockSlot& slot) const {
    std::size_t length = 0;
    for (const LineItem& item : slot.items) length += item_length(item, slot.runs);
    return length;
}

// Only fenced code sets its text in from the slot's corner, by the same padding on both axes.
std::pair<float, float> MarkdownBody::text_origin(const TextBlock& block) const {
    const float inset = block.kind == Kind::kFencedCode ? style_->code_padding : 0.0f;
    return {block.slot->x + inset, block.slot->y + inset};
}

// Defines the string that all selection offsets refer to. Blocks "abc" and "de" give "abc\nde", so
// the second block starts at offset 4. Any change here has to be repeated in item_length, index_at
// and selection_rects.
std::string MarkdownBody::text() const {
    std::string out;
    for (const TextBlock& block : text_blocks()) {
        // Empty blocks add neither text nor a separator; the two functions below skip them in the
        // same way to keep their offsets in step.
        if (block_length(*block.slot) == 0) continue;
        if (!out.empty()) out.push_back('\n');
        for (const LineItem& item : block.slot->items) {
            if (std::holds_alternative<ImageItem>(item)) {
                out.append(kObjectReplacement);
                continue;
            }
            const TextItem& text = std::get<TextItem>(item);
            for (std::size_t index = text.run_from; index < text.run_to && index < block.slot->runs.size(); ++index)
                if (const auto* run = std::get_if<TextRun>(&block.slot->runs[index])) out.append(run->text);
        }
    }
    return out;
}

// Walks the blocks with base as the offset of each one's first byte, and maps the point to an
// offset in text(). Points outside the text still give an offset, so a drag may leave the text;
// only a body without any text gives none.
std::optional<std::size_t> MarkdownBody::index_at(float x, float y) const {
    std::size_t base = 0;
    bool any = false;
    for (const TextBlock& block : text_blocks()) {
        const BlockSlot& slot = *block.slot;
        const std::size_t length = block_length(slot);
        if (length == 0) continue;
        any = true;
        // A point above this block, but below the one before it, goes to the start of this block.
        if (y < slot.y) return base;
        if (y <= slot.y + slot.height) {
            const auto [origin_x, origin_y] = text_origin(block);
            std::size_t consumed = 0;
            for (const LineItem& item : slot.items) {
                const float top = origin_y + item_top(item);
                const bool inside = y >= top && y <= top + item_height(item);
                const std::size_t own = item_length(item, slot.runs);
                // Items that do not contain the point still count towards the offset.
                if (!inside) {
                    consumed += own;
                    continue;
                }
                const auto* text = std::get_if<TextItem>(&item);
                // An image has no positions inside it, and released text cannot be searched, so
                // the start of the item is the answer.
                if (!text || !text->shaped) return base + consumed;
                // A point left or right of the block is tested at the block's nearest side.
                const float local_x = std::clamp(x - origin_x, 0.0f, std::max(slot.width, 0.0f));
                const auto cursor = text->shaped->hit(local_x, y - top);
                if (!cursor) return base + consumed;
                // The cursor's index counts from its own buffer line, so the bytes of the lines
                // before it are added. The minimum keeps the result inside this item.
                return base + consumed +
                       std::min(own, line_byte_offset(*text->shaped, cursor->line) + cursor->index);
            }
            return base + length;
        }
        // The extra 1 is the newline between blocks.
        base += length + 1;
    }
    if (!any) return std::nullopt;
    // Below the last block, base already counts a separator that text() does not write. For "abc"
    // and "de" it is 7, and 6 is the length of the text.
    return base - 1;
}

// Cuts the half-open range down to each block, then to each item, then to each buffer line, and
// adds rectangles relative to the body. Text whose shaped form was released adds none.
void MarkdownBody::selection_rects(std::size_t start, std::size_t end, std::vector<Rect>& out) const {
    std::size_t base = 0;
    for (const TextBlock& block : text_blocks()) {
        const BlockSlot& slot = *block.slot;
        const std::size_t length = block_length(slot);
        if (length == 0) continue;
        // For "abc" and "de" with a selection from 2 to 5, the first block gives 2 to 3 and the
        // second 4 to 5. The newline at 3 lies in neither block and gets no rectangle.
        const std::size_t from = std::max(start, base), to = std::min(end, base + length);
        if (from < to) {
            const auto [origin_x, origin_y] = text_origin(block);
            std::size_t offset = base;
            for (const LineItem& item : slot.items) {
                const std::size_t own = item_length(item, slot.runs);
                const std::size_t lo = std::max(from, offset), hi = std::min(to, offset + own);
                if (lo < hi) {
                    if (const auto* image = std::get_if<ImageItem>(&item)) {
                        // An image is selected as a whole, even when the range covers only part of
                        // its three bytes.
                        out.push_back(Rect{origin_x, origin_y + image->y, image->width, image->height});
                    } else if (const auto& text = std::get<TextItem>(item); text.shaped) {
                        const ShapedText& shaped = *text.shaped;
                        std::vector<std::size_t> line_offsets(shaped.buffer_line_count());
                        // Finds the byte at which each buffer line starts, counting the newline
                        // between them: "ab\ncd" gives 0 and 3.
                        for (std::size_t line = 1; line < line_offsets.size(); ++line)
                            line_offsets[line] = line_offsets[line - 1] + shaped.buffer_line_text(line - 1).size() + 1;
                        const std::size_t item_lo = lo - offset, item_hi = hi - offset;
                        // Wrapping can split one buffer line into several visual lines. Each of
                        // them is asked with the same byte range of that buffer line, and one that
                        // returns no segment is skipped.
                        for (std::size_t visual = 0; visual < shaped.lines().size(); ++visual) {
                            const ShapedLine& line = shaped.lines()[visual];
                            const std::size_t line_from = line_offsets[line.buffer_line];
                            const std::size_t line_to = line_from + shaped.buffer_line_text(line.buffer_line).size();
                            const std::size_t p = std::max(item_lo, line_from), q = std::min(item_hi, line_to);
                            if (p >= q) continue;
                            const auto segment = shaped.highlight(visual, static_cast<std::uint32_t>(p - line_from),
                                                                  static_cast<std::uint32_t>(q - line_from));
                            if (!segment) continue;
                            // At least 2 wide, so that a selected stretch with little or no width
                            // stays visible.
                            out.push_back(Rect{origin_x + segment->x, origin_y + text.y + line.top,
                                               std::max(segment->width, 2.0f), line.height});
                        }
                    }
                }
                // Advances even for items outside the selection, since later items depend on it.
                offset += own;
            }
        }
        base += length + 1;
    }
}

// Answers only presses. The point goes to link_at as it is, so the query must already be relative
// to the body; the geometry is not used.
PointerAnswer MarkdownBody::link_on_pointer(const PointerQuery& query, const Rect&) {
    if (query.kind != PointerQuery::Kind::kPress) return {};
    std::optional<std::string> target = link_at(query.x, query.y);
    if (!target) return {};
    return PointerAnswer{PointerAnswer::Kind::kLink, std::move(*target)};
}

}  // namespace velmar::markdown
