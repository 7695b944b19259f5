/*
 * Copies and compares preview trees, reduces a saved layout to such a tree, and formats saved
 * times. A layout passes through preview_layout() into a row's preview state, and the painter gets
 * the tree back through preview_shape(). Copying and comparing follow both children of a split
 * without a null check, so a split must hold both.
 */
#include "dashboard/dashboard_browser/browser_row.hpp"

#include <chrono>

#include <fmt/format.h>

namespace velmar::dashboard_browser {

namespace dp = dashboard_persist;

PreviewNode::PreviewNode(std::uint8_t axis, float fraction, PreviewNode first, PreviewNode second)
    : item(Split{axis, fraction, std::make_unique<PreviewNode>(std::move(first)),
                 std::make_unique<PreviewNode>(std::move(second))}) {}

PreviewNode& PreviewNode::operator=(const PreviewNode& other) {
    // The clone is complete before the old tree is released, so a node can be assigned from one of
    // its own descendants.
    if (this != &other) *this = other.clone();
    return *this;
}

PreviewNode::~PreviewNode() = default;

PreviewNode PreviewNode::clone() const {
    if (const Split* node = split()) return {node->axis, node->fraction, node->first->clone(), node->second->clone()};
    return PreviewNode{std::get<Leaf>(item)};
}

bool operator==(const PreviewNode& a, const PreviewNode& b) {
    const PreviewNode::Split* left = a.split();
    const PreviewNode::Split* right = b.split();
    // A split never equals a leaf: with just one pointer null, the first two tests fail.
    if (!left || !right) return !left && !right && a.leaf()->tabs == b.leaf()->tabs;
    return left->axis == right->axis && left->fraction == right->fraction && *left->first == *right->first &&
           *left->second == *right->second;
}

PreviewNode preview_layout(const dp::Node& layout) {
    if (const dp::Split* split = layout.split())
        return {static_cast<std::uint8_t>(split->axis == dp::SplitAxis::kH ? 1 : 0), split->fraction,
                preview_layout(*split->a), preview_layout(*split->b)};
    const dp::Panel* panel = layout.panel();
    // A node with neither a split nor a panel becomes a leaf with 0 tabs.
    return PreviewNode{PreviewNode::Leaf{static_cast<std::uint32_t>(panel ? panel->tabs.size() : 0)}};
}

const PreviewNode* preview_shape(const PreviewState& state) {
    if (const auto* ready = std::get_if<PreviewReady>(&state)) return &ready->shape;
    if (const auto* shape = std::get_if<PreviewShape>(&state)) return &shape->shape;
    return nullptr;
}

std::string utc_minute_text(std::uint64_t ms) {
    using namespace std::chrono;
    // 90,060,000 ms gives day 1 and minute 1501 % 1440 = 61, so the text is "1970-01-02 01:01".
    const sys_days day{days{static_cast<days::rep>(ms / 86'400'000)}};
    const year_month_day date{day};
    const auto minute_of_day = (ms / 60'000) % 1'440;
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), minute_of_day / 60,
                       minute_of_day % 60);
}

std::string saved_time_text(std::uint64_t ms) { return ms == 0 ? std::string{} : utc_minute_text(ms); }

}  // namespace velmar::dashboard_browser
