#include <gtest/gtest.h>

#include "app/velmar_client/slots/slot.hpp"
#include "base/panic.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;

// The interface a section talks to; the two arms answer in the same shape.
struct CountingBackend {
    virtual ~CountingBackend() = default;
    virtual int answer() const = 0;
};
struct MockArm final : CountingBackend {
    int answer() const override { return 1; }
};

TEST(SlotRecord, BorrowsAreManyReadersOrOneWriter) {
    const SlotHandle<CountingBackend> slot = std::make_shared<SlotCell<SlotRecord<CountingBackend>>>(
        SlotRecord<CountingBackend>{FeedArm::kMock, std::make_unique<MockArm>(), false});
    {
        auto first = slot->read("paint");
        auto second = slot->read("hover");
        EXPECT_EQ(first->backend->answer(), 1);
        EXPECT_THROW(slot->write("pump"), Panic);
    }
    {
        auto record = slot->write("pump");
        record->warned_inline = true;
        EXPECT_THROW(slot->read("paint"), Panic);
        EXPECT_THROW(slot->write("pump"), Panic);
    }
    // Every borrow was released: the next writer gets in and sees the change.
    EXPECT_TRUE(slot->write("pump")->warned_inline);
    EXPECT_EQ(slot->read("paint")->arm, FeedArm::kMock);
}

TEST(SlotRecord, DeadlineIsAFramePeriodAwayWhileWorkIsInFlight) {
    const auto now = std::chrono::steady_clock::time_point{} + 5s;
    EXPECT_EQ(next_deadline(now, 0ns, true), now + 16'667'000ns);
    EXPECT_EQ(next_deadline(now, 4ms, true), now + 4ms);
    EXPECT_EQ(next_deadline(now, 4ms, false), std::nullopt);
}

}  // namespace
}  // namespace velmar::velmar_client
