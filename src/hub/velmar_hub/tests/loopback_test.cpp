// The live client over a real signed-in socket to the loopback backend: the backend answers
// subscriptions, echoes sent messages back as channel events and records answers.
#include <mutex>

#include <gtest/gtest.h>

#include "hub/velmar_hub/live.hpp"
#include "hub/velmar_hub/session_events.hpp"
#include "hub/velmar_hub/tests/frames.hpp"
#include "net/session/session.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/loopback_backend.hpp"

namespace velmar::velmar_hub {
namespace {

using namespace std::chrono_literals;
namespace frames = testing_frames;
using test_support::WsBackend;

// Returns string values without their quotes and anything else as JSON text, so a JSON null reads
// as "null". A missing key gives an empty string, the same as an empty value.
std::string field_text(const json::Value& message, std::string_view key) {
    const json::Value* value = message.find(key);
    if (value == nullptr) return {};
    if (const auto text = value->as_string()) return std::string(*text);
    return json::write(*value);
}

// A server frame: the body with the server's type id in front.
std::string server_frame(std::string_view type, std::string_view body) {
    std::string text = R"({"serverOriginatingMessageTypeId":)";
    json::write_string(type, text);
    // Splices the body in by dropping its opening brace, so {"a":1} ends as ,"a":1} after the type
    // id. A body of two characters or fewer, such as {}, just closes the object, which avoids a
    // dangling comma. The body must start with its brace.
    if (body.size() > 2) text += "," + std::string(body.substr(1));
    else text += "}";
    return text;
}

// Answers like the backend: subscriptions and sends are accepted, a sent message comes back as
// an event on its channel, answers are only recorded.
void backend_script(WsBackend& backend, int connection, const std::string& text) {
    // The sign-in script sees each text first, hub requests included; the code below then picks
    // out the hub's own message types. Text that isn't JSON stops here.
    test_support::sign_in_script({.user_email = "ann@example.org", .redirect_empty = false})(backend, connection, text);
    auto message = json::parse(text);
    if (!message) return;
    const std::string type = field_text(*message, "clientOriginatingMessageTypeId");
    const std::string correlation = field_text(*message, "correlationId");
    std::string reply = R"({"correlationId":)";
    json::write_string(correlation, reply);
    reply += R"(,"responseType":"Accept"})";
    if (type == "NewSubscriptionRequestDTO") {
        backend.send_text(connection, server_frame("NewSubscriptionResponseDTO", reply));
    } else if (type == "SendEventRequestDTO") {
        // The Accept goes out before the echo, so the client gets the answer to its request ahead
        // of the channel event.
        backend.send_text(connection, server_frame("SendEventResponseDTO", reply));
        const json::Value* event = message->find("event");
        const std::string channel = field_text(*event->find("routingDetails"), "targetId");
        backend.send_text(connection, server_frame("EventNotificationDTO",
                                                   frames::input(channel, "ann@example.org", field_text(*event, "text"),
                                                                 "echo-" + correlation, 2'000'000)));
    }
}

// Joins a scripted backend, a signed-in session and the hub client, with the test itself acting as
// the frame loop. Nothing reaches the client's state until wake runs, and time is whatever number
// the test passes in.
class LoopbackTest : public testing::Test {
protected:
    LoopbackTest() {
        // The script is installed before the session is spawned, so the first text from the client
        // already finds it in place.
        backend->set_on_text(backend_script);
        auto config = session::AuthConfig::from_env(backend->url(), "UAT");
        EXPECT_TRUE(config);
        config->reconnect_delay = 50ms;
        config->browser_opener = [](const std::string&) {};
        auth.emplace(session::AuthSession::spawn(std::move(*config)));
        const session::SessionRef ref = auth->share();
        // The client's only way out is this callback, which holds its own copy of the session
        // reference.
        live.emplace([ref](const json::Value& message) { return ref.send(message); });
    }

    // One wake of the hub slot.
    void wake(std::int64_t now) {
        // Order matters: inbound events are queued on the client first, then applied at the given
        // time, then pump runs, so one wake carries a frame all the way through.
        for (session::SessionEvent& event : auth->take_inbound()) live->push_session_event(hub_session_event(std::move(event)));
        live->apply_session_events(now, {});
        live->pump();
    }
    // Wakes the hub before each check, so the condition sees freshly applied state. The clock
    // stays at the given value while polling; the default of 1'000'000 lies before both question
    // deadlines used below.
    bool run_until(const std::function<bool()>& done, std::int64_t now = 1'000'000) {
        return test_support::wait_until([&] {
            wake(now);
            return done();
        });
    }
    // Parses the backend's whole record again on each call and keeps its order, so indexes and
    // back() follow the order of arrival. The messages are returned by value.
    std::vector<json::Value> received(std::string_view type) const {
        std::vector<json::Value> found;
        for (const std::string& text : backend->received_texts())
            if (auto message = json::parse(text); message && field_text(*message, "clientOriginatingMessageTypeId") == type)
                found.push_back(std::move(*message));
        return found;
    }
    // The lookup is dereferenced directly, so the channel must already be known: wait with
    // run_until for the event that introduces it before calling this.
    std::uint64_t channel_id(std::string_view key) const { return *live->session()->channel_names().lookup(key); }
    // Targets connection 1, so the client has to be on that connection, which the tests ensure by
    // waiting for the base subscriptions first.
    void push(std::string_view type, std::string_view body) {
        backend->send_text(1, server_frame(type, body));
    }

    // Declaration order is significant. The directory exists before the variable that points to
    // it, and both environment overrides are set before the constructor body builds the session.
    // Destruction runs in reverse: client, session, backend, then the environment.
    test_support::TempDir data;
    test_support::ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    test_support::ScopedEnv impersonate{"IMPERSONATE", std::nullopt};
    test_support::LogCapture log;
    std::unique_ptr<WsBackend> backend = WsBackend::start();
    std::optional<session::AuthSession> auth;
    std::optional<HubLive> live;
};

TEST_F(LoopbackTest, SignInSubscribesAndAMessageMakesTheRoundTrip) {
    ASSERT_TRUE(run_until([&] { return received("NewSubscriptionRequestDTO").size() >= 5; }));
    std::vector<std::string> base;
    for (const json::Value& message : received("NewSubscriptionRequestDTO")) base.push_back(field_text(message, "channelId"));
    // Compares the full list, so both the order and the absence of a sixth subscription are
    // checked.
    EXPECT_EQ(base, (std::vector<std::string>{"agent", "sessionEvents", "channel", "admin", "schedulerEvents"}));
    EXPECT_EQ(live->connection(), ConnectionState{ConnectionState::SignedIn{"ann@example.org"}});

    push("EventNotificationDTO", frames::channel_added("c-ops", "ops"));
    ASSERT_TRUE(run_until([&] { return received("NewSubscriptionRequestDTO").size() == 6; }));
    EXPECT_EQ(field_text(received("NewSubscriptionRequestDTO").back(), "channelId"), "c-ops");
    ASSERT_EQ(live->session()->channels().size(), 1u);

    // The text travels to the backend as a send request and returns as a notification, which the
    // next wait picks up from the transcript.
    live->apply_pane_outputs({hub::HubPaneOutput{hub::HubPaneOutput::Send{"quarterly numbers", channel_id("c-ops")}}},
                             1'000'000);
    ASSERT_TRUE(run_until([&] { return live->session()->transcript().size() == 1; }));
    const hub::TranscriptEntry& entry = live->session()->transcript().begin()->second;
    EXPECT_EQ(entry.text, "quarterly numbers");
    EXPECT_EQ(entry.channel, channel_id("c-ops"));
    EXPECT_EQ(entry.kind, hub::kind::kMessage);
    EXPECT_FALSE(log.contains("send rejected"));
}

TEST_F(LoopbackTest, QuestionsAreAnsweredAndLapsedOnesCancelled) {
    ASSERT_TRUE(run_until([&] { return received("NewSubscriptionRequestDTO").size() >= 5; }));
    // The agent frames link s1 to c-a and s2 to c-b. The questions name only the sessions, so the
    // lookup by channel below depends on that link.
    push("EventNotificationDTO", frames::agent_added("s1", "c-a"));
    push("EventNotificationDTO", frames::agent_added("s2", "c-b"));
    push("UserChoiceRequest", frames::user_choice("q1", "s1", "Export the report?", 5'000'000));
    push("UserChoiceRequest", frames::user_choice("q2", "s2", "Still there?", 1'500'000));
    ASSERT_TRUE(run_until([&] { return live->session()->open_questions().size() == 2; }));
    const hub::StoredQuestion* asked = live->session()->question_for_channel(channel_id("c-a"));
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->question.description, "Export the report?");
    // The earlier of the two deadlines wins: 1'500'000 for q2 against 5'000'000 for q1.
    EXPECT_EQ(live->next_deadline(), 1'500'000);

    live->apply_pane_outputs({hub::HubPaneOutput{hub::HubPaneOutput::Answer{"q1", "y", std::nullopt}}}, 1'000'000);
    ASSERT_TRUE(run_until([&] { return received("UserChoiceResponse").size() == 1; }));
    EXPECT_EQ(field_text(received("UserChoiceResponse")[0], "correlationId"), "q1");
    EXPECT_EQ(field_text(received("UserChoiceResponse")[0], "choice"), "y");
    // Open questions are keyed by session, hence s1 here and not q1.
    EXPECT_EQ(live->session()->open_questions().count("s1"), 0u);

    // The frame loop wakes at the deadline: the question has lapsed and is cancelled.
    ASSERT_TRUE(run_until([&] { return received("UserChoiceResponse").size() == 2; }, 1'500'000));
    // The answer to q1 was recorded first, so the cancellation is at index 1. The clock equals
    // q2's deadline exactly, which shows that a question lapses at its deadline and not one tick
    // later.
    const json::Value cancel = received("UserChoiceResponse")[1];
    EXPECT_EQ(field_text(cancel, "correlationId"), "q2");
    EXPECT_EQ(field_text(cancel, "choice"), "null");
    EXPECT_TRUE(live->session()->open_questions().empty());
    EXPECT_TRUE(log.contains("[velmar-hub] question q2 lapsed; cancelling"));
}

}  // namespace
}  // namespace velmar::velmar_hub
