/*
 * Forwards dashboard operations to a shared service and passes each resulting job through filed(),
 * which raises the flag that awaits_pump() reports. The flag stays up until pump() hands control
 * to the service, and replies are collected separately through take_replies().
 */
#include "app/velmar_client/slots/dashboard_store_arm.hpp"

#include <algorithm>
#include <limits>

#include "dashboard/velmar_dashboard/service.hpp"

namespace velmar::velmar_client {

using dashboard_persist::JobId;

std::optional<std::string> LiveStoreArm::user_id() const {
    auto me = service_->me();
    if (!me) return std::nullopt;
    return std::move(me->first);
}

JobId LiveStoreArm::list() { return filed(service_->list()); }
JobId LiveStoreArm::load(std::string_view id, dashboard_persist::VersionRef version) {
    return filed(service_->load(id, version));
}
JobId LiveStoreArm::history(std::string_view id) { return filed(service_->history(id)); }
JobId LiveStoreArm::create(std::string_view name, std::string_view description, dashboard_persist::DefinitionDoc doc) {
    return filed(service_->create(name, description, std::move(doc)));
}
// Clamping comes before the cast: 3000000000 is sent as 2147483647, whereas a bare cast would make
// it negative.
JobId LiveStoreArm::save(std::string_view id, std::uint32_t base_version, dashboard_persist::DefinitionDoc doc) {
    // The backend numbers versions as signed 32-bit; no real dashboard reaches the limit.
    const auto base = static_cast<std::int32_t>(
        std::min<std::uint32_t>(base_version, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
    return filed(service_->save(id, base, std::move(doc)));
}
JobId LiveStoreArm::rename(std::string_view id, std::string_view name) { return filed(service_->rename(id, name)); }
JobId LiveStoreArm::describe(std::string_view id, std::string_view text) {
    return filed(service_->describe(id, text));
}
// The service takes a bool, so kOrganisation becomes true and every other visibility false.
JobId LiveStoreArm::set_visibility(std::string_view id, dashboard_persist::Visibility visibility) {
    return filed(service_->set_visibility(id, visibility == dashboard_persist::Visibility::kOrganisation));
}
JobId LiveStoreArm::delete_doc(std::string_view id) { return filed(service_->delete_doc(id)); }
void LiveStoreArm::pump(std::uint64_t) {
    // Cleared before the service pumps, so a job filed through this arm during that call leaves
    // the flag raised for another pump.
    filed_ = false;
    service_->pump();
}
std::optional<std::int64_t> LiveStoreArm::due_ms() const { return service_->machine().next_deadline(); }
std::vector<dashboard_persist::StoreReply> LiveStoreArm::take_replies() { return service_->take_store_replies(); }

}  // namespace velmar::velmar_client
