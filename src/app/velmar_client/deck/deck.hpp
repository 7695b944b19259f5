#pragma once
// The deck: the main window's section switcher. Section 0 is the Dashboard (the viewer itself);
// sections 1.. are pages (the Hub, then the Studio). The deck lays out and paints only the pages
// in view, keeps each page's painting as a retained record it shares with the dashboard renderer,
// and hands the renderer one `DeckFrame` a frame. A switch slides the pages sideways ("push") or
// shifts and fades them ("slide-fade"); leaving the Dashboard waits for the renderer's snapshot
// of it, at most kSnapshotWaitMs.
//
// The main window's frame, in this order:
//   deck.place(area, scale, fonts);  viewer.set_reserved(deck.header_extent());
//   deck.set_header(viewer_header, fonts);  deck.tick(dt);  ...viewer step...
//   auto frame = deck.frame(fonts);  if (deck.take_snapshot_request()) renderer.ask_snapshot();
// The renderer's report: deck.snapshot_reported(width, height).
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/velmar_client/app/ports.hpp"
#include "app/velmar_client/deck/deck_page.hpp"
#include "platform/event_loop.hpp"
#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard/records/retained.hpp"
#include "dashboard/dashboard/scene/motion.hpp"
#include "paint/ui_paint/painter.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::velmar_client {

struct LookCell;

// A running switch: the layers where they stood at its start, its blend, target, width and mode.
// The renderer evaluates the same record at its own frame time.
using DeckMotion = dashboard::Flight;
using DeckLayer = dashboard::FlightEntry;

// The layers in view at t, by page ascending.
inline std::vector<dashboard::FlightCard> deck_layers_at(const DeckMotion& motion, double t) {
    return dashboard::flight_visible(motion, t);
}

struct DeckCard {
    ui_paint::Rect rect{};  // logical pixels
    std::uint64_t page = 0;  // 0: the Dashboard's snapshot
    dashboard::SharedRecord record;  // none for the Dashboard
};

struct DeckFrame {
    std::vector<DeckCard> cards;
    std::optional<DeckMotion> motion;
    float corner_radius = 0.0f;
};

// The motion mode: slide-fade only for exactly "fade".
bool deck_motion_is_fade(std::optional<std::string_view> value);
std::string deck_motion_banner(bool slide_fade);
// M flips the mode unless Ctrl and Alt are both held.
bool is_deck_motion_key(std::string_view key_name, std::uint32_t modifiers);

using LookSource = std::function<ui_paint::Palette()>;

class Deck final : public DeckPort {
public:
    static constexpr double kPushMs = 320.0, kFadeMs = 260.0;
    static constexpr float kFadeShift = 48.0f;
    // A renderer that never answers must not hold the user on the Dashboard.
    static constexpr double kSnapshotWaitMs = 500.0;

    struct Options {
        std::function<double()> clock_ms;       // the process clock by default
        std::function<void(std::string_view)> say;  // whole lines; standard error when empty
    };

    Deck(LookSource look, bool slide_fade, std::shared_ptr<const ui_paint::IconSource> icons, Options options = {});
    ~Deck() override;

    // 1 for the first page added.
    std::uint64_t add_page(std::unique_ptr<DeckPage> page);
    std::size_t page_count() const noexcept { return pages_.size(); }
    DeckPage& page(std::uint64_t index) const;

    void place(const ui_paint::Rect& rect, float scale, FontSystem& fonts);
    float header_extent() const;
    // The viewer's header measures; a change lays the visible pages out again.
    void set_header(const HeaderMetrics& header, FontSystem& fonts);
    void layout_cards(FontSystem& fonts);
    void tick(float elapsed);
    std::optional<DeckFrame> frame(FontSystem& fonts);
    void restyle(FontSystem& fonts);

    // Input at window logical pixels; each answer as its name says.
    // Outside the deck a press is the rail's, unless the shown page has a pop-up open.
    bool press(float x, float y, FontSystem& fonts, std::uint32_t modifiers = 0);
    bool popup_open() const { return page_shown() && pages_[current_ - 1]->popup_open(); }
    bool secondary_press(float x, float y, FontSystem& fonts);
    bool pointer_move(float x, float y, FontSystem& fonts);
    bool release(FontSystem& fonts);  // whether a capture ended
    bool wheel(float x, float y, float delta, std::uint32_t modifiers, FontSystem& fonts);
    std::uint8_t cursor_at(float x, float y) const;
    bool header_hit(float x, float y) const;
    bool key(const platform::Event& event, FontSystem& fonts);  // taken; else the viewer's
    // The shown page's field text (the Hub's composer); empty without one.
    std::string field_text() const;
    bool pointer_left(FontSystem& fonts);
    bool pointer_reset(FontSystem& fonts);

    // The section step: waits for the snapshot when leaving the Dashboard, cancels that wait on
    // a way back, else switches. False when the target is above the page count.
    bool go_to_section(std::uint64_t target);
    void advance_motion(std::uint64_t target);
    // True once per wanted snapshot: the caller sends the renderer its snapshot request.
    bool take_snapshot_request();
    void snapshot_reported(std::uint32_t width, std::uint32_t height);
    // Flips the mode for the next switch; answers the line to log.
    std::string toggle_motion();
    // Reduced motion: switches and the running one jump to their end.
    void set_reduced_motion(bool reduced);

    void relayout_fonts(const Fonts& fonts) override;
    void apply_look(const LookCell& look) override;
    // What the root window's update reads of the deck; the deck is placed and stepped by the
    // root viewer's own advance.
    std::optional<Switch> switch_target() const override;
    std::size_t current_section() const override { return static_cast<std::size_t>(current_); }
    bool moving() const override { return switching(); }
    bool is_animating() const override { return animating(options_.clock_ms()); }
    bool card_busy(std::size_t card) const override { return card == current_ && page_busy(); }
    bool card_owes_content(std::size_t card) const override { return card == current_ && page_owes_content(); }
    std::string_view motion_name() const override { return slide_fade_ ? "slide-fade" : "push"; }
    // The AI section goes for good when the first assistant's window is refused.
    bool ai_enabled() const override { return ai_enabled_; }
    void remove_ai_section() override { ai_enabled_ = false; }

    // What the window's frame step folds into "owes a frame": a switch running at `now_ms`,
    // the shown page asking for frames, its content changed since its last paint, and the
    // pages' held work for the statistics.
    bool animating(double now_ms) const;
    bool page_busy() const;
    bool page_owes_content() const;
    std::uint64_t held_work() const;

    std::uint64_t current() const noexcept { return current_; }
    // Where a page's (0, 0) stands in the window, logical pixels.
    ui_paint::Point page_origin() const noexcept { return {rect_.x + inset_, rect_.y + inset_}; }
    std::optional<std::uint64_t> pending() const noexcept { return pending_; }
    // The page that takes the keyboard: the one shown, or the one a switch is on its way to
    // (its slide started or still waiting for the snapshot); 0 for the dashboards.
    std::uint64_t keyboard_page() const noexcept { return pending_.value_or(current_); }
    const std::optional<DeckMotion>& motion() const noexcept { return motion_; }
    bool switching() const noexcept { return motion_.has_value(); }
    bool slide_fade() const noexcept { return slide_fade_; }
    bool reduced_motion() const noexcept { return reduced_motion_; }
    bool dirty() const noexcept { return dirty_; }
    bool wants_frame() const noexcept { return wants_frame_; }
    bool snapshot_wanted() const noexcept { return snapshot_wanted_; }
    bool snapshot_requested() const noexcept { return snapshot_requested_; }
    std::uint32_t take_fresh_allocations() noexcept { return std::exchange(fresh_allocations_, 0); }
    // The pool the renderer gives the pages' records back to once it has drawn them.
    void set_record_pool(std::shared_ptr<dashboard::RetainedPool> pool) {
        if (pool) return_queue_ = std::move(pool);
    }
    // A page's record as the scene carries it: the same raster until the page is painted again.
    const dashboard::RasterHandle& page_raster(std::uint64_t page);

private:
    struct LayoutKey {
        bool valid = false;
        float width = 0.0f, height = 0.0f;
        HeaderMetrics header;
        float scale = 1.0f;
    };
    struct PageCache {
        ui_paint::Painter body, overlay, popups;
        ui_paint::Records body_records, overlay_records, popup_records;
        dashboard::LayerSlot retained;
        dashboard::RecordHandle handle;  // the scene's raster of `retained`
        std::array<float, 7> look_key{};
        float painted_width = 0.0f, painted_height = 0.0f;
        bool painted = false, ever_painted = false;
        LayoutKey layout;
    };
    struct ContentSize {
        float width, height;
    };

    bool page_shown() const noexcept { return !motion_ && current_ != 0; }
    bool inside(float x, float y) const noexcept;
    ui_paint::Point page_point(float x, float y) const noexcept;
    bool visible(std::uint64_t page) const noexcept;
    ContentSize content_size() const noexcept;
    std::array<float, 7> look_key() const noexcept;
    void repaint(std::uint64_t page, FontSystem& fonts);
    void jump_to(std::uint64_t target);

    std::optional<std::uint64_t> pending_;
    // Keys typed for a page's field while the switch to it is under way, given to the page in
    // order once it is at rest and has caught up with its model (its composer takes its draft
    // then, which would overwrite what was typed before).
    std::vector<platform::Event> held_keys_;
    void give_held_keys(FontSystem& fonts);
    std::vector<std::unique_ptr<DeckPage>> pages_;
    std::vector<PageCache> caches_;
    // Storage the renderer has finished with comes back here.
    std::shared_ptr<dashboard::RetainedPool> return_queue_ = std::make_shared<dashboard::RetainedPool>();
    std::optional<DeckMotion> motion_;
    LookSource look_;
    std::shared_ptr<const ui_paint::IconSource> icons_;
    Options options_;
    std::uint64_t current_ = 0;
    ui_paint::Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
    ui_paint::Linear background_{};
    std::array<float, 3> clear_{};
    float corner_radius_ = 0.0f;
    float inset_ = 0.0f;
    ui_paint::Point last_pointer_{};
    std::optional<std::pair<std::uint32_t, std::uint32_t>> snapshot_size_;
    double pending_since_ms_ = 0.0;
    float scale_ = 1.0f;
    HeaderMetrics header_;
    std::uint32_t fresh_allocations_ = 0;
    std::vector<ui_paint::GlyphRecord> glyphs_;  // reused by every repaint
    bool slide_fade_ = false;
    bool reduced_motion_ = false;
    bool ai_enabled_ = true;
    bool captured_ = false, hovering_ = false, dirty_ = false, wants_frame_ = false;
    bool ticked_at_rest_ = false;  // the shown page had its tick since the switch ended
    bool snapshot_wanted_ = false, snapshot_requested_ = false;
};

class App;
// The root window's deck, for the frame step and the input handler; none before init.
Deck* root_deck(App& app);
// Switches the root deck to `section` (0 the dashboards) and appends `reason` to the root
// window's redraw reasons; with `skip` set (a pick in another window, which has no deck) or
// without a deck nothing happens. Any target but the Studio's section first forgets a pending
// promotion (`App::forget_promotion`). True when the deck took the switch.
bool go_to_section(App& app, bool skip, std::uint64_t section, std::string_view reason);

}  // namespace velmar::velmar_client
