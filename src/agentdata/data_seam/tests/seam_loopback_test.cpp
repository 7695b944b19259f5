// The live seam over a real signed-in socket and REST pool against the loopback backend: the
// backend answers the seam tools by name and accepts data-channel subscriptions.
#include <deque>
#include <mutex>

#include <gtest/gtest.h>

#include "agentdata/data_seam/service/seam_service.hpp"
#include "base/json/value.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/loopback_backend.hpp"

namespace velmar::data_seam {
namespace {

using namespace std::chrono_literals;
using test_support::HttpAnswer;
using test_support::HttpSeen;
using test_support::WsBackend;

// A missing member and one that is not a string both give empty text, so callers can compare
// without checking first.
std::string member_text(const json::Value& message, std::string_view key) {
    const json::Value* value = message.find(key);
    const auto text = value ? value->as_string() : std::nullopt;
    return text ? std::string(*text) : std::string();
}

// Puts the type in front of the members of an existing object. Type T with body {"a":1} gives
// {"serverOriginatingMessageTypeId":"T","a":1}: the body's opening brace is cut and a comma takes
// its place, so the body must be an object with at least one member.
std::string socket_frame(std::string_view type, std::string_view body) {
    std::string text = R"({"serverOriginatingMessageTypeId":)";
    json::write_string(type, text);
    text += "," + std::string(body.substr(1));
    return text;
}

// Signs in and accepts every subscription.
void seam_socket_script(WsBackend& backend, int connection, const std::string& text) {
    // The sign-in script sees every text first; only subscription requests go on to the answer
    // below.
    test_support::sign_in_script({.user_email = "ann@example.org", .redirect_empty = false})(backend, connection, text);
    auto message = json::parse(text);
    if (!message || member_text(*message, "clientOriginatingMessageTypeId") != "NewSubscriptionRequestDTO") return;
    std::string body = R"({"correlationId":)";
    // The request's own correlation id is echoed, which ties the acceptance to that subscription.
    json::write_string(member_text(*message, "correlationId"), body);
    body += R"(,"responseType":"Accept"})";
    backend.send_text(connection, socket_frame("NewSubscriptionResponseDTO", body));
}

// The tool's document wrapped as the backend's tool envelope.
HttpAnswer tool_answer(std::string_view document) {
    std::string body = R"({"response":{"text":)";
    // The document is written as a JSON string, not as a nested object, so the client has to parse
    // twice: the envelope, then its text.
    json::write_string(document, body);
    body += "}}";
    return HttpAnswer{.body = std::move(body)};
}

// Keeps no state between calls. Whether a write or a drop is confirmed is read from the call
// alone, by the presence of confirmToken, so the token's value is not checked.
HttpAnswer seam_tools(const HttpSeen& seen) {
    auto call = json::parse(seen.body);
    if (!call) return HttpAnswer{.status = 400};
    const std::string tool = member_text(*call, "serviceName");
    const json::Value& parameters = *call->find("parameters");
    if (tool == "seamCatalog") {
        // Lists sales before hr and gives hr no version, so the test can see the order the client
        // puts them in.
        return tool_answer(R"({"schemas":[{"schema":"sales","version":3,"myLevel":"OWNER",
                           "relations":[{"name":"orders","kind":"TABLE","rows":2}]},{"schema":"hr"}]})");
    }
    if (tool == "seamQuery") {
        return tool_answer(R"({"columns":[{"name":"id","type":"integer"}],"rows":[[1],[2]],
                           "more":false,"elapsedMs":4,"executedAs":"ann"})");
    }
    if (tool == "seamExecute") {
        if (!parameters.find("confirmToken")) return tool_answer(R"({"needsConfirm":{"token":"t-1","estimate":2}})");
        return tool_answer(R"({"affected":2,"auditBatch":"b-1"})");
    }
    if (tool == "seamDropSchema") {
        if (!parameters.find("confirmToken")) return tool_answer(R"({"needsConfirm":{"token":"d-1"}})");
        // The link carries a signature in its query part, which the test later looks for in the
        // log.
        return tool_answer(R"({"dropped":true,"export":{"file":"hr.zip","fileUrl":"https://files.test/hr.zip?sig=s3cret","auditRows":5}})");
    }
    // An unknown tool fails inside the envelope, not through the HTTP status.
    return tool_answer(R"({"error":{"kind":"NOT_FOUND","message":"no such tool"}})");
}

class SeamLoopbackTest : public testing::Test {
protected:
    SeamLoopbackTest() {
        // The script is in place before the session is spawned, so the first sign-in text already
        // finds an answer.
        socket->set_on_text(seam_socket_script);
        auto config = session::AuthConfig::from_env(socket->url(), "UAT");
        EXPECT_TRUE(config);
        config->reconnect_delay = 50ms;
        // Does nothing, so that signing in opens no browser on the test machine.
        config->browser_opener = [](const std::string&) {};
        auth.emplace(session::AuthSession::spawn(std::move(*config)));
        seam = SeamService::create(auth->share(), pool, [this](std::move_only_function<void()> job) {
            // Stands in for the control pool: jobs are only stored, and run_jobs later runs them
            // on the test thread. The lock is needed because the REST pool's completion hook
            // schedules through here as well.
            std::scoped_lock hold(jobs_lock);
            jobs.push_back(std::move(job));
        }, {});
    }
    ~SeamLoopbackTest() override { seam.reset(); }

    // One frame of the data slot: session events in, the pump scheduled, the ctl jobs run here.
    void frame(bool ingest = true) {
        // With ingest false the events stay in the auth session, and a later frame picks them up.
        if (ingest) {
            for (session::SessionEvent& event : auth->take_inbound()) seam->ingest(std::move(event));
        }
        seam->pump(0);
        run_jobs();
        // Outcomes pile up over the whole test, so a result that lands early can still be found
        // later.
        for (JobOutcome& outcome : seam->take_outcomes()) outcomes.push_back(std::move(outcome));
        for (SeamNotice& notice : seam->take_notices()) notices.push_back(std::move(notice));
    }
    void run_jobs() {
        std::deque<std::move_only_function<void()>> due;
        {
            std::scoped_lock hold(jobs_lock);
            // Jobs are swapped out and run without the lock, so a reply that lands during a run
            // can still schedule one. That job waits for the next call.
            due.swap(jobs);
        }
        for (auto& job : due) job();
    }
    template <class T>
    const T* outcome_of(JobId job) const {
        for (const JobOutcome& outcome : outcomes) {
            // The pointer leads into `outcomes`, and a later frame that appends may move the
            // elements. The tests therefore look the outcome up again after each wait.
            if (const T* found = std::get_if<T>(&outcome); found && found->job == job) return found;
        }
        return nullptr;
    }
    // Rebuilt from all texts the socket has received, in arrival order and with repeats kept, so a
    // schema subscribed twice would show up twice.
    std::vector<std::string> subscribed_channels() const {
        std::vector<std::string> channels;
        for (const std::string& text : socket->received_texts()) {
            auto message = json::parse(text);
            if (message && member_text(*message, "clientOriginatingMessageTypeId") == "NewSubscriptionRequestDTO") {
                channels.push_back(member_text(*message, "channelId"));
            }
        }
        return channels;
    }
    bool run_until(const std::function<bool()>& done) {
        return test_support::wait_until([&] {
            // A whole frame runs before each check, as nothing else moves the service forward.
            frame();
            return done();
        });
    }

    test_support::TempDir data;
    // Members are built before the constructor body, so both environment settings hold by the time
    // from_env is called.
    test_support::ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    test_support::ScopedEnv impersonate{"IMPERSONATE", std::nullopt};
    test_support::LogCapture log;
    std::unique_ptr<WsBackend> socket = WsBackend::start();
    std::unique_ptr<test_support::HttpBackend> http = test_support::HttpBackend::start(seam_tools);
    // Declared before `jobs` and `seam`, so destroyed after them. The service keeps a reference to
    // the pool, and a job left in the queue keeps the service alive.
    session::RestPool pool = session::RestPool::start_ungated(session::RestConfig{.base = http->base_url(), .workers = 2});
    std::optional<session::AuthSession> auth;
    std::mutex jobs_lock;
    std::deque<std::move_only_function<void()>> jobs;
    std::shared_ptr<SeamService> seam;
    std::vector<JobOutcome> outcomes;
    std::vector<SeamNotice> notices;
};

// Follows one session through reading, a confirmed write and a confirmed drop.
TEST_F(SeamLoopbackTest, CatalogueQueryExecuteAndDropMakeTheRoundTrip) {
    EXPECT_FALSE(seam->is_busy());
    const JobId catalog = seam->catalog();
    const JobId query = seam->query({"sales", "SELECT id FROM orders", {}, 0, 500});
    EXPECT_EQ(catalog, 1u);
    EXPECT_EQ(query, 2u);
    frame(/*ingest=*/false);  // the sign-in may already be done; its event waits for the next frame
    ASSERT_FALSE(outcomes.empty());
    // The events were held back, so this is the state 0 that the first pump run reports by itself.
    EXPECT_EQ(std::get<agentdata::outcome::Session>(outcomes[0]).state, 0);  // before any connection

    // the two calls travel side by side: either may land first
    ASSERT_TRUE(run_until([&] {
        return outcome_of<agentdata::outcome::Page>(query) && outcome_of<agentdata::outcome::Catalog>(catalog);
    }));
    const auto* listed = outcome_of<agentdata::outcome::Catalog>(catalog);
    ASSERT_NE(listed, nullptr);
    ASSERT_EQ(listed->catalog.schemas.size(), 2u);
    // Version 3 belongs to sales, which the backend listed first. Finding it at index 1 shows that
    // the catalogue arrives sorted by name, with hr at index 0.
    EXPECT_EQ(listed->catalog.schemas[1].version, 3u);
    EXPECT_EQ(outcome_of<agentdata::outcome::Page>(query)->page.rows.size(), 2u);
    // Subscriptions follow from the catalogue reply and reach the backend a little later, hence a
    // second wait.
    ASSERT_TRUE(run_until([&] { return subscribed_channels().size() == 2; }));
    EXPECT_EQ(subscribed_channels(), (std::vector<std::string>{"data/hr", "data/sales"}));

    // Without a token the write ends as NeedsConfirm. The caller then sends it again with "t-1",
    // which is a new job with its own id.
    const JobId write = seam->execute({"sales", "DELETE FROM orders", {}, std::nullopt});
    ASSERT_TRUE(run_until([&] { return outcome_of<agentdata::outcome::NeedsConfirm>(write) != nullptr; }));
    EXPECT_EQ(outcome_of<agentdata::outcome::NeedsConfirm>(write)->token, "t-1");
    const JobId confirmed = seam->execute({"sales", "DELETE FROM orders", {}, std::string("t-1")});
    ASSERT_TRUE(run_until([&] { return outcome_of<agentdata::outcome::Executed>(confirmed) != nullptr; }));
    EXPECT_EQ(outcome_of<agentdata::outcome::Executed>(confirmed)->affected, 2u);

    // Unlike execute, a drop is called once: the machine answers the confirm request itself, and
    // both calls belong to the same job.
    const JobId drop = seam->drop_schema("hr");
    ASSERT_TRUE(run_until([&] { return !notices.empty(); }));
    const auto* dropped = std::get_if<notice::Dropped>(&notices[0]);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->job, drop);
    EXPECT_EQ(dropped->reply.audit_rows, 5u);
    // The export is logged with its address cut before the `?`, so the signature stays out of the
    // log.
    EXPECT_TRUE(log.contains("export https://files.test/hr.zip ("));
    EXPECT_FALSE(log.contains("s3cret"));
    ASSERT_TRUE(run_until([&] { return !seam->is_busy(); }));
}

TEST_F(SeamLoopbackTest, CancelledOutcomesAreDiscardedNotDelivered) {
    const JobId first = seam->query({"sales", "SELECT 1", {}, 0, 10});
    const JobId second = seam->query({"sales", "SELECT 2", {}, 0, 10});
    ASSERT_TRUE(test_support::wait_until([&] {
        for (session::SessionEvent& event : auth->take_inbound()) seam->ingest(std::move(event));
        // Uses wake instead of frame, because frame would take the outcomes and leave cancel
        // nothing to discard.
        seam->wake();
        run_jobs();
        // Idle alone is not enough, since the service is also idle before the first request goes
        // out. Two requests seen and none in flight means both replies were handled.
        return http->request_count() == 2 && !seam->is_busy();
    }));
    // The first page moves to the discarded list during this call, with no pump run in between.
    seam->cancel(first);
    const auto kept = seam->take_outcomes();
    ASSERT_EQ(seam->take_discarded().size(), 1u);
    // Four outcomes were waiting, two Session reports and two pages, and the cancel took one page.
    ASSERT_EQ(kept.size(), 3u);  // the Session reports and the second page
    EXPECT_EQ(std::get<agentdata::outcome::Page>(kept.back()).job, second);
}

}  // namespace
}  // namespace velmar::data_seam
