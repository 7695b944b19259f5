#pragma once
// A vertically scrolling list of items whose bodies measure and paint themselves: the hub
// transcript, previews, the markdown pane. Heights are measured lazily (what is visible at once,
// the rest nearest first under 2 ms a frame); the reading position stays put while heights
// change; the view follows its end while the user is there; items collapse with an eased reveal;
// the pointer hovers, presses links and items, and selects text across items for copying.
//
//   MarkdownView view(style);
//   view.push(MarkdownItem::make(7, "# Reply\n..."));
//   each frame: view.set_rect(rect);  if (view.advance(dt, fonts)) repaint();  view.paint(sink);
#include <algorithm>
#include <any>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "ui/markdown/paint_sink.hpp"
#include "ui/markdown/style.hpp"
#include "ui/markdown/transcript_body.hpp"
#include "ui/ui_lists/scroll.hpp"

namespace velmar::markdown {

class FontSystem;

struct MarkdownItem {
    std::optional<std::uint64_t> id;  // items without one are never found by id and report no click
    std::string text;
    std::string_view kind;  // chooses the body maker; a static name
    std::any payload;       // the owner's; dropped with the item
    bool collapsed = false;
    std::uint16_t paint_flags = 0;
    std::uint32_t extra = 0;
    std::unique_ptr<TranscriptBody> body;
    float reveal = 1.0f;  // collapse animation, 1 = expanded
    float reveal_time = 0.18f;
    float height = NAN;          // last measured; NaN until first measured
    float measured_width = NAN;  // NaN: a measurement is due
    bool caches_released = false;

    static MarkdownItem make(std::optional<std::uint64_t> id, std::string text, std::string_view kind = "md",
                             bool collapsed = false);
};

using BodyMaker = std::function<std::unique_ptr<TranscriptBody>(const MarkdownItem&, const StyleHandle&)>;

// What a finished press reports.
struct ViewClick {
    enum class Kind : std::uint8_t { kNone, kConsumed, kLink, kItem };
    Kind kind = Kind::kNone;
    std::string link;
    std::uint64_t item = 0;
    friend bool operator==(const ViewClick&, const ViewClick&) = default;
};

// A text position: an item and a byte offset into its selectable text.
struct TextPoint {
    std::size_t item = 0;
    std::size_t offset = 0;
    friend auto operator<=>(const TextPoint&, const TextPoint&) = default;
};

class MarkdownView {
public:
    static constexpr float kScrollbarWidth = 12.0f;
    static constexpr float kItemGap = 8.0f;

    explicit MarkdownView(StyleHandle style, const Clock& clock = system_clock_source());

    void set_rect(const Rect& rect);
    void set_theme(StyleHandle style);

    void insert(std::size_t index, MarkdownItem item, std::unique_ptr<TranscriptBody> body);
    void register_maker(std::string_view kind, BodyMaker maker);
    // The body of a kind with no maker of its own: a markdown body of the item's text, open.
    static std::unique_ptr<TranscriptBody> default_maker(const MarkdownItem& item, const StyleHandle& style);
    std::unique_ptr<TranscriptBody> make_body(const MarkdownItem& item) const;
    void push(MarkdownItem item);
    // Appends an item whose text is complete: its body is finished at once.
    void push_finished(MarkdownItem item);
    void replace_by_id(std::uint64_t id, MarkdownItem item, std::unique_ptr<TranscriptBody> body);
    void remake_by_id(std::uint64_t id, MarkdownItem item);
    void remove(std::uint64_t id);
    std::unique_ptr<TranscriptBody> replace_body(std::size_t index, std::unique_ptr<TranscriptBody> body);
    void append_text(std::uint64_t id, std::string_view text);
    std::optional<std::size_t> index_of(std::uint64_t id) const;
    bool is_collapsed(std::uint64_t id) const;
    void set_collapsed(std::uint64_t id, bool collapsed);
    // The owner's state word of an item (`extra`); 0 when absent. A change is told to the body
    // and the item is measured again.
    std::uint32_t item_state(std::uint64_t id) const;
    void set_item_state(std::uint64_t id, std::uint32_t state);
    // After a change of fonts: every body drops what it shaped and every item is measured again;
    // heights stay on screen until then.
    void reset_measurements();

    // Per frame. advance returns true while another frame is wanted.
    bool advance(float dt, const FontSystem& fonts);
    void paint(PaintSink& sink) const;
    bool scroll_by(float dy);  // true when the view is near its end

    // Pointer, in the same coordinates as the rectangle.
    bool pointer_pressed(float x, float y);  // true: consumed
    bool pointer_dragged(float x, float y);  // true while a selection drag is under way
    bool hover(float x, float y);            // true when something must be painted again
    ViewClick pointer_released();
    void cancel_pointer();
    bool has_selection() const;
    std::string selected_text() const;
    void drop_selection() noexcept { clear_selection(); }

    const std::vector<MarkdownItem>& items() const noexcept { return items_; }
    const std::vector<float>& tops() const noexcept { return tops_; }
    const ui_lists::Scroll& scroll() const noexcept { return scroll_; }
    ui_lists::Scroll& scroll() noexcept { return scroll_; }
    bool follow() const noexcept { return follow_; }
    void set_follow(bool follow) noexcept { follow_ = follow; }
    const Rect& rect() const noexcept { return rect_; }
    std::optional<std::size_t> hovered() const noexcept { return hovered_; }
    std::size_t queued() const noexcept { return measure_queue_.size(); }
    float content_width() const noexcept { return std::max(rect_.width - kScrollbarWidth, 1.0f); }
    float displayed_height(std::size_t index) const;

private:
    struct Hit {
        std::size_t item = 0;
        float x = 0.0f, y = 0.0f;  // item coordinates
    };
    std::pair<std::size_t, std::size_t> visible_range() const;
    void relayout();
    void measure(std::size_t index, const FontSystem& fonts);
    bool needs_measuring(std::size_t index) const;
    void mark_all();
    void rebuild_queue();
    void reset_interaction();
    void abandon_press();  // the pressed body hears a release outside it
    void clear_selection() noexcept { anchor_.reset(), focus_.reset(); }
    Rect track() const noexcept;
    std::optional<Hit> hit(float x, float y) const;
    std::optional<TextPoint> text_position(float x, float y) const;
    Hit local(std::size_t item, float x, float y) const;
    Rect geometry(std::size_t item) const;
    float one_line() const;
    void take_release(bool report, ViewClick& out);
    // A body's toggle flips the item's collapsed flag and its expanded bit (the low bit of the
    // owner's state word), and tells the body the new state.
    void toggle(MarkdownItem& item);

    const Clock& clock_;
    std::vector<MarkdownItem> items_;
    std::vector<float> tops_{0.0f};
    std::deque<std::size_t> measure_queue_;
    Rect rect_{0.0f, 0.0f, NAN, 0.0f};
    ui_lists::Scroll scroll_;
    ui_lists::Scrollbar scrollbar_;
    bool follow_ = true;
    StyleHandle style_;
    std::map<std::string, BodyMaker, std::less<>> makers_;
    ui_paint::Point pointer_{};
    std::optional<TextPoint> anchor_, focus_;
    bool selecting_ = false;
    ui_paint::Point press_point_{};
    bool dragged_ = false;
    std::optional<std::size_t> hovered_;
    std::optional<std::size_t> pressed_;
    std::optional<std::string> pressed_link_;
    std::optional<std::pair<std::uint64_t, ui_paint::Point>> click_;
};

}  // namespace velmar::markdown
