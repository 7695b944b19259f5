// The host's visits over the data-view tabs of a window's dashboards; every other kind of tab is
// passed by.
#include "app/velmar_client/dvtab/tab_service.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "dashboard/dashboard_view/viewer/panel.hpp"

namespace velmar::velmar_client {

std::uint64_t PersistHost::queued_work(std::span<const dashboard_view::Panel> panels) {
    std::uint64_t total = 0;
    for_each_dashboard_tab(panels, [&](const dashboard_view::Panel&, std::string_view, const DvTab& tab) {
        total += tab.queued_work();
    });
    return total;
}

}  // namespace velmar::velmar_client
