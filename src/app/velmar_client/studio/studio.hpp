#pragma once
// The Studio: the deck section where the user works on the backend's assets, as one record of
// its four sections and its header. The header band holds the title and four section tabs
// ("Define", "Wire", "Run", "Data"); below it one section shows at a time: Define (the asset
// explorer), Wire (feeds and schedules), Run (agents) and Data (the SQL workspace). Define is
// current when the Studio is built. Wire, Run and Data show the App's wire, agent and data slots.
// The record is built once, bound to the App's text settings, and then owned by its host
// (`StudioHost`, studio_host.hpp), which lays it out, paints it and feeds it input. Frame thread only.
//
//   std::unique_ptr<Studio> studio = Studio::build(look, services, fonts);
//   studio->refresh(fonts);                      // the App's shared text settings, applied at once
//   studio->switch_tab(StudioSection::kWire);    // a navigation row's click
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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

namespace velmar::velmar_client {

struct DemoUsers;

class AgentSlot;
class DataSlot;
class WireSlot;

// Where a section's pane is told the pointer went when it left the section.
inline constexpr ui_paint::Point kPointerAway{-10000.0f, -10000.0f};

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

// The record of the Studio's sections and header, and the operations on it.
class Studio {
public:
    static constexpr float kTabHeight = 28.0f, kTabGap = 20.0f, kTabPadding = 48.0f;

    // Builds the sections (the explorer, the panes, the header's rows) on their own settings (M,
    // the first font) and starts the Define view's preparation. The services' slots must be set.
    static std::unique_ptr<Studio> build(LookSource look, StudioServices services, FontSystem& fonts);
    ~Studio();

    // Binds the shared text settings to the header and every section and applies them at once.
    void refresh(FontSystem& fonts);
    // Each section's restyle from the bound settings and the theme's darkness; true when the
    // section's dark flag changed. Every paint runs refresh_define and the current section's.
    bool refresh_run();
    bool refresh_data();
    bool refresh_wire(FontSystem& fonts);
    void refresh_define();
    void refresh_current(FontSystem& fonts);

    // Makes a section current, clearing the pointer state of the one left; the current one again
    // does nothing.
    void switch_tab(StudioSection section);
    // The size and header metrics the host laid the Studio out at, kept for the next layouts.
    void place(float width, float height, const HeaderMetrics& header);
    // The header: its title bar and the navigation rows, at the stored size.
    void layout(FontSystem& fonts);
    // The navigation rows alone: centred on the width less the right reserve, never over the title.
    void layout_rows();
    // Where the rows reach in the header band; what the host reports as the header's extent.
    float header_extent() const;
    bool header_hit(ui_paint::Point at) const;
    // The theme from the provider, read again at each paint.
    void derive_theme();

    // Define: a finished preparation into the explorer, the kind index, the asset slot's index and
    // the kept world; a view made with the editor that has gone since is prepared again. Drains
    // the explorer's open requests after.
    void adopt_prepared(PreparedDefineView prepared);
    // Define: the built-in catalogue prepared again (offline, the editor gone), every entry read-only.
    void prepare_catalogue();
    // Define: the world kept from the last live landing prepared again, with the editor off and
    // not kept anew.
    void prepare_kept_world();

    StudioSection current() const noexcept { return current_; }
    const std::vector<StudioTab>& tabs() const noexcept { return tabs_; }
    std::vector<StudioTab>& tabs() noexcept { return tabs_; }
    const StudioServices& services() const noexcept { return services_; }
    const ui_paint::Theme& theme() const noexcept { return theme_; }
    const PageFrame& frame() const noexcept { return frame_; }
    float width() const noexcept { return width_; }
    float height() const noexcept { return height_; }
    const HeaderMetrics& header() const noexcept { return header_; }
    float top() const noexcept { return header_.bar_height(); }
    // The current section's area, below the header.
    ui_paint::Rect section_rect() const noexcept;

    DefineSection& define() { return *define_; }
    const DefineSection& define() const { return *define_; }
    RunSection& run() { return *run_; }
    const RunSection& run() const { return *run_; }
    DataSection& data() { return *data_; }
    const DataSection& data() const { return *data_; }
    WireSection& wire() { return *wire_; }
    const WireSection& wire() const { return *wire_; }
    // Define's Markdown previews, drawn where the explorer says.
    explorer_view::InspectorDoc* preview_doc() noexcept { return doc_.get(); }
    // The agents pane's text jobs' font families, with a pool; none without one.
    JobFontFamilies* run_fonts() noexcept { return run_fonts_.get(); }

    // The repaint flag: set by what changes the Studio, cleared by the host after painting.
    bool repaint() const noexcept { return repaint_; }
    void set_repaint(bool on = true) noexcept { repaint_ = repaint_ || on; }
    void clear_repaint() noexcept { repaint_ = false; }

private:
    friend void assetsection_prepare(Studio& studio);

    Studio(LookSource look, StudioServices services);
    std::function<markdown::TextSettings()> shared_settings() const;
    // A preparation on the pool (its mailbox replaces the one in flight), inline without one.
    void submit_prepare(std::function<PreparedDefineView()> work);
    void prepare_world(explorer::ExplorerModel world, bool editor, bool keep);

    LookSource look_;
    StudioServices services_;
    ui_paint::Theme theme_;
    PageFrame frame_{"Studio"};
    HeaderMetrics header_{{40.0f, 28.0f, 16.0f, 22.0f, 0.0f}};  // until the host lays the Studio out
    float width_ = 0.0f, height_ = 0.0f;
    float title_width_ = 0.0f;
    std::vector<StudioTab> tabs_;
    StudioSection current_ = StudioSection::kDefine;
    bool repaint_ = true;

    std::unique_ptr<DefineSection> define_;
    std::unique_ptr<RunSection> run_;
    std::unique_ptr<DataSection> data_;
    std::unique_ptr<WireSection> wire_;
    std::shared_ptr<JobFontFamilies> run_fonts_;  // for the agents pane's text jobs, with a pool
    std::unique_ptr<explorer_view::InspectorDoc> doc_;
    std::optional<ui_paint::Linear> doc_background_;  // the previews restyle when the theme turns
    SectionLook header_look_;  // the header's and Define's
};

// The Define section's per-frame step, at the start of each paint of the Studio: a finished
// preparation, a landed world, a fetch failure, the editor flag, the asset slot's answers.
void assetsection_prepare(Studio& studio);
// Drains the explorer's open requests: after each adoption and after a press, key or release.
void assetsection_apply(Studio& studio);

}  // namespace velmar::velmar_client
