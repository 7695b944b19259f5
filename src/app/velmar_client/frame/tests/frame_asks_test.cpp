/*
 * Checks how queued asks are drained, with a recording set of ports in place of the real app, and
 * how a CSV export reaches the disk. A test fills an AskQueue, runs the first or second drain over
 * it, then compares what the ports recorded and which asks stayed queued. A schema drop takes more
 * than one call: the second drain opens the confirmation, and answer_drop later collects the
 * pressed button through the same ports. The drains object keeps the pending drop and the last
 * announced catalogue between calls, so a test that follows such a sequence uses one AskDrains
 * throughout. Export tests write real files into a temp folder of their own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "agentdata/agentdata/records.hpp"
#include "app/velmar_client/frame/asks.hpp"
#include "agentdata/sql_pane/csv_export.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::velmar_client {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fresh folder under the system's temp folder, removed with its content.
struct AsksTempDir {
    AsksTempDir() {
        // mkdtemp writes the chosen name over the six X's, so the pattern has to be a modifiable
        // string, not a literal.
        std::string pattern = (fs::temp_directory_path() / "asks-test-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    // remove_all deletes a symlink itself and does not follow it, so a planted link is cleaned up
    // like a plain file.
    ~AsksTempDir() { fs::remove_all(path); }
    fs::path path;
};

std::string read_text(const fs::path& path) {
    // A file that cannot be opened reads as empty text, so a missing export shows up as a failed
    // comparison, not as an exception.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Records what the drains asked for; the root's state and the answers are fields.
struct AskJournal final : AskPorts {
    // journal holds the actions and redraws in call order, lines the text passed to say. They are
    // separate so that a test can clear or compare one without the other.
    std::vector<std::string> journal, lines;
    bool creator_window = true, creator_pane = true, live = false, root = true, prompt_taken = false,
         title_ask = false;
    // Index of the pressed button, 0 for the drop and 1 for Cancel; empty while nobody has
    // answered.
    std::optional<std::size_t> outcome;
    // What drop_schema answers: empty when the drop is accepted, otherwise the reason it was
    // refused.
    std::optional<std::string> refusal;
    std::optional<std::vector<std::string>> catalogue;
    std::shared_ptr<ui_shell::WorkerPool> pool;
    fs::path temp = fs::temp_directory_path();

    bool has_agent_creator_window() override { return creator_window; }
    bool has_agent_creator_pane() override { return creator_pane; }
    bool agent_live() override { return live; }
    void review_session(std::string_view session_id, std::string_view) override { journal.push_back(fmt::format("review {}", session_id)); }
    void share(const ShareTarget& target) override {
        // The kind is written as its enum number: an agent share reads "share 0 ag-1 Helper", a
        // schema share "share 2 as-1 Sales".
        journal.push_back(fmt::format("share {} {} {}", static_cast<int>(target.kind), target.key, target.name));
    }
    void open_in_define(std::string_view asset) override { journal.push_back(fmt::format("define {}", asset)); }
    bool has_root() override { return root; }
    bool root_prompt_taken() override { return prompt_taken; }
    bool title_ask_on_root() override { return title_ask; }
    void open_drop_confirm(std::string_view shown) override {
        journal.push_back(fmt::format("confirm {}", shown));
        // Opening the confirmation occupies the root prompt, as a real dialog would. This is what
        // makes a second drop in the same drain wait.
        prompt_taken = true;
    }
    std::optional<std::size_t> take_prompt_outcome() override {
        // The prompt is freed only when there is an answer to hand over, and the exchange hands it
        // over once. A later call finds nothing until a test sets the outcome again.
        if (outcome) prompt_taken = false;
        return std::exchange(outcome, std::nullopt);
    }
    std::optional<std::string> drop_schema(std::string_view schema) override {
        journal.push_back(fmt::format("drop {}", schema));
        return refusal;
    }
    bool data_live() override { return live; }
    std::optional<std::vector<std::string>> catalogue_schemas() override { return catalogue; }
    // Eight units per byte, not per character: "short" measures 40, and a lone "…" measures 24
    // because it takes three bytes in UTF-8.
    float message_width(std::string_view text) override { return 8.0f * static_cast<float>(text.size()); }
    std::shared_ptr<ui_shell::WorkerPool> worker_pool() override { return pool; }
    fs::path temp_folder() override { return temp; }
    void redraw(RedrawTarget target, std::string_view reason) override {
        journal.push_back(fmt::format("{} {}", static_cast<int>(target), reason));
    }
    void say(std::string_view line) override { lines.emplace_back(line); }
};

// Builds a new page on each call. One cell contains a comma and one is null, the two values a CSV
// writer has to treat specially.
std::shared_ptr<const agentdata::ResultPage> two_row_page() {
    auto page = std::make_shared<agentdata::ResultPage>();
    page->columns = {{"name", agentdata::ColumnType::of(agentdata::ColumnType::Kind::kText), {}}, {"note", agentdata::ColumnType::of(agentdata::ColumnType::Kind::kText), {}}};
    page->rows = {{agentdata::Value::text("a"), agentdata::Value::text("x, y")},
                  {agentdata::Value::text("b"), agentdata::Value::null()}};
    return page;
}

TEST(CsvExport, ReplacesWhatIsPlantedAtTheNameWithoutWritingThroughIt) {
    AsksTempDir dir;
    const fs::path target = dir.path / "agentdata-export.csv";
    const fs::path victim = dir.path / "victim.txt";
    std::ofstream(victim) << "keep me";
    struct Case {
        const char* what;
        // Puts the obstacle at the target's name. It runs inside the loop, after the previous
        // case's file is gone, because create_symlink fails on an existing name.
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"nothing there", [] {}},
        {"a link to another file", [&] { fs::create_symlink(victim, target); }},
        {"an earlier export", [&] { std::ofstream(target) << "old"; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Removes a link rather than the file it points to, and does nothing when the name is
        // free, as in the first round.
        fs::remove(target);
        test.plant();
        ASSERT_TRUE(sql_pane::write_csv_export(*two_row_page(), dir.path).has_value());
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(read_text(target), two_row_page()->to_csv());
        // Had the export been written through the link, the CSV text would have ended up here.
        EXPECT_EQ(read_text(victim), "keep me");
        struct stat info{};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);  // the user's export, not the world's
        // The two entries are victim.txt and the export; a leftover temporary file would be a
        // third.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);  // no fresh name left
    }
}

TEST(CsvExport, WritesInlineWithoutAPoolAndOnThePoolWithOne) {
    AsksTempDir dir;
    const fs::path target = dir.path / "agentdata-export.csv";
    const std::string expected = two_row_page()->to_csv();
    AskDrains drains;
    AskQueue asks{ExportCsv{two_row_page()}};
    AskJournal ports;
    ports.temp = dir.path;
    drains.second(asks, ports);
    EXPECT_TRUE(asks.empty());
    ASSERT_EQ(ports.lines.size(), 2u);
    EXPECT_EQ(ports.lines[0], "[data] no worker pool: the CSV export formats and writes INLINE (a rig-shaped boot)");
    EXPECT_EQ(ports.lines[1], fmt::format("[data] exported {} bytes of CSV to {} (a file ask is the host's -- the "
                                          "temp file until one exists)",
                                          expected.size(), target.string()));
    EXPECT_EQ(read_text(target), expected);

    fs::remove(target);
    ports.lines.clear();
    // A single worker matters here: the wait below relies on jobs running one after the other.
    ports.pool = ui_shell::WorkerPool::start(1, "asks-test", [] {});
    asks.push_back(ExportCsv{two_row_page()});
    drains.second(asks, ports);
    EXPECT_TRUE(ports.lines.empty());  // the pool's job writes its own line
    // The pool's one worker runs its jobs in turn: once a later one ran, the export is written.
    std::promise<void> after_export;
    // The job captures the promise by reference, so the test has to stay in scope until the job
    // has run; the wait below sees to that, for at most ten seconds.
    ports.pool->submit({.lane = std::nullopt, .label = "", .body = [&after_export](const ui_shell::WakeHook&) {
                            after_export.set_value();
                        }, .on_failure = {}}, false, false);
    ASSERT_EQ(after_export.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_EQ(read_text(target), expected);
}

TEST(CsvExport, AFolderThatCannotBeWrittenIsOneLine) {
    AsksTempDir dir;
    AskDrains drains;
    AskQueue asks{ExportCsv{two_row_page()}};
    AskJournal ports;
    // This subfolder is never created, so opening the export fails with the system's "No such file
    // or directory".
    ports.temp = dir.path / "gone";
    drains.second(asks, ports);
    // The first line is the notice about writing inline, since no pool is set; the second reports
    // the failure.
    ASSERT_EQ(ports.lines.size(), 2u);
    EXPECT_EQ(ports.lines[1], fmt::format("[data] CSV export to {} failed: No such file or directory",
                                          (dir.path / "gone" / "agentdata-export.csv").string()));
}

TEST(AskDrains, EachDrainTakesItsOwnAndPutsTheRestBackInOrder) {
    AskDrains drains;
    AskJournal ports;
    AskQueue asks{ShareSchema{"sales", "as-1", "Sales"}, ShareAgent{"ag-1", "Helper"}, OpenInDefine{"hr", "as-2"},
                  ReviewWithAi{"ch-1", "Q3"}, ShowOnDashboard{dataview::FeedAddress::make("c", "t")}};
    drains.first(asks, ports);
    // Actions follow the queue's order, share before review, and the redraws come after them. The
    // leading digit of a redraw is its target's enum number.
    EXPECT_EQ(ports.journal, (std::vector<std::string>{"share 0 ag-1 Helper", "review ch-1", "2 damage", "3 damage", "0 sweep"}));
    ASSERT_EQ(asks.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<ShareSchema>(asks[0]));
    EXPECT_TRUE(std::holds_alternative<OpenInDefine>(asks[1]));
    ports.journal.clear();
    drains.second(asks, ports);
    EXPECT_EQ(ports.journal, (std::vector<std::string>{"share 2 as-1 Sales", "define as-2", "0 damage"}));
    ASSERT_EQ(asks.size(), 1u);  // the Studio's show ask is the wire step's
    // Unlike the journal, lines was not cleared between the drains, so the first drain's review
    // line leads.
    EXPECT_EQ(ports.lines, (std::vector<std::string>{"[agent] Review with AI on \"Q3\" (ch-1, the mock agent arm)",
                                                     "[data] Share… on schema \"sales\" (asset \"as-1\")",
                                                     "[data] Open in Define on schema \"hr\" (asset \"as-2\")"}));

    // With no creator window the ask is still consumed, with one line to say so and no redraw; it
    // does not stay queued to be retried on the next drain.
    AskJournal without;
    without.creator_window = false;
    asks = {ReviewWithAi{"ch-1", "Q3"}};
    drains.first(asks, without);
    EXPECT_TRUE(asks.empty());
    EXPECT_TRUE(without.journal.empty());
    EXPECT_EQ(without.lines, (std::vector<std::string>{
                                 "[agent] Review with AI on \"Q3\" (ch-1): this session has no agent creator window "
                                 "(refused at boot)"}));
}

TEST(AskDrains, ADropWaitsForTheRootPromptAndIsAnsweredUnderItsWholeName) {
    AskDrains drains;
    AskJournal ports;
    ports.prompt_taken = true;  // another dialog shows
    AskQueue asks{DropSchema{"sales"}, DropSchema{"hr"}};
    drains.second(asks, ports);
    // A busy prompt leaves both drops queued and says nothing, so waiting does not fill the log
    // frame after frame.
    EXPECT_EQ(asks.size(), 2u);
    EXPECT_TRUE(ports.lines.empty());

    ports.prompt_taken = false;
    drains.second(asks, ports);  // the first opens, the second waits for its answer
    EXPECT_EQ(ports.journal, (std::vector<std::string>{"confirm sales", "0 damage"}));
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(drains.pending_drop(), "sales");

    drains.answer_drop(ports);  // no answer yet
    EXPECT_EQ(drains.pending_drop(), "sales");
    // An answer is ready, but the root dialog belongs to a title ask. The drop has to stay pending
    // and the answer untaken, otherwise the next answer_drop would have nothing to act on.
    ports.title_ask = true;
    ports.outcome = 0;
    drains.answer_drop(ports);
    ports.title_ask = false;
    drains.answer_drop(ports);
    EXPECT_FALSE(drains.pending_drop());
    EXPECT_EQ(ports.lines, (std::vector<std::string>{
                               "[data] drop schema \"sales\": the root dialog is a title ask's this frame -- the "
                               "confirm's answer waits",
                               "[data] dropped schema \"sales\" (the mock arm)"}));
    // Taking the answer freed the prompt, so the drop that waited in the queue now opens its own
    // confirmation.
    drains.second(asks, ports);
    EXPECT_EQ(drains.pending_drop(), "hr");
}

TEST(AskDrains, TheConfirmationsAnswers) {
    struct Case {
        std::size_t button;
        bool live;
        std::optional<std::string> refusal;
        const char* line;
        // Whether drop_schema was called at all; true for the refused drop too, since the refusal
        // is its answer.
        bool dropped;
    };
    const Case cases[] = {
        {0, false, std::nullopt, "[data] dropped schema \"s\" (the mock arm)", true},
        {0, true, std::nullopt, "[data] drop schema \"s\": submitted (the live arm; the outcome lands on the strip)", true},
        {0, false, "not yours", "[data] drop schema \"s\" refused: not yours (said on the pane's strip)", true},
        {1, false, std::nullopt, "[data] drop schema \"s\": cancelled", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        AskDrains drains;
        AskJournal ports;
        ports.live = test.live;
        ports.refusal = test.refusal;
        AskQueue asks{DropSchema{"s"}};
        drains.second(asks, ports);
        // Drops the "confirm s" entry and its redraw, so that front() below is the first thing the
        // answer caused.
        ports.journal.clear();
        ports.outcome = test.button;
        drains.answer_drop(ports);
        EXPECT_EQ(ports.lines, std::vector<std::string>{test.line});
        // On Cancel the first entry is the redraw itself, so the journal is not empty and front()
        // is valid there too.
        EXPECT_EQ(ports.journal.front() == "drop s", test.dropped);
        EXPECT_EQ(ports.journal.back(), "0 damage");
    }
}

TEST(AskDrains, ALongSchemaNameIsShortenedWithOneEllipsis) {
    const auto width = [](std::string_view text) { return 8.0f * static_cast<float>(text.size()); };
    // Eighty bytes at eight units each measure 640, which has to exceed the prompt's width for any
    // shortening to happen.
    const std::string name(80, 'x');
    const std::string shown = shorten_to_width(name, AskDrains::kPromptMessageWidth, width);
    EXPECT_TRUE(shown.ends_with("…"));
    // The ellipsis is three bytes long, so finding the first one at size minus three means there
    // is one, at the very end.
    EXPECT_EQ(shown.find("…"), shown.size() - 3);
    EXPECT_LE(width(shown), AskDrains::kPromptMessageWidth);
    // One more character would not fit: the name is cut no further than needed.
    EXPECT_GT(width(shown + "x"), AskDrains::kPromptMessageWidth);
    EXPECT_EQ(shorten_to_width("short", 408.0f, width), "short");
    // "w…" is four bytes and measures 32, far over the limit of 1, yet it is returned: shortening
    // stops at one character and does not go down to nothing.
    EXPECT_EQ(shorten_to_width("wide", 1.0f, width), "w…");  // one character left: the last text measured stays
}

TEST(AskDrains, TheLiveCatalogueIsAnnouncedOncePerChange) {
    AskDrains drains;
    AskJournal ports;
    ports.live = true;
    ports.catalogue = std::vector<std::string>{"hr", "sales"};
    drains.announce_catalogue(ports);
    drains.announce_catalogue(ports);
    // The same names in another order count as a change, so three calls give two lines: the repeat
    // is silent, the reordering is announced.
    ports.catalogue = std::vector<std::string>{"sales", "hr"};
    drains.announce_catalogue(ports);
    EXPECT_EQ(ports.lines, (std::vector<std::string>{
                               "[data] catalogue lists 2 schema(s): [\"hr\", \"sales\"] -- the seam subscribes their "
                               "data/ channels (DM3)",
                               "[data] catalogue lists 2 schema(s): [\"sales\", \"hr\"] -- the seam subscribes their "
                               "data/ channels (DM3)"}));
}

}  // namespace
}  // namespace velmar::velmar_client
