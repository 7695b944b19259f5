#pragma once
// How the live hub's transcript kinds are drawn: scheduled publications as event cards, tool
// calls, results and processing notices as status lines, and messages, e-mails, files and
// questions as message rows with an author header over markdown text, like the offline hub's.
//
//   ItemRenderers renderers;
//   register_live_bodies(renderers, chat);
#include <memory>
#include <optional>
#include <string>

#include "hub/hub/event_card.hpp"
#include "hub/hub/live_message.hpp"
#include "hub/hub_pane/plain_text.hpp"
#include "hub/hub_pane/hub_theme.hpp"
#include "hub/hub_pane/transcript_view.hpp"

namespace velmar::hub_pane {

// A one-row card: the feed tile, the title, the time, the event's id (a link to the inspector)
// and one line naming the published view or summarising the result. Always 54 high at size 14.
class EventCardBody final : public TranscriptBody {
public:
    EventCardBody(std::string_view text, std::int64_t time, const hub::EventPayload* payload, StyleHandle style);
    void append_text(std::string_view) override {}
    float min_height() const override { return 28.0f; }
    float layout(float width, const markdown::FontSystem& fonts) override;
    void paint(float x, float y, const ui_paint::Rect& clip, ui_paint::PaintSink& sink) const override;
    // Pointer events relative to the card; kActivate opens the inspector on the entry.
    hub::CardOutcome pointer(hub::PointerKind kind, float x, float y);
    Outcome pointer(std::uint8_t kind, float x, float y, float) override {
        return static_cast<Outcome>(pointer(static_cast<hub::PointerKind>(kind), x, y));
    }

    void release_caches() override {
        title_.reset();
        time_.reset();
        id_.reset();
        body_.reset();
    }
    void set_theme(StyleHandle style) override {
        style_ = std::move(style);
        release_caches();
    }
    const hub::EventCardText& content() const { return content_; }
    bool id_hovered() const { return pointer_.id_hovered(); }
    std::optional<ui_paint::Rect> id_link(float width) const override;
    float scale() const { return style_->body_size / 14.0f; }

private:
    hub::CardWidths widths() const;

    hub::EventCardText content_;
    StyleHandle style_;
    hub::EventCardPointer pointer_;
    std::optional<PlainTextBody> title_, time_, id_, body_;
    float width_ = 0.0f;
};

// One muted line and the time: what an agent is doing.
class StatusLineBody final : public TranscriptBody {
public:
    StatusLineBody(std::string_view text, std::int64_t time, const hub::EventPayload* payload, StyleHandle style);
    void append_text(std::string_view) override {}
    float min_height() const override { return 28.0f; }
    void release_caches() override {
        line_shaped_.reset();
        time_shaped_.reset();
    }
    void set_theme(StyleHandle style) override {
        style_ = std::move(style);
        release_caches();
    }
    float layout(float width, const markdown::FontSystem& fonts) override;
    void paint(float x, float y, const ui_paint::Rect& clip, ui_paint::PaintSink& sink) const override;
    const std::string& line() const { return line_; }

private:
    std::string line_, time_text_;
    StyleHandle style_;
    std::optional<PlainTextBody> line_shaped_, time_shaped_;
};

// A "msg" entry whose payload is a HubItem, the channel style: the author's disc (initials, a
// photo, or an envelope or robot icon), the name and the time on a 34-high header line, the text
// as markdown below it from 42 in, and the attachment as a chip under the text. Pressing the time
// opens the inspector on the entry.
class MessageBody final : public TranscriptBody {
public:
    MessageBody(const hub::TranscriptEntry& entry, StyleHandle style, BodyInkCell inks = nullptr);
    void append_text(std::string_view text) override {
        text_.append_text(text);
        has_text_ = has_text_ || !text.empty();
    }
    void release_caches() override {
        text_.release_caches();
        drop_layouts();
    }
    void set_theme(StyleHandle style) override {
        text_.set_theme(style);
        style_ = std::move(style);
        drop_layouts();
    }
    float min_height() const override { return 28.0f; }
    float layout(float width, const markdown::FontSystem& fonts) override;
    void paint(float x, float y, const ui_paint::Rect& clip, ui_paint::PaintSink& sink) const override;
    // A press over the header's time text activates the item (the inspector opens on it).
    Outcome pointer(std::uint8_t kind, float x, float y, float width) override;
    const hub::HubItem& item() const { return item_; }
    std::uint32_t accent() const { return accent_; }
    bool time_hit(float x, float y) const;

private:
    float scale() const { return style_->body_size / 14.0f; }
    float footer_height() const { return footer_ ? 30.0f * scale() : 0.0f; }
    void drop_layouts() {
        name_.reset();
        time_.reset();
        initials_.reset();
        footer_.reset();
    }

    hub::HubItem item_;
    std::string time_text_, initials_text_;
    std::uint32_t accent_;
    StyleHandle style_;
    BodyInkCell inks_;
    MarkdownItemBody text_;
    bool has_text_;
    std::optional<PlainTextBody> name_, time_, initials_, footer_;
    float width_ = 0.0f, height_ = 0.0f;
};

std::unique_ptr<TranscriptBody> scheduled_body_factory(const hub::TranscriptEntry& entry, const StyleHandle& style);
std::unique_ptr<TranscriptBody> activity_body_factory(const hub::TranscriptEntry& entry, const StyleHandle& style);
std::unique_ptr<TranscriptBody> message_body_factory(const hub::TranscriptEntry& entry, const StyleHandle& style,
                                                     bool chat, BodyInkCell inks = nullptr);
// `chat`: messages in the chat style of the Platform AI panel instead of channel rows. `inks`:
// the pane's cell (`HubPane::inks`); white letters without one.
void register_live_bodies(ItemRenderers& renderers, bool chat, BodyInkCell inks = nullptr);
// The offline hub's kinds: "msg" entries already carry their HubItem; "run" entries are cards.
void register_offline_bodies(ItemRenderers& renderers, bool chat, BodyInkCell inks = nullptr);

}  // namespace velmar::hub_pane
