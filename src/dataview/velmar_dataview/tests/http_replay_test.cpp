// The HTTP replay arm against a loopback replay server serving a corpus the capture writer wrote.
#include "dataview/velmar_dataview/replay/http_replay_arm.hpp"

#include <gtest/gtest.h>

#include "dataview/velmar_dataview/replay/capture_corpus.hpp"
#include "dataview/velmar_dataview/replay/replay_server.hpp"
#include "dataview/velmar_dataview/tests/answers.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/loopback_backend.hpp"

namespace velmar::velmar_dataview {
namespace {

// One child keyed "B7". That key comes back as the row's label, which is how the tests recognise
// this answer after decoding.
constexpr std::string_view kServedTree =
    R"({"tree": {"columns": [{"id": "book"}], "root": {"children": {"B7": {"aggregates": ["B7"]}}}}})";

// Drives the arm from the test thread: requests are queued on it directly, then until collects
// what comes back.
struct HttpReplayRun {
    explicit HttpReplayRun(std::uint16_t port)
        : arm(std::make_shared<session::RestPool>(start_replay_pool(fmt::format("127.0.0.1:{}", port), 2, std::nullopt))) {}
    // Taking replies and events empties the arm, so they gather in the two vectors and count is a
    // total over both, including earlier calls. The result of the wait is not returned; a timeout
    // shows in the caller's own size checks.
    void until(std::size_t count) {
        test_support::wait_until([&] {
            arm.pump();
            for (DataReply& reply : arm.take_replies()) replies.push_back(std::move(reply));
            for (DataViewEvent& event : arm.take_events()) events.push_back(std::move(event));
            return replies.size() + events.size() >= count;
        });
    }
    HttpReplayArm arm;
    std::vector<DataReply> replies;
    std::vector<DataViewEvent> events;
};

TEST(HttpReplay, CallsCarryTheCaptureKeyInThePathAndNoCredential) {
    auto backend = test_support::HttpBackend::start(
        [](const test_support::HttpSeen&) { return test_support::HttpAnswer{.body = tool_envelope(kServedTree)}; });
    HttpReplayRun run(backend->port());
    const DataViewSpec view = view_named("positions");
    // Two different view ids with the same spec: both must ask for the same path, since the key is
    // made from the spec alone.
    run.arm.request_data("a", view);
    run.arm.request_data("b", view);
    // The progress line checked at the end is written to stderr, so the capture has to start
    // before the first pump.
    testing::internal::CaptureStderr();
    run.until(2);
    const std::string lines = testing::internal::GetCapturedStderr();
    const auto seen = backend->requests();
    ASSERT_EQ(seen.size(), 2u);
    for (const test_support::HttpSeen& request : seen) {
        EXPECT_EQ(request.target, "/data/" + fnv1a_key_hash(spec_key_text(view)));
        EXPECT_FALSE(request.header("Authorization")) << "a replay server never sees the user's token";
    }
    EXPECT_NE(lines.find("completed=2/2 pending=0 data_replies="), std::string::npos) << lines;
}

TEST(HttpReplay, TheReplayServerAnswersWhatWasCaptured) {
    test_support::TempDir dir;
    const DataViewSpec view = view_named("positions");
    testing::internal::CaptureStderr();
    {
        // The inner scope ends the writer before the server opens the same folder.
        auto corpus = CaptureCorpus::open(dir.path());
        ASSERT_TRUE(corpus);
        (*corpus)->capture_data(spec_key_text(view), kServedTree);
        (*corpus)->capture_discovery("types", "types", R"({"dataTypes":[{"type":"Trade"}]})");
    }
    // Port 0 lets the system pick a free port, so the real one has to be read back from the
    // server.
    auto server = ReplayServer::start(dir.path(), 0);
    ASSERT_TRUE(server) << server.error();
    HttpReplayRun run((*server)->port());
    run.arm.available_types();
    run.arm.request_data("a", view);
    run.arm.request_data("b", view_named("never captured"));
    // One types event and two data replies, of which one is a failure; a failed call counts as an
    // answer too.
    run.until(3);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_EQ(form_of<DataViewEvent::Types>(run.events[0]).types.size(), 1u);
    ASSERT_EQ(run.replies.size(), 2u);
    // Replies are counted by kind and not read by position, so the test does not depend on which
    // of the two lands first.
    int trees = 0, failures = 0;
    for (const DataReply& reply : run.replies) {
        if (const auto* tree = std::get_if<DataReply::Tree>(&reply.form)) {
            ++trees;
            EXPECT_EQ(tree->answer.rows.to_nodes().at(0).label, "B7");
        }
        failures += reply.failed();
    }
    EXPECT_EQ(trees, 1);
    EXPECT_EQ(failures, 1) << "nothing captured under the path: a failed reply";
}

TEST(HttpReplay, TheReplayServerServesNothingThroughAFamilyFolderThatLinksOut) {
    test_support::TempDir dir;
    // The capture is written for real, but outside the served folder. The document therefore
    // exists behind the link, and a failed reply can't be explained by a missing file.
    const std::filesystem::path corpus = dir.path() / "corpus", elsewhere = dir.path() / "elsewhere";
    const DataViewSpec view = view_named("positions");
    testing::internal::CaptureStderr();
    {
        auto captured = CaptureCorpus::open(elsewhere);
        ASSERT_TRUE(captured);
        (*captured)->capture_data(spec_key_text(view), kServedTree);
    }
    testing::internal::GetCapturedStderr();
    std::filesystem::create_directories(corpus);
    std::filesystem::create_directory_symlink(elsewhere / "data", corpus / "data");
    // Start itself must refuse: the link is already there, and the error names the family folder,
    // not the corpus root.
    auto refused = ReplayServer::start(corpus, 0);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (corpus / "data").string() + ": leads out of the replay folder");

    // A folder that becomes such a link while the server runs: its documents are not served.
    std::filesystem::remove(corpus / "data");
    // The removal above deletes the link and leaves its target alone. A real, empty folder takes
    // its place so that the server starts.
    std::filesystem::create_directory(corpus / "data");
    auto server = ReplayServer::start(corpus, 0);
    ASSERT_TRUE(server) << server.error();
    // The swap happens after the start, so the check made there can't catch it. The folder is
    // still empty, which a plain remove requires.
    std::filesystem::remove(corpus / "data");
    std::filesystem::create_directory_symlink(elsewhere / "data", corpus / "data");
    HttpReplayRun run((*server)->port());
    run.arm.request_data("a", view);
    run.until(1);
    ASSERT_EQ(run.replies.size(), 1u);
    // The view was captured under this very key, so following the link would have produced a tree
    // instead.
    EXPECT_TRUE(run.replies[0].failed());
}

}  // namespace
}  // namespace velmar::velmar_dataview
