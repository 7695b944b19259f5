#pragma once
// The explorer a host embeds to show an asset graph: the navigator at the left, the graph column
// (header with the selection and four buttons, the canvas, the legend of kinds, the collapsible
// Issues pane) and the inspector at the right, plus the popup menu, focus and selection with
// their history, and the queue of requests the host serves. Frame thread only; layout and tree
// jobs go to the host's pool.
//
//   Explorer explorer(config);
//   explorer.set_bounds(rect);  explorer.prepare_frame(fonts, theme);
//   while (auto request = explorer.take_request()) serve(*request);
//   explorer.paint(sink, theme);  explorer.paint_canvas(canvas_sink, theme);  explorer.paint_overlay(sink, theme);
//   explorer.adopt(std::move(prepared_view));
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "explorer/explorer/config.hpp"
#include "explorer/explorer/metrics.hpp"
#include "explorer/explorer/prepared_view.hpp"
#include "explorer/explorer_canvas/canvas.hpp"
#include "explorer/explorer_view/inspector.hpp"
#include "explorer/explorer_view/issue_list.hpp"
#include "explorer/explorer_view/navigator.hpp"
#include "ui/ui_core/menu.hpp"
#include "ui/ui_splits/split.hpp"
#include "ui/ui_splits/split_pane.hpp"

namespace velmar::explorer_view {

using ui_paint::Point;

struct GraphLoading {};
struct GraphFailed {
    std::string message;
};
struct GraphReady {};
using GraphState = std::variant<GraphLoading, GraphFailed, GraphReady>;

struct LeafAction {
    std::string id;
    std::string verb;
    friend bool operator==(const LeafAction&, const LeafAction&) = default;
};
struct FolderAction {
    std::string path;
    std::string verb;
    friend bool operator==(const FolderAction&, const FolderAction&) = default;
};
struct LoadPreview {
    std::optional<std::uint64_t> version;
    std::string id;
    std::uint64_t generation = 0;
    friend bool operator==(const LoadPreview&, const LoadPreview&) = default;
};
struct VersionChosen {
    std::string id;
    std::uint64_t version = 0;
    friend bool operator==(const VersionChosen&, const VersionChosen&) = default;
};
using ExplorerRequest = std::variant<LeafAction, FolderAction, LoadPreview, VersionChosen>;

struct AssetRowMenu {
    std::string id;
};
struct FolderRowMenu {
    std::string path;
};
struct VersionsMenu {};
using MenuContext = std::variant<AssetRowMenu, FolderRowMenu, VersionsMenu>;

inline constexpr std::string_view kLoadingStatus = "Loading the graph\xE2\x80\xA6";
inline constexpr std::string_view kLayoutFailed = "The graph layout could not be prepared.";
inline constexpr std::string_view kAdoptRefused = "the corpus was prepared under another kind table";

// Cursor kinds for the host: a divider between side-by-side panes, between stacked panes, else arrow.
enum class ExplorerCursor : std::uint8_t { kColumns = 0, kRows = 1, kArrow = 2 };

// "v:" and an unsigned decimal (a leading "+" allowed); anything else is not a version item.
std::optional<std::uint64_t> parse_version_item(std::string_view id);

// A colour in linear light (red, green, blue, alpha) as the painter takes it: each channel
// round(max(c, 0)^(1/2.2) x 255) clamped to 0..255, the alpha kept.
ui_paint::Rgba linear_to_packed(const std::array<double, 4>& rgba);

class Explorer {
public:
    explicit Explorer(explorer::ExplorerConfig config);

    void set_navigator_jobs(std::shared_ptr<ui_shell::WorkerPool> pool, std::optional<std::string> lane = std::nullopt) {
        navigator_.set_jobs(std::move(pool), std::move(lane));
    }
    void set_canvas_jobs(std::shared_ptr<ui_shell::WorkerPool> pool, std::optional<std::string> lane = std::nullopt) {
        canvas_.set_jobs(std::move(pool), std::move(lane));
    }
    void set_metrics(const ExplorerMetrics& metrics);
    void drop_label_caches();

    void set_bounds(const Rect& rect);
    void prepare_frame(ui_paint::FontSystem& fonts, const ui_paint::Theme& theme);
    void paint(ui_paint::PaintSink& sink) const { paint(sink, theme_); }
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    Rect canvas_rect() const;
    // Only while the graph is ready; the sink is clipped to canvas_rect() and moved by the camera.
    void paint_canvas(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    // The Markdown preview's text and where the host draws it.
    std::optional<std::pair<std::string, Rect>> preview_markdown() const;
    void paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    bool animate(float dt);

    // Data: adoption, focus, history, previews and versions; requests for the host.
    bool adopt(explorer::PreparedView prepared);
    void set_status(GraphState state);
    void focus(const std::string& id);
    bool back();
    bool forward();
    void refresh_preview();
    void apply_preview(const std::string& id, std::uint64_t generation, explorer::PreviewPayload answer);
    void apply_versions(const std::string& id, std::uint64_t generation, std::vector<VersionRow> versions);
    std::optional<ExplorerRequest> take_request();

    // Input, in explorer coordinates.
    void pointer_down(float x, float y, ui_paint::FontSystem& fonts);
    void pointer_up(float x, float y,
                    explorer_canvas::GraphCanvas::Clock::time_point now = explorer_canvas::GraphCanvas::Clock::now());
    void double_click(float x, float y);
    bool pointer_move(float x, float y, ui_paint::FontSystem& fonts);
    bool hover(float x, float y);
    void scroll(float x, float y, float dy);
    void text_input(std::u32string_view characters, ui_paint::FontSystem& fonts);
    void backspace(ui_paint::FontSystem& fonts);
    bool cancel(ui_paint::FontSystem& fonts);
    void pointer_cancel();
    ExplorerCursor cursor(float x, float y) const;

    const GraphState& graph() const noexcept { return graph_; }
    const std::optional<std::string>& status() const noexcept { return status_; }
    const std::optional<std::string>& focused() const noexcept { return focus_; }
    const std::optional<std::string>& selection() const noexcept { return selection_; }
    const std::vector<std::string>& back_stack() const noexcept { return back_; }
    const std::vector<std::string>& forward_stack() const noexcept { return forward_; }
    const std::optional<std::uint64_t>& viewed_version() const noexcept { return viewed_version_; }
    const explorer::ExplorerModel& model() const noexcept { return model_; }
    const explorer_canvas::GraphCanvas& canvas() const noexcept { return canvas_; }
    explorer_canvas::GraphCanvas& canvas() noexcept { return canvas_; }
    const Navigator& navigator() const noexcept { return navigator_; }
    // The blink's phase for the navigator's filter caret.
    void set_caret_visible(bool visible) noexcept { navigator_.set_caret_visible(visible); }
    const AssetInspector& inspector() const noexcept { return inspector_; }
    const ExplorerMetrics& metrics() const noexcept { return metrics_; }
    const ui_core::Menu& menu() const noexcept { return menu_; }
    ui_core::MenuMetrics menu_metrics() const;
    const std::optional<MenuContext>& menu_context() const noexcept { return menu_context_; }
    bool spine_only() const noexcept { return spine_only_; }
    bool issues_collapsed() const noexcept { return issues_pane_.collapsed(); }
    const std::vector<std::string>& header_texts() const noexcept { return header_texts_; }

private:
    struct HeaderButton {
        ui_paint::ButtonView view;
        std::string_view icon;
    };
    enum HeaderButtonIndex : std::uint8_t { kCaretRight = 0, kCaretDown = 1, kArrowLeft = 2, kArrowRight = 3 };
    struct Legend {
        std::vector<ui_paint::Label> labels;
        std::vector<float> widths;
        std::vector<Point> places;  // flowed chip corners
        std::size_t built_for = 0;
        Rect rect{};
        float height = 0;
    };

    void set_focus(const std::string& id, bool keep_selection);
    // Pops ids off `from` until one is in the model, pushes the focus on `to` and focuses it.
    bool step_history(std::vector<std::string>& from, std::vector<std::string>& to);
    void refocus();
    void inspect_selection();
    void request_preview(const std::string& id, std::optional<std::uint64_t> version);
    bool editable_selection() const;
    // An asset id focuses it; a spine toggle flips spine_only, shows it in the box and refocuses.
    void run_navigator_action(NavAction action);
    void choose_menu_item(const std::string& item);
    void open_menu(std::vector<ui_core::MenuItem> items, Point at, MenuContext context);
    void flow_legend();
    // The hover of every pane but the navigator; true when one changed or a divider press is held.
    bool hover_panes(float x, float y);
    bool in_canvas(float x, float y) const;

    explorer::ExplorerConfig config_;
    ExplorerMetrics metrics_;
    Navigator navigator_;
    explorer_canvas::GraphCanvas canvas_;
    AssetInspector inspector_;
    IssueList issue_list_;
    ui_core::Menu menu_;
    std::vector<ui_paint::Label> menu_labels_;
    std::optional<MenuContext> menu_context_;
    ui_core::MenuMetrics menu_geometry_{26, 8, 6, 180};
    explorer::ExplorerModel model_;
    GraphState graph_ = GraphLoading{};
    std::optional<std::string> status_ = std::string(kLoadingStatus);
    std::optional<ui_paint::Label> status_label_;
    std::optional<ui_paint::Label> spine_label_;
    std::array<HeaderButton, 4> header_buttons_{};
    std::vector<std::string> header_texts_;  // title, kind line, subtitle; empty when cleared
    std::vector<ui_paint::Label> header_labels_;
    bool header_pending_ = false;
    Legend legend_;
    // Under the graph header: canvas and legend above, the issue list below its "Issues" header.
    ui_splits::SplitPane issues_pane_;
    std::optional<std::string> focus_;
    std::optional<std::string> selection_;
    std::vector<std::string> back_;
    std::vector<std::string> forward_;
    std::deque<ExplorerRequest> requests_;
    std::optional<std::pair<std::string, std::uint64_t>> pending_;
    std::uint64_t preview_generation_ = 0;
    std::optional<std::string> versions_for_;
    std::optional<std::uint64_t> viewed_version_;
    ui_splits::Split outer_split_;
    ui_splits::Split inner_split_;
    Rect bounds_{}, graph_column_{}, header_rect_{}, first_pane_{}, issues_rect_{}, canvas_area_{};
    bool spine_only_ = false;
    bool dirty_ = false;
    bool dark_ = false;
    ui_paint::Theme theme_;  // of the last prepare_frame
    bool canvas_press_ = false;
};

}  // namespace velmar::explorer_view
