#pragma once
// The work the data-view tabs of one window's dashboards hold (every tab's `DvTab::queued_work`
// added), counted without a walk over every tab each time it is asked. Each panel keeps its tabs
// as last found and their sum. A panel's known tabs are summed again when it is awake (its tabs
// are served every pump) and when one of them noted itself, was served or landed a job; they are
// found again when one of them went, when its surface changed, and, once any dock or tab strip of
// the process took in or let go of a pane or a tab, for every panel so summed and every one whose
// dock changed. A held panel nobody touched costs a look at its surface. A held dashboard's tabs
// ask nothing and build nothing, so at scale a count costs the panels in view and what changed.
// Frame thread only.
//
//   WorkTally tally(work->watch());
//   each frame:  row.pending_work += tally.count(stage.panels());
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/velmar_client/dvtab/tab_work.hpp"

namespace velmar::dashboard_view {
struct Panel;
}

namespace velmar::velmar_client {

class WorkTally {
public:
    // No watch: every count walks every tab.
    explicit WorkTally(std::shared_ptr<TabWatch> watch) : watch_(std::move(watch)) {}

    // The work the panels' tabs hold now; the same panels (in their order) from one call to the next
    // are what makes it cheap.
    std::uint64_t count(std::span<const dashboard_view::Panel> panels);

private:
    // One panel's data-view tabs as last found.
    struct Counted {
        const void* surface = nullptr;
        std::uint64_t generation = 0;  // its dock's structure generation
        bool held = false;
        bool recount = false;  // a tab of it was touched
        bool refind = true;    // a tab of it went, or it was never found
        std::vector<const DvTab*> tabs;
        std::uint64_t sum = 0;
    };
    void find(std::size_t position, const dashboard_view::Panel& panel);

    std::shared_ptr<TabWatch> watch_;
    std::vector<Counted> panels_;  // by position
    std::unordered_map<const DvTab*, std::size_t> where_;  // a found tab's panel position
    std::unordered_set<const DvTab*> strangers_;  // touched, yet in none of these panels
    // The docks' place changes and the strips' item changes at the last count.
    std::array<std::uint64_t, 2> places_seen_{};
};

}  // namespace velmar::velmar_client
