#include "dashboard/dashboard_browser/browser_row.hpp"

#include <chrono>

#include <fmt/format.h>

namespace velmar::dashboard_browser {

namespace dp = dashboard_persist;

namespace {

void append_shape(const dp::Node& node, std::vector<LayoutShape::Node>& out) {
    if (const dp::Split* split = node.split()) {
        out.push_back({.split = true, .axis = split->axis, .fraction = split->fraction});
        append_shape(*split->a, out);
        append_shape(*split->b, out);
        return;
    }
    const dp::Panel* panel = node.panel();
    out.push_back({.tabs = static_cast<std::uint32_t>(panel ? panel->tabs.size() : 0)});
}

}  // namespace

LayoutShape LayoutShape::of(const dp::Node& layout) {
    LayoutShape shape;
    append_shape(layout, shape.nodes);
    return shape;
}

const LayoutShape* preview_shape(const PreviewState& state) {
    if (const auto* ready = std::get_if<PreviewReady>(&state)) return &ready->shape;
    if (const auto* shape = std::get_if<PreviewShape>(&state)) return &shape->shape;
    return nullptr;
}

std::string utc_minute_text(std::uint64_t ms) {
    using namespace std::chrono;
    const sys_days day{days{static_cast<days::rep>(ms / 86'400'000)}};
    const year_month_day date{day};
    const auto minute_of_day = (ms / 60'000) % 1'440;
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), minute_of_day / 60,
                       minute_of_day % 60);
}

std::string saved_time_text(std::uint64_t ms) { return ms == 0 ? std::string{} : utc_minute_text(ms); }

}  // namespace velmar::dashboard_browser
