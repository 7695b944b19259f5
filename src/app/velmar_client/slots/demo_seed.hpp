#pragma once
// The content the asset slot's mock arm starts from: every built-in asset but the tools, with its
// built-in document or a short mock body, and the orchestrator role with a history of three
// versions by the two demo people. Nothing of it is written to disk.
//
//   app.asset = std::make_unique<AssetSlot>(demo_seed_directory());
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/velmar_client/slots/asset_slot.hpp"

namespace velmar::explorer {
class ExplorerStore;
}

namespace velmar::velmar_client {

// The two invented people of the demo content; the second is signed in to the seeded store.
struct DemoPerson {
    std::string_view name, handle, email;
};
inline constexpr DemoPerson kDemoFirst{"Ines Valdaro", "ines.valdaro", ""};
inline constexpr DemoPerson kDemoSecond{"Teodor Brask", "teodor.brask", "teodor.brask@velmar.example"};

// 28 July 2026, 00:00 UTC: when the built-in assets were "created".
inline constexpr std::uint64_t kDemoSeedTime = 1785196800000;

std::unique_ptr<explorer::ExplorerStore> demo_seed_store(const ExplorerModel& model);
// The asset slot over the seeded store.
AssetSlot demo_seed_directory(SayFn say = {});

}  // namespace velmar::velmar_client
