#pragma once
// A small capability world shared by the machine and feed tests: two roles, an agent and a prompt
// listed, one user (the signed-in one), an empty tool catalogue and VERSION grants on the roles.
#include <string>
#include <string_view>

namespace velmar::velmar_explorer::testing_world {

inline constexpr std::string_view kLogin = "ann@example.org";

inline const std::string kListing = R"([
  {"id":1,"type":"ROLE","name":"writer","description":"w","versions":[
     {"version":1,"id":11,"createdBy":7,"createdAt":100,"payload":"uri-w1"},
     {"version":2,"id":12,"createdBy":7,"createdAt":200,"payload":"uri-w2"}]},
  {"id":2,"type":"AGENT","name":"helper","description":"h","versions":[
     {"version":1,"id":21,"createdBy":7,"createdAt":100,"payload":"uri-h1"}]},
  {"id":3,"type":"PROMPT","name":"intro","description":"i","versions":[
     {"version":4,"id":34,"createdBy":9,"createdAt":100,"payload":"uri-i4"}]}
])";

inline const std::string kDirectory =
    R"([{"id":7,"email":"ann@example.org","name":"Ann","displayName":"Ann Archer"},
        {"id":9,"email":"bo@example.org","name":"Bo"}])";

inline const std::string kCatalogue = R"({"tools":[{"name":"search","group":"web"}]})";

inline const std::string kGrants =
    R"([{"grantType":"VERSION","resourceType":"ASSET_ROLE","resourceId":"1"},
        {"grantType":"READ","resourceType":"ASSET_PROMPT","resourceId":"3"}])";

// The record of the writer role after a refetch, one version more when `head` is 3.
inline std::string writer_record(int head) {
    std::string text = R"({"id":1,"type":"ROLE","name":"writer","description":"w","versions":[
        {"version":1,"id":11,"createdBy":7,"createdAt":100,"payload":"uri-w1"},
        {"version":2,"id":12,"createdBy":7,"createdAt":200,"payload":"uri-w2"})";
    if (head == 3) text += R"(,{"version":3,"id":13,"createdBy":7,"createdAt":300,"payload":"uri-w3"})";
    return text + "]}";
}

inline const std::string kWriterPayload = R"({"payloadType":"ROLE","text":"old words","tone":"dry"})";

inline std::string asset_event(std::string_view type, long long id) {
    return R"({"channelId":"asset","event":{"eventTypeId":"Asset","routingDetails":{"sourceId":"s","timestamp":1,)"
           R"("eventId":"e)" + std::to_string(id) + R"("},"assetType":")" + std::string(type) +
           R"(","verb":"add","id":)" + std::to_string(id) + "}}";
}

}  // namespace velmar::velmar_explorer::testing_world
