#pragma once
// Re-projecting shared tree rows off the frame thread. While a host rebuilds a table's rows on a
// worker, group toggles on those rows wait in the table as a pending re-projection; the host
// takes a request for it once per collapse revision, a job computes the visible-row index from
// the request alone, and the table accepts the answer only while it still fits.
//
//   if (auto request = table.take_reprojection_request())          // frame thread
//       pool.submit(... [request = *request] { return reproject(request); } ...);
//   table.apply_reprojection(std::move(result.index), result.revision, result.source_key);
#include <cstdint>
#include <memory>

#include "ui/table_model/paths.hpp"
#include "ui/table_model/row_index.hpp"
#include "ui/table_model/tree_arena.hpp"

namespace velmar::table {

// What Table::take_row_changes hands out: the collapse revision to reproject at and the row set.
struct RowChanges {
    std::uint64_t revision = 0;
    std::uint64_t source_key = 0;
    friend bool operator==(const RowChanges&, const RowChanges&) = default;
};

// Everything a re-projection job reads; both shares are immutable while the job holds them
// (the table state copies its collapsed set before changing it).
struct ReprojectionRequest {
    std::shared_ptr<const TreeArena> rows;
    std::shared_ptr<const PathSet> collapsed;
    std::uint64_t revision = 0;
    std::uint64_t source_key = 0;
};

struct ReprojectionResult {
    RowIndex index;
    std::uint64_t revision = 0;
    std::uint64_t source_key = 0;
};

// The job body: the visible-row index of the request's rows under its collapsed set.
ReprojectionResult reproject(const ReprojectionRequest& request);

}  // namespace velmar::table
