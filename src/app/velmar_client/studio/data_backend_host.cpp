/*
 * Builds the backend over a seeded mock and picks, for each call, the arm to forward to: the
 * shared live service when that is held, otherwise the owned mock.
 */
#include "app/velmar_client/studio/data_backend_host.hpp"

#include "agentdata/agentdata/mock/mock_seed.hpp"

namespace velmar::velmar_client {

DataBackendHost DataBackendHost::over_mock(const Clock& clock) {
    agentdata::MockSeed seed = agentdata::mock::seed();
    seed.level = agentdata::SchemaAccess::kOwner;
    return DataBackendHost(std::make_unique<data_seam::MockBackend>(std::move(seed), clock));
}

data_seam::MockBackend* DataBackendHost::mock() noexcept {
    auto* held = std::get_if<Mock>(&arm_);
    return held != nullptr ? held->get() : nullptr;
}

data_seam::DataBackend& DataBackendHost::arm() {
    if (auto* live = std::get_if<Live>(&arm_)) return **live;
    return *std::get<Mock>(arm_);
}

// Repeats the choice made in arm(), which is not const and so cannot be called here.
bool DataBackendHost::is_busy() const {
    if (const auto* live = std::get_if<Live>(&arm_)) return (*live)->is_busy();
    return std::get<Mock>(arm_)->is_busy();
}

}  // namespace velmar::velmar_client
