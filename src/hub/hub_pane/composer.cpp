#include "hub/hub_pane/composer.hpp"

#include <utility>

#include "base/unicode.hpp"

namespace velmar::hub_pane {

void Composer::attach(ui_paint::FontSystem& fonts) {
    fonts_ = &fonts;
    if (edit_) return;
    edit_.emplace(font_size_, line_height_, padding_, std::string(ui_paint::kSansSerif), fonts);
    if (!pending_.empty()) edit_->insert_str(std::exchange(pending_, {}), fonts);
}

void Composer::set_metrics(float font_size, float line_height, float padding) {
    if (font_size == font_size_ && line_height == line_height_ && padding == padding_) return;
    font_size_ = font_size;
    line_height_ = line_height;
    padding_ = padding;
    if (edit_) edit_->set_layout_metrics(font_size, line_height, padding, *fonts_);
}

void Composer::reshape(ui_paint::FontSystem& fonts) {
    fonts_ = &fonts;
    if (!edit_) return;
    edit_->editor().fonts_changed();
    edit_->set_layout_metrics(font_size_, line_height_, padding_, fonts);
}

bool Composer::blank() const { return unicode::trim(text()).empty(); }

void Composer::set_text(std::string_view text) {
    if (!edit_) {
        pending_ = std::string(text);
        return;
    }
    edit_->select_all(*fonts_);
    if (text.empty()) {
        edit_->backspace(*fonts_);
    } else {
        edit_->insert_str(text, *fonts_);
    }
}

void Composer::insert(std::string_view text) {
    if (!edit_) {
        for (const char c : text) {
            if (c == '\n' || static_cast<unsigned char>(c) >= 0x20) pending_.push_back(c);
        }
        return;
    }
    edit_->insert_str(text, *fonts_);
}

void Composer::backspace(std::size_t characters) {
    if (!edit_) {
        for (; characters > 0 && !pending_.empty(); --characters) {
            std::size_t at = pending_.size() - 1;
            while (at > 0 && (static_cast<unsigned char>(pending_[at]) & 0xC0) == 0x80) --at;
            pending_.erase(at);
        }
        return;
    }
    // One character takes a selection with it, as a key press does.
    if (characters == 1) {
        edit_->backspace(*fonts_);
    } else {
        edit_->backspace_n(characters, *fonts_);
    }
}

void Composer::delete_forward() {
    if (edit_) edit_->delete_forward(*fonts_);
}

void Composer::select_all() {
    if (edit_) edit_->select_all(*fonts_);
}

void Composer::motion(ui_edit::Motion motion, bool extend) {
    if (edit_) edit_->motion(motion, extend, *fonts_);
}

void Composer::click(float x, float y) {
    if (edit_) edit_->click_at(x, y, *fonts_);
}

void Composer::drag(float x, float y) {
    if (edit_) edit_->drag_to(x, y, *fonts_);
}

std::optional<std::string> Composer::cut() { return edit_ ? edit_->cut_selection(*fonts_) : std::nullopt; }

float Composer::text_height(float box_width) {
    if (!edit_) return line_height_;
    edit_->set_width(box_width, *fonts_);
    return edit_->reshape(*fonts_);
}

void Composer::prepare(float view_height) {
    if (edit_) edit_->prepare({}, view_height);
}

void Composer::scroll_by(float delta) {
    if (edit_) (void)edit_->scroll_by(delta);
}

void Composer::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, float x, float y,
                     const ui_paint::Rect& clip, bool focused) const {
    if (edit_ && fonts_ != nullptr) paint_.paint_edit(sink, theme, *edit_, x, y, clip, focused, *fonts_);
}

}  // namespace velmar::hub_pane
