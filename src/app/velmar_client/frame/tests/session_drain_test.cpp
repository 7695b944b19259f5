/*
 * Checks how a session status becomes chip text and tone, and how the session drain hands a batch
 * of events to the delivery lanes. A fake set of ports feeds the drain prepared events and routes
 * and writes the calls it gets into one journal. Comparing that journal as a whole checks order as
 * well as content. The drain keeps the status in the app and remembers what the chip last showed,
 * so the calls within a test build on one another.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/frame/session_drain.hpp"

namespace velmar::velmar_client {
namespace {

using session::SessionEvent;

TEST(StatusChip, TextAndToneForEachStatus) {
    struct Case {
        SessionStatus status;
        const char* text;
        ChipTone tone;
    };
    // Attempt 0 is a first connection and shows no number, while 3 reads as a reconnect with its
    // attempt. The mock text leaves out the environment name that the other rows show.
    const Case cases[] = {
        {StatusMock{}, "Mock services \u00b7 local, no server session", ChipTone::kNormal},
        {StatusConnecting{0}, "Connecting \u2026 UAT", ChipTone::kInProgress},
        {StatusConnecting{3}, "Reconnecting \u2026 UAT (attempt 3)", ChipTone::kInProgress},
        {StatusConnected{"ana@example.test", "4.2.1"}, "Connected \u00b7 UAT \u00b7 ana@example.test \u00b7 server 4.2.1", ChipTone::kNormal},
        {StatusDisconnected{}, "Disconnected \u00b7 UAT", ChipTone::kFailed},
    };
    for (const Case& one : cases) {
        const StatusChip chip = status_chip(one.status, "UAT");
        EXPECT_EQ(chip.text, one.text);
        EXPECT_EQ(chip.tone, one.tone);
    }
}

// Scripted ports: the public fields set what the drain is told, and the journal holds what it did.
// The tone of a chip is not journalled.
class FakeDelivery final : public DeliveryPorts {
public:
    bool session = true;
    std::vector<SessionEvent> queued;
    LaneRoutes routes;
    std::array<bool, kDeliveryLaneCount> live{};
    std::optional<std::string> undeclared;
    std::vector<std::string> journal;
    bool chip_changes = true;

    bool has_session() override { return session; }
    // Taking empties the queue, so a queue that is still full proves the drain never asked.
    std::vector<SessionEvent> take_inbound() override { return std::exchange(queued, {}); }
    void on_agent_watch(std::string_view place) override { journal.push_back(fmt::format("watch {}", place)); }
    // The events are ignored and the prepared routes returned. A route holds indices into the
    // batch, listed per lane.
    LaneRoutes route(std::span<const SessionEvent>) override { return routes; }
    std::optional<std::string> report_undeclared() override { return undeclared; }
    void warn(std::string_view text) override { journal.push_back(fmt::format("warn {}", text)); }
    bool lane_live(DeliveryLane lane) override { return live[static_cast<std::size_t>(lane)]; }
    // Writes the lane's number and the index of the event's variant alternative, so "ingest 4 3"
    // is lane 4 receiving alternative 3.
    void ingest(DeliveryLane lane, const SessionEvent& event) override {
        journal.push_back(fmt::format("ingest {} {}", static_cast<int>(lane), event.value.index()));
    }
    void say(std::string_view line) override { journal.emplace_back(line); }
    bool set_connection_status(std::string_view text, std::string_view icon, ChipTone) override {
        journal.push_back(fmt::format("chip {} {}", icon, text));
        return chip_changes;
    }
    void damage_root() override { journal.push_back("damage"); }
};

TEST(SessionDrain, DeliversLanesInFixedOrderToLiveArmsAndDropsOnMockArms) {
    FakeDelivery ports;
    ports.queued = {SessionEvent{session::SessionReconnecting{1}}, SessionEvent{session::SessionFrame{}},
                    SessionEvent{session::SessionAuthenticated{"ana@example.test", "4.2.1"}}};
    // Router order would put rpc last and team before wire; delivery follows its own order.
    ports.routes[static_cast<std::size_t>(DeliveryLane::kRpc)] = {1};
    ports.routes[static_cast<std::size_t>(DeliveryLane::kWire)] = {0};
    ports.routes[static_cast<std::size_t>(DeliveryLane::kData)] = {0};
    // The team lane gets events 0 and 2 of the batch, in that order, which gives the two "ingest
    // 4" lines.
    ports.routes[static_cast<std::size_t>(DeliveryLane::kTeam)] = {0, 2};
    ports.routes[static_cast<std::size_t>(DeliveryLane::kHub)] = {0};
    // Team is the one lane marked live. The hub and wire lanes each answer with a dropped line and
    // the data lane adds none, yet the rpc lane still ingests its frame: that is the "ingest 7 1"
    // line.
    ports.live[static_cast<std::size_t>(DeliveryLane::kTeam)] = true;
    ports.undeclared = "1 event(s) no lane declared";
    App app{platform::Waker{}, nullptr, nullptr};
    SessionDrain drain(app);
    drain.deliver(ports);
    const std::vector<std::string> expected = {
        "watch at the head of the drain",
        "warn 1 event(s) no lane declared",
        "[hub] a session frame reached the MOCK feed; dropped",
        "ingest 4 3",
        "ingest 4 0",
        "[wire-slot] session event on the mock arm; dropped -- no session exists here",
        "ingest 7 1",
    };
    EXPECT_EQ(ports.journal, expected);
    // The batch holds a reconnecting event and then an authenticated one, so the app ends up
    // connected.
    EXPECT_EQ(app.session_status, SessionStatus(StatusConnected{"ana@example.test", "4.2.1"})) << "the last status item wins";
}

TEST(SessionDrain, NothingTakenWithoutSessionOrWithEmptyBatch) {
    FakeDelivery ports;
    ports.session = false;
    ports.queued = {SessionEvent{session::SessionDisconnected{}}};
    App app{platform::Waker{}, nullptr, nullptr};
    SessionDrain drain(app);
    drain.deliver(ports);
    // Without a session the event stays queued rather than being lost.
    EXPECT_EQ(ports.queued.size(), 1u);
    ports.session = true;
    ports.queued.clear();
    drain.deliver(ports);
    EXPECT_TRUE(ports.journal.empty()) << "an empty batch neither watches nor routes";
}

TEST(SessionDrain, ChipChangesOnlyWithTheStatus) {
    FakeDelivery ports;
    App app{platform::Waker{}, nullptr, nullptr};
    SessionDrain drain(app);
    drain.refresh_chip(ports, "PROD");
    // The same status and environment again: this call adds nothing to the journal.
    drain.refresh_chip(ports, "PROD");
    drain.set_status(StatusConnecting{0});
    // The port now reports an unchanged chip, so the second chip line has no "damage" after it.
    // The connection line must come from refresh_chip, since set_status is given neither the ports
    // nor the environment name.
    ports.chip_changes = false;
    drain.refresh_chip(ports, "PROD");
    const std::vector<std::string> expected = {
        "chip globe Mock services \u00b7 local, no server session", "damage",
        "[app] connection: Connecting \u2026 PROD", "chip globe Connecting \u2026 PROD"};
    EXPECT_EQ(ports.journal, expected);
}

}  // namespace
}  // namespace velmar::velmar_client
