/*
 * Builds the next canvas layout from a request and the layout before it. Labels are reused or
 * measured, cards already known keep their order, and the layered layout places them before edges
 * are routed between the resulting rectangles. Most lists are indexed by request node; the
 * layout's own slots follow the sorted order and are mapped back through an index table. Comparing
 * new cards and edges with the old ones tells whether anything moved, and the settled layout is
 * derived last from the finished working copy.
 */
#include "explorer/explorer_canvas/card_layout.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/panic.hpp"
#include "ui/diagram/layout.hpp"

namespace velmar::explorer_canvas {

namespace {

// A label is reusable while the node's title, subtitle and kind are the ones it was made from. A
// missing subtitle equals an empty one, because measure() creates no subtitle label for an empty
// string.
bool label_matches(const CardLabel& label, const explorer::RequestNode& node) {
    const std::string_view subtitle = label.subtitle ? std::string_view(label.subtitle->text()) : std::string_view();
    return label.title.text() == node.title && subtitle == node.subtitle && label.kind == node.kind;
}

// Dash pieces are left out because they are cut from the points of a dashed edge: equal points and
// flags give equal dashes. The same edges in another order count as different.
bool same_edges(const std::vector<CanvasEdge>& a, const std::vector<CanvasEdge>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); ++at) {
        if (a[at].dashed != b[at].dashed || a[at].from != b[at].from || a[at].to != b[at].to ||
            a[at].points != b[at].points)
            return false;
    }
    return true;
}

}  // namespace

// Natural widths decide the card's width first; only then can the texts be fitted into what
// padding and icon column leave. With a title size of 13, a subtitle size of 11 and a padding of
// 8, the height is 13 + 16 + 4 = 33, or 33 + 6 + 11 = 50 with a subtitle.
CardLabel CardLabel::measure(ui_paint::FontSystem& fonts, const ExplorerMetrics& metrics,
                             const explorer::RequestNode& node) {
    const float padding = metrics.card_padding;
    const float icon_column = metrics.icon_size + 6.0f;
    CardLabel card{ui_paint::Label(node.title, metrics.card_title_size, metrics.card_title_size + 4.0f, fonts),
                   std::nullopt, node.kind, 0, 0};
    if (!node.subtitle.empty())
        card.subtitle.emplace(node.subtitle, metrics.card_subtitle_size, metrics.card_subtitle_size + 3.0f, fonts);
    const float subtitle_width = card.subtitle ? card.subtitle->natural_width(fonts) : 0.0f;
    const float content = std::max(card.title.natural_width(fonts) + icon_column, subtitle_width) + 2.0f * padding;
    card.width = std::ceil(std::min(std::max(content, metrics.card_min_width), metrics.card_max_width));
    card.title.max_width = card.width - 2.0f * padding - icon_column;
    card.title.fit(fonts);
    if (card.subtitle) {
        card.subtitle->max_width = card.width - 2.0f * padding;
        card.subtitle->fit(fonts);
    }
    float height = metrics.card_title_size + 2.0f * padding + 4.0f;
    if (card.subtitle) height += 6.0f + metrics.card_subtitle_size;
    card.height = std::ceil(height);
    return card;
}

LayoutResult build_layout(ui_paint::FontSystem& fonts, const ExplorerMetrics& metrics,
                          const std::shared_ptr<const LayoutRequest>& request, const CanvasLayout& previous,
                          bool horizontal, bool remeasure) {
    // The working copy: labels stay shared, lists are the build's own.
    auto working = std::make_shared<CanvasLayout>(previous);
    if (remeasure) working->labels.clear();
    // Cards that were already leaving are dropped, so a build that interrupts a transition does
    // not make them leave a second time.
    std::erase_if(working->cards, [](const CanvasCard& card) { return card.state == CardState::kLeaves; });
    working->old_edges.clear();
    const std::vector<explorer::RequestNode>& nodes = request->nodes;

    for (const explorer::RequestNode& node : nodes) {
        auto found = working->labels.find(node.id);
        if (found != working->labels.end() && label_matches(*found->second, node)) continue;
        // This replaces the pointer in the copied map only; the label object itself may be shared
        // with the previous layout and is const.
        working->labels.insert_or_assign(node.id,
                                         std::make_shared<const CardLabel>(CardLabel::measure(fonts, metrics, node)));
    }

    // The keys are views into the ids of working->cards, so that list must stay as it is until the
    // last lookup below.
    std::unordered_map<std::string_view, Point> previous_at;
    for (const CanvasCard& card : working->cards) previous_at.emplace(card.id, card.to);

    // Cards shown before keep their order across the layers; new ones follow in request order.
    std::unordered_map<std::string_view, std::size_t> rank;
    for (std::size_t at = 0; at < working->order.size(); ++at) rank.emplace(working->order[at], at);
    std::vector<std::size_t> card_order(nodes.size());
    std::iota(card_order.begin(), card_order.end(), std::size_t{0});
    if (!rank.empty()) {
        // Known cards sort by their old rank and go before new ones; two new cards compare equal
        // and the stable sort leaves them in request order. With an old order of f, a, b, the
        // request f, c, b is laid out as f, b, c.
        std::stable_sort(card_order.begin(), card_order.end(), [&](std::size_t a, std::size_t b) {
            auto ra = rank.find(nodes[a].id), rb = rank.find(nodes[b].id);
            if (ra != rank.end() && rb != rank.end()) return ra->second < rb->second;
            return ra != rank.end() && rb == rank.end();
        });
    }

    constexpr std::uint64_t kUnplaced = ~std::uint64_t{0};
    diagram::LayoutInput input;
    std::vector<std::uint64_t> layout_index(nodes.size(), kUnplaced);
    std::vector<const CardLabel*> card_labels(nodes.size(), nullptr);
    for (std::size_t node = 0; node < nodes.size(); ++node) {
        card_labels[node] = working->labels.at(nodes[node].id).get();
    }
    // Slots are handed out in sorted order while edges and positions are looked up by request
    // node, so layout_index must be filled before either is used.
    for (std::size_t node : card_order)
        layout_index[node] = input.add_size(card_labels[node]->width, card_labels[node]->height);
    for (const explorer::RequestEdge& edge : request->edges) {
        // Self edges and edges to nodes outside the request are skipped here by the same test that
        // routing uses, so every drawn edge also took part in the placement.
        if (edge.from == edge.to || edge.from >= nodes.size() || edge.to >= nodes.size()) continue;
        if (edge.dashed) {
            input.add_marked_edge(layout_index[edge.from], layout_index[edge.to]);
        } else {
            input.add_edge(layout_index[edge.from], layout_index[edge.to]);
        }
    }
    const diagram::LayoutOutput placed =
        diagram::layered_layout(input, diagram::LayoutSpacing{kCardGap, kCardDummyGap, kDummyGap, kLayerGap, horizontal});

    std::vector<CanvasCard> cards;
    cards.reserve(nodes.size() + working->cards.size());
    std::vector<Rect> rects;
    std::vector<std::string> ids;
    rects.reserve(nodes.size());
    ids.reserve(nodes.size());
    std::unordered_map<std::string_view, bool> requested;
    for (std::size_t node = 0; node < nodes.size(); ++node) {
        VELMAR_ASSERT(layout_index[node] != kUnplaced, "every card was added in `order`");
        const diagram::Point at = placed.positions[layout_index[node]];
        const Point to{at.x, at.y};
        CanvasCard card{nodes[node].id, to, to, CardState::kEnters};
        if (auto was = previous_at.find(nodes[node].id); was != previous_at.end()) {
            card.from = was->second;
            card.state = CardState::kStays;
        }
        cards.push_back(std::move(card));
        rects.push_back(Rect{to.x, to.y, card_labels[node]->width, card_labels[node]->height});
        ids.push_back(nodes[node].id);
        requested.emplace(nodes[node].id, true);
    }
    // Leaving cards hold their last position and follow the requested ones. They get no rectangle,
    // so ids and rects stay parallel to the request's nodes and edge indices remain valid for
    // routing.
    for (const CanvasCard& card : working->cards) {
        if (!requested.contains(card.id)) cards.push_back(CanvasCard{card.id, card.to, card.to, CardState::kLeaves});
    }
    std::vector<CanvasEdge> edges = route_edges(request->edges, ids, rects, horizontal);

    // An entering card fails the state test and a leaving one does too, so this holds only when
    // the same cards sit at the same places with the same edges.
    const bool unchanged =
        cards.size() == working->cards.size() &&
        std::all_of(cards.begin(), cards.end(),
                    [](const CanvasCard& card) { return card.state == CardState::kStays && card.from == card.to; }) &&
        same_edges(edges, working->edges);

    if (unchanged) {
        working->cards = std::move(cards);
        working->edges = std::move(edges);
    } else {
        working->old_edges = std::move(working->edges);
        working->edges = std::move(edges);
        working->cards = std::move(cards);
        std::vector<std::pair<float, std::size_t>> across;
        across.reserve(nodes.size());
        for (std::size_t node = 0; node < nodes.size(); ++node)
            across.emplace_back(horizontal ? rects[node].y : rects[node].x, node);
        std::stable_sort(across.begin(), across.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The order is read back from the placed coordinates across the layers, y when horizontal
        // and x otherwise, so the next build starts from what the layout chose. The views in rank
        // end here.
        working->order.clear();
        for (const auto& [coordinate, node] : across) working->order.push_back(nodes[node].id);
    }
    working->request = request;

    auto settled = std::make_shared<CanvasLayout>();
    settled->edges = working->edges;
    settled->order = working->order;
    settled->request = request;
    // Only requested nodes hand on their label. The working copy can still hold labels of leaving
    // cards, which are shown until the transition ends.
    for (const explorer::RequestNode& node : nodes) settled->labels.emplace(node.id, working->labels.at(node.id));
    for (const CanvasCard& card : working->cards) {
        if (card.state == CardState::kLeaves) continue;
        settled->cards.push_back(CanvasCard{card.id, card.to, card.to, CardState::kStays});
    }
    return LayoutResult{std::move(working), std::move(settled), Size{placed.extent.width, placed.extent.height},
                        unchanged};
}

}  // namespace velmar::explorer_canvas
