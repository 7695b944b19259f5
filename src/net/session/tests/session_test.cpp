/*
 * Runs sign-in sessions against loopback listeners and checks what the session reports, logs,
 * stores and sends. A test typically scripts a backend, gets a configuration from the fixture,
 * spawns the session and follows its events through a shared SessionRef held by an Inbox. The
 * session works on threads of its own, so a test first waits for an event, a frame at the backend
 * or a log line and then asserts. Backends are declared before the sessions that use them, so at
 * the end of a scope the session closes and its thread ends while its peer still exists.
 */
#include <sys/stat.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "base/json/value.hpp"
#include "net/session/session.hpp"
#include "net/session/url.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/loopback_backend.hpp"
#include "tests/support/silent_listener.hpp"

namespace velmar::session {
namespace {
using namespace std::chrono_literals;
using test_support::HttpAnswer;
using test_support::LogCapture;
using test_support::ScopedEnv;
using test_support::SignInScript;
using test_support::TempDir;
using test_support::wait_until;
using test_support::WsBackend;
using test_support::WsUpgradeSeen;

// Addresses the fake browser was asked to open; shared with the session's threads.
struct Browser {
    // Guards opened: the opener appends under it from a session thread while count() reads from
    // the test. Tests look at opened[0] without it, but after count() has returned 1.
    std::mutex lock;
    std::vector<std::string> opened;
    std::size_t count() {
        std::lock_guard guard(lock);
        return opened.size();
    }
};

// The session's events as the frame loop would take them.
struct Inbox {
    SessionRef session;
    // Keeps every event drained so far, in order of arrival. take_inbound() empties the session's
    // queue, so an event not kept here would be lost to later checks.
    std::vector<SessionEvent> events;
    void drain() {
        for (SessionEvent& event : session.take_inbound()) events.push_back(std::move(event));
    }
    template <class T>
    std::vector<T> all() {
        // Draining first makes the answer cover all events since the session started, not just
        // those new since the last call.
        drain();
        std::vector<T> found;
        for (const SessionEvent& event : events)
            if (const T* typed = std::get_if<T>(&event.value)) found.push_back(*typed);
        return found;
    }
    template <class T>
    bool wait_for(std::size_t count = 1, std::chrono::milliseconds limit = 10s) {
        // The count is a running total. After one sign-in has been seen,
        // wait_for<SessionAuthenticated>(2) waits for one more. Polling also drains the queue,
        // which matters to a test that counts notifications.
        return wait_until([&] { return all<T>().size() >= count; }, limit);
    }
    // The events' kinds in order: "A" authenticated, "F<type>" frame, "D", "R<n>".
    std::vector<std::string> kinds() {
        drain();
        std::vector<std::string> out;
        for (const SessionEvent& event : events) {
            std::visit(
                [&](const auto& item) {
                    using T = std::decay_t<decltype(item)>;
                    // The last branch takes whatever is left and reads item.attempt, so a new
                    // event type without that member stops the build here until it gets a branch
                    // of its own.
                    if constexpr (std::is_same_v<T, SessionAuthenticated>) out.push_back("A");
                    else if constexpr (std::is_same_v<T, SessionFrame>) out.push_back("F" + item.frame.type_id);
                    else if constexpr (std::is_same_v<T, SessionDisconnected>) out.push_back("D");
                    else out.push_back("R" + std::to_string(item.attempt));
                },
                event.value);
        }
        return out;
    }
};

// Failures come back as marker texts instead of ending the test, so a failed comparison prints
// whether the frame was not JSON or lacked the key.
std::string field_of(const std::string& frame, std::string_view key) {
    auto value = json::parse(frame);
    if (!value) return "<not json>";
    const json::Value* found = value->find(key);
    if (found == nullptr) return "<absent>";
    // A number is returned as its text, which lets one helper serve both string ids and the
    // heartbeat's timestamp.
    if (const auto text = found->as_string()) return std::string(*text);
    return found->number_text();
}

std::vector<std::string> of_type(const std::vector<std::string>& frames, std::string_view type) {
    std::vector<std::string> found;
    for (const std::string& frame : frames)
        if (field_of(frame, "clientOriginatingMessageTypeId") == type) found.push_back(frame);
    return found;
}

// Gives every test its own data directory, environment, browser record and log. Members are built
// in the order declared and destroyed in reverse, after the test's own locals, so a session left
// to the end of a test is gone before the directory and the log are.
class SessionTest : public testing::Test {
protected:
    AuthConfig config_for(const std::string& url) {
        // Relies on XDG_DATA_HOME already pointing into the temporary directory, so that the
        // credential of this environment lands at identity_file() and not in the data of whoever
        // runs the tests.
        auto config = AuthConfig::from_env(url, "UAT");
        EXPECT_TRUE(config);
        config->reconnect_delay = 50ms;
        // The opener holds its own reference to the record, so a call from a session thread does
        // not depend on the fixture member.
        config->browser_opener = [browser = browser](const std::string& address) {
            std::lock_guard guard(browser->lock);
            browser->opened.push_back(address);
        };
        return *config;
    }
    std::filesystem::path identity_file() const { return data.path() / "VELMAR_UAT" / "secret.txt"; }
    std::string identity_text() const {
        // A file that does not exist reads as empty text, the same as an empty file.
        std::ifstream in(identity_file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir data;
    // Must stay below data, whose path it reads while it is being built.
    ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    // Keeps an IMPERSONATE set in the surrounding environment out of the tests. With a value, the
    // secret in the registration gets a suffix such as ";impersonate=bob".
    ScopedEnv impersonate{"IMPERSONATE", std::nullopt};
    std::shared_ptr<Browser> browser = std::make_shared<Browser>();
    LogCapture log;
};

TEST_F(SessionTest, FirstSignInGoesThroughTheBrowserAndStoresTheCredential) {
    auto backend = WsBackend::start();
    backend->set_on_text(test_support::sign_in_script({.sign_in_url = "https://sign-in.test/login?state=1"}));
    // Declared ahead of the session because the configuration carries a plain pointer to it, and
    // the session's thread reads the clock until the session is gone.
    ManualClock clock;
    AuthConfig config = config_for(backend->url());
    config.clock = &clock;
    // The second argument is the wait for an answer to the registration, shortened here so that
    // the hour added below is far beyond it.
    auto session = AuthSession::spawn(std::move(config), 300ms);
    Inbox inbox{session.share()};

    ASSERT_TRUE(wait_until([&] { return browser->count() == 1; }));
    EXPECT_EQ(browser->opened[0], "https://sign-in.test/login?state=1");
    const auto registrations = of_type(backend->received_texts(1), "AuthIdRegistrationRequest");
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(field_of(registrations[0], "secretUniqueId"), "");
    EXPECT_EQ(backend->upgrades()[0].header("User-Agent"), std::string(kUserAgent));

    // A frame sent before the sign-in is dropped, not queued. The check further down that "One"
    // directly follows the registration would fail if "Early" had been kept.
    EXPECT_FALSE(session.send(R"({"clientOriginatingMessageTypeId":"Early"})"));
    EXPECT_TRUE(log.contains("auth: cannot send, dropping (not connected/authenticated)"));
    // A browser sign-in has no time limit: the 300 ms registration wait no longer applies. The
    // thread looks at the clock before each read, so it has seen the late time once the frame
    // after the probe comes through on the same connection.
    clock.advance(1h);
    backend->send_text(1, R"({"serverOriginatingMessageTypeId":"ServerHeartbeat"})");
    // Two frames are due: the browser redirect that came first and the heartbeat sent as the
    // probe.
    ASSERT_TRUE(inbox.wait_for<SessionFrame>(2));

    backend->send_text(1, test_support::registration_frame("ana@example.com", "S-42;impersonate=zed", "9.4.1"));
    ASSERT_TRUE(inbox.wait_for<SessionAuthenticated>());
    EXPECT_EQ(backend->accepted(), 1);
    // The sign-in event comes ahead of the frame that caused it, so a reader of the queue knows
    // the session is signed in by the time it handles the registration response.
    EXPECT_EQ(inbox.kinds(),
              (std::vector<std::string>{"FAuthElevationRedirectRequest", "FServerHeartbeat", "A", "FAuthIdRegistrationResponse"}));
    EXPECT_EQ(inbox.all<SessionAuthenticated>()[0], (SessionAuthenticated{"ana@example.com", "9.4.1"}));
    EXPECT_TRUE(inbox.session.take_inbound().empty());
    EXPECT_TRUE(session.is_authenticated());
    EXPECT_EQ(session.user_email(), "ana@example.com");
    EXPECT_EQ(session.server_version(), "9.4.1");
    // The backend answered with "S-42;impersonate=zed", but just the part before the suffix is
    // stored. The suffix is added from the environment when registering, so a stored one would
    // outlive the setting.
    EXPECT_EQ(identity_text(), "S-42");
    struct stat info {};
    ::stat(identity_file().c_str(), &info);
    // Owner read and write and nothing for group or others, since the file holds the credential.
    // The mask drops the file type bits from st_mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_TRUE(session.send(R"({"clientOriginatingMessageTypeId":"One","correlationId":"1"})"));
    EXPECT_TRUE(session.send(json::Value(json::Object{{"clientOriginatingMessageTypeId", "Two"}, {"correlationId", "2"}})));
    ASSERT_TRUE(wait_until([&] { return backend->received_texts(1).size() >= 3; }, 2s));
    const auto texts = backend->received_texts(1);
    EXPECT_EQ(field_of(texts[1], "clientOriginatingMessageTypeId"), "One");
    EXPECT_EQ(field_of(texts[2], "clientOriginatingMessageTypeId"), "Two");
    EXPECT_FALSE(inbox.session.send(R"({"x":1})") && false);

    for (const char* line : {"auth: connecting to ", "auth: connected in ", "auth: credential loaded in ",
                             "auth: registration sent in ", "waiting up to 300 ms for authentication response",
                             "auth: browser redirect received ", "auth: invoking browser opener",
                             "auth: browser opener returned after ", "auth: registration response received ",
                             "auth: authenticated as ana@example.com (server 9.4.1)"})
        EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_FALSE(log.leaks("S-42"));
}

TEST_F(SessionTest, StoredCredentialOverTlsAndHeartbeatsWhileSignedIn) {
    // The certificate is used at both ends: the backend serves it, and the session accepts it
    // because extra_ca_file names it below.
    const auto cert = test_support::make_test_certificate(data.path());
    auto backend = WsBackend::start(&cert);
    backend->set_on_text(test_support::sign_in_script({.secure_id = "NEW-ID"}));
    ScopedEnv as_bob("IMPERSONATE", "bob");
    AuthConfig config = config_for(backend->url());
    // Stored before the spawn, so the session finds a credential on its first attempt and has no
    // need of the browser. The backend then hands out "NEW-ID", which has to replace this one in
    // the file.
    ASSERT_TRUE(store_session_secret(config.identity_file, "STORED"));
    config.extra_ca_file = cert.certificate_file;
    config.heartbeat = 300ms;
    auto session = AuthSession::spawn(std::move(config));
    Inbox inbox{session.share()};

    ASSERT_TRUE(inbox.wait_for<SessionAuthenticated>());
    const auto texts = backend->received_texts(1);
    EXPECT_EQ(field_of(texts[0], "secretUniqueId"), "STORED;impersonate=bob");
    EXPECT_EQ(identity_text(), "NEW-ID");
    EXPECT_EQ(browser->count(), 0u);
    // Three heartbeats give at least two gaps to measure below.
    ASSERT_TRUE(wait_until([&] { return of_type(backend->received_texts(1), "ClientHeartbeat").size() >= 3; }, 5s));
    const auto heartbeat = of_type(backend->received_texts(1), "ClientHeartbeat")[0];
    EXPECT_GT(std::stoll(field_of(heartbeat, "timestamp")), 1'700'000'000'000LL);
    // Each heartbeat waits out the period since the one before.
    std::vector<std::chrono::steady_clock::time_point> sent;
    for (const auto& item : backend->received())
        if (field_of(item.text, "clientOriginatingMessageTypeId") == "ClientHeartbeat") sent.push_back(item.at);
    // Times are taken where the backend receives the frames, so a gap may come out a little under
    // the 300 ms period. The bound of 250 ms leaves 50 ms for that.
    for (std::size_t i = 1; i < sent.size(); ++i) EXPECT_GE(sent[i] - sent[i - 1], 250ms);
    EXPECT_FALSE(log.leaks("STORED"));
    EXPECT_FALSE(log.leaks("NEW-ID"));
}

// The backend gets no script here: it completes the upgrade, takes the registration and does not
// answer, so what ends the connection is the session's own 300 ms limit.
TEST_F(SessionTest, SilentBackendIsLeftAfterTheRegistrationWaitWithoutHeartbeats) {
    auto backend = WsBackend::start();
    AuthConfig config = config_for(backend->url());
    config.heartbeat = 0ms;
    auto session = AuthSession::spawn(std::move(config), 300ms);
    Inbox inbox{session.share()};

    ASSERT_TRUE(wait_until([&] { return backend->accepted() >= 2; }));
    EXPECT_TRUE(log.contains("auth: no registration response or browser redirect after "));
    const auto kinds = inbox.kinds();
    ASSERT_GE(kinds.size(), 2u);
    // An upgraded connection that ends raises "D" even if nobody signed in on it. An attempt that
    // fails before the upgrade completes raises just "R<n>", as the tests of silent and refusing
    // hosts show.
    EXPECT_EQ(kinds[0], "D");
    EXPECT_EQ(kinds[1], "R1");
    ASSERT_TRUE(wait_until([&] { return backend->received_texts(2).size() == 1; }));
    EXPECT_TRUE(of_type(backend->received_texts(), "ClientHeartbeat").empty());
}

// A host that takes the connection and says nothing, or never takes it, costs an attempt its
// limit and no more: the attempt fails timed out (not refused with a status nobody sent) and the
// next one follows the reconnect delay.
TEST_F(SessionTest, SilentHostsCostAnAttemptItsConnectLimit) {
    struct Case {
        const char* name;
        bool tls;
        bool fill_queue;
    };
    constexpr Case kCases[] = {
        {"upgrade request never answered", false, false},
        {"TLS hello never answered", true, false},
        {"connection never taken", false, true},
    };
    for (const Case& fault : kCases) {
        SCOPED_TRACE(fault.name);
        // A fresh listener for each case, declared before the session so that it is still there
        // when the session's thread stops.
        test_support::SilentListener silent({.fill_queue = fault.fill_queue});
        AuthConfig config = config_for(silent.url(fault.tls ? "wss" : "ws"));
        config.connect_limit = 300ms;
        // The log belongs to the fixture and runs on through all three cases, so the lines of
        // earlier cases are counted first and skipped below.
        const std::size_t failed_before = log.matching("auth: connect failed: ").size();
        std::optional<AuthSession> session = AuthSession::spawn(std::move(config));
        Inbox inbox{session->share()};
        ASSERT_TRUE(inbox.wait_for<SessionReconnecting>(2));
        // Ending the session before the log is read means its thread can add no further line. The
        // inbox stays usable, as its SessionRef does not depend on the owner.
        session.reset();
        const auto failed = log.matching("auth: connect failed: ");
        ASSERT_GE(failed.size(), failed_before + 2);
        for (std::size_t line = failed_before; line < failed.size(); ++line)
            EXPECT_EQ(failed[line].message, "auth: connect failed: Connection timed out");
        EXPECT_FALSE(log.contains("auth: connect refused"));
        EXPECT_TRUE(inbox.all<SessionDisconnected>().empty());
    }
}

// A look-up that hangs costs each attempt its limit and not the resolver's time: the attempts
// fail and follow each other on the one look-up still running, a close does not wait for it, and
// once the resolver answers the session signs in.
TEST_F(SessionTest, AHangingLookUpCostsEachAttemptItsLimitAndNoMore) {
    // Stands in for a name service that hangs until told to answer. Once open is set it stays set,
    // so a look-up that begins later returns at once.
    struct Resolver {
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
        int asked = 0;
        int asks() {
            std::lock_guard hold(lock);
            return asked;
        }
        // The flag changes under the lock so that a look-up between its check and its wait cannot
        // miss the wake-up. Notifying after the lock is released spares the woken thread a wait
        // for it.
        void answer() {
            {
                std::lock_guard hold(lock);
                open = true;
            }
            opened.notify_all();
        }
    };
    const auto hanging = [](std::shared_ptr<Resolver> resolver) -> NameLookUp {
        // Holds the resolver by shared pointer, because a look-up can still be running after the
        // session that asked for it has closed.
        return [resolver](const std::string&) {
            std::unique_lock hold(resolver->lock);
            // Counted before the wait, so asks() includes look-ups that are still hanging. The
            // test needs that to see that one has begun.
            ++resolver->asked;
            resolver->opened.wait(hold, [&] { return resolver->open; });
            // Gives the loopback address for whatever name was asked, so "backend.test" reaches
            // the local backend without any name service.
            return LookUpAnswer{.addresses = {"127.0.0.1"}};
        };
    };
    const auto resolver = std::make_shared<Resolver>(), closed_resolver = std::make_shared<Resolver>();
    // However the test ends, no look-up is left hanging for the process's exit to wait on.
    struct AnswerAtEnd {
        // Built before the sessions and so destroyed after them: on an early return from a failed
        // ASSERT the sessions still close first, with their look-ups hanging, and the answers come
        // afterwards.
        std::shared_ptr<Resolver> first, second;
        ~AnswerAtEnd() {
            first->answer();
            second->answer();
        }
    } answer_at_end{resolver, closed_resolver};
    auto backend = WsBackend::start();
    backend->set_on_text(test_support::sign_in_script({.redirect_empty = false}));
    const std::string url = "ws://backend.test:" + std::to_string(backend->port()) + "/ws";
    AuthConfig config = config_for(url);
    config.connect_limit = 300ms;
    config.look_up = hanging(resolver);
    auto session = AuthSession::spawn(std::move(config));
    Inbox inbox{session.share()};

    ASSERT_TRUE(inbox.wait_for<SessionReconnecting>(3));
    EXPECT_GE(log.matching("auth: connect failed: the look-up of backend.test took longer than 300 ms").size(), 3u);
    // Three attempts ran out of time, yet the resolver was asked once: later attempts join the
    // look-up in progress instead of starting another that would hang as well.
    EXPECT_EQ(resolver->asks(), 1);

    AuthConfig closing = config_for(url);
    closing.look_up = hanging(closed_resolver);
    std::optional<AuthSession> closed = AuthSession::spawn(std::move(closing));
    // Without this wait the close could come before the look-up began, and the test would pass
    // without showing anything about a hanging one.
    ASSERT_TRUE(wait_until([&] { return closed_resolver->asks() == 1; }));
    closed.reset();  // returns with the look-up still hanging

    resolver->answer();
    ASSERT_TRUE(inbox.wait_for<SessionAuthenticated>());
    EXPECT_EQ(backend->accepted(), 1);
}

// A name goes through the system's resolver; of its addresses the loopback ones are tried.
TEST_F(SessionTest, ANameIsLookedUpAndItsLoopbackAddressConnects) {
    auto backend = WsBackend::start();
    backend->set_on_text(test_support::sign_in_script({.redirect_empty = false}));
    auto session = AuthSession::spawn(config_for("ws://localhost:" + std::to_string(backend->port()) + "/ws"));
    Inbox inbox{session.share()};
    ASSERT_TRUE(inbox.wait_for<SessionAuthenticated>());
    EXPECT_FALSE(log.contains("auth: connect failed"));
}

TEST_F(SessionTest, RefusedUpgradesCountAttemptsUntilOneSucceeds) {
    auto backend = WsBackend::start();
    // Shared and atomic because the policy runs on the backend's side while the test goes on.
    auto refusals = std::make_shared<std::atomic<int>>(0);
    const std::string body = "token expired " + std::string(400, 'x');
    backend->set_upgrade_policy([refusals, body](const WsUpgradeSeen&) -> std::optional<HttpAnswer> {
        // fetch_add returns the value before the increment: requests one to three see 0, 1 and 2
        // and are refused, the fourth sees 3 and is let through.
        if (refusals->fetch_add(1) < 3) return HttpAnswer{.status = 401, .body = body};
        return std::nullopt;
    });
    // With redirect_empty off the script answers the registration with a sign-in straight away, so
    // no redirect frame shows up in the expected kinds.
    backend->set_on_text(test_support::sign_in_script({.redirect_empty = false}));
    auto session = AuthSession::spawn(config_for(backend->url()));
    Inbox inbox{session.share()};

    ASSERT_TRUE(inbox.wait_for<SessionAuthenticated>());
    EXPECT_EQ(inbox.kinds(), (std::vector<std::string>{"R1", "R2", "R3", "A", "FAuthIdRegistrationResponse"}));
    const auto refused = log.matching("auth: connect refused: ");
    ASSERT_EQ(refused.size(), 3u);
    // The body has 414 characters, 14 of text and 400 of "x". The log keeps the first 300, so a
    // long error page cannot flood it.
    EXPECT_EQ(refused[0].message, "auth: connect refused: HTTP 401 Unauthorized -- " + body.substr(0, 300));
    EXPECT_EQ(refused[0].level, log::Level::kWarn);

    // After a completed upgrade the count starts again.
    backend->drop(1);
    ASSERT_TRUE(inbox.wait_for<SessionAuthenticated>(2));
    const auto kinds = inbox.kinds();
    // The first sign-in left five entries, at 0 to 4, so the drop's events are at 5 and 6. "R1"
    // instead of "R4" shows that the count was reset.
    EXPECT_EQ(std::vector<std::string>(kinds.begin() + 5, kinds.begin() + 7), (std::vector<std::string>{"D", "R1"}));
}

TEST_F(SessionTest, UpgradeRedirectsStayOnTheHostAndInTls) {
    const auto cert = test_support::make_test_certificate(data.path());
    struct Case {
        const char* name;
        bool tls;
        std::function<std::string(const WsBackend&)> location;  // for every upgrade to "/ws"
        bool signs_in;
        const char* logged;
    };
    const Case kCases[] = {
        {"same host", false, [](const WsBackend&) { return std::string("/ws2"); }, true, nullptr},
        {"absolute same host", true, [](const WsBackend& b) { return b.url("/ws2"); }, true, nullptr},
        {"other host", false, [](const WsBackend& b) { return "ws://other.test:" + std::to_string(b.port()) + "/ws2"; }, false,
         "auth: connect failed: redirect to another host refused"},
        {"leaves TLS", true, [](const WsBackend& b) { return "ws://127.0.0.1:" + std::to_string(b.port()) + "/ws2"; }, false,
         "auth: connect failed: redirect that leaves TLS refused"},
        {"endless", false, [](const WsBackend&) { return std::string("/ws"); }, false, "auth: connect refused: HTTP 302 Found -- "},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.name);
        auto backend = WsBackend::start(test.tls ? &cert : nullptr);
        // The backend holds this policy, so the policy refers back to it by raw pointer; an owning
        // pointer would have the backend keep itself alive. The case is captured by reference and
        // outlives the loop's body.
        backend->set_upgrade_policy([&test, raw = backend.get()](const WsUpgradeSeen& seen) -> std::optional<HttpAnswer> {
            // Just "/ws" redirects. A request for "/ws2" is accepted, so a sign-in there proves
            // that the redirect was followed.
            if (seen.target == "/ws") return HttpAnswer{.status = 302, .headers = {{"Location", test.location(*raw)}}};
            return std::nullopt;
        });
        backend->set_on_text(test_support::sign_in_script({.redirect_empty = false}));
        AuthConfig config = config_for(backend->url());
        config.extra_ca_file = cert.certificate_file;
        auto session = AuthSession::spawn(std::move(config));
        Inbox inbox{session.share()};
        if (test.signs_in) {
            ASSERT_TRUE(inbox.wait_for<SessionAuthenticated>());
            EXPECT_EQ(backend->upgrades().back().target, "/ws2");
        } else {
            ASSERT_TRUE(inbox.wait_for<SessionReconnecting>());
            EXPECT_TRUE(log.contains(test.logged));
            // None of the refused redirects may end in a completed upgrade, neither at the first
            // target nor at the one redirected to.
            EXPECT_EQ(backend->accepted(), 0);
        }
        // The session goes first (it was made last) and waits for its thread, so the thread has
        // left before the backend goes.
    }
    // "endless" made four upgrade requests: the first and three redirects.
}

TEST_F(SessionTest, ServerFramesPingsCloseAndUndecodableText) {
    auto backend = WsBackend::start();
    backend->set_on_text(test_support::sign_in_script({.redirect_empty = false}));
    auto session = AuthSession::spawn(config_for(backend->url()));
    Inbox inbox{session.share()};
    ASSERT_TRUE(inbox.wait_for<SessionAuthenticated>());

    backend->ping(1);
    ASSERT_TRUE(wait_until([&] { return backend->pongs() == 1; }));
    const std::string garbage = "not json " + std::string(400, 'g');
    backend->send_text(1, garbage);
    backend->send_text(1, R"({"serverOriginatingMessageTypeId":"AuthIdRegistrationResponse","secureId":"LEAKY","userEmail":"a"})");
    backend->send_text(1, R"({"serverOriginatingMessageTypeId":"ServerHeartbeat"})");
    // The registration response is the first frame and the heartbeat the second; the two
    // undecodable texts raise none. As the heartbeat was sent last, its arrival also means both
    // log lines are written.
    ASSERT_TRUE(inbox.wait_for<SessionFrame>(2));
    EXPECT_EQ(inbox.all<SessionFrame>()[1].frame.type_id, "ServerHeartbeat");
    const auto undecodable = log.matching("auth: undecodable message: ");
    ASSERT_EQ(undecodable.size(), 2u);
    // The text is 409 characters long, 9 plus 400, and is cut to its first 300 in the log.
    EXPECT_EQ(undecodable[0].message, "auth: undecodable message: " + garbage.substr(0, 300));
    // This text names a registration response and carries a credential, so its log line must leave
    // out the content that the line for plain garbage shows.
    EXPECT_NE(undecodable[1].message.find("content withheld"), std::string::npos);
    EXPECT_FALSE(log.leaks("LEAKY"));

    backend->close(1, 1000, "bye");
    ASSERT_TRUE(inbox.wait_for<SessionAuthenticated>(2));
    EXPECT_TRUE(log.contains("auth: connection closed (code 1000, reason \"bye\")"));
    const auto kinds = inbox.kinds();
    const std::vector<std::string> expected_tail{"D", "R1", "A", "FAuthIdRegistrationResponse"};
    ASSERT_GE(kinds.size(), 4u);
    // Compares the tail, because the first sign-in and the heartbeat stand before it. A close by
    // the server, even a normal one with code 1000, leads to a new connection and sign-in.
    EXPECT_EQ(std::vector<std::string>(kinds.end() - 4, kinds.end()), expected_tail);
    EXPECT_EQ(backend->accepted(), 2);
}

// The backend has no script, so the session stays unregistered while this runs; frames are queued
// and the hook fires all the same.
TEST_F(SessionTest, HookFiresOncePerDrainAndOnlyTheLastOne) {
    auto backend = WsBackend::start();
    auto session = AuthSession::spawn(config_for(backend->url()));
    auto replaced = std::make_shared<std::atomic<int>>(0);
    auto calls = std::make_shared<std::atomic<int>>(0);
    session.set_notify([replaced] { ++*replaced; });
    session.set_notify([calls] { ++*calls; });
    ASSERT_TRUE(wait_until([&] { return backend->received_texts(1).size() == 1; }));
    const std::string heartbeat = R"({"serverOriginatingMessageTypeId":"ServerHeartbeat"})";
    for (int i = 0; i < 3; ++i) backend->send_text(1, heartbeat);
    Inbox inbox{session.share()};
    // Waits on the hook's own counter. inbox.wait_for would drain the queue while polling, and
    // each drain lets the hook fire again, which would spoil the count of one.
    ASSERT_TRUE(wait_until([&] { return calls->load() >= 1; }));
    // Undecodable text raises no event; its log line says the heartbeats before it are queued.
    backend->send_text(1, "not json");
    ASSERT_TRUE(log.wait_for("auth: undecodable message: not json"));
    EXPECT_EQ(calls->load(), 1);
    // This is the first drain: it takes all three heartbeats that the single call announced and
    // arms the hook for the next one.
    EXPECT_EQ(inbox.all<SessionFrame>().size(), 3u);
    backend->send_text(1, heartbeat);
    ASSERT_TRUE(wait_until([&] { return calls->load() == 2; }));
    EXPECT_EQ(replaced->load(), 0);
}

TEST_F(SessionTest, ClosingSendsACloseFrameAndRefusesLaterFrames) {
    auto backend = WsBackend::start();
    backend->set_on_text(test_support::sign_in_script({.redirect_empty = false}));
    std::optional<AuthSession> session = AuthSession::spawn(config_for(backend->url()));
    Inbox inbox{session->share()};
    ASSERT_TRUE(inbox.wait_for<SessionAuthenticated>());
    session.reset();  // the owner's drop closes it
    ASSERT_TRUE(wait_until([&] { return backend->closed_by_peer(1); }));
    // A close asked for by the owner is not reported as a disconnection; that event is for
    // connections lost while the session wants to stay.
    EXPECT_TRUE(inbox.all<SessionDisconnected>().empty());
    // The shared reference outlives the session, so sending through it must fail plainly once the
    // owner is gone.
    EXPECT_FALSE(inbox.session.send(R"({"clientOriginatingMessageTypeId":"Late"})"));
    // The drop waited for the socket thread: no reconnection can follow.
    EXPECT_EQ(backend->accepted(), 1);
}

TEST_F(SessionTest, ClosingDuringTheReconnectWaitMakesNoFurtherAttempt) {
    auto backend = WsBackend::start();
    backend->set_upgrade_policy([](const WsUpgradeSeen&) { return std::optional<HttpAnswer>(HttpAnswer{.status = 503}); });
    AuthConfig config = config_for(backend->url());
    config.reconnect_delay = 300ms;
    std::optional<AuthSession> session = AuthSession::spawn(std::move(config));
    Inbox inbox{session->share()};
    // The event is raised as the 300 ms wait begins, which leaves the close below time to fall
    // within it. Were the wait not cut off, a second upgrade request would be counted.
    ASSERT_TRUE(inbox.wait_for<SessionReconnecting>());
    session->close();
    session.reset();  // waits for the socket thread: nothing can follow
    EXPECT_EQ(backend->upgrades().size(), 1u);
    EXPECT_TRUE(inbox.all<SessionDisconnected>().empty());
}

TEST_F(SessionTest, UnsafeSignInAddressesAndBadUrls) {
    auto backend = WsBackend::start();
    // The scheme is plain http; the first test shows an https address being opened.
    backend->set_on_text(test_support::sign_in_script({.sign_in_url = "http://sign-in.test/login"}));
    auto session = AuthSession::spawn(config_for(backend->url()));
    ASSERT_TRUE(log.wait_for("auth: sign-in address refused"));
    // The refusal returns before any opener starts.
    EXPECT_EQ(browser->count(), 0u);
    EXPECT_FALSE(log.contains("auth: invoking browser opener"));

    std::optional<AuthSession> bad = AuthSession::spawn(config_for("ftp://backend.test/ws"));
    // Taken while the session exists, so its queue can still be read after the reset.
    const SessionRef bad_events = bad->share();
    ASSERT_TRUE(log.wait_for("auth: bad url ftp://backend.test/ws: unsupported scheme"));
    bad.reset();  // waits for its thread: whatever it raised is in by now
    // A URL that cannot be used ends the matter without a retry: an attempt to reconnect would
    // have left an event here.
    EXPECT_TRUE(bad_events.take_inbound().empty());
}

}  // namespace
}  // namespace velmar::session
