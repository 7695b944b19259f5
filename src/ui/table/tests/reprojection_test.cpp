// The off-thread re-projection as the host drives it: take a request, compute it as the job
// does, offer the answer back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "paint/ui_paint/tests/fonts.hpp"
#include "ui/table/reprojection.hpp"
#include "ui/table/table.hpp"
#include "ui/table/tests/gesture_fixtures.hpp"

namespace velmar::table {
namespace {

// Rows A(3) and B(2) shared with a build of source key 7; nothing is owned, so toggles defer.
class Reprojection : public testing_gestures::Gestures {
protected:
    Reprojection() {
        table_.set_owned_rows(nullptr);
        table_.settings.defer_toggles = true;
        table_.set_source_key(7);
    }
    std::uint64_t visible() {
        table_.layout();
        return table_.row_index()->visible();
    }
    // What the host does once a frame: take the request and run the job on it.
    std::optional<ReprojectionResult> run_job() {
        const std::optional<ReprojectionRequest> request = table_.take_reprojection_request();
        if (!request) return std::nullopt;
        return reproject(*request);
    }
};

TEST_F(Reprojection, HandsOutOncePerRevisionAndAcceptsOnlyTheCurrentAnswer) {
    EXPECT_FALSE(table_.take_row_changes()) << "nothing pending";
    (void)table_.apply_toggle("A");  // a first closing is done at once
    EXPECT_EQ(visible(), 4u);        // A B B0 B1
    for (int step = 0; step < 100 && table_.animate(0.1f); ++step) {
    }
    (void)table_.apply_toggle("A");  // the opening waits
    ASSERT_TRUE(table_.toggles_deferred());
    const std::uint64_t opened = table_.state().collapse_revision();

    std::optional<ReprojectionResult> first = run_job();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->revision, opened);
    EXPECT_EQ(first->source_key, 7u);
    EXPECT_FALSE(table_.take_row_changes()) << "handed out already at this revision";

    (void)table_.apply_toggle("B");  // another change while the job runs
    const std::optional<RowChanges> again = table_.take_row_changes();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, (RowChanges{opened + 1, 7}));

    EXPECT_FALSE(table_.apply_reprojection(std::move(first->index), first->revision, 7))
        << "an answer for the older revision";
    EXPECT_TRUE(table_.toggles_deferred()) << "still waiting for the current one";
    EXPECT_EQ(visible(), 4u) << "the rows on screen stay as they were";

    ReprojectionRequest current{rows_, table_.state().collapsed(), opened + 1, 7};
    ReprojectionResult answer = reproject(current);
    EXPECT_TRUE(table_.apply_reprojection(std::move(answer.index), answer.revision, 7));
    EXPECT_FALSE(table_.toggles_deferred());
    EXPECT_TRUE(table_.deferred_states().empty());
    EXPECT_EQ(visible(), 5u);  // A A0 A1 A2 B
    EXPECT_FALSE(table_.sweeps().empty()) << "A sweeps open as an immediate toggle would";
}

// A group closed while an opening waits moves when the answer lands, as at once it would; a group
// toggled back and forth meanwhile has not changed and does not move at all.
class LandedMoves : public Reprojection {
protected:
    // A closed at once, then opened (waiting), then the deferred toggles; the answer lands.
    void land_after(std::initializer_list<const char*> deferred) {
        (void)table_.apply_toggle("A");
        for (int step = 0; step < 100 && table_.animate(0.1f); ++step) {
        }
        (void)table_.apply_toggle("A");
        for (const char* path : deferred) (void)table_.apply_toggle(path);
        ASSERT_TRUE(table_.toggles_deferred());
        std::optional<ReprojectionResult> answer = run_job();
        ASSERT_TRUE(answer);
        ASSERT_TRUE(table_.apply_reprojection(std::move(answer->index), answer->revision, 7));
    }
    bool sweeping(std::string_view path, bool closing) const {
        const NodeId node = *table_.rows()->group_by_path(path);
        return std::any_of(table_.sweeps().begin(), table_.sweeps().end(),
                           [&](const Sweep& sweep) { return sweep.node == node && sweep.closing == closing; });
    }
    std::size_t ghosts_under(std::string_view path) const {
        const NodeId node = *table_.rows()->group_by_path(path);
        return std::count_if(table_.ghosts().begin(), table_.ghosts().end(),
                             [&](const Ghost& ghost) { return ghost.anchored && ghost.parent == node; });
    }
};

TEST_F(LandedMoves, AGroupClosedWhileWaitingClosesUnderItsGhosts) {
    land_after({"B"});
    EXPECT_TRUE(sweeping("A", false));
    EXPECT_TRUE(sweeping("B", true));
    EXPECT_EQ(ghosts_under("B"), 2u) << "B0 and B1 slide up under B";
    EXPECT_EQ(visible(), 5u);
}

TEST_F(LandedMoves, AGroupToggledBackAndForthStaysStill) {
    land_after({"B", "B"});
    EXPECT_TRUE(sweeping("A", false));
    EXPECT_FALSE(sweeping("B", false)) << "its rows were on screen all along";
    EXPECT_FALSE(sweeping("B", true));
    EXPECT_EQ(ghosts_under("B"), 0u);
    EXPECT_EQ(visible(), 7u);
}

// The rows keep moving while the rebuild runs; when the answer lands they go on from where they
// are drawn then, not from where they stood when the toggle began to wait.
TEST_F(LandedMoves, RowsGoOnFromWhereTheyAreDrawnWhenTheAnswerLands) {
    const TablePalette palette = table_palette_for_theme(ui_paint::Theme::light());
    const NodeId b = *rows_->group_by_path("B");
    const auto drawn_y = [&]() -> std::optional<float> {
        table_.paint(ui_paint::testing_fonts::fonts(), palette, 1.0f);
        for (const TableOp& op : table_.ops()) {
            const auto* text = std::get_if<CellTextRecord>(&op);
            if (text && text->label.row == b && text->label.column == 0) return text->y;
        }
        return std::nullopt;
    };
    const std::optional<float> at_rest = drawn_y();
    ASSERT_TRUE(at_rest);
    (void)table_.apply_toggle("A");  // closed at once: B rises with A's band
    table_.animate(0.05f);
    (void)table_.apply_toggle("A");  // the opening waits
    ASSERT_TRUE(table_.toggles_deferred());
    const std::optional<float> waiting = drawn_y();
    table_.animate(0.05f);  // meanwhile the band closes on
    const std::optional<float> before = drawn_y();
    ASSERT_TRUE(waiting && before);
    ASSERT_GT(std::fabs(*before - *waiting), 1.0f) << "B moved while the toggle waited";
    std::optional<ReprojectionResult> answer = run_job();
    ASSERT_TRUE(answer);
    ASSERT_TRUE(table_.apply_reprojection(std::move(answer->index), answer->revision, 7));
    ASSERT_TRUE(drawn_y());
    EXPECT_NEAR(*drawn_y(), *before, 0.5f);
    for (int step = 0; step < 100 && table_.animate(0.1f); ++step) {
    }
    EXPECT_NEAR(*drawn_y(), *at_rest, 0.5f) << "and rest under the opened A";
}

TEST_F(Reprojection, AnotherRowSetDiscardsThePendingRequest) {
    (void)table_.apply_toggle("A");
    (void)table_.apply_toggle("A");
    std::optional<ReprojectionResult> answer = run_job();
    ASSERT_TRUE(answer);

    EXPECT_FALSE(table_.apply_reprojection(RowIndex{}, answer->revision, 8)) << "another source key";
    EXPECT_FALSE(table_.toggles_deferred()) << "a foreign answer ends the wait";
    EXPECT_EQ(visible(), 7u) << "resolved on the frame thread";
    EXPECT_FALSE(table_.apply_reprojection(std::move(answer->index), answer->revision, 7)) << "nothing pending";
}

// New rows of the same tree keep the wait and its answer; rows of another tree end both.
TEST(ReprojectionAdoption, TheSameSourceKeepsThePendingRequestAnotherDropsIt) {
    struct Case {
        std::uint64_t key;
        bool still_waiting;
    };
    for (const Case c : {Case{7, true}, Case{8, false}}) {
        SCOPED_TRACE(testing::Message() << "source key " << c.key);
        struct Fixture : Reprojection {
            using Reprojection::rows_, Reprojection::run_job, Reprojection::table_, Reprojection::visible;
            void TestBody() override {}
        } f;
        Table& table = f.table_;
        (void)table.apply_toggle("A");
        for (int step = 0; step < 100 && table.animate(0.1f); ++step) {
        }
        (void)table.apply_toggle("A");  // the opening waits
        std::optional<ReprojectionResult> answer = f.run_job();
        ASSERT_TRUE(answer);

        auto fresh = std::make_shared<TreeRows<testing_rows::Row>>(testing_rows::flat_groups({{"A", 3}, {"B", 2}}));
        const std::shared_ptr<const TreeArena> replaced = table.adopt_tree_rows(TableView{fresh, table.view()->columns}, c.key);
        EXPECT_EQ(replaced.get(), f.rows_.get());
        EXPECT_EQ(table.source_key(), std::optional<std::uint64_t>{c.key});
        EXPECT_EQ(table.toggles_deferred(), c.still_waiting);
        if (c.still_waiting) {
            EXPECT_EQ(f.visible(), 4u) << "the rows shown keep the projection shown until the answer lands";
            EXPECT_TRUE(table.apply_reprojection(std::move(answer->index), answer->revision, 7));
            EXPECT_FALSE(table.sweeps().empty()) << "A sweeps open when the answer lands";
        } else {
            EXPECT_FALSE(table.apply_reprojection(std::move(answer->index), answer->revision, 7))
                << "the late answer finds nothing pending";
        }
        EXPECT_EQ(f.visible(), 7u) << "the new rows follow the state, the deferred opening included";
        EXPECT_EQ(table.rows(), fresh.get());
    }
}

// Rows of another tree take the projection their build made (here made under a collapsed A, so
// that it shows) instead of a layout of their own, unless it no longer fits.
TEST(ReprojectionAdoption, AnotherTreeTakesTheProjectionItsBuildOffered) {
    struct Case {
        const char* what;
        std::uint64_t offered_key;
        std::int64_t revision_lag;  // how far behind the state's collapse revision it was made
        bool waiting;               // a re-projection pends as the rows arrive
        std::uint64_t visible;
    };
    const Case cases[] = {
        {"current", 8, 0, false, 4},
        {"made before a toggle", 8, 1, false, 7},
        {"for another row set", 9, 0, false, 7},
        {"while a re-projection pends", 8, 0, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct Fixture : Reprojection {
            using Reprojection::table_, Reprojection::visible;
            void TestBody() override {}
        } f;
        Table& table = f.table_;
        if (c.waiting) {
            (void)table.apply_toggle("A");
            (void)table.apply_toggle("A");  // the opening waits
            ASSERT_TRUE(table.toggles_deferred());
        }
        if (c.revision_lag != 0) {
            table.state().set_expanded("B", false);  // toggled twice after the build was asked for
            table.state().set_expanded("B", true);
        }
        auto fresh = std::make_shared<TreeRows<testing_rows::Row>>(testing_rows::flat_groups({{"A", 3}, {"B", 2}}));
        const std::uint64_t revision = table.state().collapse_revision() - static_cast<std::uint64_t>(c.revision_lag);
        ReprojectionResult offered =
            reproject({fresh, std::make_shared<const PathSet>(PathSet{"A"}), revision, c.offered_key});
        (void)table.adopt_tree_rows(TableView{fresh, table.view()->columns}, 8, std::move(offered));
        EXPECT_EQ(table.source_key(), std::optional<std::uint64_t>{8});
        EXPECT_FALSE(table.toggles_deferred());
        EXPECT_EQ(f.visible(), c.visible);
        EXPECT_EQ(table.rows(), fresh.get());
    }
}

TEST_F(Reprojection, ChangesMadeOutsideTheTogglesStillReachTheRequest) {
    (void)table_.apply_toggle("A");
    (void)table_.apply_toggle("A");
    ASSERT_TRUE(table_.take_row_changes());
    // A host step that writes the state directly (collapsing every group, say).
    table_.state().set_expanded("B", false);
    const std::optional<ReprojectionResult> answer = run_job();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->revision, table_.state().collapse_revision());
    EXPECT_EQ(answer->index.visible(), 5u);  // A A0 A1 A2 B
}

TEST_F(Reprojection, ARowSetWithoutKeyNeverDefers) {
    table_.set_source_key(std::nullopt);
    (void)table_.apply_toggle("A");
    EXPECT_TRUE(table_.apply_toggle("A"));
    EXPECT_FALSE(table_.toggles_deferred());
    EXPECT_FALSE(table_.take_row_changes());
    EXPECT_EQ(visible(), 7u);
}

}  // namespace
}  // namespace velmar::table
