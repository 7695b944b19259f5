#pragma once
// The deck's Hub page and the page frame its pages share. The Hub page hosts the hub pane under a
// header strip titled "Hub", as one hosting of the App's hub slot: it runs the pane's actions after
// input and rebuilds when the slot's shell moves. The Studio page is the Studio's own (studio/).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/deck/page_frame.hpp"
#include "hub/hub_pane/pane.hpp"
#include "hub/hub_slot/core.hpp"
#include "hub/hub_slot/feed_menu.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::velmar_client {

class HubHost final : public DeckPage {
public:
    // The text size (0 small, 1 medium, 2 large) comes from `text_size`, medium without one; the
    // font choice (platform::FontChoice order) from `text_font`, the first without one.
    HubHost(LookSource look, hub_slot::HubSlot slot, std::function<std::uint64_t()> text_size = {},
            std::function<std::uint64_t()> text_font = {});

    const hub_pane::HubPane& pane() const noexcept { return core_.pane(); }
    hub_slot::HubCore& core() noexcept { return core_; }

    // What the wire side knows of a channel's feeds (its views, the feeds publishing on it, the
    // mock's seeded views); without it a double click builds no feed entries.
    using FeedLookup = std::function<hub_slot::FeedMenuInputs(std::string_view channel)>;
    void set_feed_lookup(FeedLookup lookup) { feed_lookup_ = std::move(lookup); }
    // The process clock by default; tests fix it to script double clicks.
    void set_clock(std::function<double()> clock_ms) { clock_ms_ = std::move(clock_ms); }
    // Where Ctrl+C and Ctrl+X put the composer's text: the system clipboard by default.
    void set_clipboard_writer(std::function<void(const std::string&)> write) { write_clipboard_ = std::move(write); }
    // A second press close in time and place: the channel menu of the rail row under the point,
    // headed by its feeds' entries. True when a menu opened or closed.
    bool double_click(ui_paint::Point at);

    bool layout(float width, float height, const HeaderMetrics& header, FontSystem& fonts) override;
    bool popup_open() const override { return core_.pane().popup_open(); }
    void paint(ui_paint::PaintSink& sink, const ui_paint::Rect& content, float scale, FontSystem& fonts) override;
    void paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Rect& content, float scale, FontSystem& fonts) override;
    void press(ui_paint::Point at, FontSystem& fonts, std::uint32_t modifiers = 0) override;
    void secondary_press(ui_paint::Point at, FontSystem& fonts) override;
    bool pointer_move(ui_paint::Point at, FontSystem& fonts) override;
    void release(ui_paint::Point at, FontSystem& fonts) override;
    void cancel(FontSystem& fonts) override;
    bool leave(FontSystem& fonts) override;
    std::uint8_t cursor_at(ui_paint::Point at) const override;
    bool tick(float dt) override;
    bool wheel(ui_paint::Point at, float delta, std::uint32_t modifiers, FontSystem& fonts) override;
    bool key(const platform::Event& event, FontSystem& fonts) override;
    bool takes_text() const override;
    std::string field_text() const override { return core_.pane().composer_text(); }
    // The composer's caret, which the client blinks.
    std::optional<std::uint64_t> caret_focus() const override;
    void set_caret(bool visible) override;
    bool needs_paint() const override;
    void restyle(FontSystem& fonts) override;
    // The people's photos the last paints drew (the avatar's hash and its size in device pixels),
    // for the client to hand the renderer; the list empties as it is taken.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> take_photo_asks() { return std::exchange(photo_asks_, {}); }

private:
    void follow_theme();
    // The bar divides where the transcript starts; undivided while no transcript shows.
    float transcript_split() const;
    // After every input the pane may have queued: the hosting carries its actions out.
    void acted();

    LookSource look_;
    std::function<std::uint64_t()> text_size_;
    std::function<std::uint64_t()> text_font_;
    ui_paint::Theme theme_;
    std::optional<ui_paint::Linear> styled_for_;  // the background the pane's look was made for
    std::uint8_t styled_size_ = 1;                // the text size
    std::uint8_t styled_font_ = 0;                // and the font choice
    PageFrame frame_{"Hub"};
    hub_slot::HubCore core_;
    float scale_ = 1.0f;  // the device pixel scale of the last paint
    bool held_ = false;  // a press is under way: moves drag
    bool changed_ = true;
    // What the last layout was given; the same again changes nothing. A restyle forgets it.
    struct LaidOut {
        float width, height;
        HeaderMetrics header;
        bool operator==(const LaidOut&) const = default;
    };
    std::optional<LaidOut> laid_out_;
    FeedLookup feed_lookup_;
    std::function<double()> clock_ms_;
    std::function<void(const std::string&)> write_clipboard_;
    std::optional<std::pair<double, ui_paint::Point>> last_press_;  // when and where, for double clicks
    std::vector<std::pair<std::uint64_t, std::uint32_t>> photo_asks_;

    static hub_pane::HubPaneConfig hub_config();
    static constexpr double kDoubleClickMs = 500.0;
    static constexpr float kDoubleClickSlop = 4.0f;
};

}  // namespace velmar::velmar_client
