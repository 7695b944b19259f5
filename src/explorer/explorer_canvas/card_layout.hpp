#pragma once
// What the canvas shows, built from a layout request: every card measured (title, optional
// subtitle, icon column, padding, clamped width), put in a stable order, placed by the layered
// layout, marked as staying, entering or leaving, and joined by routed edges. A build never
// changes a layout someone else holds: it works on a copy and hands back two new ones, the one
// that animates the change and the one that is left when the transition is over.
//
//   LayoutResult result = build_layout(fonts, metrics, request, shown, horizontal, remeasure);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "explorer/explorer/ego_graph.hpp"
#include "explorer/explorer/metrics.hpp"
#include "explorer/explorer_canvas/routing.hpp"
#include "paint/ui_paint/label.hpp"

namespace velmar::explorer_canvas {

using explorer::ExplorerMetrics;
using explorer::KindId;
using explorer::LayoutRequest;

struct CardLabel {
    ui_paint::Label title;
    std::optional<ui_paint::Label> subtitle;
    KindId kind = 0;
    float width = 0;
    float height = 0;

    static CardLabel measure(ui_paint::FontSystem& fonts, const ExplorerMetrics& metrics,
                             const explorer::RequestNode& node);
};

enum class CardState : std::uint8_t { kStays = 0, kEnters = 1, kLeaves = 2 };

struct CanvasCard {
    std::string id;
    Point from;  // top-left corner before and after the transition
    Point to;
    CardState state = CardState::kStays;
    friend bool operator==(const CanvasCard&, const CanvasCard&) = default;
};

struct CanvasLayout {
    std::vector<CanvasCard> cards;  // paint order: leaving cards last
    std::vector<CanvasEdge> edges;
    std::vector<CanvasEdge> old_edges;  // of the replaced layout, faded out by the transition
    std::vector<std::string> order;     // ids across the layers: the next build's tie order
    std::unordered_map<std::string, std::shared_ptr<const CardLabel>> labels;
    std::shared_ptr<const LayoutRequest> request = std::make_shared<const LayoutRequest>();
};

struct Size {
    float width = 0;
    float height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct LayoutResult {
    std::shared_ptr<const CanvasLayout> shown;
    std::shared_ptr<const CanvasLayout> settled;
    Size content_size;
    bool unchanged = false;
};

// Layered spacing of the cards: node gap, node-to-dummy gap, dummy gap, minimum layer gap.
inline constexpr float kCardGap = 30, kCardDummyGap = 15, kDummyGap = 10, kLayerGap = 30;

LayoutResult build_layout(ui_paint::FontSystem& fonts, const ExplorerMetrics& metrics,
                          const std::shared_ptr<const LayoutRequest>& request, const CanvasLayout& previous,
                          bool horizontal, bool remeasure);

}  // namespace velmar::explorer_canvas
