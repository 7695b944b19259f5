#include "app/velmar_client/persist/directory_hosts.hpp"

#include "access/principals/directory.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/deck/pages.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/slots/service_slot.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "hub/hub_slot/core.hpp"
#include "dashboard/velmar_dashboard/service.hpp"

namespace velmar::velmar_client {

bool hand_directory_to_hosts(App& app, const principals::Directory* directory, std::uint64_t revision) {
    if (directory && team_of(app) && team_of(app)->arm() == FeedArm::kLive) {
        team_of(app)->adopt_directory(*directory);
        if (share_people_of(app)) {
            auto people = share_people_of(app)->write("live people");
            people->directory = *directory;
            ++people->generation;
        }
        if (auto* teams = dynamic_cast<TeamsWindow*>(satellite_content(app, kTeamsWindowSlot))) teams->set_directory(*directory);
    }
    // The live dashboard service names the owners of the dashboards it lists by the same people.
    if (directory && service_of(app))
        if (velmar_dashboard::DashboardService* dashboards = service_of(app)->live_dashboards())
            dashboards->set_directory(directory->entries());
    // The live hub names its authors and members, and judges which channels the user follows,
    // by the directory's people.
    if (directory && hub_of(app) && hub_of(app)->live())
        if (hub_slot::FedShell* fed = hub_of(app)->shell().fed.get())
            if (fed->session.set_users(std::vector<principals::User>(directory->entries().begin(), directory->entries().end())))
                ++fed->directories_adopted;
    // Every hosting of the hub (the deck's pages, the "hub.v1" tabs, the assistant panels) takes
    // it from the shell at its next refresh.
    // A revision already copied is not copied again.
    if (directory && hub_of(app) && hub_of(app)->shell().directory_copied_at != revision) {
        hub_slot::HubCore::publish_directory(hub_of(app)->shell(), *directory);
        hub_of(app)->shell().directory_copied_at = revision;
    }
    Deck* deck = root_deck(app);
    if (!deck) return false;
    bool changed = false;
    // Pages are numbered from 1; 0 is the dashboards.
    for (std::uint64_t index = 1; index <= deck->page_count(); ++index) {
        auto* hub = dynamic_cast<HubHost*>(&deck->page(index));
        if (!hub) continue;
        // The page repaints only when its core says so: let the core take the directory now.
        changed = hub->core().refresh() || changed;
    }
    return changed;
}

}  // namespace velmar::velmar_client
