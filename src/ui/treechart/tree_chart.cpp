#include "ui/treechart/tree_chart.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

namespace velmar::treechart {
namespace {

constexpr float kMinWidth = 60.0f;
constexpr float kMaxWidth = 360.0f;
constexpr float kTransitionSeconds = 0.36f;
constexpr float kHighlightSeconds = 0.3f;
constexpr float kEdgesGoneAt = 0.7f;  // eased value before which new edges have not appeared yet
constexpr float kDepartedAlpha = 0.02f;
constexpr double kDoublePressSeconds = 0.4;
constexpr double kDoublePressDistance = 4.0;
constexpr float kMinScale = 0.1f;
constexpr float kMaxScale = 1.0f;  // never drawn larger than natural size
constexpr float kFitMargin = 48.0f;
constexpr float kZoomStep = 1.1f;

float clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ChartText measure(TextMeasure& text, std::string content, float size, float line) {
    const float width = text.natural_width(content, size, line);
    return ChartText{std::move(content), size, line, width};
}

struct Snapshot {
    std::unordered_map<std::string, diagram::Point> positions;
    std::unordered_map<std::string, float> highlights;
};

}  // namespace

float ease(float t) { return t * t * (3.0f - 2.0f * t); }

diagram::Size node_size(const ChartNode& node, const ChartLook& look, bool show_properties) {
    float width = node.title.natural_width + (node.icon ? look.icon_size + look.inset / 2.0f : 0.0f) + 2.0f * look.inset;
    float height = look.title_line + 2.0f * look.inset;
    if (show_properties && !node.properties.empty()) {
        for (const ChartText& property : node.properties)
            width = std::max(width, property.natural_width + 2.0f * look.inset);
        height += look.inset / 2.0f + static_cast<float>(node.properties.size()) * look.property_line;
    }
    return diagram::Size{std::clamp(width, kMinWidth, kMaxWidth), height};
}

TreeChart::TreeChart(std::vector<NodeStyle> styles, Clock clock)
    : styles_(std::move(styles)), clock_(clock ? std::move(clock) : Clock(steady_seconds)) {}

void TreeChart::set_look(const ChartLook& look, TextMeasure& text) {
    if (look == look_) return;
    look_ = look;
    layout(text, false);
}

void TreeChart::set_spec(std::optional<TreeChartTemplate> spec, TextMeasure& text) {
    spec_ = std::move(spec);
    layout(text, true);
}

void TreeChart::set_show_properties(bool show, TextMeasure& text) {
    if (show == show_properties_) return;
    show_properties_ = show;
    layout(text, true);
}

void TreeChart::set_horizontal(bool horizontal, TextMeasure& text) {
    if (horizontal == horizontal_) return;
    horizontal_ = horizontal;
    layout(text, true);
}

void TreeChart::layout(TextMeasure& text, bool animate) {
    // 1. What is on screen now, so a new layout can start from it.
    const float eased = ease(transition_);
    Snapshot snapshot;
    for (const ChartNode& node : nodes_) {
        const NodeVisual visual = node_visual(node, eased);
        snapshot.positions[node.id] = diagram::Point{visual.x, visual.y};
        snapshot.highlights[node.id] = node.highlight;
    }
    std::vector<ChartNode> old_nodes = std::move(nodes_);
    nodes_.clear();
    std::vector<std::vector<diagram::Point>> fading_edges;
    if (transition_ == 1.0f || eased >= kEdgesGoneAt) fading_edges = std::move(edge_paths_);
    edge_paths_.clear();
    edge_ends_.clear();

    if (!spec_) {
        content_size_ = {};
        previous_positions_.clear();
        departing_nodes_.clear();
        departing_.clear();
        old_edge_paths_.clear();
        transition_ = 1.0f;
        return;
    }

    // 3. Nodes in pre-order, children in document order; an explicit stack keeps deep trees off
    // the call stack.
    diagram::LayoutInput input;
    std::vector<std::vector<std::size_t>> children_of;
    std::vector<std::pair<const TemplateNode*, std::size_t>> stack{{&spec_->tree, SIZE_MAX}};
    while (!stack.empty()) {
        const auto [source, parent] = stack.back();
        stack.pop_back();
        const std::size_t index = nodes_.size();
        if (parent != SIZE_MAX) children_of[parent].push_back(index);
        children_of.emplace_back();

        const NodeStyle style = style_for(styles_, source->type);
        ChartNode node;
        node.id = source->id;
        node.line = source->line;
        node.style_type = style.node_type;
        node.style_label = style.label;
        node.icon = style.icon;
        node.light_fill = style.light_fill;
        node.light_stroke = style.light_stroke;
        node.dark_fill = style.dark_fill;
        node.dark_stroke = style.dark_stroke;
        node.title = measure(text, source->name ? fmt::format("{} \u2014 {}", *source->name, style.label) : style.label,
                             look_.title_size, look_.title_line);
        for (const auto& [key, value] : source->properties)
            node.properties.push_back(
                measure(text, fmt::format("{}: {}", key, value), look_.property_size, look_.property_line));
        const diagram::Size size = node_size(node, look_, show_properties_);
        input.add_size(size.width, size.height);
        node.box = Box{0, 0, size.width, size.height};
        nodes_.push_back(std::move(node));
        for (auto child = source->children.rbegin(); child != source->children.rend(); ++child)
            stack.emplace_back(&*child, index);
    }
    for (std::size_t parent = 0; parent < children_of.size(); ++parent)
        for (const std::size_t child : children_of[parent]) {
            input.add_edge(parent, child);
            edge_ends_.emplace_back(parent, child);
        }

    diagram::LayoutSpacing spacing;
    spacing.swap_axes = horizontal_;
    diagram::LayoutOutput output = diagram::layered_layout(input, spacing);

    for (std::size_t index = 0; index < nodes_.size(); ++index) {
        ChartNode& node = nodes_[index];
        node.box.x = output.positions[index].x;
        node.box.y = output.positions[index].y;
        const auto carried = snapshot.highlights.find(node.id);
        node.highlight = clamp01(carried == snapshot.highlights.end() ? 0.0f : carried->second);
        node.highlight_rate = 1.0f;
        node.active = std::find(active_ids_.begin(), active_ids_.end(), node.id) != active_ids_.end();
    }
    for (diagram::LayoutPath& path : output.edges) edge_paths_.push_back(std::move(path.points));
    content_size_ = output.extent;

    // 7. Keep the user's view while everything still fits in it.
    if (view_size_.width > 0 && content_size_.width > 0) {
        const bool inside = pan_.x >= 0 && pan_.y >= 0 && pan_.x + scale_ * content_size_.width <= view_size_.width &&
                            pan_.y + scale_ * content_size_.height <= view_size_.height;
        if (!inside) fit_view();
    }

    const bool unchanged = old_nodes.size() == nodes_.size() &&
                           std::equal(old_nodes.begin(), old_nodes.end(), nodes_.begin(),
                                      [](const ChartNode& a, const ChartNode& b) { return a.id == b.id && a.box == b.box; });
    if (unchanged) return;

    if (animate && !snapshot.positions.empty()) {
        const bool was_moving = transition_ != 1.0f;
        const auto in_new = [&](const std::string& id) {
            return std::any_of(nodes_.begin(), nodes_.end(), [&](const ChartNode& node) { return node.id == id; });
        };
        std::vector<ChartNode> departing_nodes;
        std::vector<std::pair<std::size_t, float>> departing;
        if (was_moving) {
            for (const auto& [index, alpha] : departing_) {
                const float remaining = alpha * (1.0f - eased);
                if (remaining <= kDepartedAlpha || in_new(departing_nodes_[index].id)) continue;
                departing.emplace_back(departing_nodes.size(), remaining);
                departing_nodes.push_back(std::move(departing_nodes_[index]));
            }
        }
        for (ChartNode& old : old_nodes) {
            if (in_new(old.id)) continue;
            departing.emplace_back(departing_nodes.size(), 1.0f);
            departing_nodes.push_back(std::move(old));
        }
        previous_positions_.clear();
        for (auto& [id, position] : snapshot.positions) previous_positions_.emplace(id, position);
        departing_nodes_ = std::move(departing_nodes);
        departing_ = std::move(departing);
        old_edge_paths_ = std::move(fading_edges);
        transition_ = 0.0f;
        transition_speed_ = 1.0f;
    } else {
        transition_ = 1.0f;
        previous_positions_.clear();
        departing_nodes_.clear();
        departing_.clear();
        old_edge_paths_.clear();
    }
}

void TreeChart::set_active_nodes(std::vector<std::string> ids) {
    active_ids_ = std::move(ids);
    for (ChartNode& node : nodes_)
        node.active = std::find(active_ids_.begin(), active_ids_.end(), node.id) != active_ids_.end();
}

void TreeChart::fit_view() {
    if (!(content_size_.width > 0) || !(view_size_.width > 0)) return;
    const float fit = std::min((view_size_.width - kFitMargin) / content_size_.width,
                               (view_size_.height - kFitMargin) / content_size_.height);
    scale_ = std::clamp(fit, kMinScale, kMaxScale);
    pan_ = diagram::Point{(view_size_.width - scale_ * content_size_.width) / 2.0f,
                          (view_size_.height - scale_ * content_size_.height) / 2.0f};
}

bool TreeChart::animate(float dt) {
    const bool was_moving = transition_ != 1.0f;
    if (was_moving) {
        transition_ = std::min(1.0f, transition_ + dt / kTransitionSeconds / transition_speed_);
        if (transition_ == 1.0f) {
            previous_positions_.clear();
            departing_nodes_.clear();
            departing_.clear();
            old_edge_paths_.clear();
        }
    }
    bool halos_moving = false;
    for (ChartNode& node : nodes_) {
        const float target = node.active ? 1.0f : 0.0f;
        const float step = dt / kHighlightSeconds / node.highlight_rate;
        // A halo that arrives in this step still moved, so this frame needs painting.
        halos_moving = halos_moving || node.highlight != target;
        if (node.highlight < target) node.highlight = std::min(target, node.highlight + step);
        else if (node.highlight > target) node.highlight = std::max(target, node.highlight - step);
    }
    return was_moving || halos_moving;
}

NodeVisual TreeChart::node_visual(const ChartNode& node, float eased) const {
    NodeVisual visual{node.box.x, node.box.y, node.box.width, node.box.height, 1.0f,
                      selected_id_.has_value() && *selected_id_ == node.id};
    if (transition_ == 1.0f) return visual;
    if (const auto previous = previous_positions_.find(node.id); previous != previous_positions_.end()) {
        visual.x = previous->second.x + eased * (node.box.x - previous->second.x);
        visual.y = previous->second.y + eased * (node.box.y - previous->second.y);
    } else {
        visual.alpha = eased;
    }
    return visual;
}

std::optional<std::size_t> TreeChart::node_at(double x, double y) const {
    const double content_x = (x - pan_.x) / scale_, content_y = (y - pan_.y) / scale_;
    for (std::size_t index = nodes_.size(); index-- > 0;) {
        const Box& box = nodes_[index].box;
        if (content_x >= box.x && content_x <= box.x + box.width && content_y >= box.y && content_y <= box.y + box.height)
            return index;
    }
    return std::nullopt;
}

void TreeChart::pointer_down(double x, double y) {
    if (const auto hit = node_at(x, y)) {
        press_ = PressNode{nodes_[*hit].id};
        return;
    }
    const double now = clock_();
    const bool double_press = last_background_press_ && now - last_background_press_->time <= kDoublePressSeconds &&
                              std::fabs(x - last_background_press_->x) <= kDoublePressDistance &&
                              std::fabs(y - last_background_press_->y) <= kDoublePressDistance;
    last_background_press_ = BackgroundPress{now, x, y};
    if (double_press) {
        fit_view();
        press_ = PressIdle{};
    } else {
        press_ = PressPanning{pan_.x, pan_.y, x, y};
    }
}

void TreeChart::pointer_up(double x, double y) {
    if (const auto* pressed = std::get_if<PressNode>(&press_)) {
        const auto hit = node_at(x, y);
        if (hit && nodes_[*hit].id == pressed->id) {
            selected_id_ = pressed->id;
            activated_id_ = pressed->id;
        }
    }
    press_ = PressIdle{};
}

bool TreeChart::zoom_at(double x, double y, double delta) {
    const bool zoom_in = delta < 0;
    const float factor = zoom_in ? kZoomStep : 1.0f / kZoomStep;
    const float old_scale = scale_;
    const float new_scale = std::clamp(old_scale * factor, kMinScale, kMaxScale);
    if (new_scale == old_scale) return zoom_in;  // at a limit: the view stays exactly as it is
    const auto px = static_cast<float>(x), py = static_cast<float>(y);
    pan_ = diagram::Point{px - new_scale * (px - pan_.x) / old_scale, py - new_scale * (py - pan_.y) / old_scale};
    scale_ = new_scale;
    return zoom_in;
}

}  // namespace velmar::treechart
