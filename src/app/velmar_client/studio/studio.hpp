#pragma once
// The Studio: the deck page where the user works on the backend's assets. Its header band holds
// the title and four section tabs ("Define", "Wire", "Run", "Data"); below it shows one section at
// a time: Define (the asset explorer), Wire (feeds and schedules), Run (agents) and Data (the SQL
// workspace). Define is open when the Studio is built. Wire, Run and Data show the App's wire,
// agent and data slots, which the App pumps; a Studio given no slots holds mock ones and pumps
// them itself. Input goes to the header's tabs or to the
// open section's pane; each pane's outcomes go through its section's apply step. At every paint
// the Studio acts on the links other parts of the client queued (show an asset in Define, a feed
// in Wire) and the Define section collects its preparation. Frame thread only.
//
//   auto studio = std::make_unique<StudioHost>(look, StudioServices{.pool = pool, .assets = assets});
//   deck.add_page(std::move(studio));             // laid out, painted and fed input by the deck
//   for (StudioRequest& request : studio->services().outbox->take()) ...;   // the App's pump
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/deck/page_frame.hpp"
#include "app/velmar_client/shared/clipboard.hpp"
#include "app/velmar_client/studio/define_section.hpp"
#include "app/velmar_client/studio/explorer_metrics.hpp"
#include "app/velmar_client/studio/sections.hpp"
#include "app/velmar_client/studio/studio_out.hpp"
#include "app/velmar_client/studio/studio_tabs.hpp"
#include "explorer/explorer_view/inspector_doc.hpp"

namespace velmar::ui_shell {
class WorkerPool;
}

namespace velmar::principals {
class Directory;
}

namespace velmar::velmar_client {

struct DemoUsers;

class AgentSlot;
class DataSlot;
class WireSlot;

enum class StudioSection : std::uint8_t { kDefine = 0, kWire = 1, kRun = 2, kData = 3 };

// What the Studio is built over; the offline arms by default.
struct StudioServices {
    std::shared_ptr<ui_shell::WorkerPool> pool;  // none: every preparation runs inline
    StudioOutbox outbox = std::make_shared<StudioOut>();
    StudioLinkQueue links = std::make_shared<StudioLinks>();
    std::shared_ptr<DefineAssets> assets;                        // none: the built-in catalogue only
    SlotSource<AgentSlot> agents;  // the App's agent slot; the Studio's own mock one when absent
    SlotSource<DataSlot> data;  // the App's data slot; the Studio's own mock one when absent
    SlotSource<WireSlot> wire;  // the App's wire slot; the Studio's own mock one when absent
    ClipboardPut clipboard;                                         // the system clipboard by default
    std::function<std::uint64_t()> now_ms;                          // wall clock by default
    std::function<void(std::string_view)> say;                      // standard error by default
    std::function<std::uint64_t()> text_size;                       // 0 S, 1 M, 2 L; M when absent
    std::function<std::uint64_t()> text_font;                       // a row of the font choices; 0 when absent
    // The App's shared text settings, which `refresh` binds; made of text_size and text_font when absent.
    std::function<markdown::TextSettings()> text_settings;
    std::function<const DemoUsers*()> people;  // the App's user directory, for the feeds' owners; none: no owners
};

// The frame's generic families, for font systems that pool jobs make: kept in step at every
// restyle, read by a job when it makes its font system.
struct JobFontFamilies {
    void follow(const ui_paint::FontSystem& fonts);
    void install(ui_paint::FontSystem& fonts) const;

private:
    mutable std::mutex lock_;
    std::string sans_, mono_;
};

class StudioHost final : public DeckPage {
public:
    static constexpr float kTabHeight = 28.0f, kTabGap = 20.0f, kTabPadding = 48.0f;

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
    std::uint64_t job_word() const override { return built() && define_->job_in_flight() ? 1 : 0; }
    std::uint8_t cursor_at(ui_paint::Point at) const override;
    void restyle(FontSystem& fonts) override;
    // The Data section's caret while its pane holds the keyboard: an owner that changes with each
    // edit or move of the focus, so that the frame loop's blink starts over lit.
    std::optional<std::uint64_t> caret_owner() const;
    void show_caret(bool visible);
    // Keys and presses the Data section's pane took while it held the keyboard.
    std::uint64_t data_input_count() const noexcept { return data_inputs_; }

    // Builds the sections (the explorer, the panes, the header's tabs) and starts the Define
    // view's preparation: at application start, or at the first layout of a Studio built alone.
    void build(FontSystem& fonts);
    // Binds the shared text settings to the header and every section and applies them at once.
    void refresh(FontSystem& fonts);
    // Each section's restyle from the bound settings and the theme's darkness; true when the
    // section's dark flag changed. Every paint runs refresh_define and the current section's.
    bool refresh_run();
    bool refresh_data();
    bool refresh_wire(FontSystem& fonts);
    void refresh_define();

    // Makes a section current; the current one again does nothing.
    void switch_tab(StudioSection section);
    StudioSection current() const noexcept { return current_; }
    const std::vector<StudioTab>& tabs() const noexcept { return tabs_; }
    const StudioServices& services() const noexcept { return services_; }

    // The sections, once the first layout built them (they shape text at construction).
    bool built() const noexcept { return define_ != nullptr; }
    DefineSection& define() { return *define_; }
    RunSection& run() { return *run_; }
    DataSection& data() { return *data_; }
    WireSection& wire() { return *wire_; }

private:
    void layout_header(FontSystem& fonts);
    void layout_section(FontSystem& fonts);
    ui_paint::Rect section_rect() const noexcept;
    float top() const noexcept { return header_.bar_height(); }
    void act_on_links(FontSystem& fonts);
    std::function<markdown::TextSettings()> shared_settings() const;
    // The current section's refresher.
    void refresh_current(FontSystem& fonts);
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
    // rule: within 399 ms and 4 pixels of the last one); `counts` false for a press that only
    // closed a menu, which neither ends nor starts a pair.
    bool define_double_press(ui_paint::Point at, bool counts);

    LookSource look_;
    StudioServices services_;
    ui_paint::Theme theme_;
    PageFrame frame_{"Studio"};
    HeaderMetrics header_{{40.0f, 28.0f, 16.0f, 22.0f, 0.0f}};  // until the host lays the Studio out
    float width_ = 0.0f, height_ = 0.0f;
    float title_width_ = 0.0f;
    std::vector<StudioTab> tabs_;
    StudioSection current_ = StudioSection::kDefine;
    bool header_pressed_ = false;
    bool pointer_held_ = false;  // a press in the open section is under way
    std::optional<Click> define_click_;  // the last press in Define, for its double clicks
    bool dirty_ = true;
    bool animating_ = false;
    std::uint64_t data_inputs_ = 0;
    std::optional<std::uint64_t> look_changes_;  // the look generation last painted with

    // The slots of a Studio built without the App's, pumped at its tick; declared before the
    // sections that read them.
    std::unique_ptr<AgentSlot> own_agent_;
    std::unique_ptr<DataSlot> own_data_;
    std::unique_ptr<WireSlot> own_wire_;
    std::unique_ptr<DefineSection> define_;
    std::unique_ptr<RunSection> run_;
    std::unique_ptr<DataSection> data_;
    std::unique_ptr<WireSection> wire_;
    std::shared_ptr<JobFontFamilies> run_fonts_;  // for the agents pane's text jobs, with a pool
    // Define's Markdown previews, drawn where the explorer says; restyled when the theme turns.
    std::unique_ptr<explorer_view::InspectorDoc> doc_;
    std::optional<ui_paint::Linear> doc_background_;
    SectionLook header_look_;  // the header's and Define's
};

}  // namespace velmar::velmar_client
