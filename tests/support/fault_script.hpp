#pragma once
// Scripted faults of the loopback socket backend, laid over the handler that answers the client
// (sign-in, subscriptions, commands). The script sees every client frame first, counts what it
// saw per connection and keeps the backend's own record of subscriptions and commands, so that a
// test can compare it with what the client believes.
//
//   FaultScript faults(*world.socket, inner_handler);     // installs itself as the text handler
//   faults.drop_after_frames(3);                          // the next connection dies after 3 frames
//   faults.close_all(1011, "internal error");             // a close frame with an error code
//   faults.restart(2s);                                   // refuse upgrades for 2 s, then fresh state
//   faults.refuse_upgrades(401, "{}", 2);                 // the next two upgrades answered 401
//   faults.refuse_sign_in(1); faults.ignore_sign_in(1); faults.slow_sign_in(800ms);
//   faults.refuse_command("SendEventRequestDTO", 1);
//
// RestFaults does the same for the REST routes: the next requests of a method whose target starts
// with a prefix meet a status, a slow answer, a body cut off, a body that is not JSON or a reset.
//
//   RestFaults rest([&](const HttpSeen& seen) { return world.assets.serve(seen); });
//   world.set_override([&](const HttpSeen& seen) { return rest.answer(seen); });
//   rest.arm("POST", "/api/asset/101/save-version", RestFault::status(429, R"({"message":"slow down"})"));
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/loopback_backend.hpp"

namespace velmar::test_support {

// The command reply that refuses a command frame: the request's type with "RequestDTO" turned into
// "ResponseDTO", its correlation id, the verdict "Reject" and `why` as its message and text.
std::string refusal_frame(std::string_view request_text, std::string_view why);

// One scripted REST fault. A status, a reset and a body that is not JSON stand in for the route:
// the backend does nothing. A slow answer and a cut body come from the route, so the backend did
// what was asked and only its answer is late or lost.
struct RestFault {
    enum class Kind : std::uint8_t { kStatus, kSlow, kCutBody, kNotJson, kReset };
    Kind kind = Kind::kStatus;
    unsigned status = 500;
    std::string body;
    std::chrono::milliseconds delay{0};

    static RestFault refused(unsigned status, std::string body) { return {Kind::kStatus, status, std::move(body)}; }
    static RestFault slow(std::chrono::milliseconds delay) { return {.kind = Kind::kSlow, .delay = delay}; }
    static RestFault cut_body() { return {.kind = Kind::kCutBody}; }
    static RestFault not_json() { return {.kind = Kind::kNotJson, .status = 200, .body = "<html>gateway</html>"}; }
    static RestFault reset() { return {.kind = Kind::kReset}; }
};

class RestFaults {
public:
    using Routes = std::function<HttpAnswer(const HttpSeen&)>;
    // `routes` answers what the backend would have answered.
    explicit RestFaults(Routes routes) : routes_(std::move(routes)) {}

    // The next `times` requests of `method` whose target starts with `prefix` meet `fault`.
    void arm(std::string method, std::string prefix, RestFault fault, int times = 1);
    // The same for the requests whose body also holds `body_part` (one tool of "POST /api/mcp").
    void arm_body(std::string method, std::string prefix, std::string body_part, RestFault fault, int times = 1);
    // As an override in front of the routes: the fault's answer, or none for the routes to answer.
    std::optional<HttpAnswer> answer(const HttpSeen& seen);
    // The requests a fault was applied to so far.
    int applied() const;

private:
    struct Armed {
        std::string method, prefix;
        RestFault fault;
        int left = 0;
        std::string body_part;
    };
    Routes routes_;
    mutable std::mutex lock_;
    std::vector<Armed> armed_;
    int applied_ = 0;
};

class FaultScript {
public:
    FaultScript(WsBackend& backend, WsBackend::TextHandler inner);
    ~FaultScript();
    FaultScript(const FaultScript&) = delete;
    FaultScript& operator=(const FaultScript&) = delete;

    // The next connection that reaches `frames` client frames (its registration counts) is dropped
    // right after the last of them, without a close frame, before the inner handler answers it.
    void drop_after_frames(int frames);
    // Every open connection: dropped without a close frame, or closed with `code`.
    void drop_all();
    void close_all(std::uint16_t code, std::string reason);
    // A backend restart: every connection dropped, upgrades refused with 503 for `down`, then
    // accepted again with fresh state (the subscription record of the old process is gone).
    void restart(std::chrono::milliseconds down);
    // The next `times` upgrades are refused with `status` (401, 503, ...) and `body`.
    void refuse_upgrades(unsigned status, std::string body, int times);
    // The next `times` registrations: closed with 1008 and "unknown credential" instead of a
    // reply; left unanswered; answered after `delay`.
    void refuse_sign_in(int times);
    void ignore_sign_in(int times);
    void slow_sign_in(std::chrono::milliseconds delay);
    // The next `times` command frames of `type` get a refusal reply instead of the inner answer.
    void refuse_command(std::string type, int times);

    // The backend's record: channels subscribed on a connection (a restart forgets them all),
    // every command frame of `type` it took in (by correlation id, with its count), and the
    // registrations it saw.
    std::set<std::string> subscriptions(int connection) const;
    std::map<std::string, int> commands(std::string_view type) const;
    int registrations() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// The channels followed on `connection` once they hold still: not empty and the same on two reads
// `apart` from each other (no frame marks a client's last follow, so stillness is what can be
// waited for); what was read last when they did not hold still within `limit`.
std::set<std::string> settled_subscriptions(const FaultScript& faults, int connection,
                                            std::chrono::milliseconds apart = std::chrono::seconds(1),
                                            std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace velmar::test_support
