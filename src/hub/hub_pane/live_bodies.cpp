/*
 * Draws the rows of a hub transcript: event cards, one-line statuses and messages with a disc,
 * header, text and attachment chip. Factories registered per entry kind build a body from an
 * entry; layout then shapes its texts and reports a height, and paint and the hit tests work from
 * those shaped widths. Layout therefore has to run first, and paint draws nothing before it. Short
 * labels are shaped once and kept, so a later layout at another width reuses them.
 */
#include "hub/hub_pane/live_bodies.hpp"

#include <algorithm>

#include "access/principals/principal.hpp"
#include "hub/hub/transcript.hpp"
#include "hub/hub_pane/chat_message.hpp"
#include "hub/hub_pane/glyphs.hpp"
#include "hub/hub_pane/plain_text.hpp"
#include "hub/hub_pane/run_card.hpp"
#include "hub/hub/offline.hpp"
#include "hub/hub_pane/rail_rows.hpp"
#include "paint/render_core/layout_helpers.hpp"

namespace velmar::hub_pane {
namespace {

using markdown::FontFace;
using ui_paint::Rect;
using ui_paint::Rgba;

}  // namespace

// --- Event card ------------------------------------------------------------------------------

EventCardBody::EventCardBody(std::string_view text, std::int64_t time, const hub::EventPayload* payload, StyleHandle style)
    : content_(hub::event_card_text(text, time, payload)),
      style_(std::move(style)),
      pointer_(!content_.id_line.empty()) {}

// The width is just stored for paint and the pointer; the height depends on the style's body size
// alone, not on the length of the texts. A card without an id line leaves id_ unset, which paint
// and id_link both check.
float EventCardBody::layout(float width, const markdown::FontSystem& fonts) {
    width_ = width;
    const float a = scale();
    if (!title_) title_ = PlainTextBody(fonts, content_.title, 13.5f * a, 34.0f * a, 600);
    if (!time_) time_ = PlainTextBody(fonts, content_.time, 11.0f * a, 34.0f * a, 400);
    if (!id_ && !content_.id_line.empty()) id_ = PlainTextBody(fonts, content_.id_line, 11.0f * a, 34.0f * a, 400, true);
    if (!body_) body_ = PlainTextBody(fonts, content_.body, 13.0f * a, 20.0f * a, 400);
    return hub::event_card_height(style_->body_size);
}

hub::CardWidths EventCardBody::widths() const { return {scale(), line_width(title_), line_width(time_), line_width(id_)}; }

// With a card 600 wide, an id 80 wide and scale 1, the area runs from x 514 to the right edge and
// is 34 high. Paint starts the id at 516, so the area reaches 2 units further left than the text.
std::optional<Rect> EventCardBody::id_link(float width) const {
    if (!id_ || content_.id_line.empty()) return std::nullopt;
    // The id sits at the right end of the card's first line (the pointer's id area).
    const hub::CardWidths w = widths();
    return Rect{width - w.id - 6.0f, 0.0f, w.id + 6.0f, 34.0f * w.scale};
}

// The stored width is that of the last layout, so hits are measured against the card as it was
// last laid out.
hub::CardOutcome EventCardBody::pointer(hub::PointerKind kind, float x, float y) {
    return pointer_.event(kind, x, y, width_, widths());
}

void EventCardBody::paint(float x, float y, const Rect& clip, ui_paint::PaintSink& sink) const {
    // Layout sets the title, time and body together, so this one check covers all three
    // dereferences below; the id is checked separately.
    if (!title_) return;
    const float a = scale();
    // The glyph call takes no clip, so the tile is drawn only if its rows pass the test against
    // the clip.
    if (const Rect tile{x, y + 2 * a, 30 * a, 30 * a}; rows_inside(tile, clip)) sink.glyph(content_.tile, tile, style_->text);
    markdown::paint_text(sink, *title_, x + 42 * a, y, clip, style_->text);
    // The time follows the title: at scale 1 a title 100 wide puts it at x + 150. The gap of 8
    // does not scale.
    const float time_x = x + 42 * a + line_width(title_) + 8;
    markdown::paint_text(sink, *time_, time_x, y + 2, clip, style_->muted);
    if (id_) {
        // The alternate colour needs both press and hover, so dragging off the id while holding
        // returns it to the plain link colour.
        const Rgba link = pointer_.id_pressed() && pointer_.id_hovered() ? style_->link_alt : style_->link;
        const float id_width = line_width(id_);
        const float id_x = x + width_ - id_width - 4;
        markdown::paint_text(sink, *id_, id_x, y + 2, clip, link);
        if (pointer_.id_hovered() && !id_->lines().empty()) {
            const markdown::ShapedLine& line = id_->lines().front();
            // The underline is placed from the middle of the line plus half the font size. For a
            // line at top 0, 34 high with an 11 font, that is 2 + 17 + 5.5 + 1.5, or 26 below y.
            sink.fill_rect({id_x, y + 2 + line.top + line.height * 0.5f + id_->font_size() * 0.5f + 1.5f, id_width, 1.0f},
                           link);
        }
    }
    markdown::paint_text(sink, *body_, x + 42 * a, y + 34 * a, clip, style_->text);
}

// --- Status line -----------------------------------------------------------------------------

StatusLineBody::StatusLineBody(std::string_view text, std::int64_t time, const hub::EventPayload* payload,
                               StyleHandle style)
    : line_(hub::status_line_text(text, payload)), time_text_(hub::format_time_of_day(time)), style_(std::move(style)) {}

// Sizes are given for a body size of 14 and scale from there: a body size of 21 gives a factor of
// 1.5 and a line height of 30. The available width plays no part.
float StatusLineBody::layout(float, const markdown::FontSystem& fonts) {
    const float a = style_->body_size / 14.0f;
    if (!line_shaped_) line_shaped_ = PlainTextBody(fonts, line_, 11.5f * a, 20.0f * a, 400);
    if (!time_shaped_) time_shaped_ = PlainTextBody(fonts, time_text_, 11.5f * a, 20.0f * a, 400);
    return hub::status_line_height(style_->body_size);
}

void StatusLineBody::paint(float x, float y, const Rect& clip, ui_paint::PaintSink& sink) const {
    if (!line_shaped_) return;
    const float a = style_->body_size / 14.0f;
    markdown::paint_text(sink, *line_shaped_, x + 42 * a, y, clip, style_->muted);
    // The time starts 8 units after the shaped line, so its place moves with the length of the
    // text.
    markdown::paint_text(sink, *time_shaped_, x + 42 * a + line_width(line_shaped_) + 8, y, clip, style_->muted);
}

// --- Message row -----------------------------------------------------------------------------

namespace {

constexpr float kDisc = 30.0f, kHeader = 34.0f, kColumn = 42.0f;

// A rounded fill the clip cuts is drawn square at the cut: fills take no clip of their own.
void fill_chip(ui_paint::PaintSink& sink, const Rect& rect, const Rect& clip, Rgba colour) {
    const Rect shown = ui_paint::intersect(rect, clip);
    // A chip wholly outside the clip draws nothing.
    if (shown.width <= 0.0f || shown.height <= 0.0f) return;
    const bool whole = shown.x == rect.x && shown.y == rect.y && shown.width == rect.width && shown.height == rect.height;
    // A radius of half the height makes the ends semicircles: 12 for a chip 24 high.
    if (whole) sink.fill_rounded_rect_uniform(rect, rect.height / 2, colour);
    else sink.fill_rect(shown, colour);
}

}  // namespace

// The initials and accent are computed from item_, so item_ has to be initialised ahead of them.
// Likewise style_ takes its copy before text_ moves the handle away; member declaration order
// decides both.
MessageBody::MessageBody(const hub::TranscriptEntry& entry, StyleHandle style, BodyInkCell inks)
    : item_(message_item(entry)),
      time_text_(hub::format_time_of_day(entry.time)),
      initials_text_(message_initials(item_)),
      accent_(message_accent(item_)),
      style_(style),
      inks_(std::move(inks)),
      text_(std::move(style), entry.text),
      has_text_(!entry.text.empty()) {}

// The height is the text plus the header plus the footer: at scale 1, a width of 442 leaves 400
// for the text, and a text 60 high with no footer gives 94. Unlike the labels, the text is laid
// out again on each call, because its wrapping follows the width.
float MessageBody::layout(float width, const markdown::FontSystem& fonts) {
    const float a = scale();
    if (!name_) name_ = PlainTextBody(fonts, item_.name, 13.5f * a, kHeader * a, 600);
    if (!time_) time_ = PlainTextBody(fonts, time_text_, 11.0f * a, kHeader * a, 400);
    if (!initials_ && !initials_text_.empty()) initials_ = PlainTextBody(fonts, initials_text_, 12.0f * a, 16.0f * a, 600);
    if (!footer_ && item_.attachment) {
        footer_ = PlainTextBody(fonts, *item_.attachment, 11.5f * a, 16.0f * a, 400, false, true);
    }
    width_ = width;
    // A file row is its header (and its chip) alone.
    const float text = has_text_ ? text_.layout(std::max(width - kColumn * a, 1.0f), fonts) : 0.0f;
    height_ = text + kHeader * a + footer_height();
    return height_;
}

// Repeats the time's position from paint, so the two have to change together. With scale 1, a name
// 100 wide and a time 40 wide, the time starts at 150 and hits count from x 148 to 196, over the
// full header height.
bool MessageBody::time_hit(float x, float y) const {
    if (!name_ || !time_) return false;
    const float a = scale();
    const float time_x = kColumn * a + line_width(name_) + 8.0f;
    return y >= 0.0f && y <= kHeader * a && x >= time_x - 2.0f && x <= time_x + line_width(time_) + 6.0f;
}

// Coordinates are relative to the row's top left corner. Moves, releases and presses elsewhere
// answer kNone.
TranscriptBody::Outcome MessageBody::pointer(std::uint8_t kind, float x, float y, float) {
    const bool press = kind == static_cast<std::uint8_t>(hub::PointerKind::kPress);
    return press && time_hit(x, y) ? Outcome::kActivate : Outcome::kNone;
}

void MessageBody::paint(float x, float y, const Rect& clip, ui_paint::PaintSink& sink) const {
    if (!name_) return;
    const float a = scale();
    // The disc is centred in the header: (34 - 30) / 2 leaves 2 units above it at scale 1.
    const Rect disc{x, y + (kHeader - kDisc) * 0.5f * a, kDisc * a, kDisc * a};
    if (rows_inside(disc, clip)) {
        // The accent is the disc's glyph: a tile for e-mails and agents, else the author's tint,
        // the one the member list and header chips give the same person.
        sink.glyph(accent_, disc, style_->text);
        // A photo covers the tint just drawn, and needs an author because its key is hashed from
        // it. Accents from kMailTile upwards skip the photo but still get initials if there are
        // any.
        if (accent_ < kMailTile && item_.has_photo && item_.author) {
            sink.image(principals::AvatarKey::hash(*item_.author), disc, clip, disc.width / 3.0f, 1.0f);
        } else if (initials_) {
            const float initials_x = disc.x + (disc.width - line_width(initials_)) / 2;
            const float initials_y = disc.y + (disc.height - initials_->line_height()) / 2;
            // The ink is read at paint time, and a row given no ink cell falls back to the default
            // inks.
            const Rgba letters = inks_ ? inks_->on_accent : BodyInks{}.on_accent;
            markdown::paint_text(sink, *initials_, initials_x, initials_y, clip, letters);
        }
    }
    const float column_x = x + kColumn * a;
    markdown::paint_text(sink, *name_, column_x, y, clip, style_->text);
    markdown::paint_text(sink, *time_, column_x + line_width(name_) + 8, y + 2, clip, style_->muted);
    const float column_width = std::max(width_ - kColumn * a, 1.0f);
    if (has_text_) {
        // Clipping to the column as well as the caller's clip keeps the text above the footer area
        // and within the row's width.
        const Rect column{column_x, y + kHeader * a, column_width,
                          std::max(height_ - kHeader * a - footer_height(), 1.0f)};
        text_.paint(column_x, y + kHeader * a, ui_paint::intersect(column, clip), sink);
    }
    if (!footer_) return;
    const float chip_height = 24.0f * a;
    // The chip sits on the row's bottom edge and is sized to its label, with 10 units of padding
    // on either side: a label 80 wide makes a chip 100 wide at scale 1.
    const Rect chip{column_x, y + height_ - chip_height, line_width(footer_) + 20.0f * a, chip_height};
    fill_chip(sink, chip, clip, style_->inline_code_background);
    markdown::paint_text(sink, *footer_, chip.x + 10.0f * a, chip.y + (chip_height - footer_->line_height()) / 2,
                         ui_paint::intersect(chip, clip), style_->muted);
}

// --- Factories -------------------------------------------------------------------------------

std::unique_ptr<TranscriptBody> scheduled_body_factory(const hub::TranscriptEntry& entry, const StyleHandle& style) {
    return std::make_unique<EventCardBody>(entry.text, entry.time, entry.payload_as<hub::EventPayload>(), style);
}

std::unique_ptr<TranscriptBody> activity_body_factory(const hub::TranscriptEntry& entry, const StyleHandle& style) {
    return std::make_unique<StatusLineBody>(entry.text, entry.time, entry.payload_as<hub::EventPayload>(), style);
}

// Both branches convert the entry with live_message_entry first; the inks are used by the message
// row alone, not by the chat one. The converted entry is a temporary that lasts until the body has
// been constructed.
std::unique_ptr<TranscriptBody> message_body_factory(const hub::TranscriptEntry& entry, const StyleHandle& style,
                                                     bool chat, BodyInkCell inks) {
    if (chat) return chat_message_factory(hub::live_message_entry(entry), style);
    return std::make_unique<MessageBody>(hub::live_message_entry(entry), style, std::move(inks));
}

void register_live_bodies(ItemRenderers& renderers, bool chat, BodyInkCell inks) {
    renderers.register_kind(hub::kind::kScheduled, scheduled_body_factory);
    for (const std::string_view kind : {hub::kind::kToolCall, hub::kind::kToolResult, hub::kind::kProcessing}) {
        renderers.register_kind(kind, activity_body_factory);
    }
    for (const std::string_view kind : {hub::kind::kMessage, hub::kind::kEmail, hub::kind::kFile, hub::kind::kQuestion}) {
        // The lambda holds its own copies of chat and inks, as it can be called after this
        // function has returned, and each row it builds receives a further copy of the inks.
        renderers.register_kind(kind, [chat, inks](const hub::TranscriptEntry& entry, const StyleHandle& style) {
            return message_body_factory(entry, style, chat, inks);
        });
    }
}

// Offline messages go to the same bodies as live ones but without the live_message_entry step, so
// their entries are used as they come. As with live rows, chat mode leaves the inks unused.
void register_offline_bodies(ItemRenderers& renderers, bool chat, BodyInkCell inks) {
    if (chat) {
        renderers.register_kind(hub::offline_kind::kMessage, chat_message_factory);
    } else {
        renderers.register_kind(hub::offline_kind::kMessage,
                                [inks](const hub::TranscriptEntry& entry, const StyleHandle& style) {
                                    return std::make_unique<MessageBody>(entry, style, inks);
                                });
    }
    renderers.register_kind(hub::offline_kind::kRun, run_card_factory);
}

}  // namespace velmar::hub_pane
