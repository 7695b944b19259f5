// Block layout of a markdown body: slots kept in step with the tree's events, the pending line,
// and the stacking of blocks, lists and text items. Tables are in table_layout.cpp, painting and
// selection in body_paint.cpp.
#include "ui/markdown/body.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/panic.hpp"

namespace velmar::markdown {
namespace {

using Kind = MarkdownBlockKind;

// Every image is capped at this width, whether or not its natural size is known.
constexpr float kMaxImageWidth = 600.0f;
// Height given to an image until set_image_size records its size; the block is then laid out again
// with the real proportions.
constexpr float kUnknownImageHeight = 120.0f;

// Items are stacked without gaps, so this sum equals the running offset that layout_text_block
// stores in each item's y. It needs no shaped text: heights stay in the items after
// drop_shaped_runs.
float items_height(const BlockSlot& slot) {
    float height = 0.0f;
    for (const LineItem& item : slot.items)
        height += std::visit([](const auto& line) { return line.height; }, item);
    return height;
}

}  // namespace

// Fills behind code spans: one rectangle per maximal stretch of code glyphs on a line.
std::vector<Rect> code_backgrounds(const ShapedText& text, const std::vector<std::uint32_t>& code_runs) {
    std::vector<Rect> rects;
    if (code_runs.empty()) return rects;
    // Glyph runs carry the index of the run within its slot, the same numbering shape_runs puts
    // into code_runs. Neighbouring glyphs of two different code runs therefore share one
    // rectangle.
    const auto is_code = [&](std::uint32_t run) {
        return std::find(code_runs.begin(), code_runs.end(), run) != code_runs.end();
    };
    for (const ShapedLine& line : text.lines()) {
        const ShapedGlyph* first = nullptr;
        const ShapedGlyph* last = nullptr;
        // The widening by 2 applies to both ends: a stretch whose first glyph is at x 10 and whose
        // last is at x 30 with width 8 gives x 8 and width 32, ending at 40.
        const auto flush = [&] {
            if (first)
                rects.push_back(Rect{first->x - 2.0f, line.top, last->x + last->width - first->x + 4.0f, line.height});
            first = last = nullptr;
        };
        for (const ShapedGlyph& glyph : line.glyphs) {
            if (!is_code(glyph.run)) {
                flush();
                continue;
            }
            if (!first) first = &glyph;
            last = &glyph;
        }
        // Closes a stretch that reaches the line's end, so a code span that wraps gets a separate
        // rectangle on each line.
        flush();
    }
    return rects;
}

// NaN compares unequal to every width, so the first layout always takes the full path.
MarkdownBody::MarkdownBody(StyleHandle style)
    : style_(std::move(style)), laid_width_(std::numeric_limits<float>::quiet_NaN()) {
    VELMAR_ASSERT(style_ != nullptr, "a markdown body is given a style");
    // Slot 0 belongs to the Document, node 0 of the tree. It exists before any text so that node
    // ids can index slots_ directly.
    slots_.emplace_back();
}

// The text is pushed but not finished, so unlike set_text this leaves the document open for more
// pieces.
MarkdownBody::MarkdownBody(StyleHandle style, std::string_view text) : MarkdownBody(std::move(style)) {
    if (!text.empty()) push_text(text);
}

// Slots live in a deque, so the reference survives later pushes of text; set_text clears the deque
// and ends it.
const BlockSlot& MarkdownBody::slot(NodeId id) const {
    VELMAR_ASSERT(id < slots_.size(), "a slot index names a node of the body's tree");
    return slots_[id];
}

// The order matters: the tree records events, sync_slots creates the slots those events name, and
// update_tail then marks slots by node id.
void MarkdownBody::push_text(std::string_view text) {
    tree_.push_text(text, events_);
    sync_slots();
    update_tail();
}

void MarkdownBody::finish() {
    tree_.finish(events_);
    sync_slots();
    update_tail();
}

// Everything indexed by node id or by position in the old tree has to go together, since ids start
// again in the new one. Recorded image sizes are kept, because they are keyed by url and still
// hold for the new text.
void MarkdownBody::set_text(std::string_view text) {
    tree_ = MarkdownTree();
    slots_.clear();
    slots_.emplace_back();
    events_.clear();
    laid_width_ = std::numeric_limits<float>::quiet_NaN();
    laid_height_ = 0.0f;
    tail_slot_ = BlockSlot{};
    tail_text_.clear();
    tail_dirty_ = false;
    // The host is a node id of the old tree; left in place, update_tail would mark an unrelated
    // slot, or one that does not exist yet.
    pending_host_.reset();
    top_bottoms_.clear();
    resume_top_ = 0;
    push_text(text);
    finish();
}

void MarkdownBody::set_theme(StyleHandle style) {
    VELMAR_ASSERT(style != nullptr, "a markdown body is given a style");
    style_ = std::move(style);
    // Resetting the width makes the next layout mark every slot dirty, which is needed because
    // faces, sizes and colours are built into the shaped text.
    laid_width_ = std::numeric_limits<float>::quiet_NaN();
}

void MarkdownBody::set_colour_override(std::optional<Rgba> colour) {
    colour_override_ = colour;
    // The text colour is handed to the shaper as the default colour, so a new override needs the
    // same full pass as a new style.
    laid_width_ = std::numeric_limits<float>::quiet_NaN();
}

// Climbs from the node to the Document's child that holds it and lowers resume_top_ to that
// child's index. With three children laid out, a change deep inside the third lowers it from 3 to
// 2, and the first two keep their places. It is never raised here, so the earliest change since
// the last layout wins.
void MarkdownBody::note_changed(NodeId id) {
    NodeId top = id;
    while (top != 0 && tree_.node(top).parent != 0) top = tree_.node(top).parent;
    // The Document itself has no place among its own children.
    if (top == 0) return;
    // Streaming changes the last blocks, so the search from the end is short.
    const std::vector<NodeId>& children = tree_.node(0).children;
    for (std::size_t index = children.size(); index-- > 0;) {
        if (children[index] == top) {
            resume_top_ = std::min(resume_top_, index);
            return;
        }
    }
}

// Both halves are needed: the flag makes layout_text_block shape the block again, and the lowered
// resume point makes layout walk far enough up to reach it.
void MarkdownBody::mark_dirty(NodeId id) {
    slots_[id].dirty = true;
    note_changed(id);
}

void MarkdownBody::sync_slots() {
    // A new slot starts out dirty, so only the resume point has to be moved. Slots are added
    // before the events are read, because an event may name a node created by the same piece.
    while (slots_.size() < tree_.node_count()) {
        slots_.emplace_back();
        note_changed(static_cast<NodeId>(slots_.size() - 1));
    }
    for (const TreeEvent& event : events_)
        if (event.code == TreeEventCode::kTextAppended || event.code == TreeEventCode::kKindChanged)
            mark_dirty(event.node);
    // Events are consumed once; kept, they would dirty the same blocks again after every later
    // piece.
    events_.clear();
}

// Decides where the unparsed last line shows. An open paragraph or fenced block takes it into its
// own text through layout_text_block; under any other open block it goes to the tail slot below
// the document. It must not be in both places, or it would be painted twice.
void MarkdownBody::update_tail() {
    const std::string_view pending = tree_.pending_line();
    const NodeId top = tree_.open_ids().back();
    const Kind kind = tree_.node(top).kind;
    // This test has to match the one in layout_text_block, which appends the pending line for the
    // same two kinds.
    const bool hosted = kind == Kind::kParagraph || kind == Kind::kFencedCode;
    // The block that showed the line last time may have lost it to another block.
    if (pending_host_) {
        mark_dirty(*pending_host_);
        pending_host_.reset();
    }
    if (hosted) {
        // With no line to show and no tail to remove, the block stays clean and keeps its shaped
        // text.
        if (pending.empty() && tail_text_.empty()) return;
        mark_dirty(top);
        // Remembered so that the next call can mark this block even if the line has moved
        // elsewhere by then.
        if (!pending.empty()) pending_host_ = top;
        // The line has moved from the tail into the open block, so the tail gives it up.
        if (!tail_text_.empty()) {
            tail_text_.clear();
            tail_slot_.items.clear();
            tail_slot_.runs.clear();
        }
        return;
    }
    // An unchanged tail keeps its shaped text.
    if (pending == tail_text_) return;
    tail_text_ = std::string(pending);
    tail_dirty_ = true;
    if (tail_text_.empty()) {
        tail_slot_.items.clear();
        tail_slot_.runs.clear();
    }
}

// Resumes at the first changed child of the Document and then places the tail. A new width, style
// or colour, or released caches, restart it from the top with every slot dirty.
float MarkdownBody::layout(float width, const FontSystem& fonts) {
    // Written as a negated equality so that a NaN laid_width_ counts as different.
    if (!(width == laid_width_) || !layout_valid_) {
        laid_width_ = width;
        layout_valid_ = true;
        for (BlockSlot& slot : slots_) slot.dirty = true;
        if (!tail_text_.empty()) tail_dirty_ = true;
        resume_top_ = 0;
    }
    const MarkdownStyle& style = *style_;
    const float margin = style.margin;
    // Kept at 1 or more, so a view narrower than its two margins still gives a positive width.
    const float content = std::max(width - 2.0f * margin, 1.0f);
    // Children before this index keep their positions. With resume_top_ at 2, two bottoms are kept
    // and y starts from the second one.
    const std::size_t first = std::min(resume_top_, top_bottoms_.size());
    top_bottoms_.resize(first);
    float y = first == 0 ? margin : top_bottoms_.back();
    // layout_children adds no gap before the child it starts with, so on a resumed layout the gap
    // to the kept block above is added here.
    if (first < tree_.node(0).children.size())
        y = layout_children(0, margin, content, first == 0 ? y : y + style.block_gap, fonts, first);
    // Marks everything as laid out; the next push lowers this again or adds children beyond it.
    resume_top_ = tree_.node(0).children.size();
    if (!tail_text_.empty()) {
        if (tail_dirty_ || tail_slot_.items.empty()) {
            tail_slot_.runs.clear();
            tail_slot_.runs.emplace_back(TextRun{tail_text_, nullptr, style.body_size, false, false, RunFace::kRegular});
            // The group points into tail_slot_.runs, which must not change until shape_runs has
            // returned.
            const std::vector<IndexedRun> group{{0, &std::get<TextRun>(tail_slot_.runs.front())}};
            Shaped shaped = shape_runs(group, content, style.body_size, fonts);
            tail_slot_.items.clear();
            tail_slot_.items.emplace_back(
                TextItem{std::move(shaped.text), std::move(shaped.backgrounds), 0, 1, 0.0f, shaped.height});
            ++shaped_count_;
            tail_dirty_ = false;
        }
        if (!tree_.node(0).children.empty()) y += style.block_gap;
        const float height = items_height(tail_slot_);
        tail_slot_.x = margin;
        tail_slot_.y = y;
        tail_slot_.width = content;
        tail_slot_.height = height;
        y += height;
    }
    y += margin;
    laid_height_ = y;
    return y;
}

// Places the children one below another and returns the y beneath the last. Slot positions are
// relative to the body, not to the parent, so painting adds one origin at every depth. Clean text
// blocks are not shaped again but are still given a new position, which lets a block move down
// cheaply when one above it grows.
float MarkdownBody::layout_children(NodeId node, float x, float width, float y, const FontSystem& fonts,
                                    std::size_t first_child) {
    const MarkdownStyle& style = *style_;
    const std::vector<NodeId>& children = tree_.node(node).children;
    for (std::size_t index = first_child; index < children.size(); ++index) {
        const NodeId child = children[index];
        if (index > first_child) y += style.block_gap;
        const MarkdownNode& block = tree_.node(child);
        switch (block.kind) {
            case Kind::kParagraph: {
                layout_text_block(child, width, true, fonts);
                BlockSlot& slot = slots_[child];
                const float height = items_height(slot);
                slot.x = x, slot.y = y, slot.width = width, slot.height = height;
                y += height + style.paragraph_after;
                break;
            }
            case Kind::kHeading:
            case Kind::kSetextHeading: {
                // The space before a heading lies outside its slot. With y 100, 12 before, height
                // 20 and 4 after, the slot starts at 112 and the next y is 136, before any block
                // gap.
                const float before = block.level <= 2 ? style.heading_before_major : style.heading_before_minor;
                layout_text_block(child, width, true, fonts);
                BlockSlot& slot = slots_[child];
                const float height = items_height(slot);
                slot.x = x, slot.y = y + before, slot.width = width, slot.height = height;
                y += before + height + style.heading_after;
                break;
            }
            case Kind::kFencedCode: {
                const float padding = style.code_padding;
                // The text is wrapped inside the padding while the slot covers the padded box:
                // with padding 8 and width 300 the text gets 284, and the slot is 16 taller than
                // the text.
                layout_text_block(child, width - 2.0f * padding, false, fonts);
                BlockSlot& slot = slots_[child];
                const float height = items_height(slot);
                slot.x = x, slot.y = y, slot.width = width, slot.height = height + 2.0f * padding;
                y += height + 2.0f * padding;
                break;
            }
            case Kind::kThematicBreak: {
                BlockSlot& slot = slots_[child];
                slot.dirty = false;
                // The slot is just the 1-pixel line. With y 50 and a margin of 6 it sits at 56 and
                // the next block starts from 63.
                slot.x = x, slot.y = y + style.rule_margin, slot.width = width, slot.height = 1.0f;
                y += 2.0f * style.rule_margin + 1.0f;
                break;
            }
            case Kind::kBlockQuote: {
                // The bar and its gap are taken from the left, so each nested quote narrows its
                // content by the same amount.
                const float bar = style.quote_bar_width + style.quote_gap;
                const float bottom = layout_children(child, x + bar, width - bar, y, fonts);
                BlockSlot& slot = slots_[child];
                slot.dirty = false;
                slot.x = x, slot.y = y, slot.width = width, slot.height = bottom - y;
                y = bottom;
                break;
            }
            case Kind::kBulletList:
            case Kind::kOrderedList: {
                float bottom = y;
                layout_list(child, x, width, bottom, fonts);
                BlockSlot& slot = slots_[child];
                slot.dirty = false;
                slot.x = x, slot.y = y, slot.width = width, slot.height = bottom - y;
                y = bottom;
                break;
            }
            case Kind::kTable: {
                const float height = layout_table(child, x, width, y, fonts);
                BlockSlot& slot = slots_[child];
                slot.x = x, slot.y = y, slot.width = width, slot.height = height;
                y += height;
                break;
            }
            default: break;
        }
        // Nested calls pass other nodes, so the list keeps one entry per Document child. The entry
        // is added for every kind, even one that takes no height, because layout uses child
        // indices to look it up.
        if (node == 0) top_bottoms_.push_back(y);
    }
    return y;
}

// Stacks the items and advances y past the last one. Only list items count towards position, so
// other children neither use up a number nor add a gap.
void MarkdownBody::layout_list(NodeId list, float x, float width, float& y, const FontSystem& fonts) {
    const MarkdownStyle& style = *style_;
    const MarkdownNode& node = tree_.node(list);
    std::uint64_t position = 0;
    for (const NodeId item : node.children) {
        const MarkdownNode& item_node = tree_.node(item);
        if (item_node.kind != Kind::kListItem) continue;
        if (position > 0) y += style.item_gap;
        BlockSlot& slot = slots_[item];
        // A marker is shaped again only when it is missing, as after drop_shaped_runs, or when its
        // item is dirty.
        if (!slot.marker || slot.dirty) {
            std::string marker;
            if (item_node.task_state == 1) marker = "\u2610";
            else if (item_node.task_state != 0) marker = "\u2611";
            else if (node.kind == Kind::kOrderedList) {
                // The sum is made in 64 bits so that a large start number cannot wrap. A list
                // starting at 3 gives its second item 3 + 1, so 4 and then the delimiter.
                marker = std::to_string(std::uint64_t{node.start_number} + position);
                marker += static_cast<char>(node.delimiter);
            } else marker = "\u2022";
            slot.marker = shape_plain(std::move(marker), RunFace::kRegular, style.body_size, style.muted, fonts);
        }
        const float bottom = layout_children(item, x + style.list_indent, width - style.list_indent, y, fonts);
        BlockSlot& laid = slots_[item];
        laid.x = x, laid.y = y, laid.width = width, laid.height = bottom - y;
        laid.dirty = false;
        y = bottom;
        ++position;
    }
}

// Rebuilds a leaf block's runs and items from the node's text, or returns at once if the slot is
// clean. Consecutive text runs are shaped together as one item; an image ends the group and
// becomes an item of its own, so text, image, text gives three stacked items.
void MarkdownBody::layout_text_block(NodeId id, float width, bool inline_markup, const FontSystem& fonts) {
    BlockSlot& slot = slots_[id];
    if (!slot.dirty) return;
    const MarkdownStyle& style = *style_;
    const MarkdownNode& node = tree_.node(id);
    float size = style.body_size;
    RunFace face = RunFace::kRegular;
    if (node.kind == Kind::kHeading || node.kind == Kind::kSetextHeading) {
        face = RunFace::kBold;
        if (node.level >= 1 && node.level <= 6) size = style.heading_sizes[node.level - 1u];
    } else if (node.kind == Kind::kFencedCode) {
        face = RunFace::kCode;
        size = style.body_size * style.code_scale;
    }

    std::string text = node.text;
    const std::string_view pending = tree_.pending_line();
    if (tree_.open_ids().back() == id && (node.kind == Kind::kParagraph || node.kind == Kind::kFencedCode) &&
        !pending.empty()) {
        // The pending line starts a new source line: "a" with "b" pending becomes "a\nb". The
        // node's own text is left alone, since the tree still has to parse that line.
        if (!text.empty()) text.push_back('\n');
        text.append(pending);
    }

    std::vector<InlineRun> runs;
    if (inline_markup) runs = render_inline(text, InlineBase{size, style.code_scale, face});
    else runs.emplace_back(TextRun{std::move(text), nullptr, size, false, false, RunFace::kCode});

    std::vector<LineItem> items;
    std::vector<IndexedRun> group;
    float sum = 0.0f;
    // Turns the collected runs into one item covering the half-open range from the first run's
    // index to one past the last. The group points into runs, so runs must not grow while it is in
    // use.
    const auto flush = [&] {
        if (group.empty()) return;
        Shaped shaped = shape_runs(group, width, size, fonts);
        items.emplace_back(TextItem{std::move(shaped.text), std::move(shaped.backgrounds), group.front().index,
                                    group.back().index + 1, sum, shaped.height});
        sum += shaped.height;
        // Counts shaped text items and tails; markers and labels are not included.
        ++shaped_count_;
        group.clear();
    };
    for (std::size_t index = 0; index < runs.size(); ++index) {
        if (const auto* run = std::get_if<TextRun>(&runs[index])) {
            group.push_back(IndexedRun{index, run});
            continue;
        }
        // Text before the image must become an item first, to keep document order and to bring sum
        // up to the image's top.
        flush();
        const ImageRun& image = std::get<ImageRun>(runs[index]);
        float image_width = std::min(width, kMaxImageWidth);
        float image_height = kUnknownImageHeight;
        if (auto known = image_sizes_.find(image.url ? *image.url : std::string()); known != image_sizes_.end()) {
            // Shrinks but never enlarges: a 1200 by 800 image in a width of 700 becomes 600 by
            // 400. The division is sound because set_image_size refuses sizes that are not
            // positive.
            image_width = std::min({width, known->second.width, kMaxImageWidth});
            image_height = known->second.height * image_width / known->second.width;
        }
        // Nested blocks can use up the whole width and leave it negative, which an image rectangle
        // must not inherit.
        image_width = std::max(image_width, 0.0f);
        image_height = std::max(image_height, 0.0f);
        items.emplace_back(ImageItem{image.url, sum, image_width, image_height});
        sum += image_height;
    }
    flush();

    std::optional<ShapedText> label;
    if (node.kind == Kind::kFencedCode && !node.info.empty())
        label = shape_plain(node.info, RunFace::kCode, size - 1.0f, style.muted, fonts);
    slot.items = std::move(items);
    slot.runs = std::move(runs);
    slot.label = std::move(label);
    slot.dirty = false;
}

// Shapes a group of runs as one wrapped text. The wrap width must be set before shaping, and
// height and code backgrounds are read from the result, so they come last.
MarkdownBody::Shaped MarkdownBody::shape_runs(const std::vector<IndexedRun>& runs, std::optional<float> width,
                                              float base_size, const FontSystem& fonts) const {
    const MarkdownStyle& style = *style_;
    const Rgba colour = text_colour();
    std::size_t offset = 0;
    SpanText spans = run_span_attrs(runs, style, colour, base_size, offset);
    Shaped shaped{ShapedText(base_size, style.line_height(base_size))};
    shaped.text.set_text(std::move(spans.text), std::move(spans.spans), style.faces[0], ui_paint::to_word(colour));
    if (width) shaped.text.set_wrap_width(std::max(*width, 1.0f));
    shaped.text.shape(fonts);
    shaped.height = shaped.text.height();
    std::vector<std::uint32_t> code_runs;
    for (const IndexedRun& run : runs)
        if (run.run->code) code_runs.push_back(static_cast<std::uint32_t>(run.index));
    shaped.backgrounds = code_backgrounds(shaped.text, code_runs);
    return shaped;
}

ShapedText MarkdownBody::shape_plain(std::string text, RunFace face, float size, Rgba colour,
                                     const FontSystem& fonts) const {
    ShapedText shaped(size, style_->line_height(size));
    shaped.set_text(std::move(text), {}, style_->faces[static_cast<std::size_t>(face)], ui_paint::to_word(colour));
    shaped.shape(fonts);
    return shaped;
}

// Frees shaped text but keeps items, runs and heights, so the body still has its size. Text is not
// painted again until the next layout, which is forced to rebuild everything.
void MarkdownBody::drop_shaped_runs() {
    const auto drop = [](BlockSlot& slot) {
        for (LineItem& item : slot.items)
            if (auto* text = std::get_if<TextItem>(&item)) text->shaped.reset();
        slot.marker.reset();
        slot.label.reset();
    };
    for (BlockSlot& slot : slots_) drop(slot);
    drop(tail_slot_);
    tail_dirty_ = !tail_text_.empty();
    layout_valid_ = false;
}

bool MarkdownBody::set_image_size(std::string_view url, float width, float height) {
    // Written as negations so that NaN is refused along with zero and negative sizes.
    if (!(width > 0.0f) || !(height > 0.0f)) return false;
    // Recorded even if no block shows the image yet; a block laid out later finds the size here.
    image_sizes_.insert_or_assign(std::string(url), ImageSize{width, height});
    bool marked = false;
    for (std::size_t id = 0; id < slots_.size(); ++id) {
        for (const LineItem& item : slots_[id].items) {
            const auto* image = std::get_if<ImageItem>(&item);
            if (image && image->url && *image->url == url) {
                mark_dirty(static_cast<NodeId>(id));
                marked = true;
                // One match is enough to mark the slot, however many times the image appears in
                // it.
                break;
            }
        }
    }
    return marked;
}

}  // namespace velmar::markdown
