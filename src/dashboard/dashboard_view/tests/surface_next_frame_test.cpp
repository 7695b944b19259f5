// The soonest frame any pane of a docked surface asks for on a timer of its own: panes without
// such a time, and a time that is not a number beside one that is, take no part.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "dashboard/dashboard_view/surface/dash_surface.hpp"

namespace velmar::dashboard_view {
namespace {

class TimedPane : public docking::DockPanel {
public:
    explicit TimedPane(std::optional<float> in) : in_(in) {}
    std::optional<float> next_frame_in() const override { return in_; }

private:
    std::optional<float> in_;
};

TEST(SurfaceNextFrame, TheSoonestPaneTimeIsTheSurfaces) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<std::optional<float>> panes;
        std::optional<float> soonest;
    };
    const Case cases[] = {
        {{std::nullopt, std::nullopt}, std::nullopt},  // no pane keeps a time
        {{0.5f, std::nullopt, 0.25f}, 0.25f},
        {{kNaN, 0.75f}, 0.75f},  // a number wins over a value that is none
        {{1.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        DockSurface surface([](std::uint64_t, const docking::DockStyle&) { return std::make_unique<TimedPane>(std::nullopt); });
        surface.set_rect({0, 0, 800, 600});
        std::optional<PanelId> last;
        for (const std::optional<float>& in : c.panes)
            last = surface.insert(std::make_unique<TimedPane>(in), last, docking::Side::kRight);
        SCOPED_TRACE(testing::Message() << "panes=" << c.panes.size());
        ASSERT_EQ(surface.pane_ids().size(), c.panes.size());
        EXPECT_EQ(surface.next_frame_in(), c.soonest);
    }
}

}  // namespace
}  // namespace velmar::dashboard_view
