/*
 * Keeps a markdown source and its rendered preview in step, one preview item per block of source.
 * The setters and the mode press change the switch and then call fit, which hands the new
 * rectangles to the editor and the view. Edits go the other way: sync_preview compares the
 * editor's generation with the last one seen, cuts the text again and changes only the items that
 * differ. blocks_ and the view's items share one order, and scroll following depends on that when
 * it uses a block's index to look up a top.
 */
#include "ui/editor_panes/markdown_pane.hpp"

#include <algorithm>

#include "ui/markdown/body.hpp"

namespace velmar::editor_panes {
namespace {

using ui_frames::EditPreviewMode;

// The constructor registers the maker under this kind and sync_preview makes its items with it, so
// both must use the same string.
constexpr std::string_view kMarkdownKind = "md";

// Returns a view into the caller's line. A line of only spaces and tabs gives an empty view, which
// split_blocks takes as blank.
std::string_view trim_leading(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view{} : line.substr(first);
}

}  // namespace

// Walks the source line by line with at most one block open. Lines keep their indentation, since
// only the test for blanks and fences uses the trimmed text.
std::vector<PreviewBlock> split_blocks(std::string_view source) {
    std::vector<PreviewBlock> blocks;
    std::optional<PreviewBlock> current;
    std::optional<char> fence;  // the character of the open fence
    std::size_t number = 0;
    // Closes the open block, with end_line being the first line after it. With no block open it
    // does nothing, so a run of blank lines yields no empty blocks.
    const auto emit = [&](std::size_t end_line) {
        if (!current) return;
        current->line_count = end_line - current->first_line;
        blocks.push_back(std::move(*current));
        current.reset();
    };
    for (std::size_t start = 0;; ++number) {
        const std::size_t feed = source.find('\n', start);
        const std::string_view line = source.substr(start, feed == std::string_view::npos ? source.npos : feed - start);
        const std::string_view text = trim_leading(line);
        // Inside a fence a blank line falls through to the else branch and is appended, which
        // keeps fenced code in one block.
        if (text.empty() && !fence) {
            emit(number);
        } else {
            if (!current) current = PreviewBlock{std::string(line), 0, number, 0};
            else current->text.append("\n").append(line);
            if (!text.empty() && (text.front() == '`' || text.front() == '~')) {
                // find_first_not_of gives npos when the whole line is fence characters, and min
                // turns that into the line's length: "```" gives 3, "```sql" also gives 3.
                const std::size_t run = std::min(text.find_first_not_of(text.front()), text.size());
                // A closing run need not be as long as the opening one.
                if (run >= 3) {
                    // Only the character that opened the fence can close it, so "~~~" inside a
                    // backtick fence is plain content.
                    if (!fence) fence = text.front();
                    else if (*fence == text.front()) fence.reset();
                }
            }
        }
        if (feed == std::string_view::npos) break;
        start = feed + 1;
    }
    // The break skips the loop's increment, so number is still the index of the last line and one
    // more is the end. A fence that was never closed ends here too.
    emit(number + 1);
    return blocks;
}

MarkdownPane::MarkdownPane(markdown::StyleHandle theme, const text::EditorStyle& style)
    : view_(std::move(theme)), editor_(style) {
    view_.set_follow(false);
    view_.register_maker(kMarkdownKind, &markdown::MarkdownView::default_maker);
}

// --- switch ----------------------------------------------------------------------------------

void MarkdownPane::fit() {
    // A hidden pane has no rectangle and keeps the size it had last. The editor gets only its
    // width here; its height is left to the host.
    const ui_frames::EditPreviewRects rects = switch_.pane_rects();
    if (rects.editor) editor_.set_width(rects.editor->width);
    if (rects.preview) view_.set_rect(*rects.preview);
}

void MarkdownPane::set_header_metrics(float header_height, float button_size, float gap) {
    switch_.set_switch_metrics(header_height, button_size, gap);
    fit();
}

void MarkdownPane::set_header_hidden(bool hidden) {
    switch_.hide_switch(hidden);
    fit();
}

void MarkdownPane::set_mode(EditPreviewMode mode) {
    switch_.set_mode(mode);
    fit();
}

void MarkdownPane::layout(const Rect& rect) {
    switch_.layout(rect);
    fit();
}

void MarkdownPane::drag_divider(float x, float y) {
    switch_.drag_divider({x, y});
    fit();
}

int MarkdownPane::press(float x, float y) {
    const ui_frames::EditPreviewPress pressed = switch_.press({x, y});
    // The mode's numeric value is the return code, so the modes must stay below kPressedDivider,
    // which is 3. Only a mode press changes the rectangles at once, hence the fit here alone.
    if (const auto* mode = std::get_if<ui_frames::EditPreviewMode>(&pressed)) {
        fit();
        return static_cast<int>(*mode);
    }
    return std::holds_alternative<ui_frames::DividerPressed>(pressed) ? kPressedDivider : kPressedNothing;
}

std::pair<std::optional<Rect>, std::optional<Rect>> MarkdownPane::pane_rects() const {
    const ui_frames::EditPreviewRects rects = switch_.pane_rects();
    return {rects.editor, rects.preview};
}

void MarkdownPane::place_header_buttons(float x, float y, float width, float height) {
    switch_.place_buttons_in(Rect{x, y, width, height});
}

bool MarkdownPane::hover_header_buttons(float x, float y) {
    bool changed = false;
    // All three buttons are visited even after a hit, so the one the pointer left loses its hover
    // in the same call. A button of zero width is never hovered.
    for (ui_core::Button* button : {&switch_.edit_button, &switch_.split_button, &switch_.preview_button}) {
        const Rect& r = button->rect;
        const bool over = r.width > 0.0f && x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
        changed = changed || over != button->hovered;
        button->hovered = over;
    }
    return changed;
}

// --- preview ---------------------------------------------------------------------------------

bool MarkdownPane::tick(float dt, const markdown::FontSystem& fonts) {
    const bool moving = switch_.tick(dt);
    // advance stands left of the || so that it runs on each tick, even while the switch is still
    // moving.
    return view_.advance(dt, fonts) || moving;
}

bool MarkdownPane::pointer_dragged(float x, float y) {
    const bool dragging = view_.pointer_dragged(x, y);
    // Following is switched off after the view has handled the event, so nothing the view decided
    // about it outlasts the call. The other pointer and scroll methods keep the same order.
    view_.set_follow(false);
    return dragging;
}

void MarkdownPane::pointer_pressed(float x, float y) {
    view_.pointer_pressed(x, y);
    view_.set_follow(false);
}

void MarkdownPane::pointer_released() {
    view_.pointer_released();
    view_.set_follow(false);
}

void MarkdownPane::scroll_by(float dy) {
    view_.scroll().scroll_by(dy);
    view_.set_follow(false);
}

void MarkdownPane::sync_preview() {
    // synced_generation_ starts empty, so the first call does the work whatever the editor's
    // generation is.
    if (synced_generation_ != editor_.generation()) {
        std::vector<PreviewBlock> fresh = split_blocks(editor_.text());
        const std::size_t old_count = blocks_.size(), new_count = fresh.size();
        std::size_t prefix = 0;
        while (prefix < old_count && prefix < new_count && blocks_[prefix].text == fresh[prefix].text) ++prefix;
        std::size_t suffix = 0;
        // Counting the prefix in the bound keeps the two runs from overlapping. Going from blocks
        // a, a to a single a gives prefix 1 and suffix 0, so one old block is left to remove.
        while (prefix + suffix < old_count && prefix + suffix < new_count &&
               blocks_[old_count - 1 - suffix].text == fresh[new_count - 1 - suffix].text)
            ++suffix;
        const std::size_t old_middle = old_count - prefix - suffix, new_middle = new_count - prefix - suffix;
        const std::size_t kept = std::min(old_middle, new_middle);
        // Changed blocks are paired by position and keep their keys. From a, bx, c to a, b, x, c
        // the prefix and suffix are 1 each and kept is 1: the item of bx is remade as b, and x is
        // inserted behind it.
        for (std::size_t at = prefix; at < prefix + kept; ++at) {
            const std::uint64_t key = blocks_[at].key;
            view_.remake_by_id(key, markdown::MarkdownItem::make(key, fresh[at].text, kMarkdownKind));
        }
        if (old_middle > new_middle) {
            const auto first = blocks_.begin() + static_cast<std::ptrdiff_t>(prefix + kept);
            const auto last = first + static_cast<std::ptrdiff_t>(old_middle - kept);
            // The view's items go first, because their keys are read from the blocks erased next.
            for (auto block = first; block != last; ++block) view_.remove(block->key);
            blocks_.erase(first, last);
        }
        for (std::size_t at = prefix + kept; at < prefix + new_middle; ++at) {
            const std::uint64_t key = next_key_++;
            markdown::MarkdownItem item = markdown::MarkdownItem::make(key, fresh[at].text, kMarkdownKind);
            // The body is made from the item before the item is moved into the view.
            std::unique_ptr<markdown::TranscriptBody> body = view_.make_body(item);
            view_.insert(at, std::move(item), std::move(body));
            // Only the key matters in this placeholder; the loop below fills in the rest.
            // Inserting at the same index in both lists keeps them parallel.
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(at), PreviewBlock{{}, key, 0, 0});
        }
        // Unchanged blocks are updated too, since an edit above them shifts their first line. The
        // keys in fresh are 0 and are not copied.
        for (std::size_t at = 0; at < new_count; ++at) {
            blocks_[at].text = std::move(fresh[at].text);
            blocks_[at].first_line = fresh[at].first_line;
            blocks_[at].line_count = fresh[at].line_count;
        }
        synced_generation_ = editor_.generation();
    }
    if (switch_.mode() == EditPreviewMode::Split) follow_editor_scroll();
}

void MarkdownPane::follow_editor_scroll() {
    const float offset = editor_.vscroll().offset;
    // An unmoved editor leaves the preview alone, so the user can scroll the preview by itself.
    // synced_scroll_ starts as NAN, which equals nothing, so the first call passes.
    if (offset == synced_scroll_) return;
    synced_scroll_ = offset;
    if (editor_.visible_lines().empty() || blocks_.empty()) return;
    const std::uint64_t line = editor_.visible_lines().front().line;
    // Picks the first block that ends after the line, so a blank line between two blocks belongs
    // to the one below it.
    const auto block = std::find_if(blocks_.begin(), blocks_.end(), [&](const PreviewBlock& candidate) {
        return candidate.first_line + std::max<std::size_t>(candidate.line_count, 1) > line;
    });
    if (block == blocks_.end()) return;
    const auto index = static_cast<std::size_t>(block - blocks_.begin());
    const std::vector<float>& tops = view_.tops();
    const std::size_t items = view_.items().size();
    // The last block ends at tops[items], so tops must hold one entry more than there are items.
    const float a = tops[std::min(index, items)], b = tops[std::min(index + 1, items)];
    // The comparison guards the unsigned subtraction when the line is a blank one above the block.
    const float into = line > block->first_line ? static_cast<float>(line - block->first_line) : 0.0f;
    const float fraction = std::min(into / static_cast<float>(std::max<std::size_t>(block->line_count, 1)), 1.0f);
    view_.scroll().offset = a + (b - a) * fraction;
    view_.scroll().clamp();
}

}  // namespace velmar::editor_panes
