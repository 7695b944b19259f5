/*
 * Holds the message text in one of two places: pending_ until attach first gets fonts, field_ from
 * then on. Setting, inserting and backspacing work in both, while cursor, selection and mouse
 * calls do nothing before attach. The fonts are borrowed through fonts_, so they must outlive
 * every later call that uses them.
 */
#include "hub/hub_pane/composer.hpp"

#include <algorithm>
#include <utility>

#include "base/unicode.hpp"

namespace velmar::hub_pane {

void Composer::attach(ui_paint::FontSystem& fonts) {
    fonts_ = &fonts;
    if (field_) return;
    field_.emplace(fonts);
    // The sizes saved so far go in before the waiting text. The exchange then leaves pending_
    // empty, as the field holds the text from here on.
    field_->edit.set_layout_metrics(font_size_, line_height_, padding_, fonts);
    if (!pending_.empty()) field_->edit.insert_str(std::exchange(pending_, {}), fonts);
}

void Composer::set_metrics(float font_size, float line_height, float padding) {
    if (font_size == font_size_ && line_height == line_height_ && padding == padding_) return;
    font_size_ = font_size;
    line_height_ = line_height;
    padding_ = padding;
    if (field_) field_->edit.set_layout_metrics(font_size, line_height, padding, *fonts_);
}

void Composer::reshape(ui_paint::FontSystem& fonts) {
    fonts_ = &fonts;
    if (!field_) return;
    field_->edit.editor().fonts_changed();
    field_->edit.set_layout_metrics(font_size_, line_height_, padding_, fonts);
}

bool Composer::blank() const { return unicode::trim(text()).empty(); }

void Composer::set_text(std::string_view text) {
    if (!field_) {
        pending_ = std::string(text);
        return;
    }
    // Selecting everything first makes the insert replace the old text; for an empty new text,
    // backspace deletes the selection instead.
    field_->edit.select_all(*fonts_);
    if (text.empty()) {
        field_->edit.backspace(*fonts_);
    } else {
        field_->edit.insert_str(text, *fonts_);
    }
}

void Composer::insert(std::string_view text) {
    if (!field_) {
        for (const char c : text) {
            // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character
            // would be negative, compare below 0x20 and be dropped.
            if (c == '\n' || static_cast<unsigned char>(c) >= 0x20) pending_.push_back(c);
        }
        return;
    }
    field_->edit.insert_str(text, *fonts_);
}

void Composer::backspace(std::size_t characters) {
    if (!field_) {
        for (; characters > 0 && !pending_.empty(); --characters) {
            // Steps back over UTF-8 continuation bytes to the lead byte, so "é", stored as C3 A9,
            // goes as a whole.
            std::size_t at = pending_.size() - 1;
            while (at > 0 && (static_cast<unsigned char>(pending_[at]) & 0xC0) == 0x80) --at;
            pending_.erase(at);
        }
        return;
    }
    // One character takes a selection with it, as a key press does.
    if (characters == 1) {
        field_->edit.backspace(*fonts_);
    } else {
        field_->edit.backspace_n(characters, *fonts_);
    }
}

void Composer::delete_forward() {
    if (field_) field_->edit.delete_forward(*fonts_);
}

void Composer::select_all() {
    if (field_) field_->edit.select_all(*fonts_);
}

void Composer::motion(ui_edit::Motion motion, bool extend) {
    if (field_) field_->edit.motion(motion, extend, *fonts_);
}

void Composer::click(float x, float y) {
    if (field_) field_->edit.click_at(x, y, *fonts_);
}

void Composer::drag(float x, float y) {
    if (field_) field_->edit.drag_to(x, y, *fonts_);
}

std::optional<std::string> Composer::cut() { return field_ ? field_->edit.cut_selection(*fonts_) : std::nullopt; }

float Composer::autosize(float box_width, std::optional<float> user_height, float limit, float lowest, float highest) {
    if (!field_) {
        // std::clamp needs a lower bound that isn't above the upper one, hence the inner max. With
        // a line height of 20 and a padding of 8, the box starts at 20 + 16 = 36 if the bounds
        // allow it.
        return user_height ? std::clamp(*user_height, lowest, std::max(lowest, limit))
                           : std::clamp(line_height_ + 2 * padding_, lowest, std::max(lowest, highest));
    }
    field_->min_height = lowest;
    field_->max_height = highest;
    field_->requested_height = user_height;
    // The width is set before the layout because the wrapped text's height depends on it.
    field_->edit.set_width(box_width, *fonts_);
    field_->layout(*fonts_, limit);
    return field_->height;
}

void Composer::prepare(float view_height) {
    if (field_) field_->edit.prepare({}, view_height);
}

void Composer::scroll_by(float delta) {
    if (field_) (void)field_->edit.scroll_by(delta);
}

void Composer::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, float x, float y,
                     const ui_paint::Rect& clip, bool focused) const {
    // Both checks count: reshape can set fonts_ before attach has made the field, and then nothing
    // is drawn.
    if (field_ && fonts_ != nullptr) paint_.paint_edit(sink, theme, field_->edit, x, y, clip, focused, *fonts_);
}

}  // namespace velmar::hub_pane
