#pragma once
// What one transcript item draws: a markdown document for most kinds, or a body of its own (the
// day divider's pill). The view asks a body for its height at a width and paints it at a place.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/markdown/body.hpp"
#include "ui/markdown/shaped_text.hpp"

namespace velmar::hub_pane {

class TranscriptBody {
public:
    virtual ~TranscriptBody() = default;
    // Streamed text grown in place.
    virtual void append_text(std::string_view text) = 0;
    virtual float layout(float width, const markdown::FontSystem& fonts) = 0;
    virtual void paint(float x, float y, const ui_paint::Rect& clip, ui_paint::PaintSink& sink) const = 0;
    // Collapsible bodies (run cards) lay out at their open height; the view animates between
    // `min_height` and that, and paints them at the fraction it has reached.
    virtual void set_expanded(bool) {}
    virtual bool collapsible() const { return false; }
    virtual float min_height() const { return 0.0f; }
    // `expansion` runs from 0 (closed) to 1 (open); only collapsible bodies heed it.
    virtual void paint_at(float x, float y, const ui_paint::Rect& clip, float /*expansion*/,
                          ui_paint::PaintSink& sink) const {
        paint(x, y, clip, sink);
    }
    // A pointer event relative to the item (kind 0 press, 1 move, 2 release), `width` wide:
    // kNone, kRedraw, or kToggle to flip the item open or closed.
    enum class Outcome : std::uint8_t { kNone = 0, kRedraw = 1, kToggle = 2, kActivate = 4 };
    virtual Outcome pointer(std::uint8_t, float, float, float) { return Outcome::kNone; }
    // The link target under a point relative to the item, if any.
    virtual std::optional<std::string> link_at(float, float) const { return std::nullopt; }
    // Where a press opens the inspector on the item (an event's id), relative to the item laid
    // out `width` wide; none for a body without one or before its first layout.
    virtual std::optional<ui_paint::Rect> id_link(float /*width*/) const { return std::nullopt; }
    // The fonts changed: whatever the body shaped is shaped again at its next layout.
    virtual void release_caches() {}
    // A new look: the body keeps its text and state, takes the style and shapes again at its
    // next layout.
    virtual void set_theme(markdown::StyleHandle) {}
};

class MarkdownItemBody final : public TranscriptBody {
public:
    MarkdownItemBody(markdown::StyleHandle style, std::string_view text) : body_(std::move(style), text) { body_.finish(); }
    void append_text(std::string_view text) override { body_.push_text(text); }
    float layout(float width, const markdown::FontSystem& fonts) override { return body_.layout(width, fonts); }
    void paint(float x, float y, const ui_paint::Rect& clip, ui_paint::PaintSink& sink) const override {
        body_.paint(x, y, clip, sink);
    }
    void release_caches() override { body_.drop_shaped_runs(); }
    void set_theme(markdown::StyleHandle style) override { body_.set_theme(std::move(style)); }
    std::optional<std::string> link_at(float x, float y) const override { return body_.link_at(x, y); }
    const markdown::MarkdownBody& markdown() const { return body_; }

private:
    markdown::MarkdownBody body_;
};

// The pill between the days of a transcript: the entry's text, centred; every size follows the
// style's body size against 14.
class DayDividerBody final : public TranscriptBody {
public:
    DayDividerBody(std::string text, markdown::StyleHandle style) : text_(std::move(text)), style_(std::move(style)) {}
    void append_text(std::string_view) override {}
    float layout(float width, const markdown::FontSystem& fonts) override;
    void paint(float x, float y, const ui_paint::Rect& clip, ui_paint::PaintSink& sink) const override;
    void set_theme(markdown::StyleHandle style) override;
    float min_height() const override { return 28.0f; }
    void release_caches() override { shaped_.reset(); }

    float scale() const { return style_->body_size / 14.0f; }
    std::optional<ui_paint::Rect> pill(const ui_paint::Rect& item) const;

private:
    std::string text_;
    markdown::StyleHandle style_;
    std::optional<markdown::ShapedText> shaped_;  // none until the first height query
    float text_width_ = 0.0f;
    float width_ = 0.0f;  // of the item, from the last layout
};

}  // namespace velmar::hub_pane
