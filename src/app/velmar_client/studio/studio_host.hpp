#pragma once
// The Studio's host: the deck page that holds the `Studio` record and gives it the window's
// operations (layout, paint, pointer, keys, animation). It builds the record at its first layout
// unless start-up built it first, hands every outcome of the current section's pane to that
// section's apply step, acts at every paint on the links other parts of the client queued (show
// an asset in Define, a feed in Wire) and runs the Define section's per-frame step. A host given
// no slots holds mock ones and pumps them itself. Frame thread only.
//
//   auto host = std::make_unique<StudioHost>(look, StudioServices{.pool = pool, .assets = assets});
//   deck.add_page(std::move(host));              // laid out, painted and fed input by the deck
//   for (StudioRequest& request : host->services().outbox->take()) ...;   // the App's pump
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/deck/deck_page.hpp"
#include "app/velmar_client/studio/studio.hpp"

namespace velmar::principals {
class Directory;
}

namespace velmar::velmar_client {

class StudioHost final : public DeckPage {
public:
    explicit StudioHost(LookSource look, StudioServices services = {});
    ~StudioHost() override;

    bool layout(float width, float height, const HeaderMetrics& header, FontSystem& fonts) override;
    bool header_hit(ui_paint::Point at) const override;
    float header_extent() const override;
    void paint(ui_paint::PaintSink& sink, const ui_paint::Rect& content, float scale, FontSystem& fonts) override;
    void paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Rect& content, float scale, FontSystem& fonts) override;
    void paint_popups(ui_paint::PaintSink& sink, const ui_paint::Rect& content, float scale, FontSystem& fonts) override;
    void press(ui_paint::Point at, FontSystem& fonts, std::uint32_t modifiers = 0) override;
    void secondary_press(ui_paint::Point at, FontSystem& fonts) override;
    bool pointer_move(ui_paint::Point at, FontSystem& fonts) override;
    void release(ui_paint::Point at, FontSystem& fonts) override;
    void cancel(FontSystem& fonts) override;
    bool leave(FontSystem& fonts) override;
    bool wheel(ui_paint::Point at, float delta, std::uint32_t modifiers, FontSystem& fonts) override;
    bool key(const platform::Event& event, FontSystem& fonts) override;
    bool takes_text() const override;
    bool tick(float dt) override;
    bool needs_paint() const override;
    bool wants_frame() const override { return animating_; }
    // 1 while the Define section's preparation is in flight, else 0.
    std::uint64_t job_word() const override { return built() && studio_->define().job_in_flight() ? 1 : 0; }
    std::uint8_t cursor_at(ui_paint::Point at) const override;
    void restyle(FontSystem& fonts) override;
    // The Data section's caret while its pane holds the keyboard: an owner that changes with each
    // edit or move of the focus, so that the frame loop's blink starts over lit.
    std::optional<std::uint64_t> caret_owner() const;
    void show_caret(bool visible);
    // Keys and presses the Data section's pane took while it held the keyboard.
    std::uint64_t data_input_count() const noexcept { return data_inputs_; }

    // Builds the Studio over the services (`Studio::build`) and lets its models answer their
    // first pump: at application start, or at the first layout of a Studio built alone. Binding
    // the shared text settings (`Studio::refresh`) is the caller's next step.
    void build(FontSystem& fonts);
    // A navigation row's click or a link: `Studio::switch_tab`, and the host's own pointer state
    // of the section left is dropped with it.
    void switch_tab(StudioSection section);

    // What the Studio is built over (the App's handles, or the host's own mock slots).
    const StudioServices& services() const noexcept { return services_; }
    // The Studio, once built (its sections shape text at construction).
    bool built() const noexcept { return studio_ != nullptr; }
    Studio& studio() { return *studio_; }
    const Studio& studio() const { return *studio_; }

private:
    void layout_section(FontSystem& fonts);
    void act_on_links(FontSystem& fonts);
    // The App's user directory and its revision, for the feeds pane's owners; none without one.
    std::pair<const principals::Directory*, std::uint64_t> wire_directory() const;
    void sync_wire_pane(FontSystem& fonts);
    void paint_tabs(ui_paint::PaintSink& sink) const;
    void paint_section(ui_paint::PaintSink& sink, const ui_paint::Rect& clip, float scale, FontSystem& fonts);
    void apply_run(std::vector<agents_pane::AgentsPaneAction> actions);
    void apply_data(std::vector<sql_pane::SqlPaneAction> actions);
    // Marks Run, Data and Wire dirty when their slots moved since the last paint.
    void follow_slots();
    bool section_key(const platform::Event& event, FontSystem& fonts);
    // Whether a press in the Define section at `at` is the second of a double click (the client's
    // rule: under 400 ms and 4 pixels of the last one); `counts` false for a press that only
    // closed a menu, which neither ends nor starts a pair.
    bool define_double_press(ui_paint::Point at, bool counts);
    void mark(bool changed = true) {
        if (changed && studio_) studio_->set_repaint();
    }

    LookSource look_;
    StudioServices services_;
    bool header_pressed_ = false;
    bool pointer_held_ = false;  // a press in the open section is under way
    std::optional<Click> define_click_;  // the last press in Define, for its double clicks
    bool animating_ = false;
    std::uint64_t data_inputs_ = 0;

    // The slots of a Studio built without the App's, pumped at its tick; declared before the
    // Studio that reads them.
    std::unique_ptr<AgentSlot> own_agent_;
    std::unique_ptr<DataSlot> own_data_;
    std::unique_ptr<WireSlot> own_wire_;
    std::unique_ptr<Studio> studio_;
};

}  // namespace velmar::velmar_client
