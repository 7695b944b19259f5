#pragma once
// The root viewer's panels as the persistence host sees them: each panel's docked layout read
// back as a live view, its layout signature as the revision, and gestures ended before a forced
// walk. The wrappers are rebuilt on every call, so a panel the viewer dropped is never reached.
// Frame thread only.
//
//   LiveStage live(viewer.stage(), fonts);
//   host.reconcile_all(live.stage(), true);
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/velmar_client/persist/stage.hpp"

namespace velmar::dashboard_view {
class Stage;
class DashSurface;
struct Panel;
}  // namespace velmar::dashboard_view
namespace velmar::platform {
class FontSystem;
}

namespace velmar::velmar_client {

// The layout a docked surface shows: splits and panes with every tab's title, ids and halves;
// none for an empty surface. With `cache` the tabs go through it under `owner_key`.
std::optional<dashboard_persist::LiveView> live_view_of(dashboard_view::DashSurface& surface,
                                                        std::uint64_t owner_key = 0, LiveCache* cache = nullptr);
// A popup, a captured tab or a carried pane on the panel's surface.
bool panel_in_gesture(const dashboard_view::Panel& panel);
// The revision a panel's surface reports: a docked surface's layout signature; none for another.
std::optional<std::uint64_t> panel_revision(const dashboard_view::Panel& panel);

// The stages of the other dashboard windows, in window order, each with its window's frame.
using SatelliteStages = std::function<std::vector<std::pair<dashboard_view::Stage*, WindowFrame>>()>;

class LiveStage {
public:
    LiveStage(dashboard_view::Stage& stage, platform::FontSystem& fonts) : stage_(stage), fonts_(fonts) {}
    ~LiveStage();
    // The viewer's panels now, in ring order, with the docked one named while it is shown flat;
    // `grid` is the root viewer's arrangement. The other windows' panels follow as satellites.
    const Stage& stage(bool grid);
    // Where the other dashboard windows' stages are read from; none: the root window's only.
    void set_satellites(SatelliteStages satellites) { satellites_ = std::move(satellites); }
    std::vector<std::pair<dashboard_view::Stage*, WindowFrame>> satellite_stages() const {
        return satellites_ ? satellites_() : std::vector<std::pair<dashboard_view::Stage*, WindowFrame>>{};
    }

private:
    dashboard_view::Stage& stage_;
    platform::FontSystem& fonts_;
    SatelliteStages satellites_;
    std::vector<std::unique_ptr<StagePanel>> panels_;
    Stage view_;
};

}  // namespace velmar::velmar_client
