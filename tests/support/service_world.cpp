/*
 * Plays the service's side of a conversation from memory: tests fill in channels, roles, sessions,
 * schedules and tables, and the client under test then meets them over a socket and over HTTP.
 * Socket texts pass through `socket_script` to `on_text`, and HTTP requests go to `serve`, which
 * hands some on to `serve_roles` and `seam_call`. Both sides read and change the same lists, so a
 * channel made over the socket shows up in the grants served over HTTP. `lock_` guards that state;
 * the public methods that touch it take the lock, while the helpers they call under it rely on it
 * being held. Prepared refusals and answers are looked at before the normal behaviour.
 */
#include "tests/support/service_world.hpp"

#include <algorithm>

#include "base/json/value.hpp"

namespace velmar::test_support {

namespace {

// A missing member and one that isn't a string both give an empty text, so callers can compare the
// result at once without separate checks for malformed messages.
std::string member_text(const json::Value& object, std::string_view key) {
    const json::Value* value = object.find(key);
    return value && value->is_string() ? std::string(*value->as_string()) : std::string();
}

// Puts the message type in front of the body's members, so each kind of server message is built in
// the same way. The body is taken by value and its values are moved out.
std::string server_frame(std::string_view type, json::Object body) {
    json::Object frame{{"serverOriginatingMessageTypeId", type}};
    for (auto& [key, value] : body) frame.insert(key, std::move(value));
    return json::write(json::Value(std::move(frame)));
}

// A tool's reply text in the envelope every tool call is answered with.
std::string tool_envelope(std::string_view text) {
    // The text is usually JSON itself and gets escaped as a string here, so a reader parses twice:
    // first the envelope, then the text within it.
    return json::write(json::Object{{"response", json::Object{{"text", text}}}});
}

}  // namespace

// The channel starts with an empty history. Its members matter only to the replay for a follower
// of the channel list, where each gives one subscription event.
void ServiceWorld::add_channel(std::string id, std::string name, std::vector<std::string> members) {
    std::lock_guard hold(lock_);
    channels_.push_back({std::move(id), std::move(name), {}, std::move(members)});
}

// The event must be complete JSON, since `serve` pastes it unchanged into the history page. An id
// that no channel has leaves the world as it was.
void ServiceWorld::add_history(std::string_view channel, std::string event) {
    std::lock_guard hold(lock_);
    for (WorldChannel& held : channels_)
        if (held.id == channel) held.history.push_back(std::move(event));
}

// Refusals are keyed by channel id, and a second one for the same channel replaces the message of
// the first. The channel needn't exist.
void ServiceWorld::refuse_subscription(std::string channel, std::string message) {
    std::lock_guard hold(lock_);
    refused_subscriptions_[std::move(channel)] = std::move(message);
}

// A refused send leaves no trace: no event number is drawn, nothing is echoed and the history
// stays as it is.
void ServiceWorld::refuse_sends(std::string channel, std::string message) {
    std::lock_guard hold(lock_);
    refused_sends_[std::move(channel)] = std::move(message);
}

// Takes the raw JSON members that follow the correlation id in the response, without braces, such
// as "responseType":"Reject". While it is set no channel is created; nullopt brings back the
// normal behaviour.
void ServiceWorld::answer_new_channel(std::optional<std::string> members) {
    std::lock_guard hold(lock_);
    new_channel_answer_ = std::move(members);
}

// Kept as JSON text and pasted as it stands into the list that `grants_json` builds, after the
// grants made for the channels.
void ServiceWorld::add_grant(std::string grant_json) {
    std::lock_guard hold(lock_);
    grants_.push_back(std::move(grant_json));
}

void ServiceWorld::add_table(WorldTable table) {
    std::lock_guard hold(lock_);
    tables_.push_back(std::move(table));
}

// The fault is keyed by the tool's name and stays until `clear_seam_faults`. It is checked before
// the tool does anything, so a failed seamExecute doesn't appear in `executed()`.
void ServiceWorld::fail_seam(std::string tool, unsigned status, std::string body) {
    std::lock_guard hold(lock_);
    seam_faults_[std::move(tool)] = {status, std::move(body)};
}

void ServiceWorld::clear_seam_faults() {
    std::lock_guard hold(lock_);
    seam_faults_.clear();
}

// The id serves to find the entry on cancelling, while the JSON is what the listing shows; the two
// are not compared, so a test must spell the same id in both.
void ServiceWorld::add_schedule(std::string id, std::string listed_json) {
    std::lock_guard hold(lock_);
    schedules_.emplace_back(std::move(id), std::move(listed_json));
}

// From here on each cancel request gets this answer and the schedules stay listed, even for an id
// that doesn't exist.
void ServiceWorld::refuse_cancel(unsigned status, std::string body) {
    std::lock_guard hold(lock_);
    cancel_refusal_.emplace(status, std::move(body));
}

std::vector<std::string> ServiceWorld::schedule_ids() const {
    std::lock_guard hold(lock_);
    std::vector<std::string> ids;
    for (const auto& [id, listed] : schedules_) ids.push_back(id);
    return ids;
}

// Only announces: the schedule list is neither read nor changed, so a test can report a schedule
// that isn't listed or one already cancelled.
void ServiceWorld::publish_scheduler_info(WsBackend& socket, std::string_view schedule_id, std::string_view verb) {
    std::string event;
    {
        // The lock is held just for drawing the event number, which other kinds of event share.
        // Sending happens after it is released.
        std::lock_guard hold(lock_);
        event = json::write(json::Object{{"eventTypeId", "ScheduledMcpInfo"},
                                         {"routingDetails", json::Object{{"sourceId", "system"},
                                                                         {"timestamp", 1'700'000'000'000},
                                                                         {"eventId", "info-" + std::to_string(next_event_++)}}},
                                         {"scheduleId", schedule_id},
                                         {"verb", verb}});
    }
    const std::string frame = notification("schedulerEvents", event);
    // Connections are numbered from 1, so this reaches each one accepted so far, whether or not it
    // subscribed to the channel.
    for (int connection = 1; connection <= socket.accepted(); ++connection) socket.send_text(connection, frame);
}

void ServiceWorld::add_session(WorldSession session) {
    std::lock_guard hold(lock_);
    sessions_.push_back(std::move(session));
}

// A prepared answer is given in place of the patch, so the session's state stays unchanged even
// when the prepared status means success. nullopt restores normal patching.
void ServiceWorld::answer_session_patch(std::optional<std::pair<unsigned, std::string>> answer) {
    std::lock_guard hold(lock_);
    session_patch_answer_ = std::move(answer);
}

// Works from its argument alone and so needs no lock. An unset owner or an empty output channel is
// left out of the event instead of being written empty. The event id comes from the session id, so
// a replay repeats it.
std::string ServiceWorld::session_event(const WorldSession& session, std::string_view verb) {
    json::Object data{{"runningState", session.running}};
    if (session.owner) data.insert("userId", *session.owner);
    if (!session.output_channel.empty()) data.insert("outputChannelId", session.output_channel);
    data.insert("sessionBasicMetadata",
                json::Object{{"name", session.name}, {"description", ""}, {"sessionType", session.type}});
    return json::write(json::Object{{"eventTypeId", "Agent"},
                                    {"routingDetails", json::Object{{"sourceId", "system"}, {"timestamp", 1}, {"eventId", "ag-" + session.id}}},
                                    {"agentSessionId", session.id},
                                    {"verb", verb},
                                    {"sessionData", std::move(data)}});
}

void ServiceWorld::publish_session(WsBackend& socket, WorldSession session) {
    // The frame is built first because the next line moves the session away. The session is in the
    // world before the frame goes out, so a client that reacts to it at once already finds it.
    const std::string frame = notification("agent", session_event(session, "add"));
    add_session(std::move(session));
    for (int connection = 1; connection <= socket.accepted(); ++connection) socket.send_text(connection, frame);
}

std::vector<std::string> ServiceWorld::executed() const {
    std::lock_guard hold(lock_);
    return executed_;
}

// An unknown id gives an empty text, which differs from both states that a patch can set.
std::string ServiceWorld::session_state(std::string_view id) const {
    std::lock_guard hold(lock_);
    const auto held = std::ranges::find(sessions_, id, &WorldSession::id);
    return held == sessions_.end() ? std::string() : held->running;
}

void ServiceWorld::add_role(WorldRole role) {
    std::lock_guard hold(lock_);
    // Keeps the next id above those added by hand: after a role with id 7, a team created over
    // HTTP gets at least 8. A lower id added later doesn't pull the counter back.
    next_role_ = std::max(next_role_, role.id + 1);
    roles_.push_back(std::move(role));
}

// This answer is given before the name is looked at, and no role is added. nullopt restores the
// normal creation.
void ServiceWorld::answer_team_create(std::optional<std::pair<unsigned, std::string>> answer) {
    std::lock_guard hold(lock_);
    team_create_answer_ = std::move(answer);
}

std::vector<std::string> ServiceWorld::role_names() const {
    std::lock_guard hold(lock_);
    std::vector<std::string> names;
    for (const WorldRole& role : roles_) names.push_back(role.name);
    return names;
}

// Tells clients that roles changed without changing any here; a test alters the world separately,
// before the call if clients are to read the new state on hearing of it.
void ServiceWorld::publish_auth_event(WsBackend& socket, std::string_view type, std::vector<std::int64_t> affected) {
    // The wire carries the role ids as texts.
    json::Array ids;
    for (std::int64_t id : affected) ids.push_back(std::to_string(id));
    std::string event;
    {
        std::lock_guard hold(lock_);
        event = json::write(json::Object{{"eventTypeId", "Auth"},
                                         {"routingDetails", json::Object{{"sourceId", "system"},
                                                                         {"timestamp", 1'700'000'000'000},
                                                                         {"eventId", "auth-" + std::to_string(next_event_++)}}},
                                         {"authEventType", type},
                                         {"affectedIds", std::move(ids)}});
    }
    const std::string frame = notification("admin", event);
    for (int connection = 1; connection <= socket.accepted(); ++connection) socket.send_text(connection, frame);
}

// nullopt means that the request isn't answered here, and `serve` then tries its other routes.
std::optional<HttpAnswer> ServiceWorld::serve_roles(const HttpSeen& seen) {
    std::lock_guard hold(lock_);
    // A world without roles leaves all role requests alone, the creation of a team included, so a
    // test must add at least one role first.
    if (roles_.empty()) return std::nullopt;
    const std::string_view target = seen.target;
    constexpr std::string_view kRoles = "/api/auth/role";
    if (target == kRoles && seen.method == "GET") {
        json::Array listed;
        for (const WorldRole& role : roles_) listed.push_back(json::Object{{"id", role.id}, {"displayName", role.name}});
        return HttpAnswer{.body = json::write(json::Value(std::move(listed)))};
    }
    if (target == kRoles && seen.method == "POST") {
        if (team_create_answer_) return HttpAnswer{.status = team_create_answer_->first, .body = team_create_answer_->second};
        auto body = json::parse(seen.body);
        const std::string name = body ? member_text(*body, "displayName") : std::string();
        // A body that can't be parsed or has no name ends here too, since its name is then empty.
        if (!name.starts_with("group/")) return HttpAnswer{.status = 400, .body = R"({"message":"a team's name begins group/"})"};
        if (std::ranges::any_of(roles_, [&](const WorldRole& role) { return role.name == name; }))
            return HttpAnswer{.status = 400, .body = R"({"message":"Role already exists"})"};
        // The new role starts without members or grants. Its id is read back from the list on the
        // next line, because the counter has already moved on.
        roles_.push_back({next_role_++, name, {}, {}});
        return HttpAnswer{.body = json::write(json::Object{{"roleId", roles_.back().id}})};
    }
    if (!target.starts_with(std::string(kRoles) + "/")) return std::nullopt;
    std::string_view rest = target.substr(kRoles.size() + 1);
    // For "/api/auth/role/12/grant" `rest` is "12/grant", the slash is at 2, the id text is "12"
    // and the part is "/grant". For "/api/auth/role/12" there is no slash: the whole rest is the
    // id and the part is empty, which is the form a patch uses.
    const std::size_t slash = rest.find('/');
    const std::string id_text(rest.substr(0, slash));
    const std::string_view part = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    // Ids are compared as texts, so a target whose id isn't a number simply matches no role and
    // needs no parsing of its own.
    const auto role = std::ranges::find_if(roles_, [&](const WorldRole& held) { return std::to_string(held.id) == id_text; });
    if (role == roles_.end()) return std::nullopt;
    if (part == "/member" && seen.method == "GET") {
        json::Array members;
        for (const auto& [id, email] : role->members) members.push_back(json::Object{{"id", id}, {"email", email}});
        return HttpAnswer{.body = json::write(json::Value(std::move(members)))};
    }
    if (part.empty() && seen.method == "PATCH") return patch_role(*role, seen.body);
    if (part == "/grant" && seen.method == "GET") {
        std::string listed = "[";
        // The length tells whether an entry is already there: the list starts as "[", of length 1,
        // so the first grant gets no comma and the later ones do.
        for (const std::string& grant : role->grants) listed += (listed.size() > 1 ? "," : "") + grant;
        return HttpAnswer{.body = listed + "]"};
    }
    return std::nullopt;
}

// A JSON patch of one operation on "/members/-" (user ids) or "/grants/-" (grant objects).
HttpAnswer ServiceWorld::patch_role(WorldRole& role, const std::string& body) {
    // Runs under the lock that `serve_roles` holds and takes none itself. An unreadable body, one
    // that isn't an array and one with zero or several operations share the same refusal.
    auto parsed = json::parse(body);
    const json::Array* operations = parsed ? parsed->as_array() : nullptr;
    if (!operations || operations->size() != 1) return {.status = 400, .body = R"({"message":"one operation expected"})"};
    const json::Value& operation = operations->front();
    const std::string op = member_text(operation, "op"), path = member_text(operation, "path");
    const json::Value* values = operation.find("value");
    const json::Array* listed = values ? values->as_array() : nullptr;
    if ((op != "add" && op != "remove") || !listed) return {.status = 400, .body = R"({"message":"bad operation"})"};
    if (path == "/members/-") {
        for (const json::Value& value : *listed) {
            const auto id = value.as_i64();
            if (!id) return {.status = 400, .body = R"({"message":"a member is a user id"})"};
            // The user is taken out for both operations. For an add the pair is then copied from
            // another role, since the patch carries only ids and not the email.
            std::erase_if(role.members, [&](const auto& member) { return member.first == *id; });
            if (op == "remove") continue;
            // This role is among those scanned, but no longer holds the user unless an earlier
            // role has just supplied the pair. The `none_of` check then stops a second copy, and
            // so the list is never extended while it is being walked.
            for (const WorldRole& other : roles_)
                for (const auto& member : other.members)
                    if (member.first == *id && std::ranges::none_of(role.members, [&](const auto& m) { return m.first == *id; }))
                        role.members.push_back(member);
        }
    } else if (path == "/grants/-") {
        for (const json::Value& value : *listed) {
            // Grants are compared as written text, so a removal matches a grant added by a test
            // only if that was spelled just as `json::write` spells it. Erasing before adding
            // keeps a repeated grant single and moves it to the end.
            const std::string grant = json::write(value);
            std::erase(role.grants, grant);
            if (op == "add") role.grants.push_back(grant);
        }
    } else {
        return {.status = 400, .body = R"({"message":"bad path"})"};
    }
    // Refused patches return earlier, so only accepted bodies are kept, in order and exactly as
    // received.
    role_patches_[role.id].push_back(body);
    return {.body = "{}"};
}

// Gives the second half of each id and email pair, in the order of the role's list. An unknown
// role looks the same as one without members.
std::vector<std::string> ServiceWorld::role_members(std::int64_t id) const {
    std::lock_guard hold(lock_);
    std::vector<std::string> out;
    for (const WorldRole& role : roles_)
        if (role.id == id)
            for (const auto& member : role.members) out.push_back(member.second);
    return out;
}

// A role that was never patched has no entry, and the lookup avoids making one.
std::vector<std::string> ServiceWorld::role_patches(std::int64_t role) const {
    std::lock_guard hold(lock_);
    const auto found = role_patches_.find(role);
    return found == role_patches_.end() ? std::vector<std::string>{} : found->second;
}

std::vector<std::string> ServiceWorld::publications() const {
    std::lock_guard hold(lock_);
    return publications_;
}

std::vector<std::string> ServiceWorld::channel_names() const {
    std::lock_guard hold(lock_);
    std::vector<std::string> names;
    for (const WorldChannel& channel : channels_) names.push_back(channel.name);
    return names;
}

// Takes the lock itself, so it must be called without it, as `serve` does. Each channel gives a
// READ grant, hence a channel created over the socket is readable at once, and the grants added by
// hand follow.
std::string ServiceWorld::grants_json() const {
    std::lock_guard hold(lock_);
    std::string out = "[";
    for (const WorldChannel& channel : channels_) {
        if (out.size() > 1) out += ",";
        out += json::write(json::Object{{"grantType", "READ"}, {"resourceType", "CHANNEL"}, {"resourceId", channel.id}});
    }
    for (const std::string& grant : grants_) {
        if (out.size() > 1) out += ",";
        out += grant;
    }
    return out + "]";
}

std::string ServiceWorld::notification(std::string_view channel, std::string_view event) {
    // The event arrives as text and is parsed so that it is embedded as an object and not as a
    // quoted string. Text that doesn't parse gives a default value in its place.
    auto parsed = json::parse(event);
    return server_frame("EventNotificationDTO",
                        json::Object{{"channelId", channel}, {"event", parsed ? std::move(*parsed) : json::Value()}});
}

// The event id depends only on the channel, so a channel announced on creation and again in a
// replay carries the same id.
std::string ServiceWorld::channel_event(const WorldChannel& channel, std::string_view verb) {
    return json::write(json::Object{{"eventTypeId", "Channel"},
                                    {"routingDetails", json::Object{{"sourceId", "system"}, {"timestamp", 1}, {"eventId", "ch-" + channel.id}}},
                                    {"channelId", channel.id},
                                    {"channelName", channel.name},
                                    {"channelType", "SHARED"},
                                    {"verb", verb}});
}

std::string ServiceWorld::member_event(const WorldChannel& channel, std::string_view member, std::string_view verb) {
    // One text names both the subscription and its event: channel "c1" and member "m1" give
    // "cs-c1-m1", the same in each replay.
    const std::string subscription = "cs-" + channel.id + "-" + std::string(member);
    return json::write(json::Object{
        {"eventTypeId", "ChannelSubscription"},
        {"routingDetails", json::Object{{"sourceId", "system"}, {"timestamp", 1}, {"eventId", subscription}}},
        {"subscriptionId", subscription},
        {"verb", verb},
        {"channelSubscriptionDetails",
         json::Object{{"sourceChannelId", channel.id}, {"destination", member}, {"destinationType", "WEBSOCKET"}}}});
}

std::string ServiceWorld::input_event(std::string_view channel, std::string_view user, std::string_view text) {
    // Draws from the shared counter, so the caller must hold `lock_`. Number 3 gives the id "ev-3"
    // and the timestamp 1700000003000; later events thus have later times, and sorting by either
    // agrees.
    const std::int64_t number = next_event_++;
    return json::write(json::Object{{"eventTypeId", "Input"},
                                    {"routingDetails", json::Object{{"sourceId", "user:" + std::string(user)},
                                                                    {"targetId", channel},
                                                                    {"timestamp", 1'700'000'000'000 + number * 1000},
                                                                    {"eventId", "ev-" + std::to_string(number)}}},
                                    {"text", text}});
}

// Delivers a live message without adding it to the channel's history; a test that wants it in the
// history page too uses `add_history`.
void ServiceWorld::publish_input(WsBackend& socket, std::string_view channel, std::string_view user, std::string_view text) {
    std::string frame;
    {
        std::lock_guard hold(lock_);
        // The lock is needed for the event number that `input_event` draws, and is released before
        // anything is sent.
        frame = notification(channel, input_event(channel, user, text));
    }
    for (int connection = 1; connection <= socket.accepted(); ++connection) socket.send_text(connection, frame);
}

// Reads no state of the world and so takes no lock; the tables keep their rows. For the schema
// "sales" the notification goes out on the channel "data/sales".
void ServiceWorld::publish_data_change(WsBackend& socket, std::string_view schema, std::string_view table) {
    const std::string event = json::write(json::Object{
        {"eventTypeId", "DataChanged"}, {"schema", schema}, {"table", table}, {"op", "update"}});
    const std::string frame = notification("data/" + std::string(schema), event);
    for (int connection = 1; connection <= socket.accepted(); ++connection) socket.send_text(connection, frame);
}

WsBackend::TextHandler ServiceWorld::socket_script(SignInScript sign_in) {
    sign_in.redirect_empty = false;
    // Both scripts see each text, the sign-in first, so its replies go out before those of the
    // world. The handler keeps a pointer to this world, which must therefore outlive the socket
    // backend's use of it.
    return [this, sign_in = sign_in_script(std::move(sign_in))](WsBackend& backend, int connection, const std::string& text) {
        sign_in(backend, connection, text);
        on_text(backend, connection, text);
    };
}

void ServiceWorld::on_text(WsBackend& backend, int connection, const std::string& text) {
    auto message = json::parse(text);
    // Text that isn't JSON, and message types not named below, get no reply from here.
    if (!message) return;
    const std::string type = member_text(*message, "clientOriginatingMessageTypeId");
    const std::string correlation = member_text(*message, "correlationId");
    std::vector<std::string> frames;
    // Held to the end of the function, so the replies, the replay and the changes of one message
    // belong to a single state of the world.
    std::lock_guard hold(lock_);
    if (type == "NewSubscriptionRequestDTO") {
        const std::string channel = member_text(*message, "channelId");
        if (auto refused = refused_subscriptions_.find(channel); refused != refused_subscriptions_.end()) {
            frames.push_back(server_frame("NewSubscriptionResponseDTO", json::Object{{"correlationId", correlation},
                                                                                     {"responseType", "Reject"},
                                                                                     {"subscriptionId", ""},
                                                                                     {"message", refused->second}}));
        } else {
            // The acceptance goes in front of the replay, so a client knows its subscription
            // before events for it arrive. Any channel id is accepted, known or not; "agent" gives
            // "sub-agent".
            frames.push_back(server_frame("NewSubscriptionResponseDTO", json::Object{{"correlationId", correlation},
                                                                                     {"responseType", "Accept"},
                                                                                     {"subscriptionId", "sub-" + channel}}));
            // A follower of the channel list hears of every channel there is.
            if (channel == "channel")
                for (const WorldChannel& held : channels_) {
                    // Each channel comes before its members' events, so a client already knows the
                    // channel that a subscription refers to.
                    frames.push_back(notification("channel", channel_event(held, "add")));
                    for (const std::string& member : held.members)
                        frames.push_back(notification("channel", member_event(held, member, "add")));
                }
            // A follower of the agent channel hears of every session there is.
            if (channel == "agent")
                for (const WorldSession& held : sessions_) frames.push_back(notification("agent", session_event(held, "add")));
        }
    } else if (type == "SendEventRequestDTO") {
        const json::Value* event = message->find("event");
        // Each step allows for a missing part: without routing details the channel and source are
        // empty, and the lookup of a refusal works as usual.
        const json::Value* routing = event ? event->find("routingDetails") : nullptr;
        const std::string channel = routing ? member_text(*routing, "targetId") : std::string();
        const std::string source = routing ? member_text(*routing, "sourceId") : std::string();
        const std::string said = event ? member_text(*event, "text") : std::string();
        if (auto refused = refused_sends_.find(channel); refused != refused_sends_.end()) {
            frames.push_back(server_frame("SendEventResponseDTO", json::Object{{"correlationId", correlation},
                                                                               {"responseType", "Reject"},
                                                                               {"message", refused->second}}));
        } else {
            // "user:42" becomes "42" because `input_event` puts the prefix on again; without this
            // the echoed source would be "user:user:42".
            const std::string user = source.starts_with("user:") ? source.substr(5) : source;
            // The client's event isn't passed on as it came: a new one is made with the world's
            // own id and timestamp. That same text then serves the echo and the history, so both
            // agree.
            const std::string published = input_event(channel, user, said);
            auto parsed = json::parse(published);
            // The number was drawn inside `input_event`, so the id is read back from the finished
            // event to let the answer name the one that is echoed.
            const std::string event_id = parsed ? member_text(*parsed->find("routingDetails"), "eventId") : std::string();
            frames.push_back(server_frame("SendEventResponseDTO", json::Object{{"correlationId", correlation},
                                                                               {"responseType", "Accept"},
                                                                               {"eventId", event_id}}));
            // The echo follows the acceptance and goes to the sending connection alone, as all
            // frames collected here do.
            frames.push_back(notification(channel, published));
            for (WorldChannel& held : channels_)
                if (held.id == channel) held.history.push_back(published);
        }
    } else if (type == "NewChannelRequestDTO") {
        const std::string name = member_text(*message, "channelName");
        // Names must be unique and are compared exactly, so "Ops" and "ops" can both exist.
        const bool taken = std::ranges::any_of(channels_, [&](const WorldChannel& held) { return held.name == name; });
        if (new_channel_answer_) {
            // Built by hand because the prepared members are raw JSON text that can't be put into
            // an object. With the correlation "r1" the frame goes on from "correlationId":"r1",
            // then a comma, the members and the closing brace.
            std::string frame = R"({"serverOriginatingMessageTypeId":"NewChannelResponseDTO","correlationId":)";
            json::write_string(correlation, frame);
            frames.push_back(frame + "," + *new_channel_answer_ + "}");
        } else if (taken) {
            frames.push_back(server_frame("NewChannelResponseDTO", json::Object{{"correlationId", correlation},
                                                                                {"responseType", "Reject"},
                                                                                {"channelName", name},
                                                                                {"text", "a channel named " + name + " exists"}}));
        } else {
            // The number in the id rises with each created channel, while the history and members
            // start empty.
            WorldChannel created{"c-new-" + std::to_string(next_channel_++), name, {}};
            frames.push_back(server_frame("NewChannelResponseDTO", json::Object{{"correlationId", correlation},
                                                                                {"responseType", "Accept"},
                                                                                {"channelId", created.id},
                                                                                {"channelName", name},
                                                                                {"text", ""}}));
            // The creator hears of the channel as an event too, after the response. The event must
            // be built before the channel is moved into the list.
            frames.push_back(notification("channel", channel_event(created, "add")));
            channels_.push_back(std::move(created));
        }
    }
    for (std::string& frame : frames) backend.send_text(connection, std::move(frame));
}

std::optional<HttpAnswer> ServiceWorld::serve(const HttpSeen& seen) {
    const std::string_view target = seen.target;
    // The lock isn't taken for the whole function: `serve_roles`, `grants_json` and `seam_call`
    // take it themselves, so each of the other routes takes it only once it is chosen. nullopt at
    // the end means that the world has no answer for the request.
    if (auto answer = serve_roles(seen)) return answer;
    // The user's grants, asked for as the signed-in user (0) or by the user's number.
    if (target.starts_with("/api/auth/user/id/") && target.ends_with("/grant") && seen.method == "GET")
        return HttpAnswer{.body = grants_json()};
    constexpr std::string_view kSession = "/api/session/";
    if (target.starts_with(kSession) && seen.method == "PATCH") {
        std::lock_guard hold(lock_);
        // Comes before the search for the session, so the prepared answer is given even for an id
        // that doesn't exist.
        if (session_patch_answer_) return HttpAnswer{.status = session_patch_answer_->first, .body = session_patch_answer_->second};
        const std::string id(target.substr(kSession.size()));
        const auto held = std::ranges::find(sessions_, id, &WorldSession::id);
        if (held == sessions_.end()) return HttpAnswer{.status = 404, .body = "no such session"};
        // A JSON Patch of "/runningState": the state is kept, and announced on the next replay.
        const auto patch = json::parse(seen.body);
        // The value "paused" is kept as "PAUSED" and any other as "RUNNING", the spelling that
        // session events use. Operations on other paths and a body that isn't an array change
        // nothing, yet are answered with success.
        if (const json::Array* operations = patch ? patch->as_array() : nullptr)
            for (const json::Value& op : *operations)
                if (member_text(op, "path") == "/runningState")
                    held->running = member_text(op, "value") == "paused" ? "PAUSED" : "RUNNING";
        return HttpAnswer{.body = "{}"};
    }
    constexpr std::string_view kChannelPrefix = "/api/channel/";
    if (target.starts_with(kChannelPrefix) && seen.method == "GET") {
        // For "/api/channel/c1/events?limit=5" the rest is "c1/events?limit=5", "/event" is found
        // at 2 and the id is "c1". What follows is ignored, so the whole history comes back as one
        // page.
        std::string_view rest = target.substr(kChannelPrefix.size());
        const std::size_t end = rest.find("/event");
        if (end == std::string_view::npos) return std::nullopt;
        const std::string id(rest.substr(0, end));
        std::lock_guard hold(lock_);
        for (const WorldChannel& channel : channels_) {
            if (channel.id != id) continue;
            std::string page = R"({"events":[)";
            for (std::size_t index = 0; index < channel.history.size(); ++index)
                page += (index > 0 ? "," : "") + channel.history[index];
            return HttpAnswer{.body = page + "]}"};
        }
        // A history asked of an unknown channel is a real answer, 404, whereas a channel request
        // without "/event" is left unanswered above.
        return HttpAnswer{.status = 404, .body = "no such channel"};
    }
    constexpr std::string_view kScheduled = "/api/mcp/scheduled";
    if (target == kScheduled && seen.method == "GET") {
        std::lock_guard hold(lock_);
        std::string listing = "[";
        for (const auto& [id, listed] : schedules_) listing += (listing.size() > 1 ? "," : "") + listed;
        return HttpAnswer{.body = listing + "]"};
    }
    if (target == kScheduled && seen.method == "POST") {
        auto body = json::parse(seen.body);
        // Only a request to run once counts as a publication; other frequencies are left
        // unanswered.
        if (!body || member_text(*body, "frequency") != "ONCE") return std::nullopt;
        std::lock_guard hold(lock_);
        // The raw body is kept for `publications()`. It isn't added to the schedules, so the
        // listing stays the same.
        publications_.push_back(seen.body);
        return HttpAnswer{.body = "{}"};
    }
    if (target.starts_with(std::string(kScheduled) + "/") && seen.method == "DELETE") {
        const std::string id(target.substr(kScheduled.size() + 1));
        std::lock_guard hold(lock_);
        if (cancel_refusal_) return HttpAnswer{.status = cancel_refusal_->first, .body = cancel_refusal_->second};
        const auto held = std::ranges::find_if(schedules_, [&](const auto& entry) { return entry.first == id; });
        if (held == schedules_.end()) return HttpAnswer{.status = 404, .body = "no such schedule"};
        // A second cancel of the same id finds nothing and gets 404. No event is sent; a test that
        // wants clients told calls `publish_scheduler_info`.
        schedules_.erase(held);
        return HttpAnswer{.body = "{}"};
    }
    if (target == "/api/mcp" && seen.method == "POST") {
        auto body = json::parse(seen.body);
        const std::string tool = body ? member_text(*body, "serviceName") : std::string();
        // Tools whose names don't start with "seam" are left unanswered, while an unknown one that
        // does gets an error from `seam_call`.
        if (tool.starts_with("seam")) return seam_call(tool, seen.body);
    }
    return std::nullopt;
}

HttpAnswer ServiceWorld::seam_call(const std::string& tool, const std::string& body) {
    // Covers `seam_catalog` and `seam_query` as well, which read the tables without locking.
    std::lock_guard hold(lock_);
    // A fault replaces the whole HTTP answer, without the tool envelope, unlike the errors a tool
    // reports about a query, which travel inside it.
    if (auto fault = seam_faults_.find(tool); fault != seam_faults_.end())
        return {.status = fault->second.first, .body = fault->second.second};
    if (tool == "seamCatalog") return {.body = tool_envelope(seam_catalog())};
    if (tool == "seamQuery") return {.body = tool_envelope(seam_query(body))};
    if (tool == "seamExecute") {
        const auto request = json::parse(body);
        const json::Value* parameters = request ? request->find("parameters") : nullptr;
        // The statement is recorded and not run, so the tables keep their rows. A request without
        // one is recorded as an empty text.
        executed_.push_back(parameters ? member_text(*parameters, "sql") : std::string());
        // The batch number is the count of statements so far, this one included: the first answer
        // names "batch-1", the second "batch-2".
        return {.body = tool_envelope(R"({"affected":1,"auditBatch":"batch-)" + std::to_string(executed_.size()) + R"("})")};
    }
    return {.body = tool_envelope(R"({"error":{"kind":"NOT_FOUND","message":"no such tool in this world"}})")};
}

std::string ServiceWorld::seam_catalog() const {
    // Groups the tables by schema, and the map puts the schemas in order of name. Tables b.x, a.y
    // and b.z give a with y, then b with x and z. A schema exists here only through its tables.
    std::map<std::string, json::Array> relations;
    for (const WorldTable& table : tables_)
        relations[table.schema].push_back(
            json::Object{{"name", table.name}, {"kind", "TABLE"}, {"rows", static_cast<std::int64_t>(table.rows.size())}});
    json::Array schemas;
    for (auto& [schema, listed] : relations)
        schemas.push_back(json::Object{{"schema", schema},
                                       {"asset", schema},
                                       {"assetId", "1"},
                                       {"version", 1},
                                       {"myLevel", "EDITOR"},
                                       {"relations", std::move(listed)}});
    return json::write(json::Object{{"schemas", std::move(schemas)}});
}

// Answers "SELECT ... FROM <table>" (any columns asked for) with the whole table; anything else
// is a syntax error, as a tool reports it.
std::string ServiceWorld::seam_query(const std::string& body) const {
    auto request = json::parse(body);
    const json::Value* parameters = request ? request->find("parameters") : nullptr;
    const std::string schema = parameters ? member_text(*parameters, "schema") : std::string();
    const std::string sql = parameters ? member_text(*parameters, "sql") : std::string();
    // The lower-case copy finds the keywords in any spelling. It has the same length as the
    // original, so a position found in it also fits `sql`, from which the table's name is taken
    // with its case kept.
    std::string lower = sql;
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t from = lower.find(" from ");
    if (!lower.starts_with("select ") || from == std::string::npos)
        return R"({"error":{"kind":"SYNTAX","message":"only SELECT ... FROM a table is understood here"}})";
    // " from " is 6 characters long. In "SELECT a FROM Items;" it is found at 8, so the name
    // starts at 14 as "Items;".
    std::string name = sql.substr(from + 6);
    // Cuts at the first space, semicolon or line break, giving "Items". A WHERE or LIMIT after it
    // is thus accepted and has no effect on the rows.
    name = name.substr(0, name.find_first_of(" ;\n"));
    for (const WorldTable& table : tables_) {
        // The schema comes from the request's parameters and not from the SQL, so a name written
        // as "schema.table" matches no table. Case counts in both.
        if (table.schema != schema || table.name != name) continue;
        json::Array columns;
        for (const auto& [column, type] : table.columns) columns.push_back(json::Object{{"name", column}, {"type", type}});
        json::Array rows;
        for (const auto& row : table.rows) {
            json::Array cells;
            // Cells are written as texts whatever type the column declares.
            for (const std::string& cell : row) cells.push_back(cell);
            rows.push_back(std::move(cells));
        }
        return json::write(json::Object{{"columns", std::move(columns)},
                                        {"rows", std::move(rows)},
                                        {"executedAs", sql},
                                        {"elapsedMs", 3},
                                        {"more", false}});
    }
    return R"({"error":{"kind":"NOT_FOUND","message":"no table )" + name + R"( in )" + schema + R"("}})";
}

}  // namespace velmar::test_support
