/*
 * Wraps a tool name and its parameters in a JSON body and returns the request as a value;
 * submitting it is left to the caller.
 */
#include "net/session/tool_call.hpp"

#include <string>
#include <utility>

namespace velmar::session {

RestRequest tool_call(std::string_view tool, json::Object parameters, std::chrono::milliseconds timeout) {
    json::Object body;
    body.insert("serviceName", json::Value(tool));
    // Moved twice, into the body and then into the writer's value, never copied.
    body.insert("parameters", json::Value(std::move(parameters)));
    return RestRequest{
        .method = RestMethod::kPost,
        .path = std::string(kToolPath),
        .body = json::write(json::Value(std::move(body))),
        .timeout = timeout,
        .binary = false,
        .priority = RestPriority::kNormal,
    };
}

}  // namespace velmar::session
