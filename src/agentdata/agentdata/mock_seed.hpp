#pragma once
// The mock database's one schema: a small time-logging application described as a live schema
// listing would describe it, with deterministic generated rows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agentdata/agentdata/records.hpp"
#include "agentdata/agentdata/row.hpp"

namespace velmar::agentdata {

struct MockSeed {
    SchemaListing listing;
    std::string asset;
    std::string asset_id;
    RowMap rows;  // tables only; views are computed on read
    SchemaAccess level = SchemaAccess::kEditor;
};

namespace mock {

MockSeed seed();
// The rows of the view "report_month" computed from the current table rows; none for any other
// name or when a source table has no entry.
std::optional<std::vector<Row>> view_rows(const RowMap& rows, std::string_view relation);

}  // namespace mock
}  // namespace velmar::agentdata
