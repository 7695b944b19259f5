/*
 * Lays out and paints one chat message: its text, a bubble behind the user's own and a chip for an
 * attachment. The constructor copies the item out of the entry's payload and derives the accent
 * and side from it once. layout then fixes the width, indent, padding and height that paint and
 * link_at work from, so it has to run before them.
 */
#include "hub/hub_pane/chat_message.hpp"

#include <algorithm>

#include "access/principals/principal.hpp"
#include "hub/hub_pane/glyphs.hpp"
#include "hub/hub_pane/plain_text.hpp"
#include "hub/hub_pane/rail_rows.hpp"
#include "paint/render_core/layout_helpers.hpp"

namespace velmar::hub_pane {
namespace {

using ui_paint::Rect;

// A rounded fill the clip cuts is drawn square at the cut: fills take no clip of their own.
void fill_clipped(ui_paint::PaintSink& sink, const Rect& rect, float radius, const Rect& clip, ui_paint::Rgba colour) {
    const Rect shown = ui_paint::intersect(rect, clip);
    if (shown.width <= 0.0f || shown.height <= 0.0f) return;
    const bool whole = shown.x == rect.x && shown.y == rect.y && shown.width == rect.width && shown.height == rect.height;
    if (whole) sink.fill_rounded_rect_uniform(rect, radius, colour);
    else sink.fill_rect(shown, colour);
}

}  // namespace

// Members are initialised in declaration order, so item_ is ready when accent_ and own_ read it,
// and style_ has its copy before style is moved into text_.
ChatMessageBody::ChatMessageBody(const hub::TranscriptEntry& entry, StyleHandle style)
    : item_(message_item(entry)),
      style_(style),
      text_(std::move(style), entry.text),
      accent_(message_accent(item_)),
      own_(item_.author && item_.author->kind == principals::PrincipalKind::kUser && !item_.from_assistant &&
           !item_.is_email) {}

float ChatMessageBody::layout(float width, const markdown::FontSystem& fonts) {
    const float a = scale();
    // The chip's text is shaped once and kept until release_caches or set_theme drops it; after
    // either, paint shows no chip until the next layout.
    if (item_.attachment && !footer_) {
        footer_ = PlainTextBody(fonts, *item_.attachment, 11.5f * a, 16.0f * a, 400, false, true);
    }
    width_ = std::max(width, 0.0f);
    // At scale 1 and width 400, an own message is indented by 80 and padded by 12, which leaves
    // 400 - 80 - 24 = 296 for the text.
    indent_ = own_ ? 0.2f * width_ : 0.0f;
    padding_ = own_ ? 12.0f * a : 0.0f;
    const float text = text_.layout(std::max(width_ - indent_ - 2 * padding_, 1.0f), fonts);
    height_ = text + 2 * padding_ + footer_height();
    return height_;
}

void ChatMessageBody::paint(float x, float y, const Rect& clip, ui_paint::PaintSink& sink) const {
    const float a = scale();
    if (own_) fill_clipped(sink, {x + indent_, y, std::max(width_ - indent_, 0.0f), height_}, 10.0f * a, clip,
                           style_->code_background);
    const float column_x = x + indent_ + padding_;
    const float column_width = std::max(width_ - indent_ - 2 * padding_, 1.0f);
    const Rect column{column_x, y + padding_, column_width, std::max(height_ - 2 * padding_ - footer_height(), 1.0f)};
    text_.paint(column_x, y + padding_, ui_paint::intersect(column, clip), sink);
    if (!footer_) return;
    const float chip_height = 24.0f * a;
    // At scale 1, footer_height reserves 30 and the chip takes 24, which leaves a gap of 6 under
    // the text. A long attachment text widens the chip up to the column and is clipped there.
    const Rect chip{column_x, y + height_ - chip_height - padding_, std::min(line_width(footer_) + 20.0f * a, column_width),
                    chip_height};
    fill_clipped(sink, chip, chip_height / 2, clip, style_->inline_code_background);
    markdown::paint_text(sink, *footer_, chip.x + 10.0f * a, chip.y + (chip_height - footer_->line_height()) / 2,
                         ui_paint::intersect(chip, clip), style_->muted);
}

// The result can refer into the entry's payload, so it is valid just while that payload lives. The
// fallback is static so that a reference to it stays good as well.
const hub::HubItem& message_item(const hub::TranscriptEntry& entry) {
    static const hub::HubItem kUnknown = hub::hub_item_from_author(nullptr, std::nullopt);
    const hub::HubItem* item = entry.payload_as<hub::HubItem>();
    return item != nullptr ? *item : kUnknown;
}

std::uint32_t message_accent(const hub::HubItem& item) {
    if (item.is_email) return kMailTile;
    if (item.from_assistant) return kAgentTile;
    if (!item.author) return kTintDot + (name_tint(item.name) - 80);
    return kTintDot + static_cast<std::uint32_t>(principals::AvatarKey::tint_index(*item.author, 6));
}

std::string message_initials(const hub::HubItem& item) {
    if (item.is_email || item.from_assistant) return {};
    // The photo flag alone isn't enough: an item without an author still gets letters.
    if (item.has_photo && item.author) return {};
    return render_core::initials(item.name);
}

std::unique_ptr<TranscriptBody> chat_message_factory(const hub::TranscriptEntry& entry, const StyleHandle& style) {
    return std::make_unique<ChatMessageBody>(entry, style);
}

}  // namespace velmar::hub_pane
