#pragma once
// The viewer's chrome: the left rail with the product mark, the application's entries and the
// signed-in user's avatar; the 48-pixel top bar with the docked dashboard's title and origin
// pill, the visiting banner, the market clocks and the connection status; the footer; and the
// tooltip of whatever chrome element the pointer rests on. It keeps the texts it measured so an
// idle chrome costs comparisons, no shaping.
//
//   chrome.set_theme(1);
//   chrome.set_status(StatusLine{"Reconnecting…", "globe", 1});
//   if (chrome.chrome_hover(view, x, y)) redraw();
//   const std::uint32_t changed = chrome.paint(view, base, overlay, fonts);  // layers 0 and 3
//   chrome.paint_tooltip(view, tips, fonts, caption_colour);                  // layer 5
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <span>
#include <utility>
#include <vector>

#include "dashboard/dashboard/viewer/viewer.hpp"
#include "dashboard/dashboard_view/browser/labels.hpp"
#include "dashboard/dashboard_view/chrome/chrome_colours.hpp"
#include "dashboard/dashboard_view/chrome/footer.hpp"
#include "dashboard/dashboard_view/records/layer_commit.hpp"
#include "dashboard/dashboard_view/surface/surface_style.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/docking/style.hpp"
#include "ui/ui_core/caption.hpp"

namespace velmar::ui_icons {
class IconSet;
}
namespace velmar::ui_paint {
class IconSource;
}

namespace velmar::dashboard_view {

inline constexpr float kChromeBarHeight = 48.0f;

// One entry of the left rail. Kinds: 0 a button dragged into the docked dashboard to add a pane,
// 1 button (a tile when it has an icon), 2 tile, 3 icon-only button, 4 divider. Groups: 0 top,
// 1 middle, 2 bottom.
struct RailEntry {
    std::string label;
    std::string icon;
    std::uint8_t kind = 0;
    std::uint8_t group = 0;
    bool operator==(const RailEntry&) const = default;
};

struct MarketClock {
    std::string time;    // "%H:%M" local to the exchange
    std::string detail;  // the tooltip line
    std::string label, short_label;
    bool highlight = false;
    bool operator==(const MarketClock&) const = default;
};

// Status 0 connected, 1 connecting or reconnecting, 2 signed out.
struct StatusLine {
    std::string text;
    std::string icon;
    std::uint8_t status = 0;
    bool operator==(const StatusLine&) const = default;
};

// Another user's dashboards shown in this window.
struct VisitInfo {
    std::string user_id;
    std::string display_name;
    std::uint64_t shared = 0;
    bool operator==(const VisitInfo&) const = default;
};
std::string visit_banner_text(const VisitInfo& visit);

struct TopBarLayout {
    struct Column {
        Rect label{}, time{};
    };
    std::vector<Column> columns;
    std::uint8_t variant = 2;  // 0 long labels, 1 short labels, 2 no clocks
    bool divider_shown = false;
    float divider_x = 0.0f;
    float left_edge = 0.0f;
};

struct RailLayout {
    std::vector<Rect> items;
    float band_top = 0.0f;
    float middle_top = 0.0f;
};

// The rail's column: x and width inside its padding.
struct RailColumn {
    float x = 0.0f, width = 0.0f;
};

// Stacks the entries of rail group `group` (0 top, 1 middle, 2 bottom) from `y` down and returns
// the height they take: `gap` before each entry but the first, 6 before an icon-only button, and
// a run of icon-only buttons centred on one row 4 apart. Each entry's rectangle goes into `items`
// at the entry's index when `items` is given (sized as `entries`).
float rail_stack(std::span<const RailEntry> entries, std::uint8_t group, float y, const RailColumn& column, float gap,
                 const dashboard::ViewerMetrics& metrics, std::vector<Rect>* items);

// The chrome element the tooltip is for. Kinds: 0 a rail entry, 1 the status, 2 the user's
// avatar, 3 a market clock, 4 a top bar button.
struct HoveredChrome {
    int kind = 0;
    std::size_t index = 0;
    Rect rect{};
    float tooltip_age = 0.0f;  // seconds hovered, counted until the tooltip shows
    bool tooltip_shown = false;
};

struct AvatarSlot {
    std::uint64_t hash = 0;
    Rect square{};
    std::uint32_t pixels = 0;
    float radius = 12.0f;
    std::uint8_t state = 2;  // 0 photo requested, 1 photo present, 2 none
};

// An avatar photo the application handed to the renderer, as the viewer hears of it: the
// device pixels it was made for (the avatar's side at the window's scale).
struct PhotoDelivery {
    std::uint32_t pixels = 0;
};

// What the stage tells the chrome about itself for one pass or one pointer question.
struct ChromeView {
    Rect window{};  // the content area, logical pixels
    const dashboard::ViewerMetrics* metrics = nullptr;
    float scale = 1.0f;
    bool paused = false;
    std::optional<std::size_t> selected;
    bool flat = false;           // the viewer is flat (the selected dashboard takes input)
    // A panel docked flat with its zoom settled, no switch running: the bar's fill, title and pill.
    bool flat_selected = false;
    // As flat_selected, and also while the docked view switches between dashboards: the bar's
    // colour, the visiting banner's tile and text, and where the bar's content ends.
    bool settled_flat = false;
    float ring_share = 1.0f;     // 1 on the ring, 0 docked
    bool pointer_down = false;
    bool sheet_over_rail = false;  // the browser sheet is shown on the stage
    Rect sheet{};
    // The selected panel's caption and persistence status (while one is selected).
    std::string caption;
    std::optional<PanelStatus> origin;
    // The first panel's surface style; none without panels.
    std::optional<SurfaceStyle> surface_style;
};

// The top bar title's x for a bar whose left edge is `bar_left`: twice the surface's spacing unit
// and its gap in from the edge, 16 and 12 without panels.
inline float title_x(const ChromeView& view, float bar_left) {
    const SurfaceStyle style = view.surface_style.value_or(SurfaceStyle{8.0f, 12.0f, 0});
    return bar_left + 2.0f * style.spacing_unit + style.gap;
}

// Rail clicks go to the application; footer clicks too, by item index.
struct ChromeClick {
    // A rail entry released on (its index), a footer item hit (its index) or the user's avatar
    // clicked; the back button and the top bar's buttons have releases of their own.
    enum class Kind : std::uint8_t {
        kReleasedChrome, kChromeHit, kAvatarClicked,
    } kind = Kind::kReleasedChrome;
    std::size_t index = 0;
};

class Chrome {
public:
    Chrome();
    ~Chrome();
    Chrome(Chrome&&) noexcept;
    Chrome& operator=(Chrome&&) noexcept;

    // ---- the look
    void set_theme(std::uint64_t index);
    std::uint64_t theme_index() const { return theme_index_; }
    const ui_paint::Theme& palette() const { return palette_; }
    // The icon set the chrome and the stage's own layers paint with.
    const ui_paint::IconSource& icons() const;
    const ChromeColours& colours() const { return colours_; }
    // Every measured width and cached text becomes stale.
    void reset_text_caches();

    // ---- what the application feeds it; each true when what shows changed
    bool set_status(std::optional<StatusLine> status);
    void set_identity(std::string user_id, std::string user_name);
    bool set_visit(std::optional<VisitInfo> visit);
    void set_rail_entries(std::vector<RailEntry> entries, std::optional<std::size_t> active);
    void set_footer(Footer footer);
    // Avatar photos the chrome wanted, ascending and without repeats; taken once.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> take_content_requests();

    // ---- geometry and hit tests
    TopBarLayout top_bar_layout(const ChromeView& view, float scale) const;
    RailLayout rail_layout(const ChromeView& view) const;
    Rect footer_band(const ChromeView& view) const;
    // Whether rail entry `index` can be hovered and pressed now, by its kind: 0 while flat and not
    // paused, 1 always, 2 while another entry is the active one or (not paused) a panel is
    // selected, 3 (not paused) with nothing selected or while flat, 4 (a divider) never. The
    // painting's enabled flag and the hover both ask this. An index past the entries panics.
    bool rail_entry_enabled(const ChromeView& view, std::size_t index) const;
    // The enabled rail entry whose place in the rail layout holds the point; none without a rail.
    // The foot's entries are tried first: where a crowded middle runs into them they stay
    // reachable. The hover, a press and its release all ask this.
    std::optional<std::size_t> rail_hit(const ChromeView& view, float x, float y) const;
    // A rail entry's interaction state: 0 at rest or disabled, 1 hovered, 2 hovered and pressed.
    std::uint8_t entry_state(const ChromeView& view, std::size_t index) const;
    bool clocks_shown(const ChromeView& view) const;
    // The stage band of the top bar or the rail's top corner, where a press moves the window.
    bool window_drag_area_at(const ChromeView& view, float x, float y) const;
    // The top bar's band right of the rail, where the caption buttons stand at the right end.
    Rect top_band(const ChromeView& view) const;
    // The width the caption buttons take at the band's right end (0 without buttons).
    float caption_row_width() const;
    std::optional<Rect> caption_button_rect(const ChromeView& view, std::size_t index) const;

    // ---- the pointer
    // Updates the hover marks and the tooltip's target for a pointer position; true when a hover
    // mark changed.
    bool chrome_hover(const ChromeView& view, float x, float y);
    // The back button's press: whether it is shown and holds the point (kept as `back_pressed`).
    bool press_back(float x, float y);
    // The top bar's caption buttons: true when the press landed on one.
    bool press_top_buttons(const ChromeView& view, float x, float y);
    // The back button's release: a press on it is let go, and a release on it is a click.
    bool release_back(float x, float y);
    // The caption button pressed and released on, if any.
    std::optional<std::size_t> release_top_buttons(const ChromeView& view, float x, float y);
    // The footer's press; faded out under a selection or paused, it lets presses through.
    bool press_footer(const ChromeView& view, float x, float y);
    // A press on the rail column (the avatar or an entry): true when it lies on the rail, which
    // takes every press on it. A preview label's close cell is asked between the bars and the rail.
    bool press_rail(const ChromeView& view, float x, float y);
    std::optional<ChromeClick> release(const ChromeView& view, float x, float y);
    // A press the chrome took is still held (a rail entry, the back button, the caption's
    // buttons, the footer or the avatar).
    bool press_held() const {
        return pressed_chrome || back_pressed || caption_pressed || footer_pressed || avatar_pressed;
    }
    // Forgets every hover and press (the pointer left the window).
    bool pointer_left();
    // A prompt or overlay took the pointer: the rail's, the top bar's and the caption buttons'
    // hovers go (presses stay); true when one was set.
    bool clear_hover();
    // Counts the tooltips' delays; true when one became shown.
    bool tick(float dt);
    // The hovered element's tooltip delay alone (the footer's tip stands while paused).
    bool tick_tooltip(float dt);
    bool tooltip_pending() const;

    // ---- painting: the base and overlay layers, returns how many were published anew
    std::uint32_t paint(const ChromeView& view, PaintedLayer& base, PaintedLayer& overlay, ui_paint::FontSystem& fonts,
                        float footer_opacity);
    // The chrome tooltip box (appended to the layer; the caller resets and commits it), its text
    // in `text_colour`, the colour of the pills' captions.
    void paint_tooltip(const ChromeView& view, PaintedLayer& layer, ui_paint::FontSystem& fonts,
                       std::uint32_t text_colour);
    // A panel's pill over the ring as three records in label px at scale 1, for the renderer to
    // stand over the panel: the plate (`width` by the label's height), the caption in
    // `text_colour` clipped short of the close cell while the panels carry headers, and the close
    // cell (a square of the icon size), its fill shown while the label is hovered (`state` 1)
    // or pressed (2). Each is written into the record given for it (emptied by the caller's
    // pool), moving its generation on; a null one is left as it is.
    void pill_records(const std::array<Retained*, 3>& out, std::string_view text, float width,
                      const dashboard::ViewerMetrics& metrics, std::uint32_t text_colour, std::uint8_t state,
                      bool headers, ui_paint::FontSystem& fonts) const;

    // State the pointer and painting share; read by tests and the viewer.
    std::vector<RailEntry> rail_entries;
    std::optional<std::size_t> active_rail_entry;
    // Numbers kept against rail entries by their text; the application keeps none yet.
    std::map<std::string, std::uint32_t, std::less<>> rail_numbers;
    std::vector<MarketClock> market_clocks;
    std::optional<StatusLine> status_line;
    // Where the shown deck page's own header (the Studio's section tabs) ends in the bar, window
    // x; 0 without one. The clocks keep to its right.
    float page_header_end = 0.0f;
    std::optional<std::string> user_id;
    std::string user_name;
    std::optional<VisitInfo> visit;
    Footer footer;
    bool footer_measured = false;
    // The top bar's icon buttons (the window's menu, minimise, maximise, close), none by default.
    ui_core::Caption caption{{}};

    std::optional<std::size_t> hovered_rail_item;
    std::optional<std::size_t> pressed_chrome;
    std::optional<HoveredChrome> hovered_chrome;
    bool status_hovered = false, avatar_hovered = false, back_hovered = false;
    bool avatar_pressed = false, back_pressed = false, footer_pressed = false, caption_pressed = false;
    std::optional<std::size_t> hovered_clock;
    float tooltip_delay_s = 0.5f, tooltip_gap = 8.0f;
    struct BackButton {
        bool shown = false;
        Rect rect{};
    } back_button;
    AvatarSlot avatar_slot;
    // Photos delivered to the renderer, (avatar hash, pixels), and the hashes with at least one;
    // the stage keeps them from the application's deliveries and evictions.
    std::set<std::pair<std::uint64_t, std::uint32_t>> avatar_photos;
    std::set<std::uint64_t> avatar_marks;

    // Measured texts.
    float initials_width = -1.0f, status_width = -1.0f;
    struct ClockWidths {
        std::vector<float> long_labels, short_labels, times;
    };
    std::optional<ClockWidths> clock_widths;
    float clock_glyphs_size = 0.0f;  // the clock text size whose glyphs were laid out ahead
    struct CaptionCache {
        std::string caption;
        float size = 0.0f, width = 0.0f;
        // The title as fitted into `fitted_room` (none when nothing fits), kept while the room stays.
        std::optional<std::optional<std::string>> fitted;
        float fitted_room = 0.0f;
    };
    std::optional<CaptionCache> caption_cache;
    struct OriginCache {
        std::string line, initials, badge;
        std::uint8_t tone = 0;
        bool has_badge = false;
        float size = 0.0f, line_width = 0.0f, badge_width = 0.0f, initials_width = 0.0f;
        std::string owner_id;
    };
    std::optional<OriginCache> origin_cache;
    struct VisitCache {
        std::string text, initials;
        float size = 0.0f, banner_width = 0.0f, back_width = 0.0f, initials_width = 0.0f;
    };
    std::optional<VisitCache> visit_cache;
    std::map<std::string, float, std::less<>> rail_label_widths;
    struct TooltipCache {
        int kind = 0;
        std::size_t index = 0;
        std::string text;
        float width = 0.0f;
    };
    std::optional<TooltipCache> tooltip_cache;

    // Fills the text caches the layouts read (clock, caption, tooltip and status widths); painting
    // does it too, but a layout asked for before the paint needs it first.
    void measure(const ChromeView& view, ui_paint::FontSystem& fonts);

private:
    void paint_rail(const ChromeView& view, PaintedLayer& base);
    void paint_top_bar(const ChromeView& view, const TopBarLayout& layout, PaintedLayer& base, PaintedLayer& overlay,
                       ui_paint::FontSystem& fonts);
    Linear top_bar_colour(const ChromeView& view, bool* visiting) const;
    std::string tooltip_text(const HoveredChrome& hovered) const;

    std::uint64_t theme_index_ = 0;
    ui_paint::Theme palette_;
    ChromeColours colours_;
    std::shared_ptr<const ui_icons::IconSet> icons_;  // built once, shared by every viewer
    std::vector<std::pair<std::uint64_t, std::uint32_t>> content_requests_;
};

// The look every docked surface of a viewer gets from its palette and sizes: pop-out icon,
// stage, panel, accent wash and veil colours, paddings and the title's sizes.
docking::DockStyle dock_look(const ui_paint::Theme& palette, const dashboard::ViewerMetrics& metrics,
                             std::string_view popout_icon);

// FNV-1a of a user's avatar key (the user kind's word, then the id's bytes).
std::uint64_t user_avatar_hash(std::string_view user_id);
// Upper-cased first letters of the first two words; "?" with no word.
std::string initials_of(std::string_view name);

}  // namespace velmar::dashboard_view
