#pragma once
// A small auth backend world for the access machine and service tests: answers the REST paths
// the machine asks for, remembers what it was asked, and builds the session events it reacts to.
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "access/access/backend.hpp"
#include "access/velmar_access/codecs.hpp"
#include "net/session/session.hpp"

namespace velmar::velmar_access::testing {

// Administrators (1) and the team Ops (12) with me (5) and ann (6); personal roles for both, me
// managing Ops and allowed to create teams; PUBLIC ACCESS reading channel c1.
class AuthWorld {
public:
    AuthWorld() {
        set("GET /api/auth/user/id/0", R"({"id":5,"email":"Me@X.org"})");
        set("GET /api/auth/role",
            R"([{"id":1,"displayName":"group/superuser"},{"id":12,"displayName":"group/Ops"},)"
            R"({"id":20,"displayName":"user/me@x.org"},{"id":21,"displayName":"user/ann@x.org"},)"
            R"({"id":30,"displayName":"PUBLIC ACCESS"},{"id":40,"displayName":"user/system_user"}])");
        set("GET /api/auth/role/1/member", R"([{"id":5,"email":"me@x.org"}])");
        set("GET /api/auth/role/12/member", R"([{"id":6,"email":"ann@x.org"},{"id":5,"email":"me@x.org"}])");
        set("GET /api/auth/role/20/member", R"([{"id":5,"email":"me@x.org"}])");
        set("GET /api/auth/role/21/member", R"([{"id":6,"email":"ann@x.org"}])");
        const std::string mine =
            R"([{"grantType":"CREATE","resourceType":"ROLE"},)"
            R"({"grantType":"ROLE_MEMBERSHIP","resourceType":"ROLE","resourceId":"12"},)"
            R"({"grantType":"DELETE","resourceType":"ROLE","resourceId":"12"}])";
        set("GET /api/auth/role/20/grant", mine);
        set("GET /api/auth/user/id/5/grant", mine);
        set("GET /api/auth/role/1/grant", "[]");
        set("GET /api/auth/role/12/grant", "[]");
        set("GET /api/auth/role/21/grant", "[]");
        set("GET /api/auth/role/30/grant", R"([{"grantType":"READ","resourceType":"CHANNEL","resourceId":"c1"}])");
    }

    void set(const std::string& request, std::string body, unsigned status = 200) {
        std::lock_guard guard(lock_);
        answers_[request] = {status, std::move(body)};
    }
    // 404 for what the world does not know.
    std::pair<unsigned, std::string> answer(const std::string& method, const std::string& path,
                                            const std::string& body) {
        std::lock_guard guard(lock_);
        const std::string request = method + " " + path;
        seen_.push_back(body.empty() ? request : request + " " + body);
        const auto found = answers_.find(request);
        if (found == answers_.end()) return {404, ""};
        return found->second;
    }
    std::vector<std::string> take_seen() {
        std::lock_guard guard(lock_);
        return std::exchange(seen_, {});
    }

private:
    std::mutex lock_;
    std::map<std::string, std::pair<unsigned, std::string>> answers_;
    std::vector<std::string> seen_;
};

inline session::SessionEvent ready_event() {
    return session::SessionEvent{session::SessionAuthenticated{"me@x.org", "1.0"}};
}

inline session::SessionEvent lost_event() { return session::SessionEvent{session::SessionDisconnected{}}; }

// An Auth event on the admin channel, as the session hands it over.
inline session::SessionEvent auth_event(std::string_view type, std::string_view ids) {
    std::string text = R"({"channelId":"admin","event":{"eventTypeId":"Auth","routingDetails":{"sourceId":"x",)"
                       R"("timestamp":1000,"eventId":"e1"},"authEventType":")" +
                       std::string(type) + R"(","affectedIds":[)" + std::string(ids) + "]}}";
    return session::SessionEvent{
        session::SessionFrame{session::ServerFrame{"EventNotificationDTO", std::move(text), session::OtherMessage{}}}};
}

// One line an update, so a sequence reads as a list.
inline std::string describe(const AccessUpdate& update) {
    return std::visit(
        [](const auto& item) -> std::string {
            using U = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<U, access::StatusUpdate>) {
                constexpr std::string_view kNames[] = {"Loading", "Ready", "Offline"};
                return fmt::format("Status {}", kNames[static_cast<int>(item.status)]);
            } else if constexpr (std::is_same_v<U, access::TeamsUpdate>) {
                std::vector<std::string> names;
                for (const access::Team& team : item.teams) names.push_back(team.name);
                return fmt::format("Teams {}", fmt::join(names, ","));
            } else if constexpr (std::is_same_v<U, access::ItemUpdate>) {
                return fmt::format("Item {} entries{}", item.item.entries.size(), item.item.organisation ? " org" : "");
            } else if constexpr (std::is_same_v<U, access::DoneUpdate>) {
                return fmt::format("Done {}{}", item.request, item.error ? " " + debug_text(*item.error) : "");
            } else {
                return item.result ? fmt::format("Created {} team {}", item.request, *item.result)
                                   : fmt::format("Created {} {}", item.request, debug_text(item.result.error()));
            }
        },
        update);
}

}  // namespace velmar::velmar_access::testing
