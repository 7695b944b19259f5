// The App's pending persistence request run through the mock host: what each kind asks of the
// host, the App's refusal lines, the close request overriding, and the quit flow's last line.
#include <gtest/gtest.h>

#include "app/velmar_client/persist/requests.hpp"
#include "app/velmar_client/tests/persist_host_fixture.hpp"

namespace velmar::velmar_client {
namespace {

using Kind = PersistRequest::Kind;

class PersistRequestsTest : public PersistHostTest {
protected:
    void run(std::optional<PersistRequest> request) {
        run_persist_request(*host_, std::move(request), stage_.stage(), [this](std::string_view line) {
            lines_.emplace_back(line);
        });
    }
};

TEST_F(PersistRequestsTest, RefusalsAreSaidInTheAppsWords) {
    boot();
    const struct {
        PersistRequest request;
        std::string_view line;
    } kCases[] = {
        {{Kind::kHome}, "[persist] home: not visiting, or a flow is running"},
        {{Kind::kCloseAll}, "[persist] close all: nothing open, or a flow is already running"},
        {{Kind::kRevert, 999}, "[persist] revert: nothing to revert (clean, scratch or a create in flight)"},
        {{Kind::kRename, 999}, "[persist] rename: not an own saved dashboard"},
        {{Kind::kShare, 999}, "[persist] share: not an own saved dashboard"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        lines_.clear();
        run(c.request);
        EXPECT_TRUE(logged(c.line));
        EXPECT_FALSE(host_->flow());
    }
}

TEST_F(PersistRequestsTest, ACleanRevertIsRefusedAfterTheWalk) {
    boot();
    open({"d-2"});
    lines_.clear();
    run(PersistRequest{Kind::kRevert, panel_of("d-2")});
    EXPECT_TRUE(logged("[persist] revert: nothing to revert (clean, scratch or a create in flight)"));
}

TEST_F(PersistRequestsTest, TheCloseRequestReplacesWhateverIsPending) {
    for (const std::optional<PersistRequest> before :
         {std::optional<PersistRequest>{}, std::optional<PersistRequest>{PersistRequest{Kind::kRename, 7}},
          std::optional<PersistRequest>{PersistRequest{Kind::kQuit}}}) {
        std::optional<PersistRequest> pending = before;
        raise_quit(pending);
        ASSERT_TRUE(pending);
        EXPECT_EQ(pending->kind, Kind::kQuit);
    }
}

TEST_F(PersistRequestsTest, QuitWithNothingUnsavedEndsWithTheAppsLastLine) {
    boot();
    open({"d-2"});
    run(PersistRequest{Kind::kQuit});
    ASSERT_TRUE(host_->flow());
    const auto say = [this](std::string_view line) { lines_.emplace_back(line); };
    bool done = false;
    for (int pass = 0; pass < 5 && !done; ++pass) {
        pump();
        host_->wait_for_writer();
        done = quit_flow_done(*host_, say);
    }
    EXPECT_TRUE(done);
    EXPECT_TRUE(logged("[persist] world persisted for desk.head"));
    ASSERT_FALSE(lines_.empty());
    EXPECT_EQ(lines_.back(), "[app] close flow complete -- exiting");
    EXPECT_FALSE(quit_flow_done(*host_, say));  // said once
}

// With nothing pending the pump walks unforced: within a quarter second of the last walk it only
// notes that a walk is due (the tick wakes for it), then reconciles the panel that moved.
TEST_F(PersistRequestsTest, NothingPendingWalksUnforcedOnceTheQuarterSecondIsUp) {
    boot();
    open({"d-2"});
    stage_.panel(panel_of("d-2")).retitle_first_tab("Renamed");
    run(std::nullopt);
    EXPECT_FALSE(host_->panel_status(panel_of("d-2")).dirty);
    ASSERT_TRUE(host_->walk_due());
    later(250);
    run(std::nullopt);
    EXPECT_TRUE(host_->panel_status(panel_of("d-2")).dirty);
    EXPECT_FALSE(host_->walk_due());
}

}  // namespace
}  // namespace velmar::velmar_client
