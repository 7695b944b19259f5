// The feeds pane's offers of the open dashboards' views: a refresh after a document changed reads
// that document again and no other, however many dashboards are open.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/slots/store_arm.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "app/velmar_client/tests/persist_host_fixture.hpp"
#include "base/json/value.hpp"
#include "feeds/wire/wire_model.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {
namespace {

namespace dp = dashboard_persist;

// A dashboard of one data-view tab that computes its own view.
dp::DefinitionDoc one_view_doc(std::string tab_title) {
    dp::DefinitionDoc doc;
    // The tab's id "t-1" is also the key of its config entry below. add_tab keeps the same pairing
    // with "t-2", so a panel's two tabs never share a config.
    doc.root = dp::Node{dp::Panel{{dp::TabDef{std::move(tab_title), std::string(DvTab::kDataViewType), "t-1", {}}}, {}}};
    doc.config.emplace("t-1", *json::parse(testing_dvtab::positions_config()));
    return doc;
}

// Open dashboards by panel id, stamped as a host stamps them, with the log of what it touched.
class DocumentsHost final : public PersistHostPort {
public:
    WorkspaceLook workspace_look() const override { return {}; }
    void record_look(std::string_view, std::string_view, std::string_view) override {}
    void record_theme(std::string_view) override {}
    std::pair<std::string, std::string> principal() const override { return {"mock", "mock"}; }
    std::optional<std::chrono::steady_clock::time_point> next_deadline(std::chrono::steady_clock::time_point,
                                                                       std::chrono::nanoseconds) const override {
        return std::nullopt;
    }
    void request_quit() override {}
    std::map<std::uint64_t, std::string> open_doc_ids() const override { return {}; }
    std::vector<std::string> known_ids() const override { return {}; }
    // The revision is the same counter as stamp_now, so opening, editing and closing a dashboard
    // all move it.
    std::optional<std::uint64_t> document_revision() const override { return stamp_; }
    // The map iterates by ascending panel id, which gives the sorted order. The pointers lead into
    // open_ and stay good until that panel is closed, since map nodes do not move when others come
    // and go.
    std::vector<std::pair<std::uint64_t, const dp::DefinitionDoc*>> sorted_records() const override {
        std::vector<std::pair<std::uint64_t, const dp::DefinitionDoc*>> records;
        for (const auto& [panel, open] : open_) records.emplace_back(panel, &open.doc);
        return records;
    }
    // Zero means not open. It cannot be mistaken for a real stamp, because touch counts up before
    // it stamps and so starts at 1.
    std::uint64_t document_stamp(std::uint64_t panel) const override {
        const auto at = open_.find(panel);
        return at == open_.end() ? 0 : at->second.stamp;
    }
    std::uint64_t stamp_now() const override { return stamp_; }
    // Strictly later stamps count, so asking with the current stamp gives an empty list. With
    // panel 200 retitled at stamp 401, then 10 at 402 and 390 at 403, touched_since(401) gives 10
    // and 390. A closed panel is listed too.
    std::optional<std::vector<std::uint64_t>> touched_since(std::uint64_t since) const override {
        std::vector<std::uint64_t> touched;
        for (const auto& [stamp, panel] : log_)
            if (stamp > since) touched.push_back(panel);
        return touched;
    }
    std::optional<ShownDocument> shown_document(std::uint64_t panel) const override {
        const auto at = open_.find(panel);
        if (at == open_.end()) return std::nullopt;
        return ShownDocument{&at->second.doc, at->second.title};
    }

    void open(std::uint64_t panel, std::string title, std::string tab_title) {
        // The zero stamp is a placeholder that touch replaces at once. Opening a panel id again
        // overwrites its record.
        open_[panel] = {one_view_doc(std::move(tab_title)), std::move(title), 0};
        touch(panel);
    }
    void retitle_tab(std::uint64_t panel, std::string tab_title) {
        // The panel must be open: at() throws for an unknown id. The title changes in place, so
        // the number of views stays the same.
        open_.at(panel).doc.root->panel()->tabs.front().title = std::move(tab_title);
        touch(panel);
    }
    void add_tab(std::uint64_t panel, std::string tab_title) {
        dp::DefinitionDoc& doc = open_.at(panel).doc;
        doc.root->panel()->tabs.push_back(dp::TabDef{std::move(tab_title), std::string(DvTab::kDataViewType), "t-2", {}});
        doc.config.emplace("t-2", *json::parse(testing_dvtab::positions_config()));
        touch(panel);
    }
    void close(std::uint64_t panel) {
        open_.erase(panel);
        // The record is already gone, so touch leaves just a log entry. That entry is how a close
        // shows: touched_since names the panel while document_stamp answers 0 and shown_document
        // none.
        touch(panel);
    }

private:
    struct Open {
        dp::DefinitionDoc doc;
        std::string title;
        std::uint64_t stamp = 0;
    };
    void touch(std::uint64_t panel) {
        // A panel keeps at most one log entry, its latest, so touched_since never names it twice.
        // Panel 5 opens at stamp 5; when add_tab touches it at stamp 404 the entry for 5 goes and
        // the one for 404 stands.
        std::erase_if(log_, [&](const auto& entry) { return entry.second == panel; });
        log_.emplace(++stamp_, panel);
        if (const auto at = open_.find(panel); at != open_.end()) at->second.stamp = stamp_;
    }
    std::map<std::uint64_t, Open> open_;
    std::map<std::uint64_t, std::uint64_t> log_;  // stamp to panel
    std::uint64_t stamp_ = 0;
};

// The documents the refreshes read, from the perf registry's count.
std::uint64_t documents_read() {
    // The counts are taken, not just read, so a call answers for the time since the previous one.
    // Each expectation below therefore covers the refresh right before it, and a skipped call
    // would add its reads to the next.
    std::uint64_t read = 0;
    for (const ui_shell::PerfCount& count : ui_shell::perf_take_counts())
        if (count.name == "wire.views.read") read += count.total;
    return read;
}

// Names come out in the order of the offers, so the tests can check positions as well as content.
// The wire slot must exist, since its pointer is followed unchecked.
std::vector<std::string> offered(const App& app) {
    std::vector<std::string> names;
    for (const wire::ViewOffer& offer : slot_feeds(*wire_of(app))->views)
        names.push_back(offer.dashboard + " / " + offer.title);
    return names;
}

TEST(WireViews, ARefreshReadsOnlyTheDocumentsThatMoved) {
    App app{platform::Waker{}, nullptr, nullptr};
    auto documents = std::make_unique<DocumentsHost>();
    // Taken before the pointer is moved into the app. The move hands over ownership without moving
    // the object, so the reference stays good while the app holds the host.
    DocumentsHost& host = *documents;
    app.persist_host = std::move(documents);
    constexpr std::uint64_t kOpen = 400;
    // Panels count from 1 and have one view each, so panel n has its offer at index n - 1.
    for (std::uint64_t panel = 1; panel <= kOpen; ++panel) host.open(panel, "Desk " + std::to_string(panel), "Positions");
    AppWirePorts ports(app);
    // Recording is switched on and the counts taken once unread, so nothing counted earlier enters
    // the first expectation.
    ui_shell::perf_set_recording(true);
    (void)ui_shell::perf_take_counts();

    ports.refresh_views();
    EXPECT_EQ(documents_read(), kOpen) << "the first refresh reads every open document";
    ASSERT_EQ(offered(app).size(), kOpen);

    // Views changed in place take their own offers' places; the pane is told.
    const std::uint64_t told = slot_feeds(*wire_of(app))->inputs_gen;
    host.retitle_tab(200, "Exposure");
    ports.refresh_views();
    EXPECT_EQ(documents_read(), 1u) << "one document changed among " << kOpen;
    EXPECT_EQ(offered(app)[199], "Desk 200 / Exposure");
    EXPECT_GT(slot_feeds(*wire_of(app))->inputs_gen, told);
    // Two edits before a single refresh: both must be picked up together, which takes a list of
    // touched panels and not just the latest one.
    host.retitle_tab(10, "Limits");
    host.retitle_tab(390, "Greeks");
    ports.refresh_views();
    EXPECT_EQ(documents_read(), 2u);
    std::vector<std::string> names = offered(app);
    ASSERT_EQ(names.size(), kOpen);
    EXPECT_EQ(names[8], "Desk 9 / Positions");
    EXPECT_EQ(names[9], "Desk 10 / Limits");
    EXPECT_EQ(names[199], "Desk 200 / Exposure");
    EXPECT_EQ(names[389], "Desk 390 / Greeks");
    // The neighbours at 8 and 390 show that the edits did not shift or overwrite the offers beside
    // them.
    EXPECT_EQ(names[390], "Desk 391 / Positions");

    // A dashboard that gains a view moves the offers after it.
    host.add_tab(5, "Orders");
    ports.refresh_views();
    EXPECT_EQ(documents_read(), 1u);
    names = offered(app);
    ASSERT_EQ(names.size(), kOpen + 1);
    // Panel 5 now fills indices 4 and 5, so a later panel n moves from n - 1 to n: Desk 390 goes
    // from 389 to 390.
    EXPECT_EQ(names[5], "Desk 5 / Orders");
    EXPECT_EQ(names[6], "Desk 6 / Positions");
    // The position counts from 0 within the dashboard, so its second view has 1.
    EXPECT_EQ(slot_feeds(*wire_of(app))->views[5].position, 1u);
    EXPECT_EQ(names[390], "Desk 390 / Greeks");

    ports.refresh_views();
    EXPECT_EQ(documents_read(), 0u) << "nothing moved";

    // The ring fills: the new dashboards' views follow the others'.
    host.open(kOpen + 1, "Desk new", "Fills");
    ports.refresh_views();
    EXPECT_EQ(documents_read(), 1u);
    // 400 first views, the one added to panel 5 and the new dashboard's make 402.
    ASSERT_EQ(offered(app).size(), kOpen + 2);
    EXPECT_EQ(offered(app).back(), "Desk new / Fills");

    // A dashboard that closes takes its view out of the offers without a read.
    host.close(3);
    ports.refresh_views();
    EXPECT_EQ(documents_read(), 0u);
    const std::vector<std::string> after = offered(app);
    // Panel 3 had one view, so 402 offers become 401, and index 2 passes from Desk 3 to Desk 4.
    ASSERT_EQ(after.size(), kOpen + 1);
    EXPECT_EQ(std::count(after.begin(), after.end(), "Desk 3 / Positions"), 0);
    EXPECT_EQ(after[2], "Desk 4 / Positions") << "the others keep their panel order";
    ui_shell::perf_set_recording(false);
}

// The same over the persistence host itself: saving one dashboard among many moves that
// dashboard's stamp alone, so the feeds read it again and no other, and keep what it saved.
class WireViewsOverTheHost : public PersistHostTest {};

TEST_F(WireViewsOverTheHost, ASaveRereadsOnlyTheSavedDocument) {
    boot();
    // The cast is unchecked and relies on the fixture having booted the host on the mock arm.
    auto& store = static_cast<MockArm&>(host_->arm()).mock();
    constexpr std::size_t kOpen = 400;
    for (std::size_t desk = 1; desk <= kOpen; ++desk)
        store.create("Desk " + std::to_string(desk), "", one_view_doc("Positions"));
    // Used in place of host_ from here on, because host_ is moved into the app below and is empty
    // afterwards. The host object itself stays where it is.
    PersistHost& host = *host_;
    // One turn of the host: time advances, the persistence pass runs, the panels it reports gone
    // leave the stage, and the stage is then reconciled without them.
    const auto pump = [&](bool force = false) {
        later(300);
        for (PanelId gone : run_persist_pass(host, stage_)) stage_.close(gone);
        host.reconcile_all(stage_.stage(), force);
        host.show_next_dialog();
    };
    pump();
    // The name filter leaves out any document of the store that this test did not create.
    for (const dp::StoredDoc& doc : store.store().docs)
        if (doc.name.starts_with("Desk ")) host.browser_request({BrowserRequest::Kind::kOpen, doc.id});
    // Opening may take several turns. The limit of 200 turns a stalled open into a failed
    // assertion instead of an endless loop.
    for (int turn = 0; turn < 200 && host.records().size() < kOpen; ++turn) pump();
    ASSERT_EQ(host.records().size(), kOpen);
    pump(true);
    const std::string name = "Desk 200";
    // The host assigns the panel ids, so the panel is found by its document's name.
    const auto record = std::find_if(host.records().begin(), host.records().end(),
                                     [&](const auto& entry) { return entry.second.name == name; });
    ASSERT_NE(record, host.records().end());
    const PanelId saved = record->first;

    App app{platform::Waker{}, nullptr, nullptr};
    app.persist_host = std::move(host_);
    AppWirePorts ports(app);
    // Recording starts after the dashboards are open, which keeps the setup out of the counts.
    ui_shell::perf_set_recording(true);
    (void)ui_shell::perf_take_counts();
    ports.refresh_views();
    EXPECT_EQ(documents_read(), kOpen);

    // The edit is made on the stage's panel, not in the host's record. The host is told that the
    // panel was active, and the next pump runs before the feeds refresh.
    stage_.panel(saved).retitle_first_tab("Exposure");
    host.note_panel_active(saved);
    pump();
    ports.refresh_views();
    EXPECT_EQ(documents_read(), 1u) << "the edit";
    // Both halves matter: exactly one offer has the new title, and the total is still 400, so no
    // offer with the old title lingers beside it.
    const auto offers_edit = [&] {
        const std::vector<std::string> names = offered(app);
        return std::count(names.begin(), names.end(), name + " / Exposure") == 1 && names.size() == kOpen;
    };
    EXPECT_TRUE(offers_edit());

    // An accepted save has not landed yet. The pump carries it through, and the record no longer
    // being dirty proves it.
    ASSERT_TRUE(host.save_panel(saved));
    pump();
    ASSERT_FALSE(host.records().at(saved).dirty()) << "the save landed";
    ports.refresh_views();
    // The read for the edit was already counted above, so this one belongs to the save alone.
    EXPECT_EQ(documents_read(), 1u) << "a save of one of " << kOpen;
    EXPECT_TRUE(offers_edit()) << "the feeds still offer the saved change";
    ui_shell::perf_set_recording(false);
}

}  // namespace
}  // namespace velmar::velmar_client
