/*
 * Drives answer_backend_requests over an RpcSlot, with a recording port object standing in for the
 * window. Asks are queued through intake, a call answers a batch of them, and the spoken lines,
 * the journal and the perf marks show what that call did. Perf recording is shared state behind
 * free functions, so the first test turns it on, empties it and turns it off at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/velmar_client/frame/rpc_step.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {
namespace {

// The doubled braces are fmt escapes: number 3 gives {"correlationId":"c3"}, and that id comes
// back in the spoken line.
session::SessionEvent rpc_step_list_request(int number) {
    session::ServerFrame frame;
    frame.type_id = "ListDashboardViewsRequest";
    frame.text = fmt::format(R"({{"correlationId":"c{}"}})", number);
    return session::SessionEvent{session::SessionFrame{std::move(frame)}};
}

// Window effects go to journal in call order and spoken lines to lines, so a test can compare
// either exactly. A redraw is written as the target's integer and its reason, as in "0 damage".
struct RpcStepJournal final : RpcStepPorts {
    bool driver = true, gesture = false;
    std::vector<std::string> lines, journal;
    RpcContext context;
    bool has_root_driver() override { return driver; }
    RpcContext answer_context() override { return context; }
    void damage_dashboard(std::size_t position) override { journal.push_back(fmt::format("damage #{}", position)); }
    void redraw(RedrawTarget target, std::string_view reason) override {
        journal.push_back(fmt::format("{} {}", static_cast<int>(target), reason));
    }
    bool root_gesture_live() override { return gesture; }
    void select_created(std::size_t position) override { journal.push_back(fmt::format("select #{}", position)); }
    void say(std::string_view line) override { lines.emplace_back(line); }
};

std::size_t rpc_marks() {
    std::size_t count = 0;
    for (const auto& mark : ui_shell::perf_take_marks()) count += mark.name == "live.rpc";
    return count;
}

TEST(BackendRequests, EightAPumpAndABurstKeepsTheRootRepainting) {
    ui_shell::perf_set_recording(true);
    // Throws away marks left by earlier tests, so the counts below start at zero.
    rpc_marks();
    RpcSlot slot({}, [](std::string_view) {});
    for (int number = 1; number <= 10; ++number) slot.intake(rpc_step_list_request(number));
    RpcStepJournal ports;
    answer_backend_requests(slot, ports);
    ASSERT_EQ(ports.lines.size(), 8u);
    EXPECT_EQ(ports.lines.front(), "[rpc] ListDashboardViewsRequest c1 answered with ListDashboardViewsReply");
    EXPECT_EQ(ports.lines.back(), "[rpc] ListDashboardViewsRequest c8 answered with ListDashboardViewsReply");
    // Two of the ten asks still wait, so the pump asks for another frame to get to them.
    EXPECT_EQ(ports.journal, (std::vector<std::string>{"0 damage"}));
    EXPECT_EQ(rpc_marks(), 1u);

    ports.lines.clear();
    ports.journal.clear();
    answer_backend_requests(slot, ports);
    EXPECT_EQ(ports.lines.size(), 2u);
    EXPECT_TRUE(ports.journal.empty());  // the queue is empty: no extra frame
    answer_backend_requests(slot, ports);  // nothing waits: no line and no mark
    EXPECT_EQ(ports.lines.size(), 2u);
    // The count above drained the marks, so this one belongs to the second call; the third call
    // added none.
    EXPECT_EQ(rpc_marks(), 1u);
    ui_shell::perf_set_recording(false);
}

TEST(BackendRequests, AsksBeforeTheRootDriverAreDroppedWithOneLine) {
    RpcSlot slot({}, [](std::string_view) {});
    for (int number = 1; number <= 3; ++number) slot.intake(rpc_step_list_request(number));
    RpcStepJournal ports;
    ports.driver = false;
    answer_backend_requests(slot, ports);
    EXPECT_EQ(ports.lines, (std::vector<std::string>{
                               "[rpc] 3 ask(s) arrived before the shell had a font system; dropped"}));
    EXPECT_EQ(slot.waiting(), 0u);
}

}  // namespace
}  // namespace velmar::velmar_client
