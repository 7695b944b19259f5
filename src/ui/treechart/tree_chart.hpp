#pragma once
// The tree chart's model: a template laid out as boxes and routed edges, with pan and zoom, node
// selection by click, soft halos on highlighted nodes, and animated changes (boxes glide, new boxes
// fade in, vanished ones fade out, edges cross-fade). Frame thread only. It paints in content
// coordinates through a `ChartCanvas` (`SinkCanvas` over a paint sink); the host maps them to the
// screen (a PainterSink with offset = pan and scale = scale).
//
//   TextMeasure text(fonts);  TreeChart chart(styles);
//   chart.set_spec(std::move(parsed), text);  chart.set_view_size(w, h);
//   each frame: if (chart.animate(dt)) repaint();  chart.paint(sink, theme, dark);
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/diagram/layout.hpp"
#include "ui/tree_template/node_style.hpp"
#include "ui/treechart/text_measure.hpp"
#include "ui/tree_template/tree_template.hpp"

namespace velmar::treechart {

// What the chart paints through, in content coordinates: the host maps them to the screen.
class ChartCanvas {
public:
    virtual ~ChartCanvas() = default;
    virtual void fill_rounded_rect(const ui_paint::Rect& rect, const ui_paint::Radii& radii, ChartColour colour) = 0;
    virtual void stroke_polyline(std::span<const ui_paint::Point> points, float line_width, const ui_paint::Rect& clip,
                                 ChartColour colour) = 0;
    virtual void draw_label(const ui_paint::Label& label, float x, float y, const ui_paint::Rect& clip,
                            ChartColour colour) = 0;
    virtual void draw_icon(std::string_view icon, const ui_paint::Rect& rect, const ui_paint::Rect& clip,
                           ChartColour colour) = 0;
};

// The canvas over a paint sink, which is how both hosts draw the chart.
class SinkCanvas final : public ChartCanvas {
public:
    explicit SinkCanvas(ui_paint::PaintSink& sink) : sink_(sink) {}
    void fill_rounded_rect(const ui_paint::Rect& rect, const ui_paint::Radii& radii, ChartColour colour) override;
    void stroke_polyline(std::span<const ui_paint::Point> points, float line_width, const ui_paint::Rect& clip,
                         ChartColour colour) override;
    void draw_label(const ui_paint::Label& label, float x, float y, const ui_paint::Rect& clip,
                    ChartColour colour) override;
    void draw_icon(std::string_view icon, const ui_paint::Rect& rect, const ui_paint::Rect& clip,
                   ChartColour colour) override;

private:
    ui_paint::PaintSink& sink_;
};

// The theme colours the chart paints with, converted to the chart's 8-bit form.
struct ChartPalette {
    ChartColour halo;
    ChartColour edge;
    ChartColour selection;
    std::uint32_t active_edge = 0;  // 0xAARRGGBB
    float corner_radius = 0.0f;

    // The theme names no chart roles of its own: halo and selection take the accent, edges the
    // border colour and highlighted edges the accent's colour word.
    static ChartPalette from_theme(const ui_paint::Theme& theme);
};

struct Box {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const Box&, const Box&) = default;
};

// Built by the layout only (labels need the text system), so it has no default state.
struct ChartNode {
    ui_paint::Label title;
    float title_width = 0.0f;  // natural width, measured at layout
    std::string id;
    std::uint32_t line = 1;
    std::string style_type;
    std::string style_label;
    std::optional<std::string> icon;
    ChartColour light_fill, light_stroke, dark_fill, dark_stroke;
    std::vector<ui_paint::Label> properties;
    std::vector<float> property_widths;  // natural widths, same order
    Box box;  // content coordinates
    float highlight = 0.0f;  // eased-in halo amount, 0..1
    float highlight_rate = 1.0f;
    bool active = false;
};

struct NodeVisual {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float alpha = 1.0f;
    bool selected = false;
};

struct Idle {};
struct NodePressed {
    std::string id;
};
struct Panning {
    float pan_x = 0.0f, pan_y = 0.0f;  // pan when the press began
    double pointer_x = 0.0, pointer_y = 0.0;
};
using PressState = std::variant<Idle, NodePressed, Panning>;

// Box size of one node: title (plus icon) and, when shown, its property lines; width 60..360.
diagram::Size node_size(const ChartNode& node, const ChartLook& look, bool show_properties);


class TreeChart {
public:
    using Clock = std::function<double()>;  // seconds; tests fix it

    explicit TreeChart(std::vector<NodeStyle> styles, Clock clock = {});

    void set_look(const ChartLook& look, TextMeasure& text);
    void set_spec(std::optional<TreeChartTemplate> spec, TextMeasure& text);
    void relayout(TextMeasure& text) { layout(text, false); }
    void set_show_properties(bool show, TextMeasure& text);
    void set_horizontal(bool horizontal, TextMeasure& text);
    void layout(TextMeasure& text, bool animate);

    void set_active_nodes(std::vector<std::string> ids);
    void clear_active_nodes() { set_active_nodes({}); }
    void set_view_size(float width, float height) { view_size_ = {width, height}; }
    void fit_view();

    bool animate(float dt);  // true while anything still moves
    void pointer_down(double x, double y);
    void pointer_up(double x, double y);
    bool zoom_at(double x, double y, double delta);  // true when zooming in

    NodeVisual node_visual(const ChartNode& node, float eased) const;

    // Halos, fading edges, departing nodes, then the nodes, in content coordinates.
    void paint(ChartCanvas& canvas, const ChartPalette& palette, bool dark) const;
    void paint(ui_paint::PaintSink& sink, const ChartPalette& palette, bool dark) const {
        SinkCanvas canvas(sink);
        paint(canvas, palette, dark);
    }
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, bool dark) const {
        paint(sink, ChartPalette::from_theme(theme), dark);
    }

    // Read by hosts and the painter.
    const std::vector<ChartNode>& nodes() const { return nodes_; }
    const std::vector<std::vector<diagram::Point>>& edge_paths() const { return edge_paths_; }
    const std::vector<std::pair<std::size_t, std::size_t>>& edge_ends() const { return edge_ends_; }
    const std::vector<std::vector<diagram::Point>>& old_edge_paths() const { return old_edge_paths_; }
    const std::vector<ChartNode>& departing_nodes() const { return departing_nodes_; }
    const std::vector<std::pair<std::size_t, float>>& departing() const { return departing_; }
    const std::optional<TreeChartTemplate>& spec() const { return spec_; }
    const PressState& press() const { return press_; }
    const std::optional<std::string>& selected_id() const { return selected_id_; }
    std::optional<std::string> take_activated_id() { return std::exchange(activated_id_, std::nullopt); }
    diagram::Size content_size() const { return content_size_; }
    diagram::Size view_size() const { return view_size_; }
    float transition() const { return transition_; }
    const ChartLook& look() const { return look_; }
    float scale() const { return scale_; }
    diagram::Point pan() const { return pan_; }
    void set_pan(diagram::Point pan) { pan_ = pan; }  // hosts drag the pan while `press` is Panning
    bool show_properties() const { return show_properties_; }
    bool horizontal() const { return horizontal_; }

private:
    struct BackgroundPress {
        double time;
        double x, y;
    };

    std::optional<std::size_t> node_at(double x, double y) const;
    void paint_node(ChartCanvas& canvas, const ChartNode& node, const NodeVisual& visual,
                    const ChartPalette& palette, bool dark) const;

    std::vector<NodeStyle> styles_;
    Clock clock_;
    std::vector<std::string> active_ids_;
    std::vector<ChartNode> nodes_;
    std::vector<std::vector<diagram::Point>> edge_paths_;
    std::vector<std::pair<std::size_t, std::size_t>> edge_ends_;
    std::vector<ChartNode> departing_nodes_;
    std::vector<std::pair<std::size_t, float>> departing_;
    std::vector<std::vector<diagram::Point>> old_edge_paths_;
    std::optional<TreeChartTemplate> spec_;
    std::optional<std::string> selected_id_;
    std::optional<std::string> activated_id_;
    PressState press_ = Idle{};
    std::optional<BackgroundPress> last_background_press_;
    std::map<std::string, diagram::Point, std::less<>> previous_positions_;
    diagram::Size content_size_;
    diagram::Size view_size_;
    float transition_ = 1.0f;
    float transition_speed_ = 1.0f;
    ChartLook look_;
    float scale_ = 1.0f;
    diagram::Point pan_;
    bool show_properties_ = false;
    bool horizontal_ = false;
};

}  // namespace velmar::treechart
