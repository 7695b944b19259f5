/*
 * Drives an AgentSlot over a fake section and a fake backend, then over the agent mock with a real
 * workspace. A test sets the fakes' flags or queues preparations, pumps the slot, and reads back
 * what the section adopted or when the next step is due. Preparations leave through
 * take_preparations, run inline or on a WorkerPool, and come back through adopt during a pump. The
 * last test ends by driving an AgentWorkspaceSection by hand, with no slot, to hand it failed
 * results directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

#include "agents/agent/mock.hpp"
#include "app/velmar_client/slots/agent_section.hpp"
#include "app/velmar_client/slots/agent_slot.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;

// The payload built by the fake preparations. FakeAgentSection::adopt casts to it unchecked, so a
// payload given to that section must be of this type.
struct AgentText final : AgentPayload {
    explicit AgentText(std::string text) : text(std::move(text)) {}
    std::string text;
};

class FakeAgentBackend final : public AgentBackend {
public:
    bool has_queued() const override { return queued; }
    bool is_ready() const override { return false; }
    bool queued = false;
};

class FakeAgentSection final : public AgentSection {
public:
    bool pump(AgentBackend&, std::uint64_t) override { return false; }
    // The exchange leaves the queue empty, so a preparation is handed out once.
    std::vector<AgentPreparation> take_preparations() override { return std::exchange(queued, {}); }
    // Turns a result into one readable line. The error is tested first because a failed result can
    // arrive with a null payload and would otherwise read as "(empty)".
    bool adopt(AgentPrepared prepared) override {
        const char* kind = prepared.kind == AgentPrepKind::kTemplate ? "template " : "memory ";
        if (prepared.error) adopted.push_back(kind + *prepared.error);
        else if (!prepared.payload) adopted.push_back(std::string(kind) + "(empty)");
        else adopted.push_back(kind + static_cast<AgentText&>(*prepared.payload).text);
        return true;
    }
    bool has_waiting_requests() const override { return waiting; }
    bool has_requests_in_flight() const override { return false; }
    bool has_current_agent() const override { return current; }
    const std::vector<std::pair<std::string, std::string>>& agents() const override { return list; }

    // An empty text gives a preparation that throws when it is run, not when it is queued. The
    // lambda holds its own copy of the text because it may run later on a pool thread.
    void queue(AgentPrepKind kind, std::string text) {
        queued.push_back(AgentPreparation{kind, [text]() -> std::unique_ptr<AgentPayload> {
                                              if (text.empty()) throw std::runtime_error("bad");
                                              return std::make_unique<AgentText>(text);
                                          }});
    }

    std::vector<AgentPreparation> queued;
    std::vector<std::string> adopted;
    std::vector<std::pair<std::string, std::string>> list;
    bool waiting = false, current = false;
};

// Ownership of both fakes moves into the slot, while the raw pointers let a test go on steering
// them. They stay valid only as long as the slot lives.
struct AgentFixture {
    AgentFixture() {
        auto owned = std::make_unique<FakeAgentSection>();
        section = owned.get();
        auto mock = std::make_unique<FakeAgentBackend>();
        backend = mock.get();
        slot.emplace(AgentSlot::mock(std::move(owned), std::move(mock)));
    }
    FakeAgentSection* section = nullptr;
    FakeAgentBackend* backend = nullptr;
    std::optional<AgentSlot> slot;
};

TEST(AgentSlot, TheMockStepFollowsTheRunTabTheCurrentAgentAndTheWindow) {
    AgentFixture f;
    f.slot->set_run_shown(true);
    f.slot->set_shown(true);
    f.section->current = true;
    // The step is due 1500 ms after the pump that arms it. At 1000 the first deadline still
    // stands; at 1600 it has passed, and the next is counted from that pump, giving 3100 rather
    // than 3000.
    constexpr std::pair<std::uint64_t, std::uint64_t> kSteps[] = {{0, 1500}, {1000, 1500}, {1600, 3100}};
    for (auto [now, due] : kSteps) {
        f.slot->pump(now);
        EXPECT_EQ(f.slot->due_ms(), due) << now;
    }
    f.slot->set_run_shown(false);  // leaving the Run tab ends it at once
    EXPECT_EQ(f.slot->due_ms(), std::nullopt);
    f.slot->set_run_shown(true);
    // The step starts afresh from this pump, 4000 + 1500 = 5500; the old deadline of 3100 is not
    // taken up again.
    f.slot->pump(4000);
    EXPECT_EQ(f.slot->due_ms(), 5500u);
    f.section->current = false;  // no agent current: the next pump ends it
    f.slot->pump(4100);
    EXPECT_EQ(f.slot->due_ms(), std::nullopt);
}

TEST(AgentSlot, ListTextAndDeadline) {
    AgentFixture f;
    // The id "a1" appears twice to show that the first entry wins, and the lookup of "A1" shows
    // that case matters.
    f.section->list = {{"a1", "first"}, {"a2", "other"}, {"a1", "second"}};
    EXPECT_EQ(f.slot->list_text("a1"), "first");
    EXPECT_EQ(f.slot->list_text("A1"), std::nullopt);
    const auto now = std::chrono::steady_clock::time_point{} + 1s;
    EXPECT_FALSE(f.slot->next_deadline(now, 0ns));
    f.backend->queued = true;
    // An interval of 0 ns falls back to 16.667 ms, about a sixtieth of a second. Without queued
    // work there is no deadline at all.
    EXPECT_EQ(f.slot->next_deadline(now, 0ns), now + 16'667'000ns);
}

TEST(AgentSlot, InlinePreparationWarnsOnceAndFailuresKeepTheirKind) {
    test_support::LogCapture log;
    AgentFixture f;
    // A pump with nothing to prepare must not use up or raise the warning.
    f.slot->pump(1);
    EXPECT_FALSE(log.contains("no worker pool"));
    // The two empty texts throw when run. They stand ahead of "m1" to show that a failure does not
    // stop the preparations behind it.
    f.section->queue(AgentPrepKind::kTemplate, "");
    f.section->queue(AgentPrepKind::kMemory, "");
    f.section->queue(AgentPrepKind::kMemory, "m1");
    EXPECT_TRUE(f.slot->pump(2));
    f.section->queue(AgentPrepKind::kTemplate, "t2");
    f.slot->pump(3);
    // A failed template carries an error text, while a failed memory comes back with neither error
    // nor payload. Inline results are adopted in queue order, and both memory results are kept.
    EXPECT_EQ(f.section->adopted, (std::vector<std::string>{"template the template preparation panicked",
                                                            "memory (empty)", "memory m1", "template t2"}));
    const auto warnings = log.matching("no worker pool");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].target, AgentSlot::kLogTarget);
}

// Two memory results finish between two pumps, so the later one must win. The test counts on the
// single worker taking jobs in the order they were submitted: gate, preparations, sentinel.
TEST(AgentSlot, APoolKeepsOnlyTheLatestResultOfEachKind) {
    AgentFixture f;
    auto pool = ui_shell::WorkerPool::start(1, "agent-test", [] {});
    f.slot->set_worker(pool);
    // The one worker waits at a gate, so nothing finishes before the pump has submitted all.
    std::promise<void> gate;
    std::promise<void> drained;
    // A shared future can be copied, which keeps the lambda that holds it copyable too.
    pool->submit(ui_shell::PoolJob{std::nullopt, "gate", [opened = gate.get_future().share()](const ui_shell::WakeHook&) {
                                       opened.wait();
                                   }, {}});
    f.section->queue(AgentPrepKind::kMemory, "m1");
    f.section->queue(AgentPrepKind::kMemory, "m2");
    f.section->queue(AgentPrepKind::kTemplate, "t1");
    f.slot->pump(1);
    // With the gate shut no preparation can have run, so this pump can only have submitted them.
    EXPECT_TRUE(f.section->adopted.empty());
    // Submitted behind the preparations, so once it runs their results are already waiting for the
    // next pump.
    pool->submit(
        ui_shell::PoolJob{std::nullopt, "sentinel", [&drained](const ui_shell::WakeHook&) { drained.set_value(); }, {}});
    gate.set_value();
    // The bound makes a stuck worker fail the test instead of hanging it.
    ASSERT_EQ(drained.get_future().wait_for(10s), std::future_status::ready);
    f.slot->pump(2);
    // The second memory replaced the first one nobody took; the template is adopted first.
    EXPECT_EQ(f.section->adopted, (std::vector<std::string>{"template t1", "memory m2"}));
}

}  // namespace
}  // namespace velmar::velmar_client

namespace velmar::velmar_client {
namespace {

// Pumps until `done` holds or the wait's bound passes; the pool's results land between pumps.
bool pump_agents_until(AgentSlot& slot, const std::function<bool()>& done) {
    // Each try pumps before it asks, and the time stays at 1000, so progress comes from finished
    // work and not from a moving clock.
    return test_support::wait_until([&] {
        slot.pump(1'000);
        return done();
    });
}

TEST(AgentSlotOverTheMock, TheTemplateIsParsedOnThePoolAndADeadParseShowsItsError) {
    auto pool = ui_shell::WorkerPool::start(1, "test-agent-prep", [] {});
    std::unique_ptr<AgentSlot> slot = mock_agent_slot(pool);
    agent::AgentWorkspace& agents = *slot_agents(*slot);
    ASSERT_TRUE(pump_agents_until(*slot, [&] { return !agents.rows().empty(); }));
    EXPECT_EQ(slot->list_text(agents.rows().front().session_id), agents.rows().front().display_name);
    // Only a session with a template address can reach the Ready state awaited below, so the test
    // looks one up rather than taking the first row.
    const auto with_template = std::ranges::find_if(agents.rows(), [](const agent::AgentSession& row) {
        return row.template_payload_uri.has_value();
    });
    ASSERT_NE(with_template, agents.rows().end());
    agents.select(with_template->session_id);
    EXPECT_TRUE(pump_agents_until(*slot, [&] {
        return std::holds_alternative<agent::TemplateState::Ready>(agents.template_state().value);
    }));

    // Preparations that died on their worker: the template shows the slot's error rather than
    // loading on.
    auto backend = std::make_shared<agent::AgentMock>();
    AgentWorkspaceSection section(backend);
    AgentArm arm(backend);
    // Rows arrive over several pumps. The limit of eight turns keeps a mock that never answers
    // from looping for ever.
    for (int turn = 0; turn < 8 && section.workspace().rows().empty(); ++turn) section.pump(arm, 0);
    // The id comes from the first workspace, so this relies on a fresh AgentMock listing the same
    // session.
    section.workspace().select(with_template->session_id);
    std::vector<AgentPreparation> items;
    for (int turn = 0; turn < 8 && items.empty(); ++turn) {
        section.pump(arm, 0);
        items = section.take_preparations();
    }
    // The loop stops at the first turn that yields anything, so both preparations must be handed
    // out together. They are never run; the results below are made by hand.
    ASSERT_EQ(items.size(), 2u) << "the template and the memory of the agent";
    EXPECT_TRUE(section.has_waiting_requests()) << "the slot pumps until the results are adopted";
    EXPECT_TRUE(section.adopt(AgentPrepared{AgentPrepKind::kTemplate, nullptr, "the template preparation panicked"}));
    const auto* failed = std::get_if<agent::TemplateState::Failed>(&section.workspace().template_state().value);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->text, "the template preparation panicked");
    // A flatten that died leaves an empty memory.
    EXPECT_TRUE(section.adopt(AgentPrepared{AgentPrepKind::kMemory, nullptr, std::nullopt}));
    const auto* memory = std::get_if<agent::MemoryState::Ready>(&section.workspace().memory_state().value);
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(memory->entries.empty());
    // Both results are now adopted, the failed one included, so nothing keeps the section waiting.
    EXPECT_FALSE(section.has_waiting_requests());
}

}  // namespace
}  // namespace velmar::velmar_client
