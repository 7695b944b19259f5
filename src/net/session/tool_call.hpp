#pragma once
// The backend's tool endpoint: every named tool (data questions, the seam's SQL, deploying an
// agent) is one POST of {"serviceName": tool, "parameters": {...}} to "/api/mcp", and a GET of the
// same path lists the tools.
//
//   rest.submit(session::tool_call("seamQuery", std::move(parameters)), ...);
#include <chrono>
#include <string_view>

#include "base/json/value.hpp"
#include "net/session/rest.hpp"

namespace velmar::session {

inline constexpr std::string_view kToolPath = "/api/mcp";
// A tool may run long on the server (a query over a large schema): its calls wait this long.
inline constexpr std::chrono::seconds kToolTimeout{630};

// POST kToolPath with the compact body {"serviceName": tool, "parameters": parameters}, normal
// queue class.
RestRequest tool_call(std::string_view tool, json::Object parameters,
                      std::chrono::milliseconds timeout = kToolTimeout);

}  // namespace velmar::session
