#pragma once
// The chat style of a "msg" item, drawn by the Platform AI panel: the user's own messages sit in
// a bubble indented from the left, everyone else's are plain text under no header; an attachment
// shows as a chip under the text.
//
//   renderers.register_kind("msg", chat_message_factory);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hub/hub/live_message.hpp"
#include "hub/hub_pane/plain_text.hpp"
#include "hub/hub_pane/transcript_body.hpp"
#include "ui/markdown/shaped_text.hpp"

namespace velmar::hub_pane {

using StyleHandle = markdown::StyleHandle;

class ChatMessageBody final : public TranscriptBody {
public:
    ChatMessageBody(const hub::TranscriptEntry& entry, StyleHandle style);
    void append_text(std::string_view text) override { text_.append_text(text); }
    void release_caches() override {
        text_.release_caches();
        footer_.reset();
    }
    float min_height() const override { return 28.0f; }
    float layout(float width, const markdown::FontSystem& fonts) override;
    void paint(float x, float y, const ui_paint::Rect& clip, ui_paint::PaintSink& sink) const override;
    void set_theme(StyleHandle style) override {
        text_.set_theme(style);
        style_ = std::move(style);
        footer_.reset();
    }
    std::optional<std::string> link_at(float x, float y) const override {
        return text_.link_at(x - indent_ - padding_, y - padding_);
    }

    // A user's message, not an agent's or an e-mail: the user's own side of the conversation.
    bool own() const { return own_; }
    std::uint32_t accent() const { return accent_; }
    float indent() const { return indent_; }
    float padding() const { return padding_; }

private:
    float scale() const { return style_->body_size / 14.0f; }
    float footer_height() const { return footer_ ? 30.0f * scale() : 0.0f; }

    hub::HubItem item_;
    StyleHandle style_;
    MarkdownItemBody text_;
    std::uint32_t accent_;
    bool own_;
    std::optional<PlainTextBody> footer_;
    float indent_ = 0.0f, padding_ = 0.0f;
    float width_ = 0.0f, height_ = 0.0f;
};

std::unique_ptr<TranscriptBody> chat_message_factory(const hub::TranscriptEntry& entry, const StyleHandle& style);
// A "msg" entry's header; an entry without one is from "?" (both message styles draw it).
const hub::HubItem& message_item(const hub::TranscriptEntry& entry);
// The glyph a message's disc shows: the mail tile (32) for an e-mail, even one an agent sent,
// the agent tile (40) for an agent; else one of the six avatar tints, 16 to 21: the author's, or
// for a message without an author its name's (21 for an empty name).
std::uint32_t message_accent(const hub::HubItem& item);
// The disc's letters: none over a tile, and none under a known author's photo.
std::string message_initials(const hub::HubItem& item);

}  // namespace velmar::hub_pane
