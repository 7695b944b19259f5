// The data-view tab over the offline data service: opening from a stored configuration, the
// saved halves it hands back, its feed card information, its builds inline and on a pool, and
// what the tab pane's walks find of it.
#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "app/velmar_client/slots/dataview_visitors.hpp"
#include "dataview/dataview/model/labels.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "dataview/dataview_feed/commands.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::velmar_client {
namespace {

using testing_dvtab::positions_config;
using testing_dvtab::ServedTab;

// The order of the checks matters: the request has to be pending before serve() answers it, and
// the tab has to be idle before its pane is read, or the rows could belong to an unfinished
// exchange.
TEST(DvTab, AStoredViewOpensRequestsAndShowsItsRowsInline) {
    ServedTab served(positions_config());
    EXPECT_TRUE(served.tab->adapter().has_pending()) << "the stored view is requested at once";
    served.serve();
    ASSERT_FALSE(served.tab->busy());
    const dataview_pane::DataViewPane& pane = served.tab->pane();
    ASSERT_NE(pane.current_build(), nullptr)
        << (served.tab->adapter().errors().empty() ? "" : served.tab->adapter().errors().front());
    EXPECT_GT(pane.row_count(), 0u);
    // The fixture was given no id here, so "t-1" is its own default instance id.
    EXPECT_EQ(*served.tab->describe(), (tabpane::Description{"dataview.v1", "t-1"}));
    EXPECT_FALSE(served.tab->fed());
    EXPECT_EQ(served.tab->feed_card_info(), FeedCardInfo{}) << "a view of its own follows no feed";
}

// Text that cannot be decoded is handed back untouched, so saving does not destroy a configuration
// this client cannot read. Text that can be decoded may be written anew and only has to mean the
// same.
TEST(DvTab, TheConfigurationHalfIsWhatWasStoredUntilTheUserReconfigures) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        bool kept;  // written back byte for byte
    };
    const Case cases[] = {
        {"own view", positions_config(), false},
        {"undecodable", std::string(R"({"source":"feed","feed":{"channel":7}})"), true},
        {"not json", std::string("{oops"), true},
        {"none", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture has to exist before the tab does, because the stored text is read, and its
        // failure logged, while the tab is being opened.
        test_support::LogCapture log;
        ServedTab served(c.stored);
        const tabpane::SavedHalf half = served.tab->config_half();
        if (c.kept) {
            ASSERT_TRUE(half);
            EXPECT_EQ(*half, *c.stored);
            EXPECT_FALSE(log.matching("[dvtab]").empty()) << "what could not be read is logged";
        } else if (c.stored) {
            ASSERT_TRUE(half);
            // Both texts are decoded before they are compared, so a different key order or spacing
            // in the rewritten text does not count as a change.
            EXPECT_EQ(dataview_pane::decode_config(*half), dataview_pane::decode_config(*c.stored));
        } else {
            EXPECT_FALSE(half);
        }
        // The halves are shared handles, so this compares which text they point at rather than its
        // characters. In the "none" case both are empty and equal as well.
        EXPECT_EQ(served.tab->config_half(), half) << "the same shared text while nothing changed";

        // A new configuration replaces even a text that was being kept because it could not be
        // read, so from here the four cases expect the same result.
        served.tab->apply_config(
            dataview_pane::DvtabConfig{dataview_pane::FeedSource{dataview::FeedAddress::make("markets", "sales"), {}}});
        const tabpane::SavedHalf after = served.tab->config_half();
        ASSERT_TRUE(after);
        // The second member of the feed source is empty and leaves no key behind; the source and
        // its address are all that is written.
        EXPECT_EQ(*after, R"({"source":"feed","feed":{"channel":"markets","topic":"sales"}})");
        EXPECT_TRUE(served.tab->fed());
        const FeedCardInfo info = served.tab->feed_card_info();
        EXPECT_EQ(info.address, dataview::FeedAddress::make("markets", "sales"));
        EXPECT_FALSE(info.problem) << "a feed still waiting has no trouble to show";
    }
}

// The tab is built before recording starts, and the spans are then taken once and thrown away, so
// the count begins at zero whatever opening the tab or an earlier test recorded.
TEST(DvTab, OnlyANewEncodingCountsUnderTheConfigSpan) {
    ServedTab served(positions_config());
    ui_shell::perf_set_recording(true);
    ui_shell::perf_take_spans();
    // Taking the spans also empties them, so each call returns the samples since the call before
    // it: 1 after the new configuration, then 0 after the repeated read.
    const auto encodings = [] {
        std::uint64_t samples = 0;
        for (const ui_shell::PerfSpanTotal& span : ui_shell::perf_take_spans())
            if (span.name == "dvtab.config.encode") samples += span.samples;
        return samples;
    };
    served.tab->apply_config(
        dataview_pane::DvtabConfig{dataview_pane::FeedSource{dataview::FeedAddress::make("markets", "sales"), {}}});
    // The count spans both apply_config and this read, so the test holds whichever of the two does
    // the encoding, as long as it happens once.
    ASSERT_TRUE(served.tab->config_half());
    EXPECT_EQ(encodings(), 1u);
    served.tab->config_half();
    EXPECT_EQ(encodings(), 0u) << "a cached text is not encoded again";
    // Recording is switched through a free function rather than on the tab, so it would stay on
    // for the tests that follow.
    ui_shell::perf_set_recording(false);
}

// Both tabs are alive together and share the instance id. The key starts with that id and an "@",
// and what follows has to differ, or the answers to one tab could be taken for the other's.
TEST(DvTab, TwoTabsWithOneInstanceIdAskUnderDifferentKeys) {
    ServedTab first(std::nullopt, "same"), second(std::nullopt, "same");
    EXPECT_NE(first.tab->adapter().request_key(), second.tab->adapter().request_key());
    EXPECT_TRUE(first.tab->adapter().request_key().starts_with("same@"));
}

TEST(DvTab, APersonalHalfComesBackWithTheKeysThisClientDoesNotKnow) {
    ServedTab served(positions_config());
    served.serve();
    EXPECT_FALSE(served.tab->personal_half()) << "a fresh tab has nothing of its own to save";
    const std::optional<std::uint64_t> fresh = served.tab->signature();

    // "mode" is a key the tab reads, while "later" stands for one written by some other client.
    // The second has to survive the round trip with its nested value intact.
    served.tab->restore_personal(std::make_shared<const std::string>(R"({"mode":"chart","later":{"x":1}})"));
    // The signature is how a host notices that there is something new to save, so restored state
    // has to move it.
    EXPECT_NE(served.tab->signature(), fresh);
    const tabpane::SavedHalf saved = served.tab->personal_half();
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find(R"("mode":"chart")"), std::string::npos) << *saved;
    EXPECT_NE(saved->find(R"("later":{"x":1})"), std::string::npos) << *saved;
    // Equal handles mean that the second call returned the cached text; a fresh capture with the
    // same characters would fail here.
    EXPECT_EQ(served.tab->personal_half(), saved) << "captured once a state";
}

// Saved widths are keyed by a column's label, so a renamed column would lose its width unless the
// entry moves to the new label when the specification changes.
TEST(DvTab, AFieldRelabelledByANewSpecificationKeepsItsSavedWidth) {
    const dataview::DataViewSpec shown = testing_dvtab::positions_view();
    ASSERT_FALSE(shown.columns.empty());
    const std::string before{dataview::field_label(shown.columns.front())};
    ServedTab served(positions_config());
    served.serve();
    // The doubled braces are format escapes. With a label of Desk the text becomes
    // {"tree":{"widths":{"Desk":141}}}.
    served.tab->restore_personal(
        std::make_shared<const std::string>(fmt::format(R"({{"tree":{{"widths":{{"{}":141}}}}}})", before)));

    dataview::DataViewSpec relabelled = shown;
    relabelled.columns.front().name = "Relabelled";
    // The new specification comes after the first one was served and the width restored, so the
    // tab knows the old label and has an entry to carry over from it.
    served.tab->adopt_spec(relabelled);
    served.serve();
    const tabpane::SavedHalf saved = served.tab->personal_half();
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find(R"("Relabelled":141)"), std::string::npos) << *saved;
    // The width has to be moved and not copied: an entry left under the old label would be saved
    // again and could apply to a later column of that name.
    EXPECT_EQ(saved->find(fmt::format(R"("{}":141)", before)), std::string::npos) << *saved;

    // After a restart the tab opens from both saved halves and keeps the width under the new label.
    const tabpane::SavedHalf config = served.tab->config_half();
    ASSERT_TRUE(config);
    ServedTab reopened(*config);
    // The personal half goes in before the first answer is served, as on a restart, so the width
    // has to wait for columns that are not there yet.
    reopened.tab->restore_personal(saved);
    reopened.serve();
    ASSERT_TRUE(reopened.tab->pane().current_build());
    EXPECT_EQ(reopened.tab->pane().current_build()->spec.columns.front().name, std::optional<std::string>("Relabelled"));
    const tabpane::SavedHalf again = reopened.tab->personal_half();
    ASSERT_TRUE(again);
    EXPECT_NE(again->find(R"("Relabelled":141)"), std::string::npos) << *again;
}

// The pool has one worker and its callback does nothing, so no one tells the test that a build is
// finished. It has to poll land_jobs() itself.
TEST(DvTab, OnAPoolTheBuildLandsOnALaterFrameAndDetachingGoesInline) {
    auto pool = ui_shell::WorkerPool::start(1, "dvtab-test", [] {});
    ServedTab served(positions_config());
    served.tab->attach_pool(pool);
    // Eight frames bound the exchange, so a request that is never answered fails at the assertion
    // below instead of hanging the test.
    for (int frame = 0; frame < 8 && served.tab->adapter().has_pending(); ++frame) served.step();
    ASSERT_FALSE(served.tab->adapter().has_pending());

    // The build runs on the worker; the frame thread only lands it.
    const bool landed = served.tab->pane().current_build() != nullptr ||
                        test_support::wait_until([&] { return served.tab->land_jobs(); });
    ASSERT_TRUE(landed);
    EXPECT_FALSE(served.tab->busy());
    const auto shown = served.tab->pane().current_build();

    // Queueing is a no-op while the build shown already matches its inputs, so two calls in a row
    // leave the tab idle.
    served.tab->queue_build();
    served.tab->queue_build();
    EXPECT_FALSE(served.tab->busy()) << "the answer shown is not built again";

    // Leaving the pool has two effects, checked in turn: the pane gets a new build object at once,
    // and the view's request goes out again, which keeps the tab busy until it is served.
    served.tab->detach_pool();
    EXPECT_NE(served.tab->pane().current_build(), shown) << "rebuilt inline at once";
    EXPECT_TRUE(served.tab->busy()) << "the view's own request is asked again";
    served.serve();
    EXPECT_FALSE(served.tab->busy());
}

TEST(DvTab, OnAPoolNewerDataReadsAsRefreshingUntilItsBuildLands) {
    using dataview_pane::StatusKind;
    auto pool = ui_shell::WorkerPool::start(1, "dvtab-refresh-test", [] {});
    ServedTab served(positions_config());
    served.tab->attach_pool(pool);
    for (int frame = 0; frame < 8 && served.tab->adapter().has_pending(); ++frame) served.step();
    ASSERT_TRUE(served.tab->pane().current_build() != nullptr ||
                test_support::wait_until([&] { return served.tab->land_jobs(); }));
    EXPECT_NE(served.tab->pane().status_kind(), StatusKind::kRefreshing);

    // The answer to a refresh arrives; its build is on the worker and not landed yet.
    served.tab->adapter().submit();
    // The exchange is spelled out: commands go to the service, the service works, replies go back
    // to the hub and the tab takes them. No land_jobs() call is among these steps, so even a
    // finished build stays unlanded and the refreshing status can be observed.
    for (int frame = 0; frame < 8 && served.tab->adapter().has_pending(); ++frame) {
        served.hub.drain_commands(served.service, served.tab->adapter());
        served.service.pump();
        served.hub.route_replies(served.service);
        served.tab->pump_feed(served.hub);
    }
    ASSERT_FALSE(served.tab->adapter().has_pending());
    EXPECT_EQ(served.tab->pane().status_kind(), StatusKind::kRefreshing) << "the rows shown are the older ones";

    ASSERT_TRUE(test_support::wait_until([&] { return served.tab->land_jobs(); }));
    EXPECT_NE(served.tab->pane().status_kind(), StatusKind::kRefreshing);
}

// On a pool the personal half is eventually consistent: a save may get an older text first, and
// the moved signature makes the host come back for the real one. settle_personal() is for callers
// that cannot come back.
TEST(DvTab, OnAPoolThePersonalTextIsWrittenByAWorkerAndAForcedSaveWritesItInline) {
    auto pool = ui_shell::WorkerPool::start(1, "dvtab-capture-test", [] {});
    ServedTab served(positions_config());
    served.tab->attach_pool(pool);
    served.tab->restore_personal(std::make_shared<const std::string>(R"({"mode":"chart","later":{"x":1}})"));
    const std::optional<std::uint64_t> asked = served.tab->signature();

    // The frame hands the state over; until the text lands a save gets what the cache holds.
    const tabpane::SavedHalf meanwhile = served.tab->personal_half();
    ASSERT_TRUE(meanwhile);
    EXPECT_EQ(*meanwhile, "{}");
    // The landing is recognised by the signature and not by what land_jobs() returns. The
    // signature was read after the restore, so the arrival of the text is what moves it.
    ASSERT_TRUE(test_support::wait_until([&] {
        served.tab->land_jobs();
        return served.tab->signature() != asked;
    })) << "the landing moves the signature, so the host asks again";
    const tabpane::SavedHalf landed = served.tab->personal_half();
    ASSERT_TRUE(landed);
    EXPECT_NE(landed->find(R"("mode":"chart")"), std::string::npos) << *landed;
    EXPECT_NE(landed->find(R"("later":{"x":1})"), std::string::npos) << *landed;

    // A forced walk does not wait for a worker.
    served.tab->restore_personal(std::make_shared<const std::string>(R"({"mode":"chart","scale":1.5})"));
    // Without this call the next read could return the text of the previous state, as the first
    // read in this test did with "{}".
    served.tab->settle_personal();
    const tabpane::SavedHalf forced = served.tab->personal_half();
    ASSERT_TRUE(forced);
    EXPECT_NE(forced->find(R"("scale":1.5)"), std::string::npos) << *forced;
    // The inline write hands back the text it cached.
    const tabpane::SavedHalf rebuilt = served.tab->rebuild_personal(served.tab->pane().view_state_signature());
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(*rebuilt, *forced);
}

// Lands frame by frame until a build landed (true) or nothing is left to wait for; a loaded
// machine may keep the worker from it for a while.
bool land_from_pool(DvTab& tab) {
    bool landed = false;
    // The wait also ends once the tab is idle, since a build that failed never lands and would
    // otherwise use up the whole timeout. That is why `landed` is returned and not the wait's own
    // result, which is true in both cases.
    test_support::wait_until([&] {
        landed = tab.land_jobs();
        return landed || !tab.busy();
    });
    return landed;
}

TEST(DvTab, ABuildThatPanicsOnThePoolKeepsTheLastRowsAndSaysSo) {
    // The flag is read by the worker and set by the test thread, hence the atomic. It is shared
    // because the build function keeps its own handle to it inside the tab's services.
    auto failing = std::make_shared<std::atomic<bool>>(false);
    DvTabServices services = testing_dvtab::served_services();
    services.build = [failing](const dataview::BuildInputs& inputs) {
        if (failing->load()) throw std::runtime_error("boom");
        return dataview::build_view(inputs);
    };
    auto pool = ui_shell::WorkerPool::start(1, "dvtab-panic-test", [] {});
    ServedTab served(positions_config(), "t-1", std::move(services));
    served.tab->attach_pool(pool);
    served.serve();
    ASSERT_TRUE(served.tab->pane().current_build() || land_from_pool(*served.tab));
    const auto shown = served.tab->pane().current_build();
    const std::uint64_t rows = served.tab->pane().row_count();

    // The first build has landed by now, so there are rows to fall back on. The flag is set before
    // the new specification goes in, so the build made for it throws.
    failing->store(true);
    test_support::LogCapture log;
    dataview::DataViewSpec renamed = testing_dvtab::positions_view();
    renamed.name = "Renamed";
    served.tab->adopt_spec(renamed);
    served.serve();
    // False here means that the tab became idle without landing anything, which is how a failed
    // build looks from the frame thread.
    EXPECT_FALSE(land_from_pool(*served.tab));
    EXPECT_FALSE(served.tab->busy()) << "the failed build is not submitted again";
    EXPECT_EQ(served.tab->pane().current_build(), shown);
    EXPECT_EQ(served.tab->pane().row_count(), rows);
    // The pipeline's failure line (which now reaches the log too) and the tab's own record.
    EXPECT_EQ(log.matching("keeps its last rows").size(), 2u);
    // The refresh that build was to finish is over: the status stops saying newer rows are coming,
    // and the old rows no longer stand in for an awaited specification.
    EXPECT_NE(served.tab->pane().status_kind(), dataview_pane::StatusKind::kRefreshing);
    EXPECT_FALSE(served.tab->pane().awaiting_new_spec());

    // Another build of the rows that failed (a filter typed) is not shown as coming ...
    ui_paint::Painter painter;
    ui_paint::Records records;
    served.tab->paint(painter, records, {0.0f, 0.0f, 700.0f, 520.0f}, ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(served.tab->key(tabpane::KeyEvent{0, "z", 0}, ui_paint::testing_fonts::fonts()));
    // The flag is still set, so this build will fail as well. What is checked is that it runs over
    // the rows already held and therefore does not announce newer ones.
    EXPECT_TRUE(served.tab->busy()) << "the filtered build goes out";
    EXPECT_NE(served.tab->pane().status_kind(), dataview_pane::StatusKind::kRefreshing);
    EXPECT_FALSE(land_from_pool(*served.tab));
    // ... newer rows are, from their arrival until their build ends.
    served.tab->adapter().submit();
    bool arrived = false;
    // The loop stops on the frame whose pump_feed() reports an arrival, before anything is landed.
    // Running further could hide the refreshing status that is checked next.
    for (int frame = 0; frame < 8 && !arrived; ++frame) {
        served.hub.drain_commands(served.service, served.tab->adapter());
        served.service.pump();
        served.hub.route_replies(served.service);
        arrived = served.tab->pump_feed(served.hub);
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(served.tab->pane().status_kind(), dataview_pane::StatusKind::kRefreshing);
    EXPECT_FALSE(land_from_pool(*served.tab));
}

// The two modes take different paths to the same rule: inline the build is made while serving, on
// a pool it has to be landed afterwards. In both, the wait starts with adopt_spec() and ends with
// the first build of the new specification.
TEST(DvTab, ANewSpecificationIsAwaitedUntilItsFirstBuildLands) {
    for (const bool on_pool : {false, true}) {
        SCOPED_TRACE(on_pool ? "on a pool" : "inline");
        auto pool = on_pool ? ui_shell::WorkerPool::start(1, "dvtab-await-test", [] {}) : nullptr;
        ServedTab served(positions_config());
        if (pool) served.tab->attach_pool(pool);
        served.serve();
        // When the build is already in place the right side is not evaluated, so the inline case
        // does not poll for a landing that would never come.
        ASSERT_TRUE(served.tab->pane().current_build() || land_from_pool(*served.tab));
        EXPECT_FALSE(served.tab->pane().awaiting_new_spec()) << "a tab's first specification awaits nothing";

        dataview::DataViewSpec regrouped = testing_dvtab::positions_view();
        regrouped.name = "Regrouped";
        std::reverse(regrouped.row_groupings.begin(), regrouped.row_groupings.end());
        served.tab->adopt_spec(regrouped);
        EXPECT_TRUE(served.tab->pane().awaiting_new_spec()) << "the old rows stand in until the new build";
        served.serve();
        // The result is ignored because serve() may already have landed the build; the pane is
        // checked below either way.
        if (pool) land_from_pool(*served.tab);
        ASSERT_NE(served.tab->pane().current_build(), nullptr);
        EXPECT_EQ(served.tab->pane().current_build()->spec.name, "Regrouped");
        EXPECT_FALSE(served.tab->pane().awaiting_new_spec());
    }
}

// The look is shared between the test and the tab and is picked up while painting. The sizes 0, 1
// and 2 give text of 11.5, 13 and 15 with line heights of 16, 18 and 21, and the untouched look
// gives the same metrics as size 1.
TEST(DvTab, TheLookSizePicksThePaneAndTableMetrics) {
    auto look = std::make_shared<LookCell>();
    DvTabServices services = testing_dvtab::served_services();
    services.look = look;
    ServedTab served(positions_config(), "t-1", services);
    ui_paint::Painter painter;
    ui_paint::Records records;
    using Metric = dataview_pane::TextMetric;
    // The body text, then both tables' cell text.
    const auto paint = [&] {
        // Painting has to come before the metrics are read, since a changed look reaches the pane
        // and its tables there.
        served.tab->paint(painter, records, {0, 0, 400, 300}, ui_paint::testing_fonts::fonts());
        const dataview_pane::DataViewPane& pane = served.tab->pane();
        return std::array<Metric, 3>{
            pane.style().body,
            Metric{pane.tree_table().settings.text_size, pane.tree_table().settings.line_height},
            Metric{pane.pivot_table().settings.text_size, pane.pivot_table().settings.line_height}};
    };
    const auto all = [](Metric metric) { return std::array<Metric, 3>{metric, metric, metric}; };
    EXPECT_EQ(paint(), all({13.0f, 18.0f}));
    look->ui_size = 2;
    EXPECT_EQ(paint(), all({13.0f, 18.0f})) << "only a new change count is applied";
    // The count tells the tab to read the look again; the size alone, changed two lines earlier,
    // went unnoticed.
    ++look->changes;
    EXPECT_EQ(paint(), all({15.0f, 21.0f}));
    look->ui_size = 0;
    ++look->changes;
    EXPECT_EQ(paint(), all({11.5f, 16.0f}));
    look->ui_size = 1;
    ++look->changes;
    EXPECT_EQ(paint(), all({13.0f, 18.0f})) << "back at the medium size, its metrics come back";
}

// A feed side that has only an end to hand out, once followed.
class EndingFeedHost final : public dataview_feed::FeedHost {
public:
    explicit EndingFeedHost(dataview::FeedEndReason reason) : reason_(std::move(reason)) {}
    void follow(const dataview::FeedAddress& address) override { followed_ = address; }
    void unfollow(const dataview::FeedAddress&) override {}
    // One follow yields one end: the address is cleared after the update is made, so a later call
    // returns an empty list until follow() is called again. The reason is copied into the update
    // and stays usable.
    std::vector<dataview_feed::FeedUpdate> take_updates() override {
        std::vector<dataview_feed::FeedUpdate> updates;
        if (followed_) updates.push_back(dataview_feed::FeedUpdate{dataview::FeedEvent::Ended{reason_, *followed_}});
        followed_.reset();
        return updates;
    }

private:
    dataview::FeedEndReason reason_;
    std::optional<dataview::FeedAddress> followed_;
};

TEST(DvTab, AnEndedFeedShowsItsNoticeInTheStatusLineAndOnTheCard) {
    using Reason = dataview::FeedEndReason;
    struct Case {
        Reason reason;
        const char* notice;
    };
    const Case cases[] = {
        {Reason{Reason::ScheduleCancelled{}}, "This feed has ended \u2014 its schedule was cancelled."},
        {Reason{Reason::RunFailed{"quota exceeded"}}, "This feed has ended \u2014 its last run failed: quota exceeded"},
        {Reason{Reason::AccessLost{}}, "This feed has ended for you \u2014 you no longer have access to its channel."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        ServedTab served(
            dataview_pane::DvtabConfig{dataview_pane::FeedSource{dataview::FeedAddress::make("markets", "sales"), {}}}
                .to_json_text());
        EndingFeedHost feed(c.reason);
        // The order is needed: draining passes the tab's follow to the host, and until then the
        // host has no address and nothing to give. Routing then moves the end into the hub, and
        // pump_feed() brings it to the tab.
        served.hub.drain_feed_commands(feed, served.tab->adapter());
        served.hub.route_feed(feed);
        ASSERT_TRUE(served.tab->pump_feed(served.hub));
        EXPECT_EQ(served.tab->feed_card_info().problem, c.notice);

        ui_paint::Painter painter;
        ui_paint::Records records;
        std::vector<std::string> texts;
        // Thirty ticks of 0.05 make 1.5 seconds of animation. The records are cleared before each
        // paint, so only the last frame's texts are searched.
        for (int frame = 0; frame < 30; ++frame) {
            served.tab->tick(0.05);
            records.clear();
            served.tab->paint(painter, records, {0, 0, 480, 320}, ui_paint::testing_fonts::fonts());
        }
        // The pane draws its texts as text runs: only the whole records carry them to the window.
        for (const ui_paint::TextRun& run : records.text_runs) texts.push_back(run.buffer->text());
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.notice), texts.end());
    }
}

TEST(DvTab, ItsTextsFadeWithThePanelItIsPaintedIn) {
    ServedTab served(positions_config());
    served.serve();
    ui_paint::Painter painter;
    ui_paint::Records records;
    for (int frame = 0; frame < 30; ++frame) {
        served.tab->tick(0.05);
        records.clear();
        served.tab->paint(painter, records, {0, 0, 480, 320}, ui_paint::testing_fonts::fonts());
    }
    ASSERT_FALSE(records.text_runs.empty());
    std::uint32_t brightest = 0;
    // The top byte of a colour is its opacity, so the brightest run sets the bound for the faded
    // frame.
    for (const ui_paint::TextRun& run : records.text_runs) brightest = std::max(brightest, run.colour >> 24);

    // The dock hands the panel's fade to the content on the painter: fills and texts fade alike.
    painter.set_opacity(0.5f);
    records.clear();
    served.tab->paint(painter, records, {0, 0, 480, 320}, ui_paint::testing_fonts::fonts());
    ASSERT_FALSE(records.text_runs.empty());
    // The extra 1 allows for rounding: a full 255 at half opacity is 127.5, and 255 / 2 + 1
    // accepts 128. The tab is not ticked between the two paints, so the painter's opacity is the
    // only thing that changed.
    for (const ui_paint::TextRun& run : records.text_runs) EXPECT_LE(run.colour >> 24, brightest / 2 + 1) << run.buffer->text();
}

TEST(DvTab, TheWalksFindItAsADataViewTab) {
    ServedTab own(positions_config());
    ServedTab fed(*dataview_pane::DvtabConfig{dataview_pane::FeedSource{dataview::FeedAddress::make("c", "t"), {}}}
                       .to_json_text());
    std::vector<TabListing> listed;
    // The listing carries the id passed in here and not the tab's own, which is the fixture's
    // default for both.
    collect_dataview_tabs(listed, "own", *own.tab);
    collect_dataview_tabs(listed, "fed", *fed.tab);
    EXPECT_EQ(listed, (std::vector<TabListing>{{"own", false}, {"fed", true}}));

    bool found = false;
    dataview::DataViewSpec spec = testing_dvtab::positions_view();
    spec.name = "Renamed";
    // The wanted id and the visited id are both "own", so the action runs and `found` is set
    // through its reference.
    with_dataview_tab(found, "own", "own", *own.tab, [&](DataViewTab& tab) { adopt_spec_in_tab(spec, tab); });
    ASSERT_TRUE(found);
    // The adopted specification shows in the adapter's answer only after its request has been
    // served.
    own.serve();
    EXPECT_EQ(own.tab->adapter().answer_spec()->name, "Renamed");
}

}  // namespace
}  // namespace velmar::velmar_client
