#pragma once
// The service side of the loopback backend: what a live client's hub, data seam and sharing rows
// talk to besides the dashboards. On the socket it signs in without a browser, answers every
// subscription (accepting it, or refusing the channels a test names), replays the channels and
// agent sessions it holds as "Channel" and "Agent" add events once the client follows the
// "channel" or "agent" channel, and answers the
// hub's commands: a sent input is accepted and published on its channel, a new channel is created
// (or refused when the name is taken) and announced. Over REST it answers the user's grants (READ
// on every channel, plus the grants a test adds), each channel's history page and the seam's tool
// calls ("seamCatalog", "seamQuery") over a small table world, and the scheduled calls behind the
// feeds (listed, cancelled, published once), the agent sessions' running state, and the auth
// world's roles, their members and grants (patched), with team creation announced on the "admin"
// channel. Everything else passes
// on.
//
//   ServiceWorld services;
//   services.add_channel("c-ops", "ops");
//   socket->set_on_text(services.socket_script({.user_email = "ann@example.org"}));
//   rest = HttpBackend::start([&](const HttpSeen& seen) {
//       if (auto answer = services.serve(seen)) return *answer;
//       return other_routes(seen);
//   });
//   services.publish_input(*socket, "c-ops", "bo@example.org", "hello");   // another user speaks
//
// Thread-safe: the servers' threads answer while the test reads and changes the world.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/loopback_backend.hpp"

namespace velmar::test_support {

struct WorldChannel {
    std::string id;
    std::string name;
    std::vector<std::string> history;  // event objects, oldest first
    std::vector<std::string> members;  // e-mails of the users whose sockets subscribe to it
};

// An agent session on the server, as its "Agent" event describes it.
struct WorldSession {
    std::string id;
    std::string name;
    std::optional<std::int64_t> owner;
    std::string output_channel;
    std::string type = "AGENTIC";
    std::string running = "RUNNING";  // what the last "PATCH /api/session/<id>" of "/runningState" set
};

// A role of the auth world: a person's own ("user/<e-mail>"), a team ("group/<name>") or
// "PUBLIC ACCESS", with its members (id, e-mail) and the grants it holds (grant objects).
struct WorldRole {
    std::int64_t id = 0;
    std::string name;
    std::vector<std::pair<std::int64_t, std::string>> members;
    std::vector<std::string> grants;
};

// One table of the seam's world: its columns (name, SQL type) and rows of texts.
struct WorldTable {
    std::string schema;
    std::string name;
    std::vector<std::pair<std::string, std::string>> columns;
    std::vector<std::vector<std::string>> rows;
};

class ServiceWorld {
public:
    // A follower of the "channel" channel hears of each channel and of its members' subscriptions.
    void add_channel(std::string id, std::string name, std::vector<std::string> members = {});
    // An event object (with "eventTypeId" and "routingDetails") in the channel's history page.
    void add_history(std::string_view channel, std::string event);
    // The server refuses the subscription of `channel` with `message`.
    void refuse_subscription(std::string channel, std::string message);
    // Sends on `channel` are answered with a refusal carrying `message`.
    void refuse_sends(std::string channel, std::string message);
    // The members (after "correlationId") of the answer to the next channel creations, in place
    // of the world's own; none restores it.
    void answer_new_channel(std::optional<std::string> members);
    // Grants beyond READ on every channel, as JSON objects of the grant listing.
    void add_grant(std::string grant_json);
    void add_table(WorldTable table);
    // The seam's tool calls answer with `status` and `body` instead (a refusal, a reply that is
    // not the tool's shape).
    void fail_seam(std::string tool, unsigned status, std::string body);
    // The statements "seamExecute" carried out (each answered as one row affected), as sent.
    std::vector<std::string> executed() const;
    void clear_seam_faults();
    // A listed scheduled call (an "EnrichedScheduledMcpCall" object) under its schedule id.
    void add_schedule(std::string id, std::string listed_json);
    // Cancelling a schedule is answered with `status` (and `body`) instead of done.
    void refuse_cancel(unsigned status, std::string body);
    std::vector<std::string> schedule_ids() const;
    // The one-off publications ("frequency" ONCE) the scheduler took in: the posted bodies.
    std::vector<std::string> publications() const;
    // A role of the auth world; with any role the world answers the role routes.
    void add_role(WorldRole role);
    // Creating a team is answered with `status` and `body` instead; none restores the plain answer.
    void answer_team_create(std::optional<std::pair<unsigned, std::string>> answer);
    std::vector<std::string> role_names() const;
    // A role's members by e-mail, and the patches of its members or grants the world applied
    // ("PATCH /api/auth/role/<id>"), as their bodies.
    std::vector<std::string> role_members(std::int64_t role) const;
    std::vector<std::string> role_patches(std::int64_t role) const;
    // An agent session, announced to every follower of the "agent" channel.
    void add_session(WorldSession session);
    // Changing a session's running state ("PATCH /api/session/<id>") is answered with `status`
    // and `body`; none restores the plain success.
    void answer_session_patch(std::optional<std::pair<unsigned, std::string>> answer);
    // A session's running state as the world holds it ("RUNNING", "PAUSED"); empty when unknown.
    std::string session_state(std::string_view id) const;

    // Signs in (no browser) and answers subscriptions and the hub's commands.
    WsBackend::TextHandler socket_script(SignInScript sign_in);
    // The REST routes this world answers; none passes the request on.
    std::optional<HttpAnswer> serve(const HttpSeen& seen);

    // Another user's input on a channel, published on every open connection.
    void publish_input(WsBackend& socket, std::string_view channel, std::string_view user, std::string_view text);
    // An Auth event on the "admin" channel naming the roles concerned.
    void publish_auth_event(WsBackend& socket, std::string_view type, std::vector<std::int64_t> affected);
    // A new agent session, published on the "agent" channel.
    void publish_session(WsBackend& socket, WorldSession session);
    // The scheduler's word that a schedule changed ("ScheduledMcpInfo" on "schedulerEvents").
    void publish_scheduler_info(WsBackend& socket, std::string_view schedule_id, std::string_view verb);
    // A change of a seam table, published on the schema's data channel.
    void publish_data_change(WsBackend& socket, std::string_view schema, std::string_view table);

    std::vector<std::string> channel_names() const;
    // The user's grants as the REST listing answers them.
    std::string grants_json() const;

    // A full "EventNotificationDTO" frame of `event` on `channel`.
    static std::string notification(std::string_view channel, std::string_view event);
    static std::string channel_event(const WorldChannel& channel, std::string_view verb);
    // A user's socket subscribed to the channel ("ChannelSubscription" with a WEBSOCKET destination).
    static std::string member_event(const WorldChannel& channel, std::string_view member, std::string_view verb);
    static std::string session_event(const WorldSession& session, std::string_view verb);

private:
    void on_text(WsBackend& backend, int connection, const std::string& text);
    std::string input_event(std::string_view channel, std::string_view user, std::string_view text);
    std::optional<HttpAnswer> serve_roles(const HttpSeen& seen);
    HttpAnswer patch_role(WorldRole& role, const std::string& body);
    HttpAnswer seam_call(const std::string& tool, const std::string& body);
    std::string seam_catalog() const;
    std::string seam_query(const std::string& body) const;

    mutable std::mutex lock_;
    std::vector<WorldChannel> channels_;
    std::map<std::string, std::string> refused_subscriptions_;
    std::map<std::string, std::string> refused_sends_;
    std::optional<std::string> new_channel_answer_;
    std::vector<std::string> grants_;
    std::vector<WorldTable> tables_;
    std::map<std::string, std::pair<unsigned, std::string>> seam_faults_;
    std::vector<std::string> executed_;
    std::vector<std::pair<std::string, std::string>> schedules_;  // (id, listed object), in listing order
    std::optional<std::pair<unsigned, std::string>> cancel_refusal_;
    std::vector<std::string> publications_;
    std::map<std::int64_t, std::vector<std::string>> role_patches_;
    std::vector<WorldSession> sessions_;
    std::vector<WorldRole> roles_;
    std::optional<std::pair<unsigned, std::string>> team_create_answer_;
    std::int64_t next_role_ = 100;
    std::optional<std::pair<unsigned, std::string>> session_patch_answer_;
    std::int64_t next_event_ = 1;
    std::int64_t next_channel_ = 1;
};

}  // namespace velmar::test_support
