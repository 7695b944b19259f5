#pragma once
// The mock's audit table "_audit": one row per inserted, updated or deleted row, with the time,
// author, operation, table, row key text and JSON images of the row before and after.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agentdata/agentdata/records.hpp"
#include "agentdata/agentdata/row.hpp"

namespace velmar::agentdata::mock {

inline constexpr std::string_view kAuditTable = "_audit";

void append_audit_row(RowMap& rows, std::int64_t at_ms, std::string_view author, AuditOp op,
                      std::string_view table, std::string_view row_id, const Row* before,
                      const Row* after);
// "YYYY-MM-DD HH:MM:SS" in UTC.
std::string format_audit_time(std::int64_t ms);
std::int64_t parse_audit_time(std::string_view text);
bool audit_row_matches(const Row& row, std::string_view table, std::string_view row_id);
// Newest first.
std::vector<AuditRow> read_audit_history(const RowMap& rows, std::string_view table,
                                         std::string_view row_id,
                                         std::span<const std::string> columns);
// The compact JSON object of a row, keys in byte order.
std::string row_image(const Row& row);
// RowKey::to_text of the row's primary-key values; empty without a primary key.
std::string key_text(const Row& row, std::span<const std::string> primary_key);

}  // namespace velmar::agentdata::mock
