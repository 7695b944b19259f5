#pragma once
// Paging a query for the mock: the user's statement is nested under an outer LIMIT that asks
// for one row more than the page, so the evaluator learns whether more rows follow.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmar::agentdata::page {

std::string wrap(std::string_view statement, std::uint64_t offset, std::uint64_t limit);
bool has_top_level_limit(std::string_view statement);
bool is_pageable(std::string_view statement);
// Drops one trailing ";" token (and whatever follows it), then trailing white space.
std::string strip_semicolon(std::string_view statement);

}  // namespace velmar::agentdata::page
