// A capture run against the loopback backend, then the same dashboards and views replayed offline.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "dashboard/dashboard_persist/mock_store.hpp"
#include "dataview/velmar_dataview/replay/replay_arm.hpp"
#include "dashboard/velmar_dashboard/tests/service_fixture.hpp"

namespace velmar::velmar_dashboard {
namespace {

using namespace testing_service;
using test_support::HttpAnswer;

constexpr std::string_view kCapturedTree =
    R"({"tree": {"columns": [{"id": "book"}, {"id": "qty"}], "root": {"children": {"B1": {"aggregates": ["B1", 5]}}}}})";

std::string round_trip_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

dataview::RowNode first_row(const velmar_dataview::DataReply& reply) {
    static const dataview::RowNode kNoRow;
    const auto* tree = std::get_if<velmar_dataview::DataReply::Tree>(&reply.form);
    EXPECT_TRUE(tree && !tree->answer.rows.empty());
    return tree && !tree->answer.rows.empty() ? tree->answer.rows.front().to_node() : kNoRow;
}

TEST_F(ServiceFixture, ACaptureRunReplaysOfflineWithTheSameAnswers) {
    const std::filesystem::path folder = data.path() / "capture";
    assets.add_dashboard({.id = 42, .name = "Desk", .owner = DashboardBackend::kMe,
                          .layouts = {R"({"child":{"type":"component","typeId":"Data View","instanceId":"dv"}})"}});
    assets.set_override([](const HttpSeen& seen) -> std::optional<HttpAnswer> {
        if (seen.target != "/api/mcp") return std::nullopt;
        std::string body = R"({"response":{"text":)";
        json::write_string(kCapturedTree, body);
        return HttpAnswer{.body = body + "}}"};
    });
    testing::internal::CaptureStderr();
    ASSERT_TRUE(service->capture_to(folder));

    const auto listed = await<dashboard_persist::ListingReply>(service->list());
    ASSERT_TRUE(listed.result);
    const auto loaded = await<dashboard_persist::LoadedReply>(service->load("42", dashboard_persist::VersionRef::latest()));
    ASSERT_TRUE(loaded.result);
    const dataview::DataViewSpec view{.name = "positions", .data_spec = {.type = "Trade"}};
    const velmar_dataview::RequestId asked = service->request_data("card", view);
    std::vector<velmar_dataview::DataReply> live;
    ASSERT_TRUE(run_until([&] {
        for (auto& reply : service->take_replies()) live.push_back(std::move(reply));
        return !live.empty();
    }));
    EXPECT_EQ(live[0].id, asked);
    service.reset();  // the writer finishes what was queued
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[capture] recording to " + folder.string()), std::string::npos);

    // The dashboards: a replay folder with the principal and the loaded dashboard as version 1.
    EXPECT_EQ(round_trip_file(folder / "principal.json"), R"({"id":"ana@example.com","display":"Ana Example"})");
    dashboard_persist::Store captured;
    ASSERT_TRUE(captured.load_file(folder / "mock-store.json"));
    ASSERT_EQ(captured.docs.size(), 1u);
    EXPECT_EQ(captured.docs[0].id, "42");
    EXPECT_EQ(captured.docs[0].name, "Desk");
    ASSERT_EQ(captured.docs[0].versions.size(), 1u);
    EXPECT_EQ(captured.docs[0].versions[0].doc, loaded.result->doc);

    // The data view: the replay answers the same specification with the same rows.
    auto corpus = velmar_dataview::load_replay_corpus(folder, [](std::string_view) {});
    ASSERT_TRUE(corpus);
    velmar_dataview::ReplayArm replay(std::move(*corpus));
    const velmar_dataview::RequestId again = replay.request_data("card", view);
    std::vector<velmar_dataview::DataReply> offline;
    ASSERT_TRUE(test_support::wait_until([&] {
        replay.pump();
        for (auto& reply : replay.take_replies()) offline.push_back(std::move(reply));
        return !offline.empty();
    }));
    EXPECT_EQ(offline[0].id, again);
    EXPECT_EQ(first_row(offline[0]).label, first_row(live[0]).label);
    EXPECT_EQ(first_row(offline[0]).cells, first_row(live[0]).cells);
    EXPECT_TRUE(std::filesystem::exists(folder / "data" / (velmar_dataview::fnv1a_key_hash(
                                                               velmar_dataview::spec_key_text(view)) + ".capture.json")));
}

}  // namespace
}  // namespace velmar::velmar_dashboard
