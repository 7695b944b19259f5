#pragma once
// The explorer's editor for markdown payloads: the source in a TextEditor and a live preview in a
// MarkdownView, side by side or one at a time under the edit / preview switch. The source is cut
// into blocks at blank lines (never inside a fence); each block is one preview item, and an edit
// rebuilds only the items whose text changed, so the others keep their heights. Side by side, the
// preview scrolls along with the editor.
//
//   MarkdownPane pane(style, EditorStyle{.family = "sans-serif", .tab_width = 2});
//   pane.editor().set_text(payload);
//   each frame: pane.sync_preview();  pane.tick(dt, fonts);  pane.layout(rect);
//               paint the editor and the view in pane.pane_rects()
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/markdown/view.hpp"
#include "ui/text/editor.hpp"
#include "ui/ui_frames/edit_preview.hpp"

namespace velmar::editor_panes {

using Rect = ui_paint::Rect;

struct PreviewBlock {
    std::string text;  // the block's lines joined with "\n"
    std::uint64_t key = 0;  // id of the block's item in the view
    std::size_t first_line = 0;
    std::size_t line_count = 0;
};

// The source's blocks: cut at blank lines outside fences; keys are left 0.
std::vector<PreviewBlock> split_blocks(std::string_view source);

class MarkdownPane {
public:
    // What a press on the switch did: a mode button (0 edit, 1 split, 2 preview), the divider, or
    // nothing.
    static constexpr int kPressedDivider = 3;
    static constexpr int kPressedNothing = 4;

    MarkdownPane(markdown::StyleHandle theme, const text::EditorStyle& style);

    text::TextEditor& editor() noexcept { return editor_; }
    const text::TextEditor& editor() const noexcept { return editor_; }
    markdown::MarkdownView& view() noexcept { return view_; }
    const markdown::MarkdownView& view() const noexcept { return view_; }
    const std::vector<PreviewBlock>& blocks() const noexcept { return blocks_; }
    ui_frames::EditPreviewMode mode() const noexcept { return switch_.mode(); }

    // The switch; each ends by fitting the editor and the preview to their rectangles.
    void set_header_metrics(float header_height, float button_size, float gap);
    void set_header_hidden(bool hidden);
    void set_mode(ui_frames::EditPreviewMode mode);
    void layout(const Rect& rect);
    void drag_divider(float x, float y);
    void release_divider() { switch_.split.drag.reset(); }
    int press(float x, float y);
    std::pair<std::optional<Rect>, std::optional<Rect>> pane_rects() const;
    // The host draws the mode buttons in its own header bar.
    void place_header_buttons(float x, float y, float width, float height);
    bool hover_header_buttons(float x, float y);
    const ui_frames::EditPreview& mode_switch() const noexcept { return switch_; }

    bool tick(float dt, const markdown::FontSystem& fonts);
    // The preview's pointer; a link pressed there opens nothing, and the preview never follows its end.
    bool pointer_dragged(float x, float y);
    void pointer_pressed(float x, float y);
    void pointer_released();
    void scroll_by(float dy);

    // Brings the preview up to date with the editor; cheap while the text is unchanged.
    void sync_preview();

private:
    void fit();
    void follow_editor_scroll();

    markdown::MarkdownView view_;
    std::optional<std::uint64_t> synced_generation_;
    text::TextEditor editor_;
    std::vector<PreviewBlock> blocks_;
    ui_frames::EditPreview switch_;
    std::uint64_t next_key_ = 1;
    float synced_scroll_ = NAN;
};

}  // namespace velmar::editor_panes
