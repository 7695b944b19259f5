// The host's turn in the pump: its tick and data exchange timed, the questions held back while
// another confirmation holds the prompt, and the busy mark.
#include <algorithm>

#include <gtest/gtest.h>

#include "app/velmar_client/persist/host_step.hpp"
#include "app/velmar_client/persist/requests.hpp"
#include "app/velmar_client/tests/persist_host_fixture.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {
namespace {

class HostStepTest : public PersistHostTest {
protected:
    void SetUp() override {
        ui_shell::perf_set_recording(true);
        (void)ui_shell::perf_take_spans();
        (void)ui_shell::perf_take_marks();
    }
    void TearDown() override { ui_shell::perf_set_recording(false); }
};

TEST_F(HostStepTest, TicksUnderItsSpanAndShowsQuestionsOnlyThroughAnOpenGate) {
    boot();
    open({"d-2"});
    const PanelId panel = panel_of("d-2");
    stage_.panel(panel).retitle_first_tab("Renamed");
    run_persist_request(*host_, PersistRequest{PersistRequest::Kind::kClose, panel}, stage_.stage(),
                        [this](std::string_view line) { lines_.emplace_back(line); });
    ASSERT_FALSE(host_->dialogs().empty());  // "Save changes to ...?"

    step_persist_host(*host_, stage_);
    EXPECT_FALSE(show_next_host_dialog(*host_, false));
    EXPECT_FALSE(host_->open_dialog());
    EXPECT_TRUE(show_next_host_dialog(*host_, true));
    ASSERT_TRUE(host_->open_dialog());
    EXPECT_FALSE(show_next_host_dialog(*host_, true));  // one at a time
    mark_host_busy(*host_);

    const auto spans = ui_shell::perf_take_spans();
    EXPECT_TRUE(std::any_of(spans.begin(), spans.end(), [](const auto& span) { return span.name == "host.tick"; }));
    const auto marks = ui_shell::perf_take_marks();
    EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [](const auto& mark) { return mark.name == "live.host.busy"; }));

    // Discarding the changes lets the dashboard go with the drained flow.
    press(DialogAnswer::kDiscard);
    HostStep step;
    for (int pass = 0; pass < 3 && step.closed.empty(); ++pass) step = step_persist_host(*host_, stage_);
    EXPECT_EQ(step.closed, (std::vector<PanelId>{panel}));
}

TEST_F(HostStepTest, TheDataExchangeRunsUnderItsOwnSpan) {
    boot();
    int runs = 0;
    (void)ui_shell::perf_take_spans();
    const HostStep step = step_persist_host(*host_, stage_, [&] { return ++runs > 0; });
    EXPECT_TRUE(step.exchanged);
    EXPECT_EQ(runs, 1);
    std::vector<std::string_view> names;
    for (const auto& span : ui_shell::perf_take_spans()) names.push_back(span.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "host.exchange_data"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "host.tick"), names.end());

    // A tab still owed by the in-process service keeps the host busy until it is answered.
    ASSERT_FALSE(host_->is_busy());
    host_->set_data_pending(true);
    EXPECT_TRUE(host_->is_busy());
    host_->set_data_pending(false);
    EXPECT_FALSE(host_->is_busy());
}

}  // namespace
}  // namespace velmar::velmar_client
