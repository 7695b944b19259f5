#pragma once
// The statements the row dock authors (delete rows, edit one cell, restore a row): a header
// comment saying what was authored, every identifier quoted, values as SQL literals, and a WHERE
// clause that pins the rows by their key. The user reviews them in a query tab before running.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agentdata/agentdata/records.hpp"

namespace velmar::agentdata::sql_edit {

std::string quote_ident(std::string_view name);
std::string qualified_name(std::string_view schema, std::string_view relation);
std::vector<std::string> key_literals(std::span<const RowKey> keys);
std::string where_keys(std::span<const std::string> key_columns, std::span<const RowKey> keys);

std::string delete_rows(std::string_view schema, std::string_view relation,
                        std::span<const std::string> key_columns, std::span<const RowKey> keys);
std::string edit_cell(std::string_view schema, std::string_view relation,
                      std::span<const std::string> key_columns, const RowKey& key,
                      std::string_view column, const Value& value);
std::string restore_row(std::string_view schema, std::string_view relation,
                        std::span<const std::string> key_columns, const RowKey& key,
                        const ImagePairs& previous);

}  // namespace velmar::agentdata::sql_edit
