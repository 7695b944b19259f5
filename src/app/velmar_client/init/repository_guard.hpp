#pragma once
// Start-up's repository rule: a capture is production data, so neither the capture folder nor a
// replay folder may lie inside the source tree the client was built from (or any repository)
// outside the folders set aside for such files. A folder that cannot be resolved is not judged.
//
//   if (auto refusal = judge_offline_folders(offline)) return std::unexpected(*refusal);
#include <optional>

#include "app/velmar_client/init/environment.hpp"

namespace velmar::velmar_client {

// The capture folder first, then the replay's; none when both may be used.
std::optional<Refusal> judge_offline_folders(const OfflineSwitches& offline);

}  // namespace velmar::velmar_client
