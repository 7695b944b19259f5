#pragma once
// The persistence host on the arm start-up chose: the live dashboard service over the signed-in
// session (recording a capture run when asked), a captured replay (plain, or with its data views
// served over loopback HTTP), or the mock corpus. The data views of the live and replay arms are
// served by the dashboard service slot's arm; the mock arm's by a mock data service of the drive.
//
//   PersistHostStart start = open_persist_host(app, read_offline_switches(), services, std::move(service));
//   if (start.data) drive.exchange_with(*start.data, start.in_process);
#include <memory>

#include "app/velmar_client/init/environment.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/slots/service_slot.hpp"

namespace velmar::velmar_dataview {
class DataServiceArm;
}

namespace velmar::velmar_client {

class App;

struct PersistHostStart {
    std::unique_ptr<PersistHost> host;  // none when the slot of the arm is missing (said why)
    velmar_dataview::DataServiceArm* data = nullptr;  // the slot's; none on the mock arm
    bool in_process = true;  // the data arm answers on the frame thread
};

// Where the host keeps its workspace records and local store: <local data>/VELMAR_<env>, or
// ".persist" without a local data folder.
std::filesystem::path local_store_folder(std::string_view environment);

// `offline`: the switches start-up accepted; `service`: the dashboard service slot of the chosen
// arm, which the host keeps (dropped with the host that could not be built).
PersistHostStart open_persist_host(App& app, const OfflineSwitches& offline, PersistServices services,
                                   ServiceSlotStart service);

}  // namespace velmar::velmar_client
