// On the live arm the feeds name hub channels by their ids: the wire step hands the live hub's
// channel names to the feeds model as its channel labels whenever the hub moves, so the feeds
// pane and its create form show names, not ids. The offline arms keep the mock's own labels.
#include <gtest/gtest.h>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/frame/idle_wire_ports.hpp"
#include "app/velmar_client/frame/wire_outcomes.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "feeds/wire/wire_model.hpp"

namespace velmar::velmar_client {
namespace {

using Labels = std::vector<std::pair<std::string, std::string>>;

struct LabelPorts final : IdleWirePorts {
    bool wire_mock = false, hub_mock = false;
    std::uint64_t hub_rev = 1;
    Labels hub_labels{{"ch-7", "desk-pnl"}};
    std::vector<Labels> handed;

    bool wire_on_mock() override { return wire_mock; }
    bool hub_on_mock() override { return hub_mock; }
    std::uint64_t hub_revision() override { return hub_rev; }
    Labels hub_channel_labels() override { return hub_labels; }
    void set_channel_labels(Labels labels) override { handed.push_back(std::move(labels)); }
};

TEST(LiveChannelLabels, TheWireStepHandsTheLiveHubsChannelNamesWhenTheHubMoves) {
    struct Case {
        const char* name;
        bool wire_mock, hub_mock;
        std::size_t handed;
    };
    for (const Case& c : {Case{"both live", false, false, 1}, Case{"offline feeds", true, false, 0},
                          Case{"offline hub", false, true, 0}}) {
        SCOPED_TRACE(c.name);
        LabelPorts ports;
        ports.wire_mock = c.wire_mock;
        ports.hub_mock = c.hub_mock;
        WireOutcomes outcomes;
        for (int pump = 0; pump < 3; ++pump) outcomes.run(ports);
        ASSERT_EQ(ports.handed.size(), c.handed) << "once per hub revision";
        if (c.handed) EXPECT_EQ(ports.handed.front(), ports.hub_labels);
    }
    LabelPorts ports;
    WireOutcomes outcomes;
    outcomes.run(ports);
    ports.hub_rev = 2;  // a channel renamed on the hub
    ports.hub_labels = {{"ch-7", "desk-pnl-eu"}};
    outcomes.run(ports);
    ASSERT_EQ(ports.handed.size(), 2u);
    EXPECT_EQ(ports.handed.back(), ports.hub_labels);
}

TEST(LiveChannelLabels, TheAppsPortsReplaceTheFeedsModelsLabelsOnlyWhenTheyDiffer) {
    App app{platform::Waker{}, nullptr, nullptr};
    AppWirePorts ports(app);
    EXPECT_TRUE(ports.hub_channel_labels().empty()) << "no live hub session";
    const wire::WireModel* feeds = slot_feeds(*app.wire);
    ASSERT_TRUE(feeds);
    const Labels live{{"ch-7", "desk-pnl"}, {"ch-9", "rates"}};
    ports.set_channel_labels(live);
    EXPECT_EQ(feeds->channel_labels, live);
    const std::uint64_t inputs = feeds->inputs_gen;
    ports.set_channel_labels(live);
    EXPECT_EQ(feeds->inputs_gen, inputs) << "an equal list changes nothing";
}

}  // namespace
}  // namespace velmar::velmar_client
