/*
 * Exercises the gate that limits how many responses are admitted at once, using real threads and
 * short real waits. A caller of admit either receives a permit, which occupies a slot until it is
 * destroyed, or an error text naming a timeout or a shutdown. The tests hold permits in local
 * variables to keep the gate full while others wait.
 */
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "base/panic.hpp"
#include "net/session/gate.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::session {
namespace {
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

TEST(ResponseGate, SecondWaiterGetsInWhenTheFirstPermitIsReleased) {
    auto gate = ResponseGate::create(1);
    std::optional<AdmissionPermit> first;
    // The optional lets the test release the permit at a chosen moment with reset, without ending
    // a scope.
    first.emplace(std::move(*gate->admit(std::nullopt)));
    auto second = std::async(std::launch::async, [&] { return gate->admit(SteadyClock::now() + 10s).has_value(); });
    EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
    first.reset();
    EXPECT_TRUE(second.get());
    EXPECT_EQ(gate->in_use(), 0u);  // the second permit was dropped inside the lambda
}

TEST(ResponseGate, DeadlineBindsEvenWithAFreeSlot) {
    auto gate = ResponseGate::create(2);
    // Both slots are free, yet a deadline that has already passed is refused.
    const auto late = gate->admit(SteadyClock::now() - 1ms);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error(), "response admission timed out");

    auto held = gate->admit(std::nullopt);
    auto held2 = gate->admit(std::nullopt);
    const auto began = SteadyClock::now();
    const auto waited = gate->admit(SteadyClock::now() + 60ms);
    ASSERT_FALSE(waited);
    EXPECT_EQ(waited.error(), "response admission timed out");
    // With both slots held, the refusal must not come before the full 60 ms are over.
    EXPECT_GE(SteadyClock::now() - began, 60ms);
}

TEST(ResponseGate, CloseReleasesEveryWaiterAtOnce) {
    auto gate = ResponseGate::create(1);
    auto held = gate->admit(std::nullopt);
    std::vector<std::future<std::string>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(std::async(std::launch::async, [&] {
            auto permit = gate->admit(SteadyClock::now() + 30s);
            return permit ? std::string("admitted") : permit.error();
        }));
    // Closing before all three threads are queued would leave the waking of blocked callers partly
    // untested.
    ASSERT_TRUE(test_support::wait_until([&] { return gate->waiting() == 3; }));
    gate->close();
    for (auto& waiter : waiters) {
        // Being ready within 5 s shows that close woke the waiter, since its own deadline is 30 s
        // away.
        ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(waiter.get(), "client shut down while waiting for response admission");
    }
    // The slot is still held and no deadline is given, so this call returns only because the gate
    // remembers that it was closed.
    EXPECT_FALSE(gate->admit(std::nullopt));
}

TEST(ResponseGate, ZeroLimitIsABrokenInvariant) {
    EXPECT_THROW(ResponseGate::create(0), Panic);
}

}  // namespace
}  // namespace velmar::session
