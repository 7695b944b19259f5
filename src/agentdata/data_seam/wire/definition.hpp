#pragma once
// Reading a "seamDescribe" answer: one schema's tables, views and versions. Elements without a
// name are skipped; every other irregularity takes a default. Only a reply that is not JSON fails.
#include <optional>
#include <string_view>

#include "agentdata/data_seam/wire/replies.hpp"

namespace velmar::data_seam::wire {

// The listing is named `schema`, the name that was asked for, whatever the reply calls itself.
Read<agentdata::SchemaListing> read_definition(std::string_view schema, std::string_view text);

std::optional<agentdata::TableDesc> read_table(const json::Value& element);
std::optional<agentdata::ViewDesc> read_view(const json::Value& element);
std::optional<agentdata::ColumnDesc> read_column_def(const json::Value& element);
std::optional<agentdata::IndexDesc> read_index(const json::Value& element);
agentdata::ForeignKey read_foreign_key(const json::Value& element);
agentdata::SchemaVersion read_version(const json::Value& element);

}  // namespace velmar::data_seam::wire
