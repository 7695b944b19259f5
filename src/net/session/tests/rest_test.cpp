/*
 * Drives the REST worker pool against a loopback HTTP server that records what it receives and
 * answers as each test tells it. A request goes from submit into a priority queue, is sent by a
 * worker, may pass an admission gate and an optional finish step, and ends in a completed list
 * that the owner drains with take_replies. A notify hook tells the owner that this list has
 * stopped being empty. Since workers run on their own threads, the tests synchronise through
 * latches, request counts and polling. They cover request encoding, failures, ordering, admission,
 * abandonment and the ways a pool can end.
 */
#include <condition_variable>
#include <thread>

#include <gtest/gtest.h>

#include "net/session/rest.hpp"
#include "net/session/url.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/loopback_backend.hpp"

namespace velmar::session {
namespace {
using namespace std::chrono_literals;
using test_support::HttpAnswer;
using test_support::HttpBackend;
using test_support::HttpSeen;
using test_support::Latch;
using test_support::wait_until;

// Collects completions until `count` have arrived.
std::vector<RestCompletion> collect(RestPool& pool, std::size_t count, std::chrono::milliseconds limit = 20s) {
    // Completions are gathered over many polls, because take_replies hands out just what has
    // finished so far and removes it from the pool. If the time runs out, the shorter list is
    // returned, so callers assert the size before they index into it.
    std::vector<RestCompletion> all;
    wait_until(
        [&] {
            for (RestCompletion& done : pool.take_replies()) all.push_back(std::move(done));
            // One drain may bring in more than is still needed, hence the comparison with at
            // least.
            return all.size() >= count;
        },
        limit);
    return all;
}

// Fills the struct directly instead of calling RestConfig::create; fields that are not set here,
// such as token and timeout, keep the defaults of the struct.
RestConfig config_for(const HttpBackend& backend, std::size_t workers = 3) {
    RestConfig config;
    config.base = backend.base_url();
    config.workers = workers;
    return config;
}

TEST(RestPool, SendsHeadersTokenAndGzipBody) {
    test_support::TempDir data;
    test_support::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
    test_support::ScopedEnv impersonate("IMPERSONATE", "bob");
    auto backend = HttpBackend::start([](const HttpSeen&) { return HttpAnswer{.body = R"({"ok":true})"}; });
    auto config = RestConfig::create(backend->base_url(), "UAT");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->workers, 3u);
    EXPECT_EQ(config->timeout, 30s);
    auto identity = secret_file_path("UAT");
    // The secret is stored after the configuration was created, yet the request carries it. The
    // token is therefore not fixed when the configuration is made.
    ASSERT_TRUE(store_session_secret(*identity, "TOKEN-9"));

    auto pool = RestPool::start_ungated(*config);
    const RestId id = pool.submit(RestRequest{.method = RestMethod::kPost, .path = "/api/mcp", .body = R"({"tool":"x"})"}
                                      .query("filter", "DASHBOARD")
                                      .query("payloadURI", "a b/c+d é")
                                      .query("empty", ""));
    auto done = collect(pool, 1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].id, id);
    EXPECT_EQ(done[0].reply, (RestReply{RestReply::Reply{200, R"({"ok":true})"}}));

    const auto seen = backend->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    // Query values are percent-encoded in the order they were added. A space becomes %20 and not a
    // plus, slash and plus are encoded too, and the accented letter becomes its two UTF-8 bytes.
    // An empty value keeps its equals sign.
    EXPECT_EQ(seen[0].target, "/api/mcp?filter=DASHBOARD&payloadURI=a%20b%2Fc%2Bd%20%C3%A9&empty=");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].header("Accept-Encoding"), "gzip");
    EXPECT_EQ(seen[0].header("Content-Encoding"), "gzip");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer TOKEN-9;impersonate=bob");
    EXPECT_EQ(seen[0].header("User-Agent"), std::string(kUserAgent));
    EXPECT_EQ(seen[0].body, R"({"tool":"x"})");
    EXPECT_NE(seen[0].wire_body_bytes, seen[0].body.size());  // it travelled compressed
}

TEST(RestPool, EmptyIdentityGoesWithoutAuthorization) {
    auto backend = HttpBackend::start([](const HttpSeen&) { return HttpAnswer{}; });
    RestConfig config = config_for(*backend);
    // With no token there must be no Authorization header at all, not a Bearer header with nothing
    // behind it.
    config.token = [] { return std::optional<std::string>(); };
    auto pool = RestPool::start_ungated(config);
    pool.submit(RestRequest{.path = "/api/assets"});
    ASSERT_EQ(collect(pool, 1).size(), 1u);
    const auto seen = backend->requests();
    EXPECT_EQ(seen[0].target, "/api/assets");
    EXPECT_EQ(seen[0].header("Authorization"), std::nullopt);
}

// An HTTP status of any kind is an answer, not a failure: 404 and 302 come back with their bodies.
// What can fail is the body itself, when text was asked for and the bytes are not UTF-8.
TEST(RestPool, EveryStatusIsAReplyAndBodiesAreDecoded) {
    auto backend = HttpBackend::start([](const HttpSeen& seen) {
        if (seen.target == "/missing") return HttpAnswer{.status = 404, .body = R"({"error":"no such asset"})"};
        if (seen.target == "/moved") return HttpAnswer{.status = 302, .headers = {{"Location", "/elsewhere"}}, .body = "moved"};
        if (seen.target == "/zipped") return HttpAnswer{.body = R"({"rows":[1,2,3]})", .gzip = true};
        if (seen.target == "/bad-utf8") return HttpAnswer{.body = "ab\xff\xfe"};
        if (seen.target == "/slow-chunks")
            return HttpAnswer{.body = std::string(10'000, 'z'), .chunk_bytes = 1000, .chunk_delay = 5ms};
        return HttpAnswer{.status = 500};
    });
    auto pool = RestPool::start_ungated(config_for(*backend));
    const RestId missing = pool.submit({.path = "/missing"});
    const RestId moved = pool.submit({.path = "/moved"});
    const RestId zipped = pool.submit({.path = "/zipped"});
    // The same four bytes are requested twice. As text they must fail because 0xff is not valid
    // UTF-8; as binary they must come back unchanged.
    const RestId bad_text = pool.submit({.path = "/bad-utf8"});
    const RestId bad_binary = pool.submit({.path = "/bad-utf8", .binary = true});
    const RestId slow = pool.submit({.path = "/slow-chunks"});
    auto done = collect(pool, 6);
    ASSERT_EQ(done.size(), 6u);
    // Three workers finish in no fixed order, so replies are looked up by id instead of by
    // position.
    std::map<std::uint64_t, RestReply> by_id;
    for (RestCompletion& completion : done) by_id[completion.id.value] = completion.reply;
    EXPECT_EQ(by_id[missing.value], (RestReply{RestReply::Reply{404, R"({"error":"no such asset"})"}}));
    EXPECT_EQ(by_id[moved.value], (RestReply{RestReply::Reply{302, "moved"}}));
    EXPECT_EQ(by_id[zipped.value], (RestReply{RestReply::Reply{200, R"({"rows":[1,2,3]})"}}));
    ASSERT_TRUE(by_id[bad_text.value].failed());
    EXPECT_TRUE(by_id[bad_text.value].failed()->text.starts_with("read failed: "));
    EXPECT_EQ(by_id[bad_binary.value], (RestReply{RestReply::Binary{200, {'a', 'b', 0xff, 0xfe}}}));
    EXPECT_EQ(by_id[slow.value], (RestReply{RestReply::Reply{200, std::string(10'000, 'z')}}));
    EXPECT_EQ(backend->request_count(), 6u);  // the redirect was not followed
}

TEST(RestPool, BodyLimitIsSixtyFourMebibytes) {
    auto backend = HttpBackend::start([](const HttpSeen& seen) {
        // The limit is inclusive: 64 * 1024 * 1024 = 67108864 bytes pass, and one byte more fails.
        const std::size_t size = seen.target == "/limit" ? kMaxBodyBytes : kMaxBodyBytes + 1;
        return HttpAnswer{.body = std::string(size, 'a')};
    });
    auto pool = RestPool::start_ungated(config_for(*backend));
    const RestId at_limit = pool.submit({.path = "/limit", .binary = true});
    const RestId over = pool.submit({.path = "/over", .binary = true});
    // Two bodies of this size get 60 s to arrive, in place of the default 20 s.
    auto done = collect(pool, 2, 60s);
    ASSERT_EQ(done.size(), 2u);
    for (const RestCompletion& completion : done) {
        if (completion.id == at_limit) {
            ASSERT_TRUE(std::holds_alternative<RestReply::Binary>(completion.reply.value));
            EXPECT_EQ(std::get<RestReply::Binary>(completion.reply.value).bytes.size(), kMaxBodyBytes);
        } else {
            EXPECT_EQ(completion.id, over);
            ASSERT_TRUE(completion.reply.failed());
            EXPECT_EQ(completion.reply.failed()->text, "response body exceeded 67108864 bytes");
        }
    }
}

// A kept connection that the server closes without answering: a read may be asked again on a
// fresh one by the HTTP client, a write never is (the server may have carried it out).
TEST(RestPool, AWriteWhoseConnectionDiesIsSentOnceAndFails) {
    auto backend = HttpBackend::start([](const HttpSeen& seen) {
        if (seen.method == "POST") return HttpAnswer{.drop = true};
        return HttpAnswer{.body = "{}"};
    });
    // A single worker makes the POST follow the warm-up request on the same worker, where the kept
    // connection is at hand.
    auto pool = RestPool::start_ungated(config_for(*backend, 1));
    pool.submit({.path = "/warm"});  // leaves a kept connection behind
    ASSERT_EQ(collect(pool, 1).size(), 1u);
    pool.submit({.method = RestMethod::kPost, .path = "/api/asset/1/save-version", .body = "{}"});
    auto done = collect(pool, 1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].reply.failed());
    std::size_t posts = 0;
    // The comparison adds 1 for a POST and 0 for anything else, which leaves the warm-up request
    // out of the count.
    for (const HttpSeen& seen : backend->requests()) posts += seen.method == "POST";
    EXPECT_EQ(posts, 1u);
}

TEST(RestPool, TransportFailuresAreFailedReplies) {
    // Three ways to fail after connecting: the answer comes after the 200 ms timeout of the
    // request, the connection ends after the headers, or it ends with no answer.
    auto backend = HttpBackend::start([](const HttpSeen& seen) {
        if (seen.target == "/slow") return HttpAnswer{.body = "late", .delay = 1s};
        if (seen.target == "/cut") return HttpAnswer{.body = std::string(1000, 'c'), .drop_after_headers = true};
        return HttpAnswer{.drop = true};
    });
    auto pool = RestPool::start_ungated(config_for(*backend));
    const RestId slow = pool.submit({.path = "/slow", .timeout = 200ms});
    const RestId cut = pool.submit({.path = "/cut"});
    const RestId dropped = pool.submit({.path = "/dropped"});
    // Nothing is expected to listen on port 1, so this pool meets a refused connection before any
    // HTTP is spoken.
    RestConfig nowhere;
    nowhere.base = "http://127.0.0.1:1";
    auto refused_pool = RestPool::start_ungated(nowhere);
    refused_pool.submit({.path = "/x"});
    auto refused = collect(refused_pool, 1);
    ASSERT_EQ(refused.size(), 1u);
    ASSERT_TRUE(refused[0].reply.failed());
    EXPECT_FALSE(refused[0].reply.failed()->text.empty());

    auto done = collect(pool, 3);
    ASSERT_EQ(done.size(), 3u);
    for (const RestCompletion& completion : done) {
        SCOPED_TRACE(completion.id.value);
        ASSERT_TRUE(completion.reply.failed());
        const std::string& text = completion.reply.failed()->text;
        if (completion.id == slow) {
            // Leaving out the first letter lets the text match both "Timed out" and "timed out".
            EXPECT_NE(text.find("imed out"), std::string::npos) << text;
        } else if (completion.id == cut) {
            // The headers had arrived, so the failure belongs to reading the body and carries the
            // same prefix as undecodable text.
            EXPECT_TRUE(text.starts_with("read failed: ")) << text;
        } else {
            EXPECT_EQ(completion.id, dropped);
            EXPECT_FALSE(text.empty());
        }
    }
}

TEST(RestPool, HigherPriorityIsTakenFirstThenSubmissionOrder) {
    // The handler keeps its own reference to the latch, because it runs on a server thread and
    // must not depend on this scope.
    auto latch = std::make_shared<Latch>();
    auto backend = HttpBackend::start([latch](const HttpSeen& seen) {
        if (seen.target == "/block") latch->wait();
        return HttpAnswer{.body = seen.target};
    });
    auto pool = RestPool::start_ungated(config_for(*backend, 0));  // 0 still starts one worker
    pool.submit({.path = "/block"});
    // The only worker must be stuck in "/block" before the others are queued. Otherwise it could
    // take "/low-1" while nothing more urgent was there, and the order would depend on timing.
    ASSERT_TRUE(wait_until([&] { return backend->request_count() == 1; }));
    pool.submit({.path = "/low-1", .priority = RestPriority::kLow});
    pool.submit({.path = "/low-2", .priority = RestPriority::kLow});
    pool.submit({.path = "/normal", .priority = RestPriority::kNormal});
    pool.submit({.path = "/high", .priority = RestPriority::kHigh});
    latch->release();
    ASSERT_EQ(collect(pool, 5).size(), 5u);
    // The server records requests as they arrive, and with one worker that is the order in which
    // the queue gave them out. The two low ones keep their submission order.
    std::vector<std::string> order;
    for (const HttpSeen& seen : backend->requests()) order.push_back(seen.target);
    EXPECT_EQ(order, (std::vector<std::string>{"/block", "/high", "/normal", "/low-1", "/low-2"}));
}

TEST(RestPool, HookOncePerBatchAndShutdownAnswersLaterSubmissions) {
    auto backend = HttpBackend::start([](const HttpSeen&) { return HttpAnswer{.body = "{}"}; });
    auto pool = RestPool::start_ungated(config_for(*backend));
    auto calls = std::make_shared<std::atomic<int>>(0);
    pool.set_notify([] { FAIL() << "a replaced hook must not be called"; });
    // Setting a hook replaces the earlier one instead of adding to it.
    pool.set_notify([calls] { ++*calls; });
    for (int i = 0; i < 5; ++i) pool.submit({.path = "/a"});
    // The hook fires when the completed list stops being empty, so it fires once for every batch a
    // drain finds; how the five answers fall into batches is up to the workers' timing. Draining
    // only once the server saw all five lets answers gather in the first batch.
    ASSERT_TRUE(wait_until([&] { return backend->request_count() == 5 && calls->load() > 0; }));
    std::size_t taken = 0;
    int batches = 0;
    ASSERT_TRUE(wait_until([&] {
        const std::size_t batch = pool.take_replies().size();
        taken += batch;
        // Adds 1 for a drain that found something; empty polls do not count as batches.
        batches += batch > 0;
        return taken == 5;
    }));
    // A worker calls the hook just after it posts, so the last call may trail the drain.
    EXPECT_TRUE(wait_until([&] { return calls->load() >= batches; }));
    EXPECT_EQ(calls->load(), batches);

    pool.shutdown();
    const RestId late = pool.submit_with_finish({.path = "/a"}, [](RestReply) -> Payload {
        ADD_FAILURE() << "a refused submission runs no finish step";
        return {};
    });
    EXPECT_EQ(late.value, 6u);  // the counter advances for a refused submission too
    // No waiting is needed: a submission after shutdown posts its refusal before it returns.
    auto refused = pool.take_replies();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].id, late);
    EXPECT_EQ(refused[0].reply, (RestReply{RestReply::Failed{"client shut down"}}));
    // The list was empty after the drains, so the refusal makes it non-empty and calls the hook
    // once more, also before the submission returns.
    EXPECT_EQ(calls->load(), batches + 1);
}

TEST(RestPool, DroppingThePoolAbortsTheTransferAndJoinsTheWorkers) {
    auto latch = std::make_shared<Latch>();
    auto backend = HttpBackend::start([latch](const HttpSeen&) {
        latch->wait();
        return HttpAnswer{.body = "{}"};
    });
    // Each finish step holds a token: it is released once no worker can run the step any more.
    std::vector<std::weak_ptr<int>> tokens;
    auto calls = std::make_shared<std::atomic<int>>(0);
    {
        auto pool = RestPool::start_ungated(config_for(*backend, 1));
        pool.set_notify([calls] { ++*calls; });
        // With one worker, the first request is stuck at the server and the other two are still
        // queued when the pool is dropped. Both states have to be cleaned up.
        for (const char* path : {"/in-flight", "/queued-1", "/queued-2"}) {
            // After each turn of the loop the finish step holds the only strong reference. The
            // weak one in tokens expires exactly when that step is destroyed.
            auto token = std::make_shared<int>(0);
            tokens.push_back(token);
            pool.submit_with_finish({.path = path}, [token](RestReply) { return Payload{}; });
        }
        ASSERT_TRUE(wait_until([&] { return backend->request_count() == 1; }));
    }
    // The server has not answered: the drop must not wait for it.
    for (const std::weak_ptr<int>& token : tokens) EXPECT_TRUE(token.expired());
    // Work cut off by the drop must not wake the owner, who may be in the middle of its own
    // destruction.
    EXPECT_EQ(calls->load(), 0);
    // The server handler is still waiting on the latch and has to be let go before the test ends.
    latch->release();
}

// A service that owns its pool and is woken by it can lose its last other reference while a
// worker runs the wake hook: the pool then goes on that worker, which cannot join itself.
TEST(RestPool, ThePoolsLastReferenceDroppedInItsOwnWakeHookEndsIt) {
    auto backend = HttpBackend::start([](const HttpSeen&) { return HttpAnswer{.body = "{}"}; });
    auto pool = std::make_shared<RestPool>(RestPool::start_ungated(config_for(*backend, 1)));
    // The hook is stored inside the pool, so capturing a strong reference would make the pool keep
    // itself alive.
    const std::weak_ptr<RestPool> weak = pool;
    Latch in_hook;
    Latch owner_gone;
    // The hook turns its weak reference into a strong one, reports that it has it, and waits until
    // the test has dropped its own. The local variable is then the last reference, and the pool is
    // destroyed on the worker thread when the hook returns.
    pool->set_notify([weak, &in_hook, &owner_gone] {
        auto alive = weak.lock();
        in_hook.release();
        owner_gone.wait();
    });
    pool->submit({.path = "/api/assets"});
    in_hook.wait();
    // The reset must come before the release. In the other order the hook could finish first, and
    // the pool would be destroyed on the test thread, which is not the case under test.
    pool.reset();
    owner_gone.release();
    // The last reference goes away on another thread, so its end has to be polled for.
    EXPECT_TRUE(wait_until([&] { return weak.expired(); }));
}

TEST(RestPool, FinishStepTakesTheBodyAndItsPanicIsContained) {
    auto backend = HttpBackend::start([](const HttpSeen& seen) { return HttpAnswer{.status = 201, .body = seen.target}; });
    auto pool = RestPool::start_ungated(config_for(*backend, 1));
    test_support::LogCapture log;
    // The finish step receives the reply with its body and returns a payload that travels with the
    // completion. The drained reply keeps the status 201 but has an empty body, since the body was
    // handed to the step.
    const RestId decoded = pool.submit_with_finish({.path = "/decode"}, [](RestReply reply) {
        return Payload::of(std::get<RestReply::Reply>(reply.value).body.size());
    });
    const RestId panicked = pool.submit_with_finish({.path = "/panic"}, [](RestReply) -> Payload {
        throw std::runtime_error("decoder broke");
    });
    // One worker handles both in submission order, which allows checking them by position.
    auto done = collect(pool, 2);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].id, decoded);
    EXPECT_EQ(done[0].reply, (RestReply{RestReply::Reply{201, ""}}));
    ASSERT_NE(done[0].payload.get<std::size_t>(), nullptr);
    // The body was "/decode", which is 7 characters long.
    EXPECT_EQ(*done[0].payload.get<std::size_t>(), 7u);
    // Asking a payload for a type it does not hold gives a null pointer.
    EXPECT_EQ(done[0].payload.get<int>(), nullptr);
    EXPECT_EQ(done[1].id, panicked);
    // An exception in the step costs the payload alone: the reply still drains with its status,
    // and its body is gone as in the successful case.
    EXPECT_EQ(done[1].reply, (RestReply{RestReply::Reply{201, ""}}));
    EXPECT_FALSE(done[1].payload);
    const auto lines = log.matching("panicked; the reply drains without its payload");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message,
              fmt::format("[auth/rest] the finish step for RestId({}) panicked; the reply drains without its payload", panicked.value));
    EXPECT_EQ(lines[0].target, "auth::rest");
}

TEST(RestPool, GateHoldsBodiesUntilTheOwnerTakesThem) {
    auto backend = HttpBackend::start([](const HttpSeen& seen) { return HttpAnswer{.body = seen.target}; });
    // The second argument is the number of admission slots. Two workers share one slot here, so
    // both can transfer while one answer at a time is let through.
    auto pool = RestPool::start(config_for(*backend, 2), 1);
    auto posted = std::make_shared<std::atomic<int>>(0);
    pool.set_notify([posted] { ++*posted; });
    pool.submit({.path = "/first"});
    pool.submit({.path = "/second"});
    // One answer is posted and holds the only slot; the other waits at the gate while nothing is taken.
    ASSERT_TRUE(wait_until([&] { return posted->load() > 0 && pool.waiting_for_admission() == 1; }));
    // The vector stays alive while the second reply comes in. Taking a reply out of the pool is
    // thus enough to free its slot; the owner need not destroy it first.
    const std::vector<RestCompletion> first = pool.take_replies();
    EXPECT_EQ(first.size(), 1u);
    auto second = collect(pool, 1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FALSE(second[0].reply.failed());
    EXPECT_EQ(pool.waiting_for_admission(), 0u) << "the taken reply let the waiting one in";
}

TEST(RestPool, GateRefusalsAtTheDeadlineAndAtShutdown) {
    auto backend = HttpBackend::start([](const HttpSeen& seen) { return HttpAnswer{.body = seen.target}; });
    {
        auto pool = RestPool::start(config_for(*backend, 2), 1);
        auto posted = std::make_shared<std::atomic<int>>(0);
        pool.set_notify([posted] { ++*posted; });
        pool.submit({.path = "/kept"});
        ASSERT_TRUE(wait_until([&] { return posted->load() > 0; }));
        // The owner never takes "/kept", so this one cannot be admitted before its deadline.
        // Its finish step runs once its transfer ended; "/kept" holds the slot until then.
        auto ended = std::make_shared<std::atomic<bool>>(false);
        pool.submit_with_finish({.path = "/starved", .timeout = 300ms}, [ended](RestReply) {
            ended->store(true);
            return Payload{};
        });
        // The drain must wait for this flag. collect takes "/kept" and frees the slot, so draining
        // earlier could let "/starved" in before its 300 ms were over.
        ASSERT_TRUE(wait_until([&] { return ended->load(); }));
        const std::vector<RestCompletion> done = collect(pool, 2);
        ASSERT_EQ(done.size(), 2u);
        // "/kept" was posted before "/starved" was even submitted, so the refusal is the second
        // entry.
        EXPECT_EQ(done[1].reply, (RestReply{RestReply::Failed{"response admission timed out"}}));
    }
    {
        // Four workers let all four requests reach the server at the same time, so none is left in
        // the queue when the pool shuts down.
        auto pool = RestPool::start(config_for(*backend, 4), 1);
        auto posted = std::make_shared<std::atomic<int>>(0);
        pool.set_notify([posted] { ++*posted; });
        for (const char* path : {"/held", "/w1", "/w2", "/w3"}) pool.submit({.path = path});
        // One answer holds the slot; the others wait for it, or reach the gate after it closed.
        ASSERT_TRUE(wait_until([&] { return backend->request_count() >= 6 && posted->load() > 0; }));
        pool.shutdown();
        auto done = collect(pool, 4);
        ASSERT_EQ(done.size(), 4u);
        int refused = 0;
        // Which request wins the slot depends on timing, so the test counts refusals and does not
        // name paths. All four completions still drain after shutdown, and three of them are
        // refusals.
        for (const RestCompletion& completion : done)
            refused += completion.reply == RestReply{RestReply::Failed{"client shut down while waiting for response admission"}};
        EXPECT_EQ(refused, 3);
    }
}

TEST(RestPool, SpeaksTlsWithTheSystemStoreAndExtraAnchors) {
    test_support::TempDir dir;
    const auto cert = test_support::make_test_certificate(dir.path());
    // Passing the certificate makes the backend speak TLS.
    auto backend = HttpBackend::start([](const HttpSeen&) { return HttpAnswer{.body = "secure"}; }, &cert);
    RestConfig trusted = config_for(*backend);
    // The certificate is its own issuer, so naming its file as an extra anchor is what lets this
    // pool accept the server.
    trusted.extra_ca_file = cert.certificate_file;
    auto pool = RestPool::start_ungated(trusted);
    pool.submit({.path = "/tls"});
    auto done = collect(pool, 1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].reply, (RestReply{RestReply::Reply{200, "secure"}}));

    // Without the test's anchor the self-signed certificate is refused.
    auto untrusting = RestPool::start_ungated(config_for(*backend));
    // Same server and same path as before; the anchor is the sole difference between the two
    // pools.
    untrusting.submit({.path = "/tls"});
    auto refused = collect(untrusting, 1);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(refused[0].reply.failed());
}

TEST(RestPool, AbandonedRequestsFreeTheirWorkerAndPostNothing) {
    // Declared before the backend and therefore destroyed after it, because the handler uses the
    // latch by reference.
    Latch server;
    auto backend = HttpBackend::start([&](const HttpSeen& seen) {
        if (seen.target == "/slow") server.wait();
        return HttpAnswer{.body = seen.target};
    });
    auto pool = RestPool::start_ungated(config_for(*backend, 1));
    const RestId slow = pool.submit(RestRequest{.path = "/slow"});
    // The only worker must be busy with "/slow" before the next request is submitted, so that one
    // is certain to stay in the queue.
    ASSERT_TRUE(wait_until([&] { return backend->request_count() == 1; }));
    const RestId queued = pool.submit(RestRequest{.path = "/queued"});
    // The two calls meet different states: this request has not been sent and is taken out of the
    // queue, while "/slow" is in the middle of its transfer.
    EXPECT_TRUE(pool.abandon(queued));
    EXPECT_TRUE(pool.abandon(slow));  // its transfer stops although the server never answers
    const RestId after = pool.submit(RestRequest{.path = "/after"});

    // The server still holds back its answer to "/slow" here. The reply to "/after" therefore
    // proves that abandoning the transfer freed the worker.
    auto done = collect(pool, 1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].id, after);
    EXPECT_FALSE(pool.abandon(after));  // completed: nothing left to give up
    // An id that was never given out is answered like a completed one, with false.
    EXPECT_FALSE(pool.abandon(RestId{999}));
    server.release();
    // The one worker takes the next request only once the abandoned transfer has ended: nothing
    // of it comes before this one.
    const RestId marker = pool.submit(RestRequest{.path = "/marker"});
    const auto later = collect(pool, 1);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].id, marker);
    const auto seen = backend->requests();
    // The three are "/slow", "/after" and "/marker"; "/queued" never reached the server.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].target, "/after");
}

}  // namespace
}  // namespace velmar::session
