#pragma once
// The agents area of the Run section: the user's agents as a folder tree on the left; for the
// selected agent its overview, its behaviour tree under "Agent State" with the running node
// marked, and the Events, Memory and Properties sections; notices along the bottom. It holds no
// connection: the host copies the workspace in once a frame and applies the actions it hands back.
//
//   pane.sync(workspace, fonts);
//   pane.layout(rect);
//   pane.view(fonts, scale);
//   pane.paint(sink, theme);
//   pane.paint_chart(chart_sink, theme);       // the chart pass; chart_sink scaled by chart_scale()
//   pane.paint_overlays(sink, theme, fonts);   // menu, prompt and tooltip, above everything
//   if (auto action = pane.pointer_press(at, fonts)) host.apply(*action);
//   for (auto& action : pane.pointer_release(at, fonts)) host.apply(action);
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "agents/agent/list_entries.hpp"
#include "agents/agent/workspace.hpp"
#include "agents/agents_pane/confirm.hpp"
#include "agents/agents_pane/icon_button.hpp"
#include "agents/agents_pane/text_layout.hpp"
#include "agents/agents_pane/text_prepare.hpp"
#include "agents/agents_pane/trees.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/table/paint/table_palette.hpp"
#include "ui/table/table.hpp"
#include "ui/treechart/tree_chart.hpp"
#include "ui/ui_core/menu.hpp"
#include "ui/ui_core/tooltip.hpp"
#include "ui/ui_edit/text_field.hpp"
#include "ui/ui_frames/frame_paint.hpp"
#include "ui/ui_frames/prompt.hpp"
#include "ui/ui_splits/segmented.hpp"
#include "ui/ui_splits/split.hpp"

namespace velmar::agents_pane {

using ui_paint::Point;
using ui_paint::Rect;

// The pane's sizes, M0 to M34; M7 is a font weight.
struct DensityMetrics {
    std::array<float, 35> m{};
    static DensityMetrics middle();
    // The host's text sizes: 0 small, 1 middle, 2 large; anything above 2 is large.
    static DensityMetrics for_size(std::uint64_t size);
    float operator[](std::size_t slot) const noexcept { return m[slot]; }
    friend bool operator==(const DensityMetrics&, const DensityMetrics&) = default;
};

// An icon button in the "Agent State" header; acts on release over itself.
struct ChartToggle {
    std::string_view icon;
    std::string_view tooltip;
    bool active = false, hovered = false, pressed = false, shown = true, enabled = true;
    Rect rect{};
};

enum class PaneSection : std::uint8_t { kEvents = 0, kMemory = 1, kProperties = 2 };

struct AgentsPaneAction {
    struct Select {
        std::optional<std::string> session_id;
    };
    struct Pause {
        std::string session_id;
    };
    struct Resume {
        std::string session_id;
    };
    struct Restart {
        std::string session_id;
    };
    struct Delete {
        std::string session_id;
    };
    struct Review {
        std::string session_id;
    };
    struct RefreshMemory {};
    struct DismissNotice {
        std::size_t index = 0;
    };
    struct HostCommand {
        std::string text;
    };
    std::variant<Select, Pause, Resume, Restart, Delete, Review, RefreshMemory, DismissNotice, HostCommand> value;
};

// What the context menu needs of an agent.
struct AgentRecord {
    std::string session_id;
    std::string display_name;
    std::optional<std::string> source_agent_name;
    bool paused = false;
    bool has_source = false;
    bool may_delete = false;
    bool may_operate = false;
};

// A restart or delete waiting for the user's answer to its prompt.
struct PendingConfirm {
    enum class Kind : std::uint8_t { kRestart = 0, kDelete = 1 };
    Kind kind = Kind::kDelete;
    std::string session_id;
    std::string display_name;
    bool operator==(const PendingConfirm&) const = default;
};

// An entry the host adds to the agent menu ("share" / "Share…" in the studio).
struct HostEntry {
    std::string key;
    std::string label;
    bool operator==(const HostEntry&) const = default;
};

enum class MenuContext : std::uint8_t { kNone = 0, kAgent = 1, kMemory = 2 };

// The agent menu for `record` (none: the agent is unknown, every command disabled), then the
// host's entries.
std::vector<ui_core::MenuItem> agent_menu_items(const AgentRecord* record, const std::vector<HostEntry>& host);

// The chart's sizes at a density.
treechart::ChartLook chart_look(const DensityMetrics& m);

// "HH:MM:SS" of the day for a time in milliseconds since the epoch (UTC).
std::string time_of_day(std::uint64_t millis);

class AgentsPane {
public:
    explicit AgentsPane(std::vector<treechart::NodeStyle> styles = {});
    // With text preparation attached, the shared texts leave on the pool's retirement thread.
    ~AgentsPane();
    AgentsPane(AgentsPane&&) = default;
    AgentsPane& operator=(AgentsPane&&) = default;

    void set_density(const DensityMetrics& metrics);
    // The colours of JSON memory values (the theme's eight colour words); the light theme's at first.
    void set_memory_palette(const MemoryPalette& palette);
    // From now on the overview and memory texts are shaped on the pool, with fonts made by
    // `make_fonts` (the same faces in the same order as the frame's), and adopted when ready.
    void attach_text_prep(std::shared_ptr<ui_shell::WorkerPool> pool, FontFactory make_fonts);
    // What the texts shown now were, or would be, prepared for.
    TextPrepKey text_prep_key() const noexcept;
    // "Preparing text…" or "Text preparation failed." while the texts are not ready; nothing inline.
    std::optional<std::string_view> text_placeholder() const noexcept;
    const DensityMetrics& density() const noexcept { return metrics_; }

    // Copies what changed in the workspace; an unchanged workspace costs one comparison.
    void sync(const agent::AgentWorkspace& workspace, ui_paint::FontSystem& fonts);
    void layout(const Rect& rect);
    // Builds the labels and text layouts of this frame.
    void view(ui_paint::FontSystem& fonts, float scale);
    // The same with the theme the next paint uses; without it the trees take the last painted one.
    void view(ui_paint::FontSystem& fonts, float scale, const ui_paint::Theme& theme);
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    // The chart in its own coordinates: `sink` must scale by `chart_scale()`; see chart_offset().
    void paint_chart(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    Rect chart_clip() const noexcept { return ui_paint::snap_rect(chart_rect_, scale_); }
    float chart_scale() const noexcept { return chart_.scale(); }
    // A pane point in the chart's view coordinates.
    Point chart_point(Point at) const noexcept { return {at.x - chart_inner_.x, at.y - chart_inner_.y}; }

    // Menu, prompt and tooltip, drawn after the chart pass.
    void paint_overlays(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts);

    std::optional<AgentsPaneAction> pointer_press(Point at, ui_paint::FontSystem& fonts);
    // Opens the agent menu (selecting the agent under the pointer) or the memory menu.
    std::optional<AgentsPaneAction> secondary_press(Point at, ui_paint::FontSystem& fonts);
    std::vector<AgentsPaneAction> pointer_release(Point at, ui_paint::FontSystem& fonts);
    bool pointer_move(Point at, ui_paint::FontSystem& fonts);
    bool scroll(Point at, float delta);  // delta in wheel notches, positive away from the user
    // Escape, Enter, Backspace or typed text; true when the pane used it.
    bool handle_key(std::string_view key_or_text, bool is_text, ui_paint::FontSystem& fonts);
    // Typed text has a place: the open prompt's field, or the events' filter.
    bool takes_text() const;
    // (changed, tooltip waiting)
    std::pair<bool, bool> advance(float dt);
    // Whether the host should draw another frame: something moved, input or a tooltip waits, the
    // pane is dirty, or prepared text waits to be adopted.
    bool needs_repaint() const;

    void set_host_entries(std::vector<HostEntry> entries);
    // Wraps the message to the prompt's width and opens it.
    void open_prompt(ui_frames::PromptSpec spec, ui_paint::FontSystem& fonts);
    // Fonts or UI scale changed: drops every shaped text; the next view() rebuilds them.
    void restyle(ui_paint::FontSystem& fonts);
    // The pointer left the pane: true when a hover that showed went away.
    bool clear_pointer_state();
    // 0 horizontal resize, 1 vertical resize, 2 default.
    std::uint8_t cursor_kind_at(Point at) const;

    // What the pane shows, for the host and tests.
    const std::optional<std::string>& selected_agent() const noexcept { return selected_; }
    PaneSection section() const noexcept { return section_; }
    // Where the sections' selector shows a section's segment.
    Rect section_segment(PaneSection section) const noexcept {
        return selector_.segment_rect(static_cast<std::size_t>(section));
    }
    const std::optional<std::string>& chart_placeholder() const noexcept { return placeholder_; }
    const std::vector<std::string>& highlighted_names() const noexcept { return highlighted_; }
    const std::string& memory_caption() const noexcept { return memory_caption_; }
    std::optional<std::size_t> memory_pick() const noexcept { return memory_pick_; }
    const std::string& connection_subtitle() const noexcept { return subtitle_; }
    // The agent list and the memory tree; their states hold the selected row and closed folders.
    const table::Table& agent_list() const noexcept { return agent_table_; }
    const table::Table& memory_tree() const noexcept { return memory_table_; }
    const TreeRows* agent_rows() const noexcept { return agent_rows_.get(); }
    const std::vector<AgentRecord>& records() const noexcept { return records_; }
    std::uint64_t overview_generation() const noexcept { return overview_generation_; }
    std::uint64_t memory_generation() const noexcept { return memory_generation_; }
    std::uint64_t events_generation() const noexcept { return events_generation_; }
    std::uint64_t list_generation() const noexcept { return list_generation_; }
    std::uint64_t chart_generation() const noexcept { return chart_generation_; }
    const treechart::TreeChart& chart() const noexcept { return chart_; }
    const std::array<ChartToggle, 3>& chart_toggles() const noexcept { return toggles_; }
    const std::vector<std::size_t>& visible_events() const noexcept { return visible_events_; }
    const agent::EventFilter& event_filter() const noexcept { return filter_; }
    bool follows_tail() const noexcept { return follow_tail_; }
    const ui_paint::Label* empty_text() const noexcept { return labels_.empty ? &*labels_.empty : nullptr; }
    Rect event_list_rect() const noexcept { return event_list_; }
    Rect system_events_box() const noexcept { return system_box_; }
    Rect event_filter_rect() const noexcept { return filter_rect_; }
    Rect notice_button() const noexcept { return notice_button_; }
    Rect memory_tree_rect() const noexcept { return splits_[3].first_rect(); }
    float overview_content_height() const noexcept { return overview_content_; }
    const PreparedOverview* overview() const noexcept { return overview_.get(); }
    const TextBlock* memory_text() const noexcept { return memory_text_.get(); }
    float overview_fade() const noexcept { return fades_[kOverviewArea]; }
    float event_list_fade() const noexcept { return fades_[kEventArea]; }
    float event_scroll() const noexcept { return events_scroll_; }
    bool follows_event_tail() const noexcept { return follow_tail_; }
    std::optional<std::size_t> hovered_event_row() const noexcept { return event_hover_; }
    Rect overview_rect() const noexcept { return overview_content_rect_; }
    float overview_scroll() const noexcept { return overview_scroll_; }
    const ui_core::Menu& menu() const noexcept { return menu_; }
    MenuContext menu_context() const noexcept { return menu_context_; }
    Rect menu_item_rect(std::size_t index) const { return menu_.item_rect(index, menu_metrics(), rect_); }
    const ui_frames::Prompt& prompt() const noexcept { return prompt_; }
    // The prompt's window and buttons where the pane lays them out.
    ui_frames::PromptLayout prompt_layout() const { return prompt_.layout(rect_); }
    const std::optional<PendingConfirm>& pending_confirm() const noexcept { return pending_; }
    const ui_core::Tooltip& tooltip() const noexcept { return tooltip_; }
    std::uint64_t layout_generation() const noexcept { return layout_generation_; }

private:
    struct ParameterRow {
        ui_paint::Label name;
        ui_paint::Label value;
    };
    struct Labels {
        std::optional<ui_paint::Label> agents, subtitle, filter_text, system_events, chart_title, section_title, overview_placeholder,
            chart_placeholder, memory_caption, empty, notice;
    };

    // Swaps the texts the jobs read for empty ones and frees the old ones off the frame thread.
    void retire_shared_inputs();
    void sync_selection(const agent::AgentWorkspace& workspace);
    void sync_template(const agent::AgentWorkspace& workspace, ui_paint::FontSystem& fonts);
    void sync_node_path(const agent::AgentWorkspace& workspace);
    void sync_memory(const agent::AgentWorkspace& workspace);
    void view_overview(ui_paint::FontSystem& fonts);
    void view_prepared_text(ui_paint::FontSystem& fonts);
    TextPrepMetrics text_prep_metrics() const noexcept;
    void view_memory_text(ui_paint::FontSystem& fonts);
    void view_properties(ui_paint::FontSystem& fonts);
    // The trees' looks, sizes and rows' ops for this frame.
    void view_trees(ui_paint::FontSystem& fonts);
    // The agent row under the point: its session id, or none over a folder or no row.
    std::optional<std::string> agent_at(Point at);
    std::optional<AgentsPaneAction> press_agent_list(Point at);
    void press_memory_tree(Point at);
    void paint_overview(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    void paint_text_placeholder(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, Point at) const;
    void paint_agent_list(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    void paint_section(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    void paint_memory(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    void paint_properties(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    void paint_events(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    void apply_event_filter();
    // The filter's editing state; made at the first frame or key that needs fonts.
    ui_edit::TextField& filter_field(ui_paint::FontSystem& fonts);
    void filter_edited();
    ui_core::MenuMetrics menu_metrics() const noexcept;
    const AgentRecord* selected_record() const noexcept;
    void run_menu_command(std::string_view id, std::vector<AgentsPaneAction>& actions, ui_paint::FontSystem& fonts);
    void take_prompt_outcome(std::vector<AgentsPaneAction>* actions);
    void update_tooltip();
    void view_overlays(ui_paint::FontSystem& fonts);
    void view_events(ui_paint::FontSystem& fonts);
    void layout_events();
    float events_max_scroll() const noexcept;
    bool hover_event_row(Point at);  // whether the lit row changed
    // A thumb along the lane at the area's right edge; nothing when everything fits.
    enum ScrollArea : std::size_t { kOverviewArea = 0, kMemoryArea = 1, kPropertiesArea = 2, kEventArea = 3 };
    void paint_scrollbar(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& area, float offset,
                         float content, ScrollArea which) const;
    // The area's rectangle, scroll offset and content height, as shown now (absent when hidden).
    struct ScrollView {
        Rect area{};
        float* offset = nullptr;
        float content = 0.0f;
    };
    std::optional<ScrollView> scroll_view(ScrollArea which);
    // The lane at the area's right edge that the thumb runs in.
    Rect scroll_track(const Rect& area) const noexcept;
    bool press_scrollbar(Point at);
    bool drag_scrollbar(Point at);
    TreeLook tree_look(const ui_paint::Theme& theme) const;
    static table::TablePalette tree_palette(const ui_paint::Theme& theme);
    // Both trees' pointer, press and drag forgotten; true when a hovered row showed.
    bool clear_tree_pointers();

    DensityMetrics metrics_ = DensityMetrics::middle();
    float scale_ = 1.0f;
    bool dirty_ = true, relayout_ = true, input_seen_ = false;
    // Room the subtitle, the latest notice and the chart placeholder were shortened to last frame.
    std::array<float, 3> elided_widths_{-1.0f, -1.0f, -1.0f};
    bool repaint_ = true;  // decided by advance(), read by the host between frames
    std::uint64_t layout_generation_ = 0;  // bumped when fonts, scale or sizes change

    // Sync bookkeeping.
    bool synced_ = false;
    agent::WorkspaceCounters seen_{};

    // Agent list.
    std::vector<agent::AgentListEntry> entries_;
    std::vector<AgentRecord> records_;
    std::shared_ptr<TreeRows> agent_rows_ = agent_tree({});
    table::Table agent_table_;
    std::uint64_t list_generation_ = 0;
    std::optional<std::string> selected_;

    // Overview and properties.
    std::shared_ptr<const std::string> title_ = std::make_shared<const std::string>();
    std::shared_ptr<const std::string> description_ = std::make_shared<const std::string>();
    std::shared_ptr<const std::vector<agent::SectionSource>> sources_ =
        std::make_shared<const std::vector<agent::SectionSource>>();
    std::shared_ptr<const PreparedOverview> overview_;  // absent while it is being prepared
    float overview_width_ = -1.0f;                     // fitted to inline; negative: nothing fitted
    float overview_scroll_ = 0.0f, overview_content_ = 0.0f;
    std::uint64_t overview_generation_ = 0;
    std::vector<std::pair<std::string, std::string>> parameters_;
    // The rows of the visible window by index, kept while they stay in it; refitted when the
    // area's width changes.
    std::map<std::size_t, ParameterRow> parameter_rows_;
    float parameter_width_ = -1.0f;  // the area width the cached rows were fitted to
    float properties_scroll_ = 0.0f;

    // Behaviour tree.
    treechart::TreeChart chart_;
    std::optional<std::string> placeholder_;
    std::shared_ptr<const treechart::TreeChartTemplate> template_;
    std::vector<std::string> highlighted_;
    std::uint64_t chart_generation_ = 0, highlight_generation_ = 0;
    bool chart_needs_layout_ = false;
    bool chart_fit_pending_ = false;
    std::array<ChartToggle, 3> toggles_{{{"arrows-out-line-vertical", "Vertical layout", true},
                                         {"arrows-out-line-horizontal", "Horizontal layout", false},
                                         {"sliders-horizontal", "Show properties", true}}};
    ui_paint::FontSystem* chart_fonts_ = nullptr;
    // Scrollbars show while their area is hovered and fade out after.
    std::array<float, 4> fades_{};
    std::array<bool, 4> area_hovered_{};
    struct ScrollDrag {
        ScrollArea area = kOverviewArea;
        float grab = 0.0f;  // pointer below the thumb's top at the press
    };
    std::optional<ScrollDrag> scroll_drag_;  // the chart relayouts on a toggle  // fitted once the chart's view size is known

    // Memory.
    std::shared_ptr<const std::vector<agent::MemoryEntry>> memory_ =
        std::make_shared<const std::vector<agent::MemoryEntry>>();
    std::shared_ptr<TreeRows> memory_rows_ = memory_tree_model({});
    table::Table memory_table_;
    std::optional<std::size_t> memory_pick_;
    std::shared_ptr<const TextBlock> memory_text_;
    std::optional<std::size_t> memory_text_for_;
    // The picked entry's lines and measured words: a new width re-breaks them without shaping anew.
    std::optional<TextParagraph> memory_paragraph_;
    RowWindow memory_window_{};  // the rows of the inline memory text that are shaped
    float memory_text_width_ = -1.0f, memory_scroll_ = 0.0f;
    MemoryPalette memory_palette_ = ui_paint::Theme::light().words;
    std::uint64_t memory_text_palette_ = 0;
    std::string memory_caption_;
    std::uint64_t memory_generation_ = 0;

    // Events, notices, connection.
    std::vector<agent::AgentEvent> events_;
    std::uint64_t events_generation_ = 0;
    agent::EventFilter filter_;
    std::vector<std::size_t> visible_events_;
    float events_scroll_ = 0.0f;
    bool follow_tail_ = true;
    bool system_pressed_ = false;
    std::optional<ui_edit::TextField> filter_field_;
    bool filter_selecting_ = false;  // a press in the filter drags its selection until the release
    bool system_hovered_ = false;
    bool notice_pressed_ = false;
    bool notice_hovered_ = false;
    Rect filter_rect_{}, system_box_{}, system_block_{}, event_list_{};
    std::vector<std::string> notices_;
    std::string subtitle_;

    PaneSection section_ = PaneSection::kMemory;
    ui_splits::Segmented selector_{3};
    std::array<ui_splits::Split, 4> splits_{};  // list/details, overview/rest, chart/sections, memory

    // Geometry of the last layout.
    Rect rect_{}, notice_{}, notice_button_{}, list_side_{}, list_rect_{}, overview_side_{}, overview_content_rect_{},
        chart_side_{}, chart_rect_{}, chart_inner_{}, sections_side_{}, section_panel_{}, content_{}, memory_text_rect_{},
        caption_at_{};
    bool caption_fits_ = false;

    // The theme the trees were prepared with; paint() notes the one it draws with, and a change
    // asks for another frame so the trees follow.
    mutable ui_paint::Theme tree_theme_ = ui_paint::Theme::light();
    mutable bool tree_theme_changed_ = false;
    std::optional<TreeLook> tree_look_;
    // Rows the sync selected, revealed once the trees have their size.
    std::optional<std::string> agent_reveal_, memory_reveal_;
    bool list_pressed_ = false, memory_pressed_ = false;  // the tree that took the press gets its release
    struct EventRow {
        ui_paint::Label kind, time, detail;
        std::size_t row = 0;  // in the visible list
    };
    std::vector<EventRow> event_rows_;
    std::pair<std::size_t, std::size_t> event_window_{0, 0};
    float event_row_width_ = -1.0f;
    bool event_rows_valid_ = false;
    std::optional<std::size_t> event_hover_;  // the visible row under the pointer
    Labels labels_;

    // Off-thread text preparation, when the host attached it.
    std::optional<TextPrepService> prep_;
    std::optional<ui_paint::Label> preparing_label_, prep_failed_label_;
    std::optional<TextPrepKey> inline_for_;  // a prepared result needed the frame's own fonts

    // Context menu, confirmation prompt and tooltip.
    ui_core::Menu menu_;
    MenuContext menu_context_ = MenuContext::kNone;
    std::vector<HostEntry> host_entries_;
    std::vector<ui_paint::Label> menu_labels_;
    ui_frames::Prompt prompt_;
    std::optional<ui_frames::PromptTexts> prompt_texts_;
    std::optional<PendingConfirm> pending_;
    ui_core::Tooltip tooltip_;
    std::optional<ui_paint::Label> tooltip_label_;
    std::string tooltip_label_text_;
};

}  // namespace velmar::agents_pane
