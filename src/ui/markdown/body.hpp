#pragma once
// One rendered markdown document: the streaming tree, one layout slot per node, and the pending
// last line shown at once. Text may arrive in pieces; after each piece only the blocks that
// changed are shaped again at the next layout.
//
//   MarkdownBody body(style);
//   body.push_text(piece);                  // any number of times while a reply streams
//   float height = body.layout(width, fonts);
//   body.paint(x, y, clip, sink);
//   body.finish();                          // the reply is complete
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/markdown/inline.hpp"
#include "ui/markdown/paint_sink.hpp"
#include "ui/markdown/selectable_text.hpp"
#include "ui/markdown/shaped_text.hpp"
#include "ui/markdown/style.hpp"
#include "ui/markdown/transcript_body.hpp"
#include "ui/markdown_model/tree.hpp"

namespace velmar::markdown {

struct TextItem {
    std::optional<ShapedText> shaped;  // absent after the caches were released
    std::vector<Rect> backgrounds;     // behind code spans, relative to the item's top-left
    std::size_t run_from = 0;
    std::size_t run_to = 0;
    float y = 0.0f;
    float height = 0.0f;
};

struct ImageItem {
    SharedText url;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

using LineItem = std::variant<TextItem, ImageItem>;

struct BlockSlot {
    std::optional<ShapedText> marker;
    std::optional<ShapedText> label;
    std::vector<LineItem> items;
    std::vector<InlineRun> runs;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool dirty = true;
};

struct ImageSize {
    float width = 0.0f;
    float height = 0.0f;
};

// Fills behind the glyphs of the given runs: one rectangle per maximal stretch on a line,
// widened by 2 on each side, relative to the buffer's top-left.
std::vector<Rect> code_backgrounds(const ShapedText& text, const std::vector<std::uint32_t>& code_runs);

class MarkdownBody : public TranscriptBody, public SelectableText {
public:
    explicit MarkdownBody(StyleHandle style);
    MarkdownBody(StyleHandle style, std::string_view text);

    void push_text(std::string_view text);
    void finish() override;
    // Replaces the whole document and finishes it.
    void set_text(std::string_view text);
    // Takes the handle over (a moved-in handle adds no reference); the next layout reshapes
    // everything.
    void set_theme(StyleHandle style) override;
    void set_colour_override(std::optional<Rgba> colour);

    // Lays out for a width; returns the height.
    float layout(float width, const FontSystem& fonts);
    void drop_shaped_runs();
    // Records a loaded image's natural size; true when a block showing it must be laid out again.
    bool set_image_size(std::string_view url, float width, float height) override;

    void paint(float origin_x, float origin_y, const Rect& clip, PaintSink& sink) const;
    void paint_at(const Rect& item, const Rect& clip, PaintSink& sink) const { paint(item.x, item.y, clip, sink); }
    std::optional<std::string> link_at(float x, float y) const;

    // As a view item's body: a press on a link answers the link, everything else none.
    void append_text(std::string_view text) override { push_text(text); }
    float height_for_width(float width, const FontSystem& fonts) override { return layout(width, fonts); }
    void paint_at(const Rect& item, const Rect& clip, const PaintParams&, PaintSink& sink) const override {
        paint(item.x, item.y, clip, sink);
    }
    PointerAnswer link_on_pointer(const PointerQuery& query, const Rect& geometry) override;
    const SelectableText* selectable() const override { return this; }
    void release_caches() override { drop_shaped_runs(); }

    struct TextBlock {
        const BlockSlot* slot = nullptr;
        MarkdownBlockKind kind = MarkdownBlockKind::kParagraph;
    };
    // Selectable blocks in document order: the leaf blocks, then the tail when it shows.
    std::vector<TextBlock> text_blocks() const;

    // SelectableText
    std::string text() const override;
    std::optional<std::size_t> index_at(float x, float y) const override;
    void selection_rects(std::size_t start, std::size_t end, std::vector<Rect>& out) const override;

    const MarkdownTree& tree() const { return tree_; }
    const BlockSlot& slot(NodeId id) const;
    const BlockSlot& tail_slot() const { return tail_slot_; }
    const std::string& tail_text() const { return tail_text_; }
    std::uint64_t shaped_count() const { return shaped_count_; }
    float laid_height() const { return laid_height_; }
    const MarkdownStyle& style() const { return *style_; }

private:
    struct Shaped {
        ShapedText text;
        float height = 0.0f;
        std::vector<Rect> backgrounds;
    };

    void sync_slots();
    void update_tail();
    // Lays out the children of `node` from the `first` on; the Document records each child's bottom.
    float layout_children(NodeId node, float x, float width, float y, const FontSystem& fonts,
                          std::size_t first = 0);
    void mark_dirty(NodeId id);
    void note_changed(NodeId id);
    void layout_list(NodeId list, float x, float width, float& y, const FontSystem& fonts);
    void layout_text_block(NodeId node, float width, bool inline_markup, const FontSystem& fonts);
    float layout_table(NodeId table, float x, float width, float y, const FontSystem& fonts);
    Shaped shape_runs(const std::vector<IndexedRun>& runs, std::optional<float> width, float base_size,
                      const FontSystem& fonts) const;
    ShapedText shape_plain(std::string text, RunFace face, float size, Rgba colour, const FontSystem& fonts) const;
    Rgba text_colour() const { return colour_override_ ? *colour_override_ : style_->text; }

    void paint_children(NodeId node, float ox, float oy, const Rect& clip, PaintSink& sink) const;
    void paint_items(const BlockSlot& slot, float x, float y, const Rect& clip, PaintSink& sink) const;
    void paint_task_box(PaintSink& sink, bool done, float x, float top, const Rect& clip) const;
    void collect_text_blocks(NodeId node, std::vector<TextBlock>& out) const;
    std::size_t block_length(const BlockSlot& slot) const;
    std::pair<float, float> text_origin(const TextBlock& block) const;

    BlockSlot tail_slot_;
    MarkdownTree tree_;
    TreeEvents events_;
    std::deque<BlockSlot> slots_;  // one per node id; a deque so growth moves no slot
    std::string tail_text_;
    StyleHandle style_;
    std::map<std::string, ImageSize, std::less<>> image_sizes_;
    std::uint64_t shaped_count_ = 0;
    std::optional<Rgba> colour_override_;
    float laid_width_;
    float laid_height_ = 0.0f;
    bool layout_valid_ = true;
    bool tail_dirty_ = false;
    // The open paragraph or code block that last showed the pending line, so it is shaped again
    // once the line is parsed into some other block.
    std::optional<NodeId> pending_host_;
    // A streamed piece changes only the end of the document: the Document's children before the
    // first changed one keep their places, so layout resumes there instead of walking them all.
    std::vector<float> top_bottoms_;  // y below each Document child after the last layout
    std::size_t resume_top_ = 0;      // first Document child whose subtree changed since then
};

}  // namespace velmar::markdown
