#pragma once
// A "run" entry as a collapsible card: a header row with the agent tile, the run's label, its
// outcome badge, a detail line, a monospace code and a caret button; below it, while open, the
// entry's text as muted markdown. Every size follows the style's body size against 14.
//
//   renderers.register_kind("run", run_card_factory);
#include <memory>
#include <optional>
#include <string>

#include "hub/hub/event_card.hpp"
#include "hub/hub/offline.hpp"
#include "hub/hub_pane/transcript_view.hpp"

namespace velmar::hub_pane {

class RunCardBody final : public TranscriptBody {
public:
    // Without a run report the card reads "agent" with no badge, detail or code.
    RunCardBody(std::string_view text, const hub::RunInfo* run, StyleHandle style);

    void append_text(std::string_view text) override { body_.push_text(text); }
    // The open card's height; a view that animates the opening shows it from `min_height` up.
    float layout(float width, const markdown::FontSystem& fonts) override;
    // At the card's own expansion (`set_expanded`, `set_expansion`).
    void paint(float x, float y, const ui_paint::Rect& clip, ui_paint::PaintSink& sink) const override {
        paint_at(x, y, clip, expansion_, sink);
    }
    void paint_at(float x, float y, const ui_paint::Rect& clip, float expansion,
                  ui_paint::PaintSink& sink) const override;
    void set_expanded(bool open) override { expansion_ = open ? 1.0f : 0.0f; }
    bool collapsible() const override { return true; }
    void set_theme(StyleHandle style) override;
    void release_caches() override {
        body_.drop_shaped_runs();
        title_text_.reset();
        badge_text_.reset();
        detail_text_.reset();
        code_text_.reset();
    }

    // Pointer events relative to the card, `width` wide: the caret toggles on release over it, a
    // press on the header toggles at once, a press on the code activates.
    Outcome pointer(hub::PointerKind kind, float x, float y, float width);
    std::optional<ui_paint::Rect> id_link(float width) const override;
    Outcome pointer(std::uint8_t kind, float x, float y, float width) override {
        return pointer(static_cast<hub::PointerKind>(kind), x, y, width);
    }

    float scale() const { return style_->body_size / 14.0f; }
    float min_height() const override { return 36.0f * scale(); }
    std::string_view caret() const { return expansion_ > 0.5f ? "▾" : "▸"; }
    bool hovered() const noexcept { return hovered_; }
    bool pressed() const noexcept { return pressed_; }
    std::uint32_t frame_glyph() const;

private:
    ui_paint::Rect button(float width) const;

    markdown::MarkdownBody body_;
    std::optional<markdown::ShapedText> title_text_, badge_text_, detail_text_, code_text_;
    std::string label_, detail_, code_;
    std::optional<std::pair<std::string, hub::RunStatus>> badge_;
    StyleHandle style_;
    float width_ = 0.0f;
    float height_ = 36.0f;
    float expansion_ = 0.0f;
    bool hovered_ = false, pressed_ = false;
};

std::unique_ptr<TranscriptBody> run_card_factory(const hub::TranscriptEntry& entry, const StyleHandle& style);

}  // namespace velmar::hub_pane
