/*
 * Builds the printable form of a request id from its number.
 */
#include "dataview/velmar_dataview/arm/data_service.hpp"

#include <fmt/core.h>

namespace velmar::velmar_dataview {

std::string debug_text(RequestId id) { return fmt::format("RequestId({})", id.value); }

}  // namespace velmar::velmar_dataview
