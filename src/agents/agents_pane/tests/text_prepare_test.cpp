// The overview and memory texts shaped on a worker: jobs by key, superseded jobs that produce
// nothing, the cache reused for a scroll, a failing preparation, and the pane's placeholders
// until a result for its current key arrives.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "agents/agent/mock.hpp"
#include "agents/agent/workspace.hpp"
#include "agents/agent/tests/run_preps.hpp"
#include "agents/agents_pane/pane.hpp"
#include "agents/agents_pane/text_prepare.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "platform/fonts.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::agents_pane {
namespace {

using ui_paint::testing_fonts::fonts;

// Runs text preparation in two ways: directly on the test's thread through a bench, and through a
// pane with a real worker pool. A job carries a key, a stamp and shared handles to the generation
// counter, fonts, cache and mailbox; it posts its result to the mailbox and then the wake hook is
// called. The cache outlives single jobs, which is what lets a scroll or a new width reuse earlier
// work. The pane sends and adopts results while drawing frames, so its tests draw repeatedly until
// the text is in. This factory builds a new font system on each call, so a worker need not share
// the one the test draws with.
std::unique_ptr<ui_paint::FontSystem> embedded_fonts() {
    auto made = std::make_unique<ui_paint::FontSystem>();
    platform::install_embedded_fonts(*made);
    return made;
}

// Holds what successive jobs share, so a test can run several against one cache and one mailbox.
// Jobs run to their end inside run(), which is why a plain counter is enough for the wakes and the
// mailbox can be read right after.
struct PrepBench {
    std::shared_ptr<std::atomic<std::uint64_t>> generation = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::shared_ptr<TextPrepFonts> shared_fonts = std::make_shared<TextPrepFonts>();
    std::shared_ptr<TextPrepCache> cache = std::make_shared<TextPrepCache>();
    std::shared_ptr<TextPrepMailbox> mailbox = std::make_shared<TextPrepMailbox>();
    // The single memory entry has four lines, so at a body line of 18 its text is 72 high; the
    // scroll cases rely on that.
    TextPrepInputs inputs{std::make_shared<const std::string>("ops/Watcher"),
                          std::make_shared<const std::string>("Watches the desk."),
                          std::make_shared<const std::vector<agent::SectionSource>>(),
                          std::make_shared<const std::vector<agent::MemoryEntry>>(std::vector<agent::MemoryEntry>{
                              {{"memory", "currentPrompt"}, "one\ntwo\nthree\nfour"}}),
                          {}};
    int wakes = 0;

    PrepBench() { shared_fonts->make = embedded_fonts; }
    // Sends a job for the key as the pane would: a fresh stamp each time.
    TextPrepJob job(const TextPrepKey& key) {
        // fetch_add returns the old value, so adding 1 makes the stamp equal to the counter's new
        // value. Making another job moves the counter on and leaves this stamp behind, which marks
        // the job as superseded. The inputs are copied here, so changes to the bench's inputs must
        // come before this call.
        return {key, generation->fetch_add(1) + 1, generation, shared_fonts, cache, mailbox, inputs};
    }
    void run(TextPrepJob job) {
        run_text_prep_job(std::move(job), [this] { ++wakes; });
    }
};

// The pick is an index into the memory entries, or nullopt for no pick. Both widths are fixed at
// 300, so two keys from here differ only in pick, scroll and viewport unless the test changes
// more.
TextPrepKey memory_key(std::optional<std::uint64_t> pick, float scroll = 0.0f, float viewport = 200.0f) {
    TextPrepKey key;
    key.memory_pick = pick;
    key.memory_width = 300;
    key.memory_viewport = viewport;
    key.memory_scroll = scroll;
    key.memory_wanted = true;
    key.overview_width = 300;
    return key;
}

TEST(TextPrepJobs, OnlyTheNewestJobPostsAResult) {
    PrepBench bench;
    TextPrepJob first = bench.job(memory_key(0));
    // Both jobs are made before either runs: the stamps are 1 and 2 and the counter stands at 2,
    // so the first is already out of date.
    TextPrepJob second = bench.job(memory_key(0, 10.0f));
    bench.run(std::move(first));  // superseded before it started
    EXPECT_FALSE(bench.mailbox->take().has_value());
    bench.run(std::move(second));
    const std::optional<TextPrepResult> result = bench.mailbox->take();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->key, memory_key(0, 10.0f));
    // The superseded job must not wake the host either, as it left nothing to collect.
    EXPECT_EQ(bench.wakes, 1);
}

TEST(TextPrepJobs, MemoryViewKeepsItsScrollInsideTheText) {
    struct Case {
        std::optional<std::uint64_t> pick;
        float scroll, viewport;
        bool has_text;
        float shown_scroll;
    };
    const Case cases[] = {
        {0, 500.0f, 200.0f, true, 0.0f},  // four lines fit: any scroll is 0
        {0, -5.0f, 10.0f, true, 0.0f},    // negative scroll becomes 0
        {0, 50.0f, 36.0f, true, 36.0f},   // 72 high in a 36 view scrolls at most 36
        {3, 0.0f, 200.0f, false, 0.0f},   // a pick past the list: no text, not a failure
        {std::nullopt, 0.0f, 200.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scroll);
        // A new bench for each case keeps a cached layout from one case out of the next.
        PrepBench bench;
        bench.run(bench.job(memory_key(c.pick, c.scroll, c.viewport)));
        const std::optional<TextPrepResult> result = bench.mailbox->take();
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->failed);
        // The memory view is present even without a text; only its text pointer is null, with
        // height and scroll at 0.
        ASSERT_TRUE(result->memory.has_value());
        EXPECT_EQ(result->memory->text != nullptr, c.has_text);
        EXPECT_FLOAT_EQ(result->memory->height, c.has_text ? 72.0f : 0.0f);
        // The scroll is held between 0 and the text height less the viewport, and never below 0:
        // 72 - 36 = 36 caps a scroll of 50, while 72 - 200 is negative and gives 0.
        EXPECT_FLOAT_EQ(result->memory->scroll, c.shown_scroll);
        ASSERT_NE(result->overview, nullptr);
        EXPECT_TRUE(result->overview->title.has_value());
    }
}

TEST(TextPrepJobs, ScrollingReusesTheCachedLayouts) {
    PrepBench bench;
    bench.run(bench.job(memory_key(0)));
    // Scroll and viewport both differ from the first key, yet neither affects where lines break,
    // so no layout is built again.
    bench.run(bench.job(memory_key(0, 20.0f, 30.0f)));
    EXPECT_EQ(bench.cache->memory_builds, 1u);
    EXPECT_EQ(bench.cache->overview_builds, 1u);
    TextPrepKey wider = memory_key(0);
    wider.memory_width = 320;
    bench.run(bench.job(wider));
    EXPECT_EQ(bench.cache->memory_builds, 1u);  // a new width re-wraps the text it has
    EXPECT_EQ(bench.cache->memory_rewraps, 1u);
    // Only the memory width changed, so the overview is neither built nor wrapped again.
    EXPECT_EQ(bench.cache->overview_builds, 1u);
}

// A width alone re-breaks the measured words into the rows a fresh wrap of each line gives.
TEST(TextPrepJobs, ANewWidthReWrapsIntoTheRowsOfAFreshWrap) {
    PrepBench bench;
    const std::string memory = "{\"prompt\": \"watch the desk and report every fill above the limit\",\n"
                               "  \"tags\": [\"ops\", \"fills\", \"limits\"], \"level\": 3}\n\nlast line";
    // The text is replaced before the first job, so the build count of 1 below covers this text
    // alone.
    bench.inputs.memory = std::make_shared<const std::vector<agent::MemoryEntry>>(
        std::vector<agent::MemoryEntry>{{{"memory", "currentPrompt"}, memory}});
    // The expected rows are measured with a separate font system, so they owe nothing to the state
    // of the bench's own fonts.
    const auto measuring = embedded_fonts();
    // The widths go down and then far up, because a re-wrap must be able to join rows again as
    // well as split them. At 10 hardly anything fits on a row.
    for (const float width : {300.0f, 120.0f, 61.0f, 10.0f, 900.0f}) {
        SCOPED_TRACE(width);
        TextPrepKey key = memory_key(0);
        key.memory_width = width;
        bench.run(bench.job(key));
        const std::optional<TextPrepResult> result = bench.mailbox->take();
        ASSERT_TRUE(result && result->memory && result->memory->text);
        std::vector<std::string> rows, expected;
        for (const ui_paint::TextBuffer& row : result->memory->text->lines) rows.push_back(row.text());
        std::size_t start = 0;
        for (;;) {
            // On the last line find gives npos, and the minimum turns that into the text's end,
            // which also ends the loop.
            const std::size_t end = std::min(memory.find('\n', start), memory.size());
            // The size 13 and line height 18 must match the body font the job uses, or the breaks
            // would fall elsewhere.
            std::vector<std::string> wrapped =
                ui_paint::wrap_text(std::string_view(memory).substr(start, end - start), 13.0f, 18.0f, width, *measuring);
            // The empty third source line still takes a row in the prepared text, so an empty wrap
            // counts as one blank row.
            if (wrapped.empty()) wrapped.emplace_back();
            expected.insert(expected.end(), wrapped.begin(), wrapped.end());
            if (end == memory.size()) break;
            start = end + 1;
        }
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(result->memory->text->runs.size(), rows.size());  // JSON: every row coloured
    }
    EXPECT_EQ(bench.cache->memory_builds, 1u);
    // Five widths ran: the first built the text and the other four only re-wrapped it.
    EXPECT_EQ(bench.cache->memory_rewraps, 4u);
}

TEST(TextPrepJobs, AFailingPreparationPostsAFailedResultAndLeavesTheCache) {
    PrepBench bench;
    // The throw happens when the job asks for its fonts. It must be caught inside the job, since a
    // result has to arrive even then; without one the pane would wait on its placeholder.
    bench.shared_fonts->make = []() -> std::unique_ptr<ui_paint::FontSystem> { throw std::runtime_error("no fonts"); };
    bench.run(bench.job(memory_key(0)));
    const std::optional<TextPrepResult> result = bench.mailbox->take();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->failed);
    EXPECT_EQ(result->overview, nullptr);
    // Nothing half made is stored, so a later job does not take a failed layout for a finished
    // one.
    EXPECT_FALSE(bench.cache->overview.has_value());
}

TEST(PreparedOverview, EmptyTitleAndDescriptionAddNothing) {
    const TextPrepMetrics metrics;  // body line 18, title gap 4, section gap 8
    const std::vector<agent::SectionSource> none;
    EXPECT_FLOAT_EQ(prepare_overview("", "", none, 300, metrics, fonts()).total_height, 0.0f);
    EXPECT_FLOAT_EQ(prepare_overview("Title", "", none, 300, metrics, fonts()).total_height, 22.0f);
    // The title takes 18 + 4 = 22, then the gap of 8 and two description lines of 18 follow, 66 in
    // all. An absent description brings no gap, as the check before shows.
    EXPECT_FLOAT_EQ(prepare_overview("Title", "one\ntwo", none, 300, metrics, fonts()).total_height, 22.0f + 8 + 36);
}

TEST(PreparedOverview, ReWrappingAtAWidthMatchesLayingOutAtIt) {
    const TextPrepMetrics metrics;
    const std::string title = "ops/mail/A rather long agent title that will not fit a narrow pane";
    const std::string description =
        "Routes incoming mail to the desk that owns the account, and says which record it used for each one.";
    const std::vector<agent::SectionSource> sources{
        {"Delivery", "worker", false},
        {"Inline prompt", "You are the router. Answer briefly and cite the record you used for every reply.", true},
        {"Flow control", "max: 3\nwindow: 10s", false},
        {"Output channels", "ops.out, desk.out, an-output-channel-with-a-long-name.out", false}};
    // This one overview is re-wrapped again and again, so each width starts from the layout the
    // previous width left. Text lost by a cut at 180 would show up at 420.
    PreparedOverview overview = prepare_overview(title, description, sources, 640, metrics, fonts());
    for (const float width : {180.0f, 420.0f, 900.0f, 240.0f}) {
        SCOPED_TRACE(testing::Message() << "width=" << width);
        // The title is not passed in: it has to come from the overview itself, whole, even after a
        // narrower width cut it.
        rewrap_overview(overview, description, sources, width, metrics, fonts());
        const PreparedOverview fresh = prepare_overview(title, description, sources, width, metrics, fonts());
        EXPECT_FLOAT_EQ(overview.total_height, fresh.total_height);
        EXPECT_EQ(overview.offsets, fresh.offsets);
        EXPECT_EQ(overview.title->shown_text(), fresh.title->shown_text());
        ASSERT_EQ(overview.sections.size(), fresh.sections.size());
        for (std::size_t index = 0; index < fresh.sections.size(); ++index) {
            const LaidOutSection &got = overview.sections[index], &want = fresh.sections[index];
            EXPECT_EQ(got.caption.shown_text(), want.caption.shown_text());
            EXPECT_EQ(got.value.has_value(), want.value.has_value());
            if (got.value && want.value) EXPECT_EQ(got.value->shown_text(), want.value->shown_text());
            // A missing block counts as 0 lines, so a block present on one side only also fails
            // here.
            EXPECT_EQ(got.block ? got.block->line_count() : 0u, want.block ? want.block->line_count() : 0u);
        }
    }
}

// The pane with a real pool: placeholders until the worker's result for the current key is in.
class AgentsPanePrepared : public testing::Test {
protected:
    // Selects the session before the three later syncs, and runs the workspace's own preparations
    // on the spot after each one. The pane therefore starts from settled data, and only its text
    // job is left to wait for. No pool is attached here; each test attaches its own choice.
    void SetUp() override {
        workspace.sync(mock, now);
        workspace.select("session:1");
        for (int step = 0; step < 3; ++step) {
            now += 1500;
            workspace.sync(mock, now);
            agent::testing_preps::run_preps(workspace);
        }
        pane.sync(workspace, fonts());
    }
    // Layout comes first because the text widths in the key follow from it; drawing then sends a
    // job or adopts a waiting result.
    void frame() {
        pane.layout({0, 0, 1100, 640});
        pane.view(fonts(), 1.0f);
    }
    // Frames until the placeholder goes, as the host would on each wake; bounded.
    bool frames_until_ready() {
        return test_support::wait_until([&] {
            frame();
            return !pane.text_placeholder();
        });
    }

    // One worker runs jobs one after another. The wake hook does nothing, so the tests have to
    // poll. Declared ahead of the pane, this reference is let go after the pane is destroyed.
    std::shared_ptr<ui_shell::WorkerPool> pool = ui_shell::WorkerPool::start(1, "agents-text-test", [] {});
    agent::AgentMock mock;
    agent::AgentWorkspace workspace;
    AgentsPane pane;
    std::uint64_t now = 1'765'000'000'000;
};

TEST_F(AgentsPanePrepared, ShowsPreparingUntilTheTextsArrive) {
    pane.attach_text_prep(pool, embedded_fonts);
    frame();
    EXPECT_EQ(pane.text_placeholder(), "Preparing text…");
    EXPECT_EQ(pane.overview(), nullptr);
    ASSERT_TRUE(frames_until_ready());
    ASSERT_NE(pane.overview(), nullptr);
    EXPECT_EQ(pane.overview()->title->text(), "ops/mail/Invoice Triage");
    ASSERT_NE(pane.memory_text(), nullptr);  // the picked prompt

    // A wheel notch over the memory text keeps the prepared text on screen.
    const float memory_lines = pane.memory_text()->height();
    EXPECT_GT(memory_lines, 0.0f);
    // The point lies over the memory text at the right of the 1100 wide pane. The notch changes
    // the scroll, but what is on screen stays until a newer result replaces it.
    pane.scroll({1060, 400}, -1.0f);
    frame();
    EXPECT_FALSE(pane.text_placeholder().has_value());

    // New fonts: prepared again for the new layout generation.
    pane.restyle(fonts());
    frame();
    // Unlike a scroll, new fonts make the old layout unusable, so the placeholder returns at once.
    EXPECT_EQ(pane.text_placeholder(), "Preparing text…");
    EXPECT_TRUE(frames_until_ready());
}

TEST_F(AgentsPanePrepared, ARestingPaneAsksForAFrameOnlyWhenPreparedTextWaits) {
    // A private one-thread pool held by a blocker, so the text job cannot finish before we look.
    auto held = ui_shell::WorkerPool::start(1, "agents-text-held", [] {});
    std::promise<void> release;
    // The blocker captures its own copy of the shared future, so its wait does not hang on this
    // local variable.
    std::shared_future<void> released = release.get_future().share();
    held->submit({.lane = std::nullopt, .label = "blocker", .body = [released](const ui_shell::WakeHook&) { released.wait(); }});
    pane.attach_text_prep(held, embedded_fonts);
    frame();  // sends the job, which queues behind the blocker
    for (int tick = 0; tick < 90; ++tick) pane.advance(1.0f / 30.0f);  // animations settle
    // Waiting for a job is no reason to draw: a pane that asked for frames here would keep the
    // host busy until the worker finished.
    EXPECT_FALSE(pane.needs_repaint());

    release.set_value();
    // No frame is drawn in this wait, so the request can only come from the result now waiting in
    // the mailbox.
    EXPECT_TRUE(test_support::wait_until([&] { return pane.needs_repaint(); }));
    frame();  // adopts
    EXPECT_FALSE(pane.text_placeholder().has_value());
    for (int tick = 0; tick < 3; ++tick) pane.advance(1.0f / 30.0f);
    EXPECT_FALSE(pane.needs_repaint());  // nothing left to show
}

TEST_F(AgentsPanePrepared, AFailedPreparationShowsUntilTheKeyChanges) {
    pane.attach_text_prep(pool, []() -> std::unique_ptr<ui_paint::FontSystem> { throw std::runtime_error("no fonts"); });
    EXPECT_TRUE(test_support::wait_until([&] {
        frame();
        return pane.text_placeholder() == "Text preparation failed.";
    }));
    // Calls layout directly because frame() always uses a width of 1100, which would keep the
    // failed key.
    pane.layout({0, 0, 1000, 640});  // a narrower overview is a new key
    pane.view(fonts(), 1.0f);
    EXPECT_EQ(pane.text_placeholder(), "Preparing text…");
}

}  // namespace
}  // namespace velmar::agents_pane
