#pragma once
// The explorer's layout metrics at the client's text sizes, for the Studio and the windows that
// show an explorer of their own.
#include <cstdint>

#include "explorer/explorer/metrics.hpp"

namespace velmar::velmar_client {

// The explorer's layout metrics for a text size (0 S, 1 M, 2 L).
explorer::ExplorerMetrics studio_explorer_metrics(std::uint64_t text_size);

}  // namespace velmar::velmar_client
