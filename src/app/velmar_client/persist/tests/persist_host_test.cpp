// The persistence host against the mock corpus and a fake viewer: boot, restore, the walk,
// unsaved state, and the close, quit, switch, visit and copy flows with their log lines.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/velmar_client/persist/host_step.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/tests/persist_fake_stage.hpp"
#include "app/velmar_client/tests/persist_host_fixture.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client {
namespace {

namespace dp = dashboard_persist;
using testing::Contains;
using testing::HasSubstr;
using testing_persist::FakeStage;

// The two boots share one folder. The first finds no corpus file and writes the seeded one; the
// second has to find that file and read it back. A change to the file's name or folder that misses
// either the write or the read shows up here.
TEST_F(PersistHostTest, FirstRunSeedsTheCorpusLaterRunsLoadIt) {
    boot();
    const auto file = folder() / "mock-store.json";
    EXPECT_TRUE(logged("[persist] first run: corpus seeded to " + file.string()));
    EXPECT_EQ(host_->store_file(), file);
    EXPECT_EQ(host_->arm().local_store()->docs.size(), 5u);
    // The first host goes before the second boot, so the second run has only the disk to start
    // from. Clearing the lines ties the "loaded" line to the second run.
    host_.reset();
    lines_.clear();
    boot();
    EXPECT_TRUE(logged("[persist] corpus loaded from " + file.string()));
}

// With neither XDG_DATA_HOME nor HOME set, the folder falls back to a relative ".persist", which
// resolves against the process's working folder. The test therefore moves into its temporary
// folder first, or the corpus would land wherever the test binary was started.
TEST_F(PersistHostTest, WithoutALocalDataFolderTheCorpusLivesUnderTheWorkingFolder) {
    test_support::ScopedEnv no_xdg("XDG_DATA_HOME", std::nullopt);
    test_support::ScopedEnv no_home("HOME", std::nullopt);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(data_.path());
    boot();
    // The working folder belongs to the whole process, so it goes back before the checks; a
    // failing check then can't leave later tests in the wrong place. It also means the file has to
    // be looked up through data_.path() below, because the path the host reports is relative.
    std::filesystem::current_path(previous);
    EXPECT_EQ(host_->store_file(), std::filesystem::path(".persist") / "mock-store.json");
    EXPECT_TRUE(std::filesystem::exists(data_.path() / ".persist" / "mock-store.json"));
}

// Both stored files the host reads: an unreadable one goes aside under a name that says so, the
// line says where, and a run and a quit write a fresh file beside it, never over it.
TEST_F(PersistHostTest, AnUnreadableStoredFileIsSetAsideAndNeverWrittenOver) {
    // An object and an array are opened and not closed, so this fails as JSON at the parsing
    // stage, before either file's own layout matters. One text can therefore stand for both stored
    // files.
    const std::string corrupt = "{\"users\": [";
    struct Case {
        std::filesystem::path file;
        std::string line_start;
    };
    // Each case gives the file to spoil and the start of the line it must cause. The start stops
    // right after the Corrupt error's opening quote, so the test fixes the kind of error but not
    // the parser's own wording.
    const Case cases[] = {
        {folder() / "mock-store.json", "[persist] corpus file unreadable (Corrupt(\""},
        {folder() / "desk.head" / "workspace.json", "[persist] user record UNREADABLE (Corrupt(\""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file.filename().string());
        // Each case starts from an empty folder, so just one of the two files is unreadable and
        // the other is simply absent. Without this the first case's set-aside copy and fresh files
        // would still be there for the second.
        std::filesystem::remove_all(folder());
        lines_.clear();
        std::filesystem::create_directories(test.file.parent_path());
        std::ofstream(test.file, std::ios::binary) << corrupt;
        boot();
        // A changed theme gives the user record something new to write, so the quit really does
        // put a fresh workspace file beside the one set aside.
        host_->note_theme("Dark");
        ASSERT_TRUE(host_->quit(stage_.stage()));
        pump();
        ASSERT_TRUE(host_->finish_quit_flow());
        // A host can still write its record while it is being destroyed. It is dropped before the
        // folder is listed, so what the checks see is the final state on disk.
        host_.reset();

        std::vector<std::filesystem::path> aside;
        for (const auto& entry : std::filesystem::directory_iterator(test.file.parent_path()))
            if (entry.path().filename().string().starts_with(test.file.filename().string() + ".unreadable-"))
                aside.push_back(entry.path());
        // Exactly one copy: none would mean the unreadable text was lost, and two would mean that
        // a file was moved aside again later in the run, for example the fresh one at quit. The
        // next check compares the copy with the original text in full.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(testing_persist::read_file(aside[0]), corrupt);
        const auto line = std::find_if(lines_.begin(), lines_.end(),
                                       [&](const std::string& said) { return said.starts_with(test.line_start); });
        ASSERT_NE(line, lines_.end());
        // The line must name the real path of the copy, taken here from the folder listing and not
        // from a rebuilt name, since the part after ".unreadable-" isn't known to the test.
        EXPECT_THAT(*line, HasSubstr(") -- kept as " + aside[0].string() + ";"));
        // The fresh file beside it reads.
        EXPECT_NE(testing_persist::read_file(test.file), corrupt);
        // Both files are loaded whichever one was spoiled. The quit has to leave a readable pair,
        // so a host that stopped writing the healthy file because of its neighbour would fail here
        // too.
        EXPECT_TRUE(dp::DashboardUserState::load(folder() / "desk.head" / "workspace.json").has_value());
        dp::Store store;
        EXPECT_TRUE(store.load_file(folder() / "mock-store.json").has_value());
    }
}

// When even the move aside fails, the unreadable file stays where it is, as it is, through a run
// and a quit (a second close after the refused write), and the lines say it is not written.
TEST_F(PersistHostTest, AStoredFileThatCannotBeSetAsideIsNeverWrittenOver) {
    const std::string corrupt = "{\"users\": [";
    struct Case {
        std::filesystem::path file;
        std::string line_start;
        std::string quit_line;
    };
    // The two files differ in the line the quit gives: the corpus is reported as a store not
    // written, the user record as a record not written. Both lines go on to name the file and say
    // it was left untouched.
    const Case cases[] = {
        {folder() / "mock-store.json", "[persist] corpus file unreadable (", "[persist] STORE NOT WRITTEN ("},
        {folder() / "desk.head" / "workspace.json", "[persist] user record UNREADABLE (", "[persist] RECORD NOT WRITTEN ("},
    };
    std::vector<std::filesystem::path> asked;
    // This stands in for the move aside: it notes the file it was asked about and refuses with
    // "permission denied". Injecting the error makes the failure independent of the rights of the
    // account running the tests, since a privileged account could move the file in spite of its
    // permission bits.
    set_aside_ = [&asked](const std::filesystem::path& file) -> std::expected<std::filesystem::path, FileReplaceError> {
        asked.push_back(file);
        return std::unexpected(FileReplaceError{file, std::make_error_code(std::errc::permission_denied)});
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file.filename().string());
        std::filesystem::remove_all(folder());
        lines_.clear();
        asked.clear();
        std::filesystem::create_directories(test.file.parent_path());
        std::ofstream(test.file, std::ios::binary) << corrupt;
        boot();
        // One request, for the spoiled file alone. The other file doesn't exist in this case, and
        // a missing file is a first run, not something to set aside.
        EXPECT_EQ(asked, std::vector<std::filesystem::path>{test.file});
        host_->note_theme("Dark");
        ASSERT_TRUE(host_->quit(stage_.stage()));
        pump();
        // A quit may finish at once or be held by the notice of a refused write, depending on
        // which file is spoiled. finish_quit_flow returns false in the held case, and that attempt
        // is over, so a new quit has to be started before it can return true.
        if (!host_->finish_quit_flow()) {
            // The refused store write held the quit with its notice; the user closes again.
            ASSERT_TRUE(host_->quit(stage_.stage()));
            pump();
            ASSERT_TRUE(host_->finish_quit_flow());
        }
        host_.reset();

        // This is the point of the test: after the boot, the theme change and one or two quits the
        // file still holds the same bytes. The loop below also makes sure that no half-made copy
        // was left beside it.
        EXPECT_EQ(testing_persist::read_file(test.file), corrupt);
        for (const auto& entry : std::filesystem::directory_iterator(test.file.parent_path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(test.file.filename().string() + ".unreadable-"));
        const auto line = std::find_if(lines_.begin(), lines_.end(),
                                       [&](const std::string& said) { return said.starts_with(test.line_start); });
        ASSERT_NE(line, lines_.end());
        // "Permission denied" is the message of the error code injected above. The path before it
        // comes from FileReplaceError, so the user learns which file is meant and why it couldn't
        // be moved.
        EXPECT_THAT(*line, HasSubstr("could not be moved aside (" + test.file.string() + ": Permission denied) and is left "
                                     "untouched: this run does not write"));
        // The line from the quit is searched for among all lines, since other lines may come
        // before or after it. On failure the whole list is printed, which shows what was said
        // instead.
        EXPECT_TRUE(std::any_of(lines_.begin(), lines_.end(), [&](const std::string& said) {
            return said.starts_with(test.quit_line + test.file.string() + " is unreadable and left untouched)");
        })) << testing::PrintToString(lines_);
    }
}

TEST_F(PersistHostTest, AnUnwritableFolderKeepsTheCorpusInMemoryAndStillStarts) {
    // A file where the folder should be: nothing can be created under it.
    std::ofstream(folder()) << "in the way";
    // The plain file standing at the folder's path makes creating the folder fail for any account,
    // which a read-only folder wouldn't do for a privileged one. The boot must get through this
    // with the five seeded documents in memory and must say so in its very first line.
    boot();
    ASSERT_FALSE(lines_.empty());
    EXPECT_THAT(lines_.front(), HasSubstr("[persist] corpus seeded IN MEMORY ONLY ("));
    EXPECT_EQ(host_->arm().local_store()->docs.size(), 5u);
}

// The record lists d-1, d-2, d-3 and names d-3 as selected. The loads are asked in the order d-3,
// d-1, d-2, so the dashboard the user was looking at comes first, and its pin to version 1 has to
// survive the reordering.
TEST_F(PersistHostTest, RestoreAsksForTheSelectedDashboardFirstAndKeepsTheRecordsLists) {
    dp::DashboardUserState record;
    record.open = {{"d-1", dp::VersionRef::latest()}, {"d-2", dp::VersionRef::latest()}, {"d-3", dp::VersionRef::pin(1)}};
    record.selected = "d-3";
    write_workspace("desk.head", record);
    boot();
    ASSERT_EQ(host_->records().size(), 3u);
    // Panels are made in load order: the selected one first, pinned as the record said.
    const auto ids = stage_.main_ids();
    EXPECT_EQ(host_->records().at(ids[0]).doc_id, "d-3");
    EXPECT_EQ(host_->records().at(ids[0]).version, 1u);
    EXPECT_EQ(host_->records().at(ids[1]).doc_id, "d-1");
    stage_.main().docked = 0;
    // The forced walk reads the stage back into the workspace. Panel 0 has just been marked as the
    // docked one, and it holds d-3, so the selection stays d-3. The open list now follows the
    // panels, which is why d-3 moved from third place to first.
    pump(true);
    EXPECT_EQ(host_->workspace().selected, "d-3");
    ASSERT_EQ(host_->workspace().open.size(), 3u);
    EXPECT_EQ(host_->workspace().open[0], (dp::OpenRef{"d-3", dp::VersionRef::pin(1)}));
}

// The corpus has no d-99, so its load answers NotFound. The reference has two lives to keep apart:
// as long as the tile stands it stays in the workspace and is tried again at the next start, and
// closing the tile is how the user gives it up.
TEST_F(PersistHostTest, AFailedLoadBecomesAPlaceholderWhoseClosingDropsTheReference) {
    dp::DashboardUserState record;
    record.open = {{"d-1", dp::VersionRef::latest()}, {"d-99", dp::VersionRef::latest()}};
    write_workspace("desk.head", record);
    boot();
    ASSERT_EQ(host_->placeholders().size(), 1u);
    EXPECT_TRUE(logged("[persist] a recorded dashboard failed to load (NotFound) -- the reference is KEPT and a "
                       "placeholder stands in"));
    EXPECT_FALSE(host_->open_dialog()) << "a recorded open asks nothing";
    // The placeholders are keyed by panel, so the key of the single entry is the tile itself. It
    // is needed further down to close exactly that tile.
    const PanelId tile = host_->placeholders().begin()->first;
    ASSERT_EQ(stage_.texts.size(), 1u);
    EXPECT_EQ(stage_.texts[0], "This dashboard could not load.\n\nid: d-99\nreason: NotFound\n\nThe reference is kept and "
                               "retries next restart.\nClosing this tile removes it from your workspace.");
    EXPECT_EQ(host_->panel_status(tile).kind, PanelStatus::Kind::kPlaceholder);
    // The second panel of the main window is the tile. Its title says "Unavailable" in place of a
    // dashboard name, because the load that would have brought the name failed.
    EXPECT_EQ(host_->window_title(0, 1), "dashboard \u2014 desk.head \u2014 Unavailable");
    // A forced walk could be the moment the reference is lost: the tile is on stage but has no
    // loaded record. The list must still hold both entries, or a restart would forget a dashboard
    // that merely failed once.
    pump(true);
    EXPECT_EQ(host_->workspace().open.size(), 2u) << "the reference stays while the tile stands";
    stage_.close(tile);
    // A pump without force walks the panels only when enough time has passed since the last walk.
    // 300 ms is enough; the throttling test below shows that 110 ms isn't. Without this step the
    // closed tile wouldn't be noticed yet.
    later(300);
    pump();
    EXPECT_TRUE(logged("[persist] the placeholder for d-99 was closed -- the reference leaves the workspace"));
    ASSERT_EQ(host_->workspace().open.size(), 1u);
    EXPECT_EQ(host_->workspace().open[0].id, "d-1");
}

// An edit reaches the user in two stages. The menu compares the panel's live revision at once,
// while the badge and the window title wait for the next walk, which decides whether the document
// really differs from the stored one.
TEST_F(PersistHostTest, EditsShowAsUnsavedInTheBadgeTheMenuAndTheTitle) {
    boot();
    open({"d-1", "d-3"});
    const PanelId own = panel_of("d-1"), foreign = panel_of("d-3");
    EXPECT_EQ(host_->panel_status(own), (PanelStatus{PanelStatus::Kind::kOwn, false, {}, {}, 1}));
    later(300);
    pump();  // the titles follow the windows as the last walk saw them
    EXPECT_EQ(host_->window_title(0, 0), "dashboard \u2014 desk.head \u2014 Risk");

    stage_.panel(own).retitle_first_tab("Exposure (net)");
    // Not walked yet: "Save" is offered at once, the record is not dirty yet.
    const MenuState before = host_->menu_state(own, stage_.panel(own).revision());
    EXPECT_TRUE(before.maybe_dirty);
    EXPECT_FALSE(before.dirty);
    later(300);
    pump();
    EXPECT_TRUE(host_->panel_status(own).dirty);
    EXPECT_EQ(host_->menu_state(own, stage_.panel(own).revision()),
              (MenuState{.has_record = true, .own = true, .maybe_dirty = true, .saved = true, .dirty = true}));
    EXPECT_EQ(host_->window_title(0, 0), "dashboard \u2014 desk.head \u2014 Risk*");

    // A personal divider never makes a dashboard dirty.
    stage_.panel(foreign).drag_root_divider(0.3f);
    later(300);
    pump();
    // The dashboard belongs to pm and its divider was dragged, yet it stays clean. The new
    // position of 0.3 lands in the user's own view of d-3 inside the workspace, not in the
    // document, so there is nothing to save to pm's dashboard.
    const PanelStatus status = host_->panel_status(foreign);
    EXPECT_EQ(status.kind, PanelStatus::Kind::kForeign);
    EXPECT_EQ(status.state, PanelStatus::Foreign::kClean);
    EXPECT_EQ(status.owner_id, "pm");
    EXPECT_EQ(host_->workspace().view_of("d-3")->fractions.at(""), 0.3f);
}

// The feeds pane reads again only the documents whose stamp moved: once a dashboard's first
// walk has taken in what its panel shows, a walk that finds nothing changed moves no stamp, an
// edit moves its own dashboard's only, and a dashboard opened later leaves the others' alone.
TEST_F(PersistHostTest, ADocumentsStampMovesOnlyWhenItsDocumentChanges) {
    boot();
    open({"d-1", "d-3"});
    const PanelId own = panel_of("d-1"), other = panel_of("d-3");
    // Both stamps are read as one pair, so a single comparison can show that neither moved, and
    // first and second can be checked apart when one of them should.
    const auto stamps = [&] { return std::pair{host_->document_stamp(own), host_->document_stamp(other)}; };
    const auto walk = [&] {
        later(300);
        pump();
    };
    // The first walk after opening still takes in what the panels show and may move the stamps.
    // The settled values are therefore read after it, and the mark is set after that, so later
    // differences come from the steps of the test alone.
    walk();
    const auto settled = stamps();
    EXPECT_NE(settled.first, 0u);
    EXPECT_NE(settled.second, 0u);
    // A mark is the stamp counter's present value. touched_since(mark) then names the panels whose
    // news came after it, which lets a reader remember one number instead of a stamp for each
    // dashboard.
    std::uint64_t mark = host_->stamp_now();
    walk();
    EXPECT_EQ(stamps(), settled) << "a walk over unchanged panels moved a stamp";
    EXPECT_EQ(host_->touched_since(mark), std::vector<PanelId>{});

    // The log names what moved since a mark, so that a reader redoes only those.
    stage_.panel(own).retitle_first_tab("Exposure (net)");
    walk();
    const auto edited = stamps();
    EXPECT_GT(edited.first, settled.first) << "the edited dashboard's stamp stayed";
    EXPECT_EQ(edited.second, settled.second) << "another dashboard's stamp moved with the edit";
    EXPECT_EQ(host_->touched_since(mark), std::vector<PanelId>{own});

    // The mark moves forward past the edit. Without this, d-1 would still be listed as touched and
    // the check on d-2 alone would fail.
    mark = host_->stamp_now();
    open({"d-2"});
    walk();
    EXPECT_EQ(stamps(), edited) << "opening a dashboard moved the stamps of those open before";
    // The stamps of different dashboards come from one rising sequence, so the dashboard opened
    // last has a larger stamp than the edit before it. Separate counters for each dashboard
    // couldn't be compared with a single mark.
    EXPECT_GT(host_->document_stamp(panel_of("d-2")), edited.first);
    EXPECT_EQ(host_->touched_since(mark), std::vector<PanelId>{panel_of("d-2")});
    ASSERT_TRUE(host_->shown_document(panel_of("d-2")));

    mark = host_->stamp_now();
    stage_.close(other);
    walk();
    // The closed panel has no document any more, but it is still reported. A reader that keeps
    // results by panel learns from this entry that it must drop them; shown_document then returns
    // nothing for it.
    EXPECT_EQ(host_->touched_since(mark), std::vector<PanelId>{other}) << "a close is news to the readers";
    EXPECT_FALSE(host_->shown_document(other));

    // A save moves the saved dashboard's stamp alone: its unsaved mark goes, the others' stamps
    // stay, and the readers redo that one document.
    const std::uint64_t opened_later = host_->document_stamp(panel_of("d-2"));
    mark = host_->stamp_now();
    ASSERT_TRUE(host_->panel_status(own).dirty);
    ASSERT_TRUE(host_->save_panel(own));
    walk();
    EXPECT_TRUE(logged("[persist] saved 'Risk' as v2"));
    EXPECT_FALSE(host_->panel_status(own).dirty);
    EXPECT_EQ(host_->touched_since(mark), std::vector<PanelId>{own});
    EXPECT_EQ(host_->document_stamp(panel_of("d-2")), opened_later);

    // A save the store refuses (another client saved first) moves nothing; the edit stays unsaved.
    auto& store = static_cast<MockArm&>(host_->arm()).mock();
    // The other client's save goes straight to the mock store, past the host. It is based on the
    // newest version and commits the same content again, so the store moves from v2 to v3 while
    // the panel still stands on v2. The version number alone makes the coming save conflict.
    store.save("d-1", store.store().find("d-1")->latest(), store.store().find("d-1")->versions.back().doc);
    stage_.panel(own).retitle_first_tab("Exposure (gross)");
    walk();
    // The walk before this has already moved the stamp for the new title. Setting the mark after
    // it leaves the refused save as the only thing that could show up as touched.
    mark = host_->stamp_now();
    // True means that the save was sent, not that it was accepted. The refusal arrives with the
    // reply, which the walk below takes in, and the edit must then still count as unsaved.
    ASSERT_TRUE(host_->save_panel(own));
    walk();
    EXPECT_TRUE(logged("[persist] CONFLICT saving 'Risk': based on v2, latest is v3 -- asking"));
    EXPECT_EQ(host_->touched_since(mark), std::vector<PanelId>{});
    EXPECT_TRUE(host_->panel_status(own).dirty);
}

// A dashboard moved out of the main window is easily taken for a closed one. The walk has to look
// at the other windows too: the record stays, and the workspace lists the dashboard among its
// satellites along with the size of its window.
TEST_F(PersistHostTest, ADashboardInAWindowOfItsOwnStaysOpenAndItsWindowFollowsTheHost) {
    boot();
    open({"d-1", "d-3"});
    const PanelId own = panel_of("d-1");
    stage_.move_to_window(own, WindowFrame{10, 20, 900, 560});
    later(300);
    pump();
    // The walk still sees it: its record stays and the workspace keeps it with its window.
    ASSERT_TRUE(host_->records().contains(own));
    ASSERT_EQ(host_->workspace().satellites.size(), 1u);
    EXPECT_EQ(host_->workspace().satellites[0].open.id, "d-1");
    EXPECT_EQ(host_->workspace().satellites[0].w, 900.0f);
    EXPECT_EQ(host_->window_title(1, 0), "dashboard \u2014 desk.head \u2014 Risk");
    // A clean dashboard has no badge at all, so the result is empty and not a badge with state 0.
    // After the edit below it becomes a badge with state 1.
    EXPECT_EQ(host_->dirty_state(own), std::nullopt);

    // The counters are kept from before the edit and compared as a whole afterwards. The test asks
    // only that something in them moved, so it doesn't depend on which of the five counts an edit.
    const std::array<std::uint64_t, 5> counters = host_->change_counters();
    stage_.panel(own).retitle_first_tab("Exposure (net)");
    later(300);
    pump();
    EXPECT_EQ(host_->dirty_state(own), (PanelBadge{.state = 1}));
    EXPECT_NE(host_->change_counters(), counters);
    EXPECT_EQ(host_->window_title(1, 0), "dashboard \u2014 desk.head \u2014 Risk*");
    // No selection, or a window the walk did not see: the user alone.
    EXPECT_EQ(host_->window_title(1, std::nullopt), "dashboard \u2014 desk.head");
    EXPECT_EQ(host_->window_title(4, 0), "dashboard \u2014 desk.head");
    EXPECT_EQ(host_->user_id(), "desk.head");
    EXPECT_FALSE(host_->visit_banner());
}

// Two foreign dashboards get new versions, one clean and one with the user's own edit. The clean
// one is replaced by the new version and says so for a while; the edited one must be left as it
// is, since a reload would throw the edit away.
TEST_F(PersistHostTest, ACleanForeignDashboardFollowsAnUpstreamChangeAndSaysSoForFourSeconds) {
    boot();
    open({"d-3", "d-5"});
    stage_.panel(panel_of("d-5")).retitle_first_tab("mine");
    later(300);
    pump();
    auto& store = static_cast<MockArm&>(host_->arm()).mock();
    // Their owners save new versions elsewhere.
    for (const auto& [id, owner] : {std::pair{"d-3", "pm"}, std::pair{"d-5", "trader"}}) {
        // The mock store takes a save from the owner, so the acting user is switched for each one
        // and set back to desk.head afterwards; otherwise the host's next requests would run as
        // trader. The saved content is the same as before, which shows that the version number is
        // what the host follows.
        store.set_user(owner);
        store.save(id, store.store().find(id)->latest(), store.store().find(id)->versions.back().doc);
    }
    store.set_user("desk.head");
    pump();
    EXPECT_TRUE(logged("[persist] 'PM Overview' changed upstream -- following: reloading Latest"));
    EXPECT_TRUE(logged("[persist] 'Flow Monitor' changed upstream -- a restart re-resolves the Latest pin"));
    pump();
    const PanelId followed = panel_of("d-3");
    EXPECT_EQ(host_->records().at(followed).version, 3u);
    EXPECT_EQ(host_->panel_status(followed).state, PanelStatus::Foreign::kFollowed);
    EXPECT_EQ(host_->panel_status(panel_of("d-5")).state, PanelStatus::Foreign::kDirty);
    const std::uint64_t reloads = host_->reload_count();
    // The two passes sit on both sides of the limit: 3,999 ms after the dashboard landed the
    // "followed" mark still shows, and 1 ms later, at 4,000, it is gone. Across both passes
    // reload_count rises by exactly one.
    later(3999);
    run_persist_pass(*host_, stage_);
    EXPECT_EQ(host_->panel_status(followed).state, PanelStatus::Foreign::kFollowed);
    later(1);
    run_persist_pass(*host_, stage_);
    EXPECT_EQ(host_->panel_status(followed).state, PanelStatus::Foreign::kClean);
    EXPECT_EQ(host_->reload_count(), reloads + 1);
}

// Four rules of the walk are tested in turn: it leaves a pause between two rounds, it passes over
// a panel in the middle of a drag, force overrides both, and a panel that can't give a revision is
// reported once and not on each round.
TEST_F(PersistHostTest, TheWalkIsThrottledSkipsGesturesAndWarnsOnceAboutContentWithoutRevision) {
    boot();
    open({"d-1", "d-2"});
    const PanelId risk = panel_of("d-1"), fx = panel_of("d-2");
    later(300);
    pump();
    // 100 ms after a walk: nothing moved, nothing due.
    later(100);
    pump();
    EXPECT_FALSE(host_->walk_due());
    stage_.panel(risk).retitle_first_tab("Moved");
    // This is 110 ms after the last walk. The change makes a walk due, but the pause isn't over,
    // so the pass leaves the record as it was. walk_due stays true, so the change is held over and
    // not forgotten.
    later(10);
    pump();
    ASSERT_TRUE(host_->walk_due());
    EXPECT_FALSE(host_->records().at(risk).dirty()) << "a throttled pass reconciles nothing";

    // A drag in progress is skipped by an unforced walk and settled by a forced one.
    stage_.panel(risk).gesture = true;
    // Here the pause is over, so the drag is the only reason left for the record to stay clean.
    // Taking in a half-finished gesture would record a state the user hasn't settled on.
    later(300);
    pump();
    EXPECT_FALSE(host_->records().at(risk).dirty());
    // Force ends the drag before it reads the panel, so that the record gets the final state. That
    // matters for flows such as a close, which can't wait for the user to let go.
    pump(true);
    EXPECT_EQ(stage_.panel(risk).gestures_ended, 1);
    EXPECT_TRUE(host_->records().at(risk).dirty());

    stage_.panel(fx).no_revision = true;
    for (int walk = 0; walk < 3; ++walk) {
        later(300);
        pump();
    }
    // Three walks meet the panel that gives no revision, yet the warning appears once. Walks come
    // several times a second, so a line on each of them would flood the log.
    EXPECT_EQ(std::count_if(lines_.begin(), lines_.end(),
                            [](const std::string& line) { return line.find("(revision None)") != std::string::npos; }),
              1);
}

// The title changes after each pump, so each of the three walks finds a fresh edit. One question
// may result: once it has been asked, later edits to the same dashboard mustn't add another.
TEST_F(PersistHostTest, EditingAnotherUsersDashboardAsksTheForkGateOnce) {
    boot();
    open({"d-3"});
    const PanelId panel = panel_of("d-3");
    stage_.panel(panel).retitle_first_tab("Mine now");
    for (int walk = 0; walk < 3; ++walk) {
        later(300);
        pump();
        stage_.panel(panel).retitle_first_tab("Mine now " + std::to_string(walk));
    }
    ASSERT_TRUE(host_->open_dialog());
    EXPECT_TRUE(std::holds_alternative<ForkGate>(host_->open_dialog()->ask));
    // The queue holds the questions still waiting, and the one on screen has already left it. An
    // empty queue beside an open dialog therefore proves that the later walks queued no second
    // question.
    EXPECT_TRUE(host_->dialogs().empty());
    EXPECT_EQ(host_->panel_status(panel).state, PanelStatus::Foreign::kDirty);
    // Undo puts the dashboard back at its latest version.
    press(DialogAnswer::kGateUndo);
    EXPECT_TRUE(logged("[persist] reloading 'PM Overview' at Latest -- your changes are discarded"));
    pump();
    // The panel is looked up again by its document and not by the id from before the undo, so the
    // check holds whether or not the reload kept the same panel.
    EXPECT_FALSE(host_->records().at(panel_of("d-3")).dirty());
    EXPECT_TRUE(host_->held_panels().empty());
}

TEST_F(PersistHostTest, CloseAsksAboutTheDirtyDashboardSavesItAndThenLetsItGo) {
    boot();
    open({"d-1", "d-2"});
    const PanelId risk = panel_of("d-1");
    stage_.panel(risk).retitle_first_tab("Exposure (net)");
    // The answer true means that a close flow has begun, not that the panel is gone. The flow asks
    // about the edit, sends the save, waits for its reply and only then lets the panel leave.
    // Until that is over a second close is refused.
    ASSERT_TRUE(host_->close_dashboard(risk, stage_.stage()));
    EXPECT_TRUE(logged(fmt::format("[persist] Close([{}]) flow begins: 1 prompt(s) queued", risk)));
    EXPECT_FALSE(host_->close_dashboard(risk, stage_.stage())) << "one flow at a time";
    pump();
    ASSERT_TRUE(host_->open_dialog());
    const auto& ask = std::get<DirtyGate>(host_->open_dialog()->ask);
    EXPECT_EQ(ask.name, "Risk");
    // DirtyGate's kind tells the three situations apart: 0 for a layout that was never stored, 1
    // for the user's own stored dashboard with changes, and 2 for another user's changed
    // dashboard. The other two appear in the tests further down.
    EXPECT_EQ(ask.kind, 1);
    press(DialogAnswer::kSaveVersion);
    EXPECT_TRUE(logged("[persist] saving 'Risk' as a new version"));
    EXPECT_FALSE(host_->close_flow_drained()) << "the save is still in flight";
    // This pump brings the save's reply, which drains the flow, and the panel leaves in the same
    // step. If the panel left when the save was sent, a refused save would lose the edit.
    pump();
    EXPECT_TRUE(logged("[persist] the close flow drained: 1 dashboard(s) leave"));
    EXPECT_EQ(stage_.main_ids().size(), 1u);
    // The new version is on disk.
    dp::Store stored;
    // The corpus is read back from disk into a store of its own, so the check doesn't rest on what
    // the host holds in memory. Versions count from 1 but are kept in a list counting from 0, so
    // versions[1] is v2.
    ASSERT_TRUE(stored.load_file(host_->store_file()));
    EXPECT_EQ(stored.find("d-1")->latest(), 2u);
    EXPECT_EQ(stored.find("d-1")->versions[1].doc.tabs()[0]->title, "Exposure (net)");
}

TEST_F(PersistHostTest, ClosingALayoutNeverStoredAsksToSaveItUnderAName) {
    boot();
    // The layout is borrowed from a stored dashboard merely to have real content. It is placed on
    // the stage directly, without a load, so the host has no stored document to tie it to, and the
    // forced walk takes it in as one that was never saved.
    const dp::DefinitionDoc doc = host_->arm().local_store()->find("d-2")->versions[0].doc;
    const PanelId scratch = stage_.place_dashboard({"Scratch", doc, {}}).panel;
    pump(true);
    ASSERT_TRUE(host_->close_dashboard(scratch, stage_.stage()));
    pump();
    ASSERT_TRUE(host_->open_dialog());
    const auto& ask = std::get<DirtyGate>(host_->open_dialog()->ask);
    EXPECT_EQ(ask.kind, 0);
    EXPECT_EQ(host_->open_dialog()->prompt.title, "'Scratch' was never saved");
}

// The order of steps is the test: the save leaves with "(net)", the title becomes "(gross)", a
// forced walk notices it, and then the reply arrives. The reply makes "(net)" version 2, but the
// panel already shows something else, so closing it now would lose the second edit.
TEST_F(PersistHostTest, EditsMadeWhileTheCloseFlowsSaveFliesAreAskedAboutAgain) {
    boot();
    open({"d-1"});
    const PanelId risk = panel_of("d-1");
    stage_.panel(risk).retitle_first_tab("Exposure (net)");
    ASSERT_TRUE(host_->close_dashboard(risk, stage_.stage()));
    pump();
    press(DialogAnswer::kSaveVersion);
    // Typed on while the save is on its way: the walk sees it before the reply lands.
    stage_.panel(risk).retitle_first_tab("Exposure (gross)");
    // The walk is called directly because a pump would also bring in the save's reply. The edit
    // has to be known to the host while the save is still under way.
    host_->reconcile_all(stage_.stage(), true);
    pump();
    EXPECT_TRUE(logged("[persist] saved 'Risk' as v2"));
    ASSERT_TRUE(host_->open_dialog());
    EXPECT_EQ(std::get<DirtyGate>(host_->open_dialog()->ask).panel, risk);
    EXPECT_EQ(stage_.main_ids().size(), 1u) << "the panel waits for the answer";
}

// Deleting removes the stored dashboard but not what the user has on screen. The panel moves from
// the records to the scratch records, so its layout counts as never stored and a later close asks
// for a name instead of dropping it.
TEST_F(PersistHostTest, DeletingAnOpenDashboardLeavesItsPanelAsUnsavedWork) {
    boot();
    open({"d-1"});
    const PanelId risk = panel_of("d-1");
    host_->browser_request({BrowserRequest::Kind::kDelete, "d-1"});
    pump();
    press(DialogAnswer::kConfirmDelete);
    pump();
    EXPECT_TRUE(logged("[persist] deleted d-1; any open copy is now unsaved work"));
    EXPECT_FALSE(host_->records().contains(risk));
    EXPECT_TRUE(host_->scratch_records().contains(risk));
    EXPECT_EQ(stage_.main_ids().size(), 1u);
    EXPECT_FALSE(host_->arm().local_store()->find("d-1"));
}

// Every panel that shows the renamed dashboard takes the new name: one left with the old name
// would ask to save changes to a dashboard that no longer goes by it.
TEST_F(PersistHostTest, ARenameReachesEveryPanelShowingTheDashboard) {
    dp::DashboardUserState workspace;
    workspace.open = {{"d-1", dp::VersionRef::latest()}, {"d-2", dp::VersionRef::latest()}};
    // d-1 is recorded twice, once in the main window and once in a window of its own, so two
    // panels have records for the same document. A rename that stops at the first match would
    // leave the second with the old name.
    workspace.satellites = {{{"d-1", dp::VersionRef::latest()}, 40, 60, 900, 560}};
    write_workspace("desk.head", workspace);
    boot();
    pump();
    const auto names_of = [&](std::string_view id) {
        std::vector<std::string> names;
        for (const auto& [panel, record] : host_->records())
            if (record.doc_id == id) names.push_back(record.name);
        return names;
    };
    // Two records for d-1 have to exist before the rename, or the check at the end would prove
    // nothing about the second panel. The name of d-2 is kept so that the test also catches a
    // rename that reaches too far.
    ASSERT_EQ(names_of("d-1").size(), 2u);
    const std::string other = names_of("d-2").at(0);
    host_->set_browser_open(true);
    pump();
    host_->browser_request({BrowserRequest::Kind::kRename, "d-1"});
    pump();
    press(DialogAnswer::kCommitMeta, "Exposure");
    pump();
    EXPECT_EQ(names_of("d-1"), (std::vector<std::string>{"Exposure", "Exposure"}));
    EXPECT_EQ(names_of("d-2"), std::vector<std::string>{other});
    EXPECT_EQ(host_->arm().local_store()->find("d-1")->name, "Exposure");
}

// Three dashboards are open and one has an edit, so two dialogs wait: first the summary, which
// says 3 dashboards and 1 question, then the question about d-2. Cancelling that later question
// must keep all three panels, including the two clean ones that needed no answer.
TEST_F(PersistHostTest, CloseAllSummarisesFirstAndCancelAbortsTheFlow) {
    boot();
    open({"d-1", "d-2", "d-3"});
    stage_.panel(panel_of("d-2")).retitle_first_tab("Minors");
    ASSERT_TRUE(host_->close_all(stage_.stage()));
    ASSERT_EQ(host_->dialogs().size(), 2u);
    const auto& summary = std::get<CloseAll>(host_->dialogs().front());
    EXPECT_EQ(summary.dashboards, 3u);
    EXPECT_EQ(summary.asks, 1u);
    pump();
    press(DialogAnswer::kProceedClose);
    pump();
    press(DialogAnswer::kCancelFlow);
    // The flow ends with the answer itself, before the next pump. The pump below then shows that
    // nothing scheduled by the aborted flow still closes a panel.
    EXPECT_FALSE(host_->flow());
    EXPECT_THAT(lines_, Contains(HasSubstr("flow is ABORTED: the user cancelled -- nothing was torn down")));
    pump();
    EXPECT_EQ(stage_.main_ids().size(), 3u) << "a cancelled close closes nothing";
}

TEST_F(PersistHostTest, AnOutOfRangeButtonAbortsTheRunningFlow) {
    boot();
    open({"d-1"});
    stage_.panel(panel_of("d-1")).retitle_first_tab("x");
    ASSERT_TRUE(host_->quit(stage_.stage()));
    pump();
    // Buttons count from 0, so an index equal to their number is the first one past the end. With
    // three buttons, for example, 0 to 2 are valid and 3 is not. The host has to treat such an
    // answer as Cancel, since guessing a button could discard work.
    const std::size_t count = host_->open_dialog()->buttons.size();
    host_->answer_dialog(count, std::nullopt);
    EXPECT_TRUE(logged(fmt::format("[persist] a dialog reported button {} beyond its {} meanings -- treated as Cancel",
                                   count, count)));
    EXPECT_TRUE(logged("[persist] the Quit flow is ABORTED: an out-of-range dialog answer -- nothing was torn down"));
    EXPECT_FALSE(host_->finish_quit_flow());
}

// The discarded edit belongs to another user's dashboard, so it isn't saved anywhere, but the
// dashboard itself stays in the workspace. That is why the record read back below still lists
// both, along with the theme chosen just before.
TEST_F(PersistHostTest, QuitWritesBothFilesAndSaysSo) {
    boot();
    open({"d-1", "d-5"});
    host_->note_theme("Dark");
    stage_.panel(panel_of("d-5")).retitle_first_tab("Flows (mine)");
    ASSERT_TRUE(host_->quit(stage_.stage()));
    pump();
    // Another user's changed dashboard: kind 2, discarded.
    EXPECT_EQ(std::get<DirtyGate>(host_->open_dialog()->ask).kind, 2);
    press(DialogAnswer::kDiscard);
    EXPECT_TRUE(logged("[persist] discarding changes to 'Flow Monitor' (the flow's teardown re-resolves it)"));
    ASSERT_TRUE(host_->finish_quit_flow());
    EXPECT_TRUE(logged("[persist] world persisted for desk.head"));
    const auto written = dp::DashboardUserState::load(folder() / "desk.head" / "workspace.json");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->theme, "Dark");
    EXPECT_EQ(written->open.size(), 2u);
}

// A close over a notice that stands (a dashboard that could not open) does not wait for its
// dismissal; the questions about unsaved work still come.
TEST_F(PersistHostTest, AQuitWithdrawsTheNoticesAndStillAsksAboutUnsavedWork) {
    boot();
    // d-99 doesn't exist, so the attempt to open it further down leaves a notice on screen, while
    // the edit to d-5 will need an answer. That gives the quit one dialog it may withdraw and one
    // it must not.
    open({"d-1", "d-5"});
    stage_.panel(panel_of("d-5")).retitle_first_tab("Flows (mine)");
    open({"d-99"});
    ASSERT_TRUE(host_->open_dialog());
    ASSERT_TRUE(host_->quit(stage_.stage()));
    EXPECT_TRUE(logged("[persist] the close withdraws 1 notice(s) it need not wait for"));
    pump();
    ASSERT_TRUE(host_->open_dialog());
    EXPECT_EQ(std::get<DirtyGate>(host_->open_dialog()->ask).kind, 2);
    // The quit can't finish while the question about d-5 is unanswered. After the discard nothing
    // else is waiting, and the same call returns true.
    EXPECT_FALSE(host_->finish_quit_flow());
    press(DialogAnswer::kDiscard);
    EXPECT_TRUE(host_->finish_quit_flow());
}

TEST_F(PersistHostTest, AFailedRecordWriteKeepsTheStageAndTellsTheUser) {
    PersistServices services;
    services.clock = &clock_;
    services.say = said();
    services.stage = &stage_;
    // The write of the user record is replaced with one that reports a full disk. Everything up to
    // the write runs as usual, so the test reaches the point where a switch would clear the stage,
    // and shows that it doesn't.
    services.write_record = [](const std::filesystem::path& path, const dp::DashboardUserState&)
        -> std::expected<void, FileReplaceError> {
        return std::unexpected(FileReplaceError{path, std::make_error_code(std::errc::no_space_on_device)});
    };
    host_ = PersistHost::open_mock("TEST", std::move(services));
    pump();
    open({"d-1"});
    host_->note_theme("Dark");
    // True says that the switch has begun. Its record write fails during the pump, so the acting
    // user, the open panel and the record's unsaved mark must all be as they were before.
    ASSERT_TRUE(host_->switch_user("pm", stage_.stage()));
    pump();
    EXPECT_EQ(host_->current_user(), "desk.head");
    EXPECT_EQ(stage_.main_ids().size(), 1u);
    host_->show_next_dialog();
    ASSERT_TRUE(host_->open_dialog());
    EXPECT_EQ(std::get<WriteFailed>(host_->open_dialog()->ask).text,
              "Saving the workspace record failed.\nClosing or switching was cancelled.\nYour open workspace has been "
              "kept.\nPlease retry the operation before closing.");
    // The mark stays set because the change to the theme hasn't reached the disk. Were it cleared
    // along with the failed attempt, no later write would know there was something to save.
    EXPECT_TRUE(host_->record_dirty());
}

// A folder that cannot be written refuses the first quit with its notice; closing again over
// that notice leaves, saying what is lost, instead of holding the program open for good.
TEST_F(PersistHostTest, ASecondQuitAfterAFailedWriteLeavesWithoutTheRecord) {
    PersistServices services;
    services.clock = &clock_;
    services.say = said();
    services.stage = &stage_;
    services.write_record = [](const std::filesystem::path& path, const dp::DashboardUserState&)
        -> std::expected<void, FileReplaceError> {
        return std::unexpected(FileReplaceError{path, std::make_error_code(std::errc::file_too_large)});
    };
    host_ = PersistHost::open_mock("TEST", std::move(services));
    pump();
    open({"d-1"});
    ASSERT_TRUE(host_->quit(stage_.stage()));
    // The first attempt fails on the write and aborts its flow, which queues the notice. The
    // notice has to be on screen before the second quit, because closing again over it is what
    // tells the host that the user accepts the loss.
    EXPECT_FALSE(host_->finish_quit_flow());
    EXPECT_TRUE(logged("[persist] the Quit flow is ABORTED: Saving the workspace record failed -- nothing was torn down"));
    host_->show_next_dialog();
    ASSERT_TRUE(host_->open_dialog());

    ASSERT_TRUE(host_->quit(stage_.stage()));
    EXPECT_FALSE(host_->open_dialog()) << "the close answered the notice";
    EXPECT_TRUE(host_->finish_quit_flow());
    EXPECT_TRUE(logged("[persist] closing again after a failed write: leaving without the workspace record -- changes "
                       "since the last good write are lost"));
    // The quit went through without the record, so the line that reports success must be absent.
    // Otherwise the log would contradict the one that says changes are lost.
    EXPECT_FALSE(logged("[persist] world persisted for desk.head"));
}

// A quit whose record cannot be written keeps the client running as it was. At home the record
// stays marked, so the next write tries again; on a visit the visited stage shown again is not
// the user's own record to write.
TEST_F(PersistHostTest, AFailedQuitLeavesTheRecordMarkedOnlyAtHome) {
    for (const bool visiting : {false, true}) {
        SCOPED_TRACE(visiting ? "visiting" : "at home");
        // The flag sits behind a shared pointer, so the test can still flip it after the callback
        // was moved into the host. The first writes succeed and put the host in an ordinary state;
        // the failure begins just before the quit.
        auto failing = std::make_shared<std::atomic<bool>>(false);
        PersistServices services;
        services.clock = &clock_;
        services.say = said();
        services.stage = &stage_;
        services.write_record = [failing](const std::filesystem::path& path, const dp::DashboardUserState& record)
            -> std::expected<void, FileReplaceError> {
            if (*failing) return std::unexpected(FileReplaceError{path, std::make_error_code(std::errc::io_error)});
            return dp::DashboardUserState::save(path, record);
        };
        // The old host goes before the stage is cleared, since the host was given a pointer to
        // that stage. Each round then starts without the panels of the round before.
        host_.reset();
        stage_.clear();
        host_ = PersistHost::open_mock("TEST", std::move(services));
        pump();
        open({"d-1"});
        if (visiting) {
            ASSERT_TRUE(host_->visit_user("pm", "Portfolio Manager", stage_.stage()));
            // A visit needs two steps: the first reply is the listing of what the other user owns,
            // and the second brings the dashboards it named. Quitting after one pump would catch
            // the visit half made.
            pump();
            pump();
        }
        later(300);
        pump();
        *failing = true;
        ASSERT_TRUE(host_->quit(stage_.stage()));
        EXPECT_FALSE(host_->finish_quit_flow());
        // The failed quit must not end the visit. The record is marked unsaved in the home round
        // and unmarked in the visiting round, since the stage then shows pm's dashboards, and
        // writing them would replace the user's own list.
        EXPECT_EQ(host_->visit().has_value(), visiting);
        EXPECT_EQ(host_->record_dirty(), !visiting);
        EXPECT_FALSE(host_->flow());
    }
}

TEST_F(PersistHostTest, ASwitchFromAVisitWhoseRecordCannotBeWrittenStaysInTheVisit) {
    auto failing = std::make_shared<std::atomic<bool>>(false);
    PersistServices services;
    services.clock = &clock_;
    services.say = said();
    services.stage = &stage_;
    services.write_record = [failing](const std::filesystem::path& path, const dp::DashboardUserState& record)
        -> std::expected<void, FileReplaceError> {
        if (*failing) return std::unexpected(FileReplaceError{path, std::make_error_code(std::errc::io_error)});
        return dp::DashboardUserState::save(path, record);
    };
    host_ = PersistHost::open_mock("TEST", std::move(services));
    pump();
    ASSERT_TRUE(host_->visit_user("pm", "Portfolio Manager", stage_.stage()));
    pump();
    pump();
    later(300);
    pump();
    // The workspace as the visit shows it is copied before the writes begin to fail. The
    // comparison after the failed switch can then tell the visit's stage from the home record's.
    const dp::DashboardUserState visiting = host_->workspace();
    *failing = true;
    // A switch out of a visit has to give up the visit and write the home record. When the write
    // fails the host must go back to where it was, which is pm's stage and not the user's own, and
    // there must be no flow left that would block the next attempt.
    ASSERT_TRUE(host_->switch_user("trader", stage_.stage()));
    pump();
    EXPECT_EQ(host_->current_user(), "desk.head");
    ASSERT_TRUE(host_->visit());
    EXPECT_EQ(host_->visit()->user_id, "pm");
    EXPECT_EQ(host_->workspace().open, visiting.open) << "the visit's stage, not the home record's";
    EXPECT_EQ(visiting.open.size(), 1u);
    EXPECT_EQ(host_->records().size(), 1u) << "the visited dashboard stays on stage";
    EXPECT_FALSE(host_->flow());
}

TEST_F(PersistHostTest, SwitchingUserReadsTheirRecordUnderAnEscapedFolder) {
    boot();
    // A visit to oneself is refused before a flow begins, with a line to say why. Because nothing
    // was started, the switch right after it is free to go ahead.
    EXPECT_FALSE(host_->visit_user("desk.head", "Desk Head", stage_.stage()));
    EXPECT_TRUE(logged("[persist] that is you -- your own dashboards are the stage already"));
    // An id that would climb out of the store folder stays inside it.
    ASSERT_TRUE(host_->switch_user("../Evil", stage_.stage()));
    pump();
    EXPECT_TRUE(logged("[persist] now acting as ../Evil -- restoring their workspace"));
    const auto path = host_->workspace_path();
    // Going up two levels from the workspace file must end in the store folder, so exactly one
    // folder lies between them. Used as it stands, "../Evil" would give a path whose parent is
    // "..", outside the user's own folder.
    EXPECT_EQ(path.parent_path().parent_path(), folder());
    EXPECT_EQ(path.parent_path().filename(), dp::user_folder_name("../Evil"));
    EXPECT_NE(path.parent_path().filename(), "..");
}

// A dashboard the user opens from the browser is selected when it lands.
TEST_F(PersistHostTest, ADashboardOpenedFromTheBrowserIsSelectedWhenItLands) {
    boot();
    host_->set_browser_open(true);
    pump();
    host_->browser_request({BrowserRequest::Kind::kOpen, "d-2"});
    pump();
    pump();
    // The result is copied out because taking the selection also clears it, as the last check
    // shows. A selection that stayed would pull the user back to the same panel later.
    const std::optional<PanelId> landed = take_selected();
    ASSERT_TRUE(landed);
    EXPECT_EQ(host_->records().at(*landed).doc_id, "d-2");
    EXPECT_FALSE(take_selected()) << "taken once";
}

// A load hands the viewer the version's foreign personal values, and the record starts from what
// the restored tabs encode: the panel is clean, and a config of no component is left out.
TEST_F(PersistHostTest, ALoadedDashboardsRecordHoldsTheConfigsItsTabsEncode) {
    dp::Store store = dp::seed_corpus().store();
    dp::StoredDoc* doc = nullptr;
    for (dp::StoredDoc& stored : store.docs)
        if (stored.id == "d-2") doc = &stored;
    ASSERT_TRUE(doc);
    dp::DefinitionDoc& stored = doc->versions.back().doc;
    ASSERT_FALSE(stored.config.empty());
    const std::string instance = stored.config.begin()->first;
    // A personal value is stored with the version for a component the dashboard really has,
    // because the instance name is read from the document's own config. It must reach the viewer
    // unchanged when the dashboard is placed.
    doc->versions.back().foreign_personal.insert_or_assign(instance, json::parse(R"({"sort":"desc"})").value());
    ASSERT_TRUE(store.save(folder() / "mock-store.json"));
    // The fake stage reports these configs as what the restored tabs encode. One differs from the
    // stored config on purpose and one belongs to a component the dashboard doesn't have.
    stage_.restored_configs = {{instance, json::parse(R"({"encoded":true})").value()},
                               {"no-such-component", json::parse("{}").value()}};
    boot();
    open({"d-2"});
    pump();
    ASSERT_FALSE(stage_.builds.empty());
    const DashboardBuild& placed = stage_.builds.back();
    ASSERT_TRUE(placed.foreign.contains(instance));
    EXPECT_EQ(json::write(placed.foreign.at(instance)), R"({"sort":"desc"})");
    const PanelRecord& record = host_->records().at(panel_of("d-2"));
    // The record takes the config as the tabs write it, not as it was in the store. The two can
    // differ in form though nobody edited anything, and comparing against the stored form would
    // show a dashboard as changed the moment it opens.
    EXPECT_EQ(json::write(record.stored.config.at(instance)), R"({"encoded":true})");
    EXPECT_FALSE(record.stored.config.contains("no-such-component"));
    EXPECT_FALSE(record.dirty());
}

TEST_F(PersistHostTest, TheRestoredSelectionIsSelectedOnLandingPinnedOrLatestAndEachPlacementKeepsItsPin) {
    const struct {
        const char* selected;
        const char* lands_selected;
    } kCases[] = {{"d-2", "d-2"}, {"d-1", "d-1"}};  // d-2 is pinned at v1, d-1 follows the latest
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.selected);
        dp::DashboardUserState record;
        // Both dashboards are opened in both rounds and only the selection changes. One round
        // selects the pinned dashboard and the other the one that follows the latest version, so a
        // selection that compared only one kind of reference would fail in one of them.
        record.open = {{"d-1", dp::VersionRef::latest()}, {"d-2", dp::VersionRef::pin(1)}};
        record.selected = c.selected;
        host_.reset();  // the last case's host writes its own record as it goes
        write_workspace("desk.head", record);
        stage_.clear();
        boot();
        pump();
        // Each placement carries the pin it was opened at.
        ASSERT_EQ(stage_.placed.size(), 2u);
        for (const PanelPlacement& placed : stage_.placed)
            EXPECT_EQ(placed.pin, placed.dashboard == "d-2" ? dp::VersionRef::pin(1) : dp::VersionRef::latest())
                << placed.dashboard;
        EXPECT_EQ(take_selected(), panel_of(c.lands_selected));
    }
}

TEST_F(PersistHostTest, AVisitToSomeoneWithNothingVisibleSaysSo) {
    boot();
    // The visit is accepted because the host can't know beforehand that the listing will name
    // nothing. It ends as a visit with an empty stage and a line, not as an error.
    ASSERT_TRUE(host_->visit_user("nobody", "No Body", stage_.stage()));
    pump();
    pump();
    EXPECT_TRUE(logged("[persist] nobody has no dashboards you can see"));
    EXPECT_TRUE(host_->records().empty());
}

TEST_F(PersistHostTest, AVisitShowsTheirDashboardsWritesNothingAndHomeBringsBackTheOwnStage) {
    dp::DashboardUserState record;
    record.open = {{"d-1", dp::VersionRef::latest()}, {"d-2", dp::VersionRef::latest()}};
    write_workspace("desk.head", record);
    boot();
    EXPECT_FALSE(take_selected()) << "what the record restores keeps its own selection";
    ASSERT_TRUE(host_->visit_user("pm", "Portfolio Manager", stage_.stage()));
    pump();
    // The record is written in the background, so the host is made to finish before the file is
    // read. Without the wait, "before" might hold an older text and the comparison during the
    // visit would fail for the wrong reason.
    host_->wait_for_writer();  // the own record as it was when the visit began
    const std::string before = testing_persist::read_file(folder() / "desk.head" / "workspace.json");
    EXPECT_TRUE(logged("[persist] visiting Portfolio Manager's dashboards (pm)"));
    pump();  // the visit listing lands and asks for what pm owns and desk.head may read
    // Until they land, the visited dashboards keep their places in the visit's stage.
    EXPECT_EQ(host_->workspace().open, (std::vector<dp::OpenRef>{{"d-3", dp::VersionRef::latest()}}));
    pump();
    ASSERT_TRUE(host_->visit());
    EXPECT_EQ(host_->visit()->count, 1u);
    ASSERT_EQ(host_->records().size(), 1u);
    EXPECT_EQ(host_->records().begin()->second.doc_id, "d-3");
    EXPECT_EQ(take_selected(), host_->records().begin()->first) << "the first visited dashboard is selected";
    // A second visit is refused while one runs. It has to go through home, since the host keeps
    // one own stage to return to and a visited stage must not take its place.
    EXPECT_FALSE(host_->visit_user("trader", "Flow Trader", stage_.stage()));
    EXPECT_TRUE(logged("[persist] already visiting -- go back to your own dashboards first"));
    // The gate: nothing of another owner opens during a visit.
    host_->browser_request({BrowserRequest::Kind::kOpen, "d-5"});
    ASSERT_FALSE(host_->dialogs().empty());
    EXPECT_THAT(std::get<OneVisit>(host_->dialogs().back()).text, HasSubstr("You are viewing Portfolio Manager's"));
    EXPECT_TRUE(host_->is_busy()) << "only a failed save's notice waits without the host counting as busy";
    host_->note_theme("Terminal");
    // 1,500 ms is the wait after which the capture test below finds its record written. The
    // changed theme would be reason enough for a write at home, so the unchanged file shows that
    // the visit itself holds it back.
    later(1500);
    pump();
    host_->wait_for_writer();
    EXPECT_EQ(testing_persist::read_file(folder() / "desk.head" / "workspace.json"), before) << "a visit writes no record";
    press(DialogAnswer::kAcknowledge);

    // Going home asks for the two recorded dashboards again, which is why a second pump follows.
    // The open list comes back exactly as recorded, while the theme chosen during the visit is
    // carried over into the own workspace.
    ASSERT_TRUE(host_->go_home(stage_.stage()));
    pump();
    EXPECT_TRUE(logged("[persist] back to your own dashboards"));
    pump();
    EXPECT_FALSE(host_->visit());
    EXPECT_EQ(host_->workspace().open, record.open);
    EXPECT_EQ(host_->workspace().theme, "Terminal") << "a look chosen during the visit stays";
    EXPECT_EQ(host_->records().size(), 2u);
}

TEST_F(PersistHostTest, MakingACopyOfAnotherUsersDashboardAsksANameAndCreatesIt) {
    boot();
    host_->set_browser_open(true);
    pump();
    // The corpus holds five dashboards and the listing names four: d-4 is private to pm and isn't
    // readable for desk.head.
    EXPECT_TRUE(logged("[persist] browse listing: 4 readable dashboard(s)"));
    host_->browser_request({BrowserRequest::Kind::kMakeCopy, "d-3"});
    pump();
    ASSERT_TRUE(host_->open_dialog());
    const auto& ask = std::get<NamePrompt>(host_->open_dialog()->ask);
    EXPECT_EQ(ask.proposed, "PM Overview (desk.head)");
    EXPECT_EQ(ask.flow, NameFlow::kFork);
    // The panel id is copied out because ask refers into the open dialog, and answering the
    // question ends that dialog.
    const PanelId panel = ask.panel;
    press(DialogAnswer::kCommitName, "");  // an empty name takes the proposal
    EXPECT_TRUE(logged("[persist] creating 'PM Overview (desk.head)' (Fork)"));
    pump();
    const PanelRecord& record = host_->records().at(panel);
    EXPECT_EQ(record.owner, "desk.head");
    EXPECT_EQ(record.name, "PM Overview (desk.head)");
    ASSERT_TRUE(record.doc_id);
    EXPECT_EQ(host_->panel_status(panel), (PanelStatus{PanelStatus::Kind::kOwn, false, {}, {}, 1}));
    EXPECT_EQ(host_->workspace().open.size(), 1u);
    // The panel changes from pm's dashboard to the new one, and the workspace follows. Had the
    // copy been added beside d-3, two entries would stand for a single panel.
    EXPECT_EQ(host_->workspace().open[0].id, *record.doc_id);
    // The browser knows the listed ids first, then the new dashboard not listed yet.
    const auto known = host_->known_ids();
    ASSERT_EQ(known.size(), 5u);
    EXPECT_EQ(known.front(), "d-1");
    EXPECT_EQ(known.back(), *record.doc_id);
    // Open of a dashboard already on a panel loads nothing and points at it.
    EXPECT_EQ(host_->browser_request({BrowserRequest::Kind::kOpen, *record.doc_id}), std::pair(true, panel));
}

// A copy asked from the browser opens the dashboard first; its name prompt proposes the name with
// the user's id whoever owns it, as a copy of one's own dashboard or a fork of another's.
TEST_F(PersistHostTest, ACopyAfterAnOpenProposesTheNameWithTheUser) {
    // The cases differ in the owner: d-3 is pm's, so its copy is a fork, while d-1 is the user's
    // own and its copy is a "save as". Both proposals add the user's id to the name, so that the
    // copy doesn't collide with its original.
    const struct {
        const char* id;
        const char* proposed;
        NameFlow flow;
    } kCases[] = {{"d-3", "PM Overview (desk.head)", NameFlow::kFork}, {"d-1", "Risk (desk.head)", NameFlow::kSaveAs}};
    boot();
    host_->set_browser_open(true);
    pump();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.id);
        host_->browser_request({BrowserRequest::Kind::kMakeCopy, c.id});
        // The dashboard isn't open yet, so the request first loads and places it, and only then
        // can the name be asked for. One pump isn't counted on to bring both.
        pump();
        pump();
        ASSERT_TRUE(host_->open_dialog());
        const auto& ask = std::get<NamePrompt>(host_->open_dialog()->ask);
        EXPECT_EQ(ask.proposed, c.proposed);
        EXPECT_EQ(ask.flow, c.flow);
        // The prompt is cancelled so that the next round starts without a dialog. Left open, it
        // would be the one that the next round reads.
        press(DialogAnswer::kCancelFlow);
        pump();
    }
}

TEST_F(PersistHostTest, SaveWhileTheCreateIsInFlightSavesOnceTheCreateLandsAndQuitWaitsForIt) {
    boot();
    // A layout never stored, saved under a name.
    dp::DefinitionDoc doc = host_->arm().local_store()->find("d-2")->versions[0].doc;
    const PanelId scratch = stage_.place_dashboard({"Scratch", doc, {}}).panel;
    pump(true);
    ASSERT_TRUE(host_->scratch_records().contains(scratch));
    host_->ask_copy_name(scratch, "Scratch");
    pump();
    press(DialogAnswer::kCommitName, "Ideas");
    // The panel leaves the scratch records as soon as the create is sent, but its record has no
    // document id until the reply brings one. The rest of the test plays inside that gap.
    ASSERT_TRUE(host_->records().contains(scratch));
    EXPECT_FALSE(host_->records().at(scratch).doc_id) << "the create is in flight";
    EXPECT_FALSE(host_->menu_state(scratch, std::nullopt).saved);

    // Edited while the create flies, then Quit answered with "Save".
    stage_.panel(scratch).retitle_first_tab("Ideas, edited");
    ASSERT_TRUE(host_->quit(stage_.stage()));
    // The dialog is shown directly and not by a pump, because a pump would also land the create.
    // The Save answer has to arrive while there is still no id to save under.
    host_->show_next_dialog();
    press(DialogAnswer::kSaveVersion);
    EXPECT_FALSE(host_->finish_quit_flow()) << "the create is still in flight";
    for (PanelId gone : run_persist_pass(*host_, stage_)) stage_.close(gone);  // the create lands; the save is sent
    EXPECT_TRUE(logged("[persist] saving 'Ideas' as a new version (its create landed)"));
    // Two replies are needed in turn: the create's brings the id, which lets the waiting save go
    // out, and then the save's. The quit must hold through both, or the edit made in between would
    // be lost.
    EXPECT_FALSE(host_->finish_quit_flow()) << "the save is still in flight";
    for (PanelId gone : run_persist_pass(*host_, stage_)) stage_.close(gone);
    ASSERT_TRUE(host_->finish_quit_flow());
    dp::Store stored;
    ASSERT_TRUE(stored.load_file(host_->store_file()));
    const dp::StoredDoc& created = stored.docs.back();
    EXPECT_EQ(created.name, "Ideas");
    // Version 1 is the layout as it was when the name was given, and version 2 is the edit made
    // while the create was under way. More versions would mean that the save was sent more than
    // once.
    ASSERT_EQ(created.latest(), 2u);
    EXPECT_EQ(created.versions[1].doc.tabs()[0]->title, "Ideas, edited");
}

// The panel closed while its create flew: the dashboard exists all the same, so it is still
// counted among the created ones.
TEST_F(PersistHostTest, ACreateThatLandsAfterItsPanelClosedStillCountsTheDashboard) {
    boot();
    dp::DefinitionDoc doc = host_->arm().local_store()->find("d-2")->versions[0].doc;
    const PanelId scratch = stage_.place_dashboard({"Scratch", doc, {}}).panel;
    pump(true);
    host_->ask_copy_name(scratch, "Scratch");
    pump();
    press(DialogAnswer::kCommitName, "Ideas");
    (void)host_->take_created();
    // The panel goes after the create was sent and before its reply. The forced walk drops the
    // record now, so the reply finds no panel to apply to and has to be counted on its own.
    stage_.close(scratch);
    host_->reconcile_all(stage_.stage(), true);
    ASSERT_FALSE(host_->records().contains(scratch)) << "the walk let the closed panel's record go";
    pump();
    // The corpus ends at d-5, so the new dashboard gets d-6.
    EXPECT_TRUE(logged("[persist] created 'Ideas' (id d-6) at v1")) << testing::PrintToString(lines_);
    const auto created = host_->take_created();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].second, "Ideas");
}

// The dashboard is deleted while a copy of it is being created, and the delete lands first: the
// panel, left with a layout never stored, shows the copy once it lands and is saved as it.
TEST_F(PersistHostTest, ACopyThatLandsAfterItsSourceWasDeletedBecomesThePanelsDashboard) {
    boot();
    open({"d-1"});
    const PanelId risk = panel_of("d-1");
    host_->browser_request({BrowserRequest::Kind::kDelete, "d-1"});
    pump();
    press(DialogAnswer::kConfirmDelete);  // the delete flies first
    // The delete is under way and hasn't been answered, so the panel still counts as d-1 when the
    // copy is asked for. The dialog is again shown without a pump, which keeps both requests open
    // until the single pump that lands them in order.
    host_->ask_copy_name(risk, "Risk");
    host_->show_next_dialog();
    press(DialogAnswer::kCommitName, "Risk copy");
    pump();
    ASSERT_TRUE(logged("[persist] deleted d-1; any open copy is now unsaved work")) << testing::PrintToString(lines_);
    ASSERT_TRUE(logged("[persist] created 'Risk copy' (id d-6) at v1")) << testing::PrintToString(lines_);
    // The delete's reply first turned the panel into a scratch layout, and the create's reply then
    // has to find it there and make it a stored dashboard. A reply that looked only among the
    // records would leave the panel unsaved although d-6 exists.
    EXPECT_FALSE(host_->scratch_records().contains(risk));
    ASSERT_TRUE(host_->records().contains(risk));
    const PanelRecord& record = host_->records().at(risk);
    EXPECT_EQ(record.doc_id, std::optional<StoredDocId>("d-6"));
    EXPECT_EQ(record.name, "Risk copy");
    EXPECT_FALSE(record.dirty());
    ASSERT_EQ(host_->workspace().open.size(), 1u);
    EXPECT_EQ(host_->workspace().open[0].id, "d-6");
}

// A dashboard opened at a pinned version and saved under a new name follows the new dashboard's
// latest version: its caption shows no version the new one never had.
TEST_F(PersistHostTest, ACopyOfAPinnedVersionFollowsTheNewDashboardsLatest) {
    dp::DashboardUserState record;
    record.open = {{"d-1", dp::VersionRef::pin(1)}};
    write_workspace("desk.head", record);
    boot();
    const PanelId risk = panel_of("d-1");
    // The panel must really be pinned at the start, or the empty pin at the end would prove
    // nothing. The new dashboard has its own numbering from v1, so a pin taken from the old one
    // would have no meaning for it.
    ASSERT_EQ(host_->records().at(risk).pinned, std::optional<std::uint32_t>(1));
    host_->ask_copy_name(risk, "Risk");
    pump();
    press(DialogAnswer::kCommitName, "Risk copy");
    pump();
    const PanelRecord& copy = host_->records().at(risk);
    EXPECT_EQ(copy.name, "Risk copy");
    EXPECT_FALSE(copy.pinned);
}

TEST_F(PersistHostTest, ATakenNameCanReplaceTheExistingDashboardWhichThePanelThenShows) {
    boot();
    open({"d-3"});
    const PanelId panel = panel_of("d-3");
    // The foreign dashboard is saved under a name that the user's own "FX Desk" already has.
    // Replace then commits the panel's layout as that dashboard's next version, so v1 stays in its
    // history and v2 holds the new content.
    host_->ask_copy_name(panel, "PM Overview");
    pump();
    press(DialogAnswer::kCommitName, "fx desk");  // the same name as "FX Desk", case aside
    pump();
    ASSERT_TRUE(host_->open_dialog());
    const auto& taken = std::get<NameTaken>(host_->open_dialog()->ask);
    EXPECT_EQ(taken.existing_id, "d-2");
    EXPECT_EQ(host_->open_dialog()->prompt.title, "The name 'fx desk' is taken");
    press(DialogAnswer::kReplace);
    EXPECT_TRUE(logged("[persist] replacing 'fx desk' (existing d-2, base v1)"));
    pump();
    const PanelRecord& record = host_->records().at(panel);
    // After the replace the panel stands for d-2 and no longer for d-3. The owner must change with
    // it from pm to desk.head, otherwise the panel would still be treated as another user's and
    // the next save would ask for a name.
    EXPECT_EQ(record.doc_id, "d-2");
    EXPECT_EQ(record.version, 2u);
    EXPECT_FALSE(record.dirty());
    EXPECT_EQ(host_->panel_status(panel).kind, PanelStatus::Kind::kOwn);
    EXPECT_EQ(record.owner, "desk.head");
    EXPECT_EQ(record.owner_name, "") << "a fresh summary of the name and the user";
    // "PnL" is the title of the first tab in pm's dashboard, so finding it in version 2 of d-2
    // shows that the panel's own layout was written.
    EXPECT_EQ(host_->arm().local_store()->find("d-2")->versions[1].doc.tabs()[0]->title, "PnL");
    EXPECT_TRUE(host_->pending_jobs().empty()) << "the closed browser asks no listing";
}

// The panel closed while the name question stood: Replace has no layout of a panel to write.
TEST_F(PersistHostTest, ReplaceAfterThePanelClosedWritesNothing) {
    boot();
    open({"d-3"});
    const PanelId panel = panel_of("d-3");
    host_->ask_copy_name(panel, "PM Overview");
    pump();
    press(DialogAnswer::kCommitName, "fx desk");
    pump();
    ASSERT_TRUE(host_->open_dialog());
    ASSERT_TRUE(std::holds_alternative<NameTaken>(host_->open_dialog()->ask));
    // The question stays open while its panel goes, and the forced walk makes the host aware of
    // that before the answer. Replace then names a target but has nothing to put there, and an
    // empty layout must not be committed over a real dashboard.
    stage_.close(panel);
    host_->reconcile_all(stage_.stage(), true);
    press(DialogAnswer::kReplace);
    pump();
    EXPECT_TRUE(logged("[persist] 'fx desk' left while the question was open -- nothing is replaced"));
    EXPECT_FALSE(logged("[persist] replacing 'fx desk' (existing d-2, base v1)"));
    EXPECT_EQ(host_->arm().local_store()->find("d-2")->latest(), 1u) << "the existing dashboard keeps its versions";
    EXPECT_TRUE(host_->pending_jobs().empty());
}

// The answer to a save of a panel since closed no longer applies: it is dropped without a word,
// and the local store is not written for it (here a write would fail aloud).
TEST_F(PersistHostTest, ASaveAnswerForAClosedPanelIsDroppedSilently) {
    std::ofstream(folder()) << "in the way";
    boot();
    open({"d-1"});
    const PanelId panel = panel_of("d-1");
    stage_.panel(panel).retitle_first_tab("Edited");
    host_->reconcile_all(stage_.stage(), true);
    // The save is sent first and the panel closes afterwards, so an answer is on its way for a
    // record the second walk has already dropped.
    ASSERT_TRUE(host_->save_panel(panel));
    stage_.close(panel);
    host_->reconcile_all(stage_.stage(), true);
    const auto failed_writes = [&] {
        return std::count_if(lines_.begin(), lines_.end(),
                             [](const std::string& line) { return line.find("STORE WRITE FAILED") != std::string::npos; });
    };
    // The failures are counted before and after the reply, not expected to be zero, so a write
    // that failed earlier in the run doesn't disturb the check.
    const auto before = failed_writes();
    pump();
    EXPECT_TRUE(host_->pending_jobs().empty()) << "the save was answered";
    EXPECT_FALSE(logged("[persist] saved 'Risk' as v2"));
    EXPECT_EQ(failed_writes(), before);
}

TEST_F(PersistHostTest, RestoringAVersionCommitsItAgainAsTheNewest) {
    boot();
    open({"d-1"});
    stage_.panel(panel_of("d-1")).retitle_first_tab("v2 title");
    ASSERT_TRUE(host_->save_panel(panel_of("d-1")));
    pump();
    host_->set_browser_open(true);
    pump();
    // The request is made when the dashboard has two versions and asks for the first. Restoring is
    // a load of v1 followed by a commit on top of v2, which gives v3 and explains the two pumps
    // after the answer.
    host_->browser_request({BrowserRequest::Kind::kRestoreVersion, "d-1", 1});
    host_->show_next_dialog();
    press(DialogAnswer::kConfirmRestore);
    pump();
    pump();
    const dp::StoredDoc* stored = host_->arm().local_store()->find("d-1");
    ASSERT_EQ(stored->latest(), 3u);
    EXPECT_TRUE(logged(fmt::format("[persist] restoring '{}' v1 as v3", stored->name))) << "the old version, committed anew";
    EXPECT_TRUE(logged(fmt::format("[persist] restored '{}' v1 as v3 (a new version, history untouched)", stored->name)));
    // Version 3 equals version 1 in content, while version 2 with the edited title stays in
    // between. Nothing is cut from the history, so the restore itself can be undone in the same
    // way.
    EXPECT_EQ(stored->versions[2].doc, stored->versions[0].doc);
    // Further jobs may follow, but the first one waiting must not be another write. A second
    // commit would add a version nobody asked for.
    EXPECT_TRUE(host_->pending_jobs().empty() || !host_->pending_jobs().front().writes());
}

// The restore is based on the latest version the user saw when asking: a save that lands before
// the answer makes its commit conflict rather than quietly covering the newer version.
TEST_F(PersistHostTest, ARestoreOvertakenByASaveConflictsAndSaysSo) {
    boot();
    host_->set_browser_open(true);
    pump();
    // The question is formed now, while v1 is the newest version, and it keeps that number. The
    // save below makes v2 before the answer is given, so the commit goes out with base 1 and the
    // store refuses it.
    host_->browser_request({BrowserRequest::Kind::kRestoreVersion, "d-1", 1});
    open({"d-1"});
    stage_.panel(panel_of("d-1")).retitle_first_tab("v2 title");
    ASSERT_TRUE(host_->save_panel(panel_of("d-1")));
    pump();
    press(DialogAnswer::kConfirmRestore);
    pump();
    pump();
    const dp::StoredDoc* stored = host_->arm().local_store()->find("d-1");
    ASSERT_EQ(stored->latest(), 2u) << "the save stands; nothing was committed over it";
    // The announced number is the remembered base plus one, 1 + 1 = 2, though v2 exists by then.
    // The line shows that the host didn't quietly take the newer version as its base.
    EXPECT_TRUE(logged(fmt::format("[persist] restoring '{}' v1 as v2", stored->name)));
    EXPECT_TRUE(std::any_of(lines_.begin(), lines_.end(),
                            [](const std::string& line) { return line.starts_with("[persist] restore commit failed ("); }))
        << testing::PrintToString(lines_);
    host_->show_next_dialog();
    ASSERT_TRUE(host_->open_dialog());
    EXPECT_TRUE(std::get<WriteFailed>(host_->open_dialog()->ask).text.starts_with("Saving the restored version failed."));
    EXPECT_FALSE(host_->is_busy()) << "the failed save's notice only informs";
}

TEST_F(PersistHostTest, QuitWaitsForASaveInFlightThenSaysTheWorldIsPersisted) {
    boot();
    open({"d-1"});
    const PanelId panel = panel_of("d-1");
    stage_.panel(panel).retitle_first_tab("Exposure (net)");
    later(300);
    pump();
    ASSERT_TRUE(host_->save_panel(panel));
    ASSERT_TRUE(host_->quit(stage_.stage()));
    // The dialog is shown without a pump so that the save stays unanswered. Discard gives up
    // waiting changes, but it can't call back a save already sent, so the quit waits for that
    // reply before it writes the corpus and ends.
    host_->show_next_dialog();
    press(DialogAnswer::kDiscard);  // the save already sent keeps going
    EXPECT_FALSE(host_->finish_quit_flow());
    EXPECT_FALSE(logged("[persist] world persisted for desk.head"));
    run_persist_pass(*host_, stage_);
    ASSERT_TRUE(host_->finish_quit_flow());
    EXPECT_TRUE(logged("[persist] world persisted for desk.head"));
    dp::Store stored;
    ASSERT_TRUE(stored.load_file(host_->store_file()));
    EXPECT_EQ(stored.find("d-1")->latest(), 2u);
}

// A dragged divider is a personal matter until it is adopted. Adopting copies the positions into
// the document, which makes the dashboard dirty and needs a save before others can see it, so it
// is refused for a dashboard that someone else owns.
TEST_F(PersistHostTest, AdoptingDividersIsOwnerOnlyAndMakesTheDashboardDirty) {
    boot();
    open({"d-1", "d-3"});
    const PanelId own = panel_of("d-1"), foreign = panel_of("d-3");
    host_->adopt_dividers(own, "Risk");
    EXPECT_TRUE(logged("[persist] 'Risk' has no personal divider positions to adopt"));
    stage_.panel(own).drag_root_divider(0.4f);
    // The drag has to be taken in by a walk before it can be adopted, because the walk is what
    // carries the position from the panel into the user's view.
    later(300);
    pump();
    host_->adopt_dividers(own, "Risk");
    EXPECT_TRUE(logged("[persist] adopted your divider positions into 'Risk' -- save to publish them (the dashboard is now dirty)"));
    EXPECT_TRUE(host_->records().at(own).dirty());
    EXPECT_TRUE(host_->menu_state(own, std::nullopt).dirty);
    host_->adopt_dividers(foreign, "PM Overview");
    EXPECT_TRUE(logged("[persist] 'PM Overview' is Portfolio Manager's -- Adopt is owner-only; fork to make the layout yours"));
    EXPECT_TRUE(host_->revert(own));
    EXPECT_FALSE(host_->revert(foreign)) << "clean";
}

// One entry point serves four kinds of panel. An own dashboard is saved at once when it has
// changes and left alone when clean, a placeholder has nothing to save, and a foreign dashboard or
// a layout never stored leads to a prompt for a name.
TEST_F(PersistHostTest, TheSaveGateSavesOwnWorkAndAsksANameForEverythingElse) {
    dp::DashboardUserState record;
    record.open = {{"d-1", dp::VersionRef::latest()}, {"d-99", dp::VersionRef::latest()}};
    write_workspace("desk.head", record);
    boot();
    open({"d-3"});
    const PanelId own = panel_of("d-1"), foreign = panel_of("d-3"), tile = host_->placeholders().begin()->first;
    const PanelId scratch = stage_.place_dashboard({"Sketch", dp::DefinitionDoc{}, {}}).panel;
    host_->save_gate(own, "Risk");
    EXPECT_TRUE(logged("[persist] 'Risk' is clean -- nothing to save (the dirty gate)"));
    host_->save_gate(tile, "Unavailable");
    EXPECT_TRUE(logged("[persist] 'Unavailable' is a placeholder -- nothing to save"));
    stage_.panel(own).retitle_first_tab("Risk, edited");
    stage_.panel(foreign).retitle_first_tab("PnL, edited");
    // All three edits become known in one forced walk. The gate judges by the records, so without
    // the walk it would still call the own dashboard clean.
    pump(true);
    host_->save_gate(own, "Risk");
    EXPECT_TRUE(logged("[persist] saving 'Risk' as a new version"));
    host_->save_gate(foreign, "PM Overview");
    host_->save_gate(scratch, "Sketch");
    // Two prompts, not three, because the own dashboard went straight to a save. They stand in the
    // order they were asked for: the fork first, then the new layout.
    ASSERT_EQ(host_->dialogs().size(), 2u);
    const auto& fork = std::get<NamePrompt>(host_->dialogs()[0]);
    EXPECT_EQ(fork.proposed, "PM Overview (desk.head)");
    EXPECT_EQ(fork.flow, NameFlow::kFork);
    EXPECT_EQ(std::get<NamePrompt>(host_->dialogs()[1]).flow, NameFlow::kScratchCreate);

    EXPECT_EQ(host_->next_user(), "pm");
    ASSERT_TRUE(host_->switch_user(host_->next_user(), stage_.stage()));
}

TEST_F(PersistHostTest, AClockBefore1970IsClampedWithOneLine) {
    boot();
    // The wall clock is set to five seconds before 1970, which can't be expressed as an unsigned
    // count of milliseconds since then. The host keeps its last value and moves it on by 16 ms for
    // each pass, so three passes give start + 48 and time doesn't stand still.
    clock_.set_wall(std::chrono::system_clock::time_point(std::chrono::milliseconds(-5000)));
    const std::uint64_t start = host_->clock_ms();
    for (int pass = 0; pass < 3; ++pass) run_persist_pass(*host_, stage_);
    EXPECT_EQ(host_->clock_ms(), start + 48);
    EXPECT_EQ(std::count_if(lines_.begin(), lines_.end(),
                            [](const std::string& line) { return line.find("before 1970") != std::string::npos; }),
              1);
}

TEST_F(PersistHostTest, DeadlinesFollowBusyStateAndThePeriodDefault) {
    boot();
    const auto now = std::chrono::steady_clock::time_point(std::chrono::seconds(100));
    // An idle host names no deadline, so the caller may sleep. Once a listing is under way it
    // wants to be called again, and a period of zero is replaced by the default of 16.667 ms,
    // about one frame at 60 Hz.
    EXPECT_FALSE(host_->next_deadline(now, std::chrono::nanoseconds(0)));
    host_->request_browse_listing();
    EXPECT_EQ(host_->next_deadline(now, std::chrono::nanoseconds(0)), now + std::chrono::nanoseconds(16'667'000));
}

TEST_F(PersistHostTest, BrowserRequestsQueueTheirAsksAndRetryAskTheSameListingAgain) {
    boot();
    host_->set_browser_open(true);
    host_->set_browser_open(true);
    // Opening the browser twice must not ask for the same listing twice, as long as the first is
    // unanswered.
    EXPECT_EQ(host_->pending_jobs().size(), 1u) << "one listing in flight";
    pump();
    host_->browser_request({BrowserRequest::Kind::kVisitOwner, "d-1"});
    EXPECT_TRUE(logged("[persist] that dashboard is yours -- nothing to visit"));
    host_->browser_request({BrowserRequest::Kind::kVisitOwner, "d-3"});
    EXPECT_EQ(std::get<Visit>(host_->dialogs().back()).name, "Portfolio Manager");
    host_->browser_request({BrowserRequest::Kind::kRestoreVersion, "d-3", 1});
    const auto& restore = std::get<Restore>(host_->dialogs().back());
    EXPECT_EQ(restore.name, "PM Overview");
    EXPECT_EQ(restore.latest, 2u);
    // Two questions wait, the visit and the restore. The older one is shown first, so the answer
    // "view" belongs to the visit and leaves the request for pm to be collected.
    host_->show_next_dialog();
    press(DialogAnswer::kConfirmView);
    EXPECT_EQ(host_->take_visit_request(), std::pair(std::string("pm"), std::string("Portfolio Manager")));
}

TEST_F(PersistHostTest, PreviewsLoadOncePerKeyAndAFailedOneIsNotAskedAgain) {
    boot();
    host_->set_browser_open(true);
    pump();
    // Only preview jobs are counted, so other requests waiting at the same time, such as a
    // listing, don't change the result.
    const auto loads = [&] {
        return std::count_if(host_->pending_jobs().begin(), host_->pending_jobs().end(),
                             [](const PendingJob& job) { return std::holds_alternative<PendingJob::Preview>(job.purpose); });
    };
    host_->set_wanted_preview(std::pair{std::string("d-3"), dp::VersionRef::latest()});
    host_->set_wanted_preview(std::pair{std::string("d-3"), dp::VersionRef::latest()});
    EXPECT_EQ(loads(), 1);
    EXPECT_TRUE(host_->is_busy());
    pump();
    const auto built = host_->build_preview();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->placement.caption, "PM Overview");
    // The wish says "latest", but the key is built from the number the listing gave, here 2. A
    // later version therefore gets a key of its own and isn't taken for the preview already built.
    EXPECT_EQ(built->key_hash, (PreviewKey{"d-3", 2}.hash())) << "Latest is keyed by the listing's latest number";
    EXPECT_NE((PreviewKey{"d-3", 1}.hash()), (PreviewKey{"d-3", 2}.hash()));
    host_->set_wanted_preview(std::pair{std::string("d-3"), dp::VersionRef::latest()});
    EXPECT_EQ(loads(), 0) << "already built";

    // Version 9 does not exist: its failure is remembered; version 1 is another key.
    host_->set_wanted_preview(std::pair{std::string("d-3"), dp::VersionRef::pin(9)});
    pump();
    // The failure is remembered under its key, so asking for version 9 again starts no load.
    // Without that memory a highlight resting on the row would repeat a hopeless request again and
    // again.
    host_->set_wanted_preview(std::pair{std::string("d-3"), dp::VersionRef::pin(9)});
    EXPECT_EQ(loads(), 0);
    host_->set_wanted_preview(std::pair{std::string("d-3"), dp::VersionRef::pin(1)});
    EXPECT_EQ(loads(), 1);
    // The highlight moved on before the load landed: nothing is built for it.
    host_->set_wanted_preview(std::pair{std::string("d-1"), dp::VersionRef::latest()});
    pump();
    pump();
    host_->set_wanted_preview(std::nullopt);
    EXPECT_FALSE(host_->build_preview());
}

// Two previews land in one pass, the wanted one first: the later, unwanted one must not take the
// one build slot from it.
TEST_F(PersistHostTest, ALateUnwantedPreviewLeavesTheWantedOneToBuild) {
    boot();
    host_->set_browser_open(true);
    pump();
    host_->set_wanted_preview(std::pair{std::string("d-1"), dp::VersionRef::latest()});
    // The wish goes from d-1 to d-3 and back before either load has landed. The third call starts
    // no new load, since d-1 is still on its way, but it must make d-1 the wanted one again.
    host_->set_wanted_preview(std::pair{std::string("d-3"), dp::VersionRef::latest()});
    host_->set_wanted_preview(std::pair{std::string("d-1"), dp::VersionRef::latest()});  // loading already
    pump();
    const auto built = host_->build_preview();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->key_hash, (PreviewKey{"d-1", host_->arm().local_store()->find("d-1")->latest()}.hash()));
}

TEST_F(PersistHostTest, AnOpenTheUserAskedForFailsWithARetryNoticeAndNoPlaceholder) {
    boot();
    open({"d-99"});
    EXPECT_TRUE(logged("[persist] open failed for d-99 (NotFound)"));
    EXPECT_TRUE(host_->placeholders().empty());
    ASSERT_TRUE(host_->open_dialog());
    EXPECT_EQ(host_->open_dialog()->prompt.title, "Could not open 'd-99'");
    EXPECT_EQ(host_->open_dialog()->prompt.message,
              "This dashboard or version could not be found.\nYour open dashboards are kept.\nUse Retry to request this "
              "dashboard again.");
    // Retry has to ask for the same dashboard again as an open, so the job is checked by its kind
    // and its id. It is looked at before any pump, because the next one would answer it.
    press(DialogAnswer::kRetry);
    ASSERT_EQ(host_->pending_jobs().size(), 1u);
    const auto* again = std::get_if<PendingJob::Open>(&host_->pending_jobs().front().purpose);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, "d-99");
}

// The shown history is replaced when a new one arrives, not when it is asked for. A failed request
// for d-99 therefore leaves the list of d-3 on screen and adds only a line.
TEST_F(PersistHostTest, AHistoryReplacesTheShownOneAndAFailedFetchKeepsIt) {
    boot();
    host_->browser_request({BrowserRequest::Kind::kHistory, "d-3"});
    pump();
    ASSERT_TRUE(host_->history());
    EXPECT_EQ(host_->history()->first, "d-3");
    EXPECT_EQ(host_->history()->second.size(), 2u);
    host_->browser_request({BrowserRequest::Kind::kHistory, "d-99"});
    pump();
    EXPECT_TRUE(logged("[persist] history fetch failed (NotFound)"));
    ASSERT_TRUE(host_->history());
    EXPECT_EQ(host_->history()->first, "d-3");
}

// The version list names the latest version when the listing has no row for the dashboard yet;
// with neither the ask would have to promise a version it cannot know, so none is queued.
TEST_F(PersistHostTest, ARestoreWithoutAListingRowTakesTheLatestFromTheVersionList) {
    boot();
    // The browser hasn't been opened, so no listing row exists. This has to hold for the test to
    // say anything about the second source of the latest version.
    ASSERT_TRUE(host_->listing_rows().empty());
    host_->browser_request({BrowserRequest::Kind::kRestoreVersion, "d-3", 1});
    EXPECT_TRUE(host_->dialogs().empty());
    EXPECT_TRUE(logged("[persist] no listing row for d-3 -- refresh the browser"));
    host_->browser_request({BrowserRequest::Kind::kHistory, "d-3"});
    pump();
    host_->browser_request({BrowserRequest::Kind::kRestoreVersion, "d-3", 1});
    ASSERT_EQ(host_->dialogs().size(), 1u);
    EXPECT_EQ(std::get<Restore>(host_->dialogs().back()).latest, 2u);
    host_->show_next_dialog();
    ASSERT_TRUE(host_->open_dialog());
    // The version list gives 2 as the latest, so the message can promise 2 + 1 = v3 as the new
    // number.
    EXPECT_EQ(host_->open_dialog()->prompt.message, "v1 is committed again as the new v3 --\nhistory is never rewritten.");
}

// A first run opens what its listing names; the browser's rows wait for the browser's own listing.
TEST_F(PersistHostTest, AFirstRunListingOpensItsDashboardsWithoutStandingAsTheBrowseListing) {
    boot();
    // The first-run listing uses the same kind of request as the browser's. Its reply must be told
    // apart by its purpose: it opens the four dashboards it names but leaves the browser's rows
    // empty.
    ASSERT_TRUE(host_->open_readable_on_first_run());
    pump();
    pump();
    EXPECT_TRUE(logged("[persist] first run for desk.head: opening 4 readable dashboards")) << testing::PrintToString(lines_);
    EXPECT_EQ(host_->records().size(), 4u);
    EXPECT_TRUE(host_->listing_rows().empty());
    EXPECT_FALSE(logged("[persist] browse listing: 4 readable dashboard(s)"));
    host_->docked_browser_panel();
    // One line stands at the top and two follow for each of the four dashboards, which makes nine.
    EXPECT_EQ(stage_.text_placements.back().lines.size(), 1u + 2 * 4) << "the docked browser lists what the run opened";
    host_->set_browser_open(true);
    pump();
    EXPECT_TRUE(logged("[persist] browse listing: 4 readable dashboard(s)"));
    EXPECT_EQ(host_->listing_rows().size(), 4u);
}

TEST_F(PersistHostTest, BrowserRowsAreRebuiltOnlyWhenWhatTheyShowChanged) {
    boot();
    open({"d-1"});
    host_->set_browser_open(true);
    pump();
    // The row is found by its id, because the order of the rows isn't what this test is about. The
    // result refers into the list passed in, so it is good only until rows is assigned again.
    const auto row_of = [](const std::vector<BrowserRow>& rows, std::string_view id) -> const BrowserRow& {
        const auto at = std::find_if(rows.begin(), rows.end(), [&](const BrowserRow& row) { return row.id == id; });
        EXPECT_NE(at, rows.end()) << id;
        return *at;
    };
    auto rows = host_->take_browser_rows(nullptr);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), host_->listing_rows().size());
    EXPECT_TRUE(row_of(*rows, "d-1").open);
    EXPECT_FALSE(row_of(*rows, "d-3").open);
    EXPECT_TRUE(std::holds_alternative<dashboard_browser::Loading>(row_of(*rows, "d-3").preview));
    // Taking the rows also marks them as taken. The second call returns nothing, which spares the
    // caller a rebuild of the table on frames where nothing has changed.
    EXPECT_FALSE(host_->take_browser_rows(nullptr)) << "nothing changed since";

    host_->browser_request({BrowserRequest::Kind::kOpen, "d-2"});
    pump();
    pump();
    rows = host_->take_browser_rows(nullptr);
    ASSERT_TRUE(rows) << "a dashboard that opened changes its row's mark";
    EXPECT_TRUE(row_of(*rows, "d-2").open);

    host_->set_wanted_preview(std::pair{std::string("d-3"), dp::VersionRef::latest()});
    pump();
    rows = host_->take_browser_rows(nullptr);
    ASSERT_TRUE(rows);
    // A preview passes through three forms, and each step must bring new rows: loading, then its
    // shape once the document is there, then ready with the key of the built picture. A step that
    // failed to mark the rows as changed would leave the old form on screen.
    EXPECT_TRUE(std::holds_alternative<PreviewShape>(row_of(*rows, "d-3").preview)) << "loaded, not yet built";
    ASSERT_TRUE(host_->build_preview());
    rows = host_->take_browser_rows(nullptr);
    ASSERT_TRUE(rows);
    ASSERT_TRUE(std::holds_alternative<PreviewReady>(row_of(*rows, "d-3").preview));
    EXPECT_EQ(std::get<PreviewReady>(row_of(*rows, "d-3").preview).key, (PreviewKey{"d-3", 2}.hash()));

    host_->set_wanted_preview(std::pair{std::string("d-3"), dp::VersionRef::pin(9)});
    pump();
    rows = host_->take_browser_rows(nullptr);
    ASSERT_TRUE(rows);
    EXPECT_TRUE(std::holds_alternative<dashboard_browser::Unavailable>(row_of(*rows, "d-3").preview));
    EXPECT_EQ(row_of(*rows, "d-3").latest_version, 2u) << "the row still names the latest version";
}

// A live arm whose sign-in names the user only later; its replies may land in the reverse of the
// order they were asked in, as a backend's may.
class LateSignIn final : public StoreArm {
public:
    StoreArmKind kind() const override { return StoreArmKind::kLive; }
    // Empty until the test names the user, which is how the host sees a sign-in that hasn't
    // finished.
    std::optional<std::string> user_id() const override { return user; }
    dp::JobId list() override { return store.list(); }
    dp::JobId load(std::string_view id, dp::VersionRef version) override { return store.load(id, version); }
    dp::JobId history(std::string_view id) override { return store.history(id); }
    dp::JobId create(std::string_view name, std::string_view text, dp::DefinitionDoc doc) override {
        return store.create(name, text, std::move(doc));
    }
    dp::JobId save(std::string_view id, std::uint32_t base, dp::DefinitionDoc doc) override {
        return store.save(id, base, std::move(doc));
    }
    dp::JobId rename(std::string_view id, std::string_view name) override { return store.rename(id, name); }
    dp::JobId describe(std::string_view id, std::string_view text) override { return store.set_description(id, text); }
    dp::JobId set_visibility(std::string_view id, dp::Visibility v) override { return store.set_visibility(id, v); }
    dp::JobId delete_doc(std::string_view id) override { return store.delete_doc(id); }
    void pump(std::uint64_t now_ms) override { store.pump(now_ms); }
    std::vector<dp::StoreReply> take_replies() override {
        std::vector<dp::StoreReply> replies = store.take_replies();
        // Turning the batch round makes replies that land together come in the opposite order, so
        // code that relies on the order of the answers instead of the order of the requests fails.
        if (reversed) std::reverse(replies.begin(), replies.end());
        return replies;
    }
    // A live arm has no local corpus. The host has to cope with the null pointer and treat writing
    // the store as done, without making a file.
    const dp::Store* local_store() const override { return nullptr; }
    bool switch_user(std::string_view) override { return false; }

    dp::MockStore store = dp::seed_corpus();
    std::optional<std::string> user;
    bool reversed = false;
};

TEST_F(PersistHostTest, TheLiveArmRestoresOnceTheSignInNamesTheUser) {
    dp::DashboardUserState record;
    record.open = {{"d-1", dp::VersionRef::latest()}};
    write_workspace("desk.head", record);
    auto arm = std::make_unique<LateSignIn>();
    // The arm is handed over to the host, but moving a unique_ptr leaves the object where it is.
    // This reference stays good for as long as the host holds the arm and lets the test finish the
    // sign-in later.
    LateSignIn& live = *arm;
    PersistServices services;
    services.clock = &clock_;
    services.say = said();
    services.stage = &stage_;
    host_ = std::make_unique<PersistHost>(std::move(arm), folder(), folder() / "unused-live-store.json",
                                          std::move(services), false);
    pump();
    host_->note_theme("Dark");
    EXPECT_EQ(host_->current_user(), "\u2014");
    EXPECT_TRUE(host_->pending_jobs().empty()) << "nothing is asked before the sign-in";
    EXPECT_EQ(host_->window_title(0, std::nullopt), "dashboard \u2014 \u2014");
    // Quitting before the sign-in finished has nothing to write and must not fail on it.
    ASSERT_TRUE(host_->quit(stage_.stage()));
    EXPECT_TRUE(host_->finish_quit_flow());
    EXPECT_TRUE(logged("[persist] world persisted for \u2014"));
    live.user = "desk.head";
    // Several pumps follow, since the record is read first and its dashboards are loaded after
    // that. They also show that the sign-in is noticed once: the line must appear a single time
    // although the user's name is there on each later pump.
    pump();
    pump();
    pump();
    EXPECT_EQ(std::count(lines_.begin(), lines_.end(), "[persist] signed in as desk.head: restoring the workspace"), 1);
    EXPECT_EQ(host_->records().size(), 1u);
    EXPECT_TRUE(host_->write_store()) << "the live arm keeps no local store";
    ASSERT_TRUE(host_->quit(stage_.stage()));
    EXPECT_TRUE(host_->finish_quit_flow());
    // The path was given to the host, yet no file may appear there after two quits, because with
    // this arm the dashboards live in the service.
    EXPECT_FALSE(std::filesystem::exists(folder() / "unused-live-store.json"));
}

TEST_F(PersistHostTest, TheRingKeepsTheAskedOrderWhateverOrderTheLoadsLandIn) {
    const std::vector<std::string> cases[] = {{}, {"d-3", "d-1", "d-2"}};  // a first run; a record
    for (const std::vector<std::string>& open : cases) {
        SCOPED_TRACE(open.empty() ? "first run" : "record");
        host_.reset();  // its record writer is done before the record is written here
        stage_.clear();
        if (!open.empty()) {
            dp::DashboardUserState record;
            for (const std::string& id : open) record.open.push_back({id, dp::VersionRef::latest()});
            write_workspace("desk.head", record);
        }
        PersistServices services;
        services.clock = &clock_;
        services.say = said();
        services.stage = &stage_;
        auto arm = std::make_unique<LateSignIn>();
        arm->user = "desk.head";
        arm->reversed = true;
        host_ = std::make_unique<PersistHost>(std::move(arm), folder(), folder() / "unused-live-store.json",
                                              std::move(services), false);
        // Eight pumps are more than the listing and the loads need, so the order is judged when
        // all panels are in place.
        for (int step = 0; step < 8; ++step) pump();
        std::vector<std::string> shown;
        for (StagePanel* panel : stage_.stage().main.panels) shown.push_back(*host_->records().at(panel->id()).doc_id);
        // Without a record the order is that of the listing, and d-4 is missing because desk.head
        // may not read it. With a record its own order counts, here d-3, d-1, d-2, even though the
        // replies arrive turned round.
        const std::vector<std::string> readable{"d-1", "d-2", "d-3", "d-5"};
        EXPECT_EQ(shown, open.empty() ? readable : open);
    }
}

// A store of hundreds of dashboards, each a millisecond to build: a pump places a few and the
// rest join over the following pumps, in the order they were asked for, so the first frame does
// not wait for them all; a save asked meanwhile is answered after the loads asked before it.
TEST_F(PersistHostTest, ManyDashboardsJoinTheRingOverPumpsInTheAskedOrder) {
    constexpr std::size_t kDashboards = 200;
    dp::MockStore corpus = dp::seed_corpus();
    corpus.store().pad_to(kDashboards);
    PersistServices services;
    services.clock = &clock_;
    services.say = said();
    services.stage = &stage_;
    // Each placement costs a millisecond, so a pump that placed all of them would take well over
    // 100 ms. That is enough to use up the time a pump has for placing and to spread the work.
    stage_.place_cost = std::chrono::milliseconds(1);
    host_ = PersistHost::open_replay(data_.path() / "replay", std::nullopt,
                                     std::make_unique<MockArm>(StoreArmKind::kReplay, std::move(corpus)), std::move(services));
    const std::size_t asked = host_->workspace().open.size();
    // Not all 200 are readable for the user, so the number really asked for is taken from the
    // workspace. It must still be large, or one pump could place everything within its share.
    ASSERT_GT(asked, 100u);
    std::vector<std::size_t> placed_after;
    // The loop ends when everything is placed, and the limit of 400 keeps a host that stopped
    // placing from hanging the test. placed_after holds running totals, so the difference between
    // neighbours is what one pump placed.
    for (int step = 0; step < 400 && stage_.builds.size() < asked; ++step) {
        pump();
        placed_after.push_back(stage_.builds.size());
    }
    ASSERT_EQ(stage_.builds.size(), asked) << "not every dashboard reached the ring";
    // The pump that placed the first ones left most of them for later pumps, and none placed
    // fewer than its share while some were waiting.
    const auto first = std::find_if(placed_after.begin(), placed_after.end(), [](std::size_t n) { return n > 0; });
    ASSERT_NE(first, placed_after.end());
    EXPECT_LT(*first, asked / 2) << "one pump placed them all";
    // From the second filling pump on, each must place at least kPlacedEachPump panels or all that
    // are left, whichever is less. If three were left, for example, and the share were larger,
    // three would be enough. This keeps the filling moving even when the time for a pump is short.
    for (auto at = first + 1; at != placed_after.end(); ++at)
        EXPECT_GE(*at - *(at - 1), std::min(PersistHost::kPlacedEachPump, asked - *(at - 1))) << "at pump " << (at - placed_after.begin());
    std::vector<std::string> shown, wanted;
    for (StagePanel* panel : stage_.stage().main.panels) shown.push_back(*host_->records().at(panel->id()).doc_id);
    for (const dp::OpenRef& ref : host_->workspace().open) wanted.push_back(ref.id);
    EXPECT_EQ(shown, wanted);
}

// The placements' share follows the turn the ring fills at, not the dashboards already on it: a
// ring of thousands turning at 60 frames a second still places within a few milliseconds a pump.
TEST(PlacingBudget, IsAShareOfTheTurnWithinItsBounds) {
    using std::chrono::microseconds, std::chrono::milliseconds;
    // The cases show the budget as a quarter of the turn between two bounds: 40 ms gives 10,000 µs
    // and 400 ms gives 100,000 µs. A turn of 16 ms would give 4 ms, where the lower bound takes
    // over, and 5,000 ms would give 1,250 ms, which the upper bound cuts.
    constexpr std::pair<std::optional<milliseconds>, microseconds> kCases[] = {
        {std::nullopt, PersistHost::kPlacingBudget},      // the first pump of a filling
        {milliseconds(16), PersistHost::kPlacingBudget},  // a 60 Hz turn: the floor
        {milliseconds(40), microseconds(10000)},
        {milliseconds(400), microseconds(100000)},
        {milliseconds(5000), PersistHost::kPlacingBudgetMost},  // a stall never buys a stall
    };
    for (const auto& [turn, budget] : kCases) {
        SCOPED_TRACE(testing::Message() << "turn " << (turn ? turn->count() : -1) << " ms");
        EXPECT_EQ(PersistHost::placing_budget(turn ? std::optional<std::chrono::steady_clock::duration>(*turn)
                                                   : std::nullopt),
                  budget);
    }
}

TEST_F(PersistHostTest, AReplayOpensTheFirstCountOfItsDashboards) {
    // Four of the five are readable by the desk head: the pm's private dashboard is never put on
    // the ring, where it could only stand as a "PermissionDenied" placeholder.
    constexpr std::pair<std::optional<std::size_t>, std::size_t> kCases[] = {
        {std::nullopt, 4}, {0, 1}, {3, 3}, {9, 4},
    };
    // A count of 0 still opens one dashboard, 3 opens three, and 9 stops at the four that are
    // readable. No count at all means all four, so zero and "none" are different wishes.
    for (const auto& [count, opened] : kCases) {
        SCOPED_TRACE(testing::Message() << "count " << (count ? std::to_string(*count) : "none"));
        lines_.clear();
        PersistServices services;
        services.clock = &clock_;
        services.say = said();
        services.stage = &stage_;
        auto arm = std::make_unique<MockArm>(StoreArmKind::kReplay, dp::seed_corpus());
        const auto replay = data_.path() / "replay";
        host_ = PersistHost::open_replay(replay, count, std::move(arm), std::move(services));
        ASSERT_EQ(host_->workspace().open.size(), opened);
        EXPECT_EQ(host_->workspace().open[0].id, "d-1");
        for (const dp::OpenRef& ref : host_->workspace().open) EXPECT_NE(ref.id, "d-4");
        // Records go into a "replay-state" folder beneath the replayed data, so a replay doesn't
        // touch the user's ordinary workspace.
        EXPECT_EQ(host_->workspace_path(), replay / "replay-state" / "desk.head" / "workspace.json");
        EXPECT_EQ(lines_.front(), fmt::format("[persist] replay: {} dashboard(s) from {} open on the ring as desk.head; "
                                              "saves and records under {}",
                                              opened, replay.string(), (replay / "replay-state").string()));
        // A replay stands for the production service, where the user is whoever signed in. The
        // switch is therefore refused outright, and no flow is begun.
        EXPECT_FALSE(host_->switch_user("pm", stage_.stage()));
        EXPECT_TRUE(logged("[persist] no user switcher against the production service"));
    }
}

TEST_F(PersistHostTest, ACaptureRunOpensEveryReadableDashboardUnderTheCaptureFolder) {
    PersistServices services;
    services.clock = &clock_;
    services.say = said();
    services.stage = &stage_;
    auto arm = std::make_unique<LateSignIn>();
    arm->user = "desk.head";
    const auto state = data_.path() / "capture" / "capture-state";
    host_ = std::make_unique<PersistHost>(std::move(arm), folder(), folder() / "x.json", std::move(services), false);
    // The capture folder is set after the host is built but before the first pump. The order
    // matters: the first pump acts on the sign-in and would otherwise look for the record in the
    // ordinary folder.
    host_->set_capture_run(state, state / "unused-live-store.json");
    pump();
    pump();
    pump();
    EXPECT_TRUE(logged("[persist] capture run for desk.head: opening all 4 readable dashboards"));
    EXPECT_EQ(host_->records().size(), 4u);
    EXPECT_EQ(host_->workspace_path(), state / "desk.head" / "workspace.json");
    // The clock moves on far enough for the record to be due, the forced walk takes in the four
    // panels, and the wait lets the background write finish. Only then do the two checks on the
    // files mean anything.
    later(1500);
    pump(true);
    host_->wait_for_writer();
    EXPECT_TRUE(std::filesystem::exists(state / "desk.head" / "workspace.json"));
    // The ordinary folder must stay without a record. A capture that wrote there would replace the
    // user's own list of open dashboards with everything that is readable.
    EXPECT_FALSE(std::filesystem::exists(folder() / "desk.head" / "workspace.json"));
}

}  // namespace
}  // namespace velmar::velmar_client
