// The demo content of the asset slot's mock arm: which built-in assets it holds, with which
// text, and the orchestrator role's three versions by the two demo people.
#include <gtest/gtest.h>

#include "app/velmar_client/slots/demo_seed.hpp"
#include "explorer/catalogue/catalogue.hpp"
#include "explorer/catalogue/documents.hpp"
#include "explorer/explorer/store_mock.hpp"

namespace velmar::velmar_client::demo_seed_tests {

// The asset's versions, newest first, or the store's error.
explorer::StoreResult<std::vector<explorer::VersionInfo>> seeded_history(explorer::ExplorerStore& store,
                                                                         const std::string& id) {
    // The call returns only a job number; the result arrives later in the store's ready list, so
    // the loop pumps until an answer carries that number. Taking the list by exchange empties it,
    // and answers to other jobs are dropped.
    const std::uint64_t job = store.history(id);
    for (int pump = 0; pump < 4; ++pump) {
        store.pump(kDemoSeedTime);
        for (explorer::StoreAnswer& answer : std::exchange(store.ready, {}))
            if (auto* history = std::get_if<explorer::HistoryAnswer>(&answer); history && history->job == job)
                return history->result;
    }
    // ADD_FAILURE rather than an ASSERT, which cannot be used in a function that returns a value.
    // An error the store itself answers with is returned above without failing the test.
    ADD_FAILURE() << "no history answer for " << id;
    return explorer::AssetStoreError{explorer::StoreUnavailable{}};
}

// Same pump and match as the history lookup, but an answer holding something other than text is
// passed over, so a failed load ends in the failure below.
std::string seeded_text(explorer::ExplorerStore& store, const std::string& id) {
    const std::uint64_t job = store.load(id, false, 0);
    for (int pump = 0; pump < 4; ++pump) {
        store.pump(kDemoSeedTime);
        for (explorer::StoreAnswer& answer : std::exchange(store.ready, {}))
            if (auto* loaded = std::get_if<explorer::LoadedAnswer>(&answer); loaded && loaded->job == job)
                if (const auto* text = std::get_if<std::string>(&loaded->result)) return *text;
    }
    ADD_FAILURE() << "no text for " << id;
    return {};
}

TEST(DemoSeed, HoldsEveryBuiltInAssetButTheToolsOnceBySystem) {
    const ExplorerModel model = build_explorer_model();
    const std::unique_ptr<explorer::ExplorerStore> store = demo_seed_store(model);
    EXPECT_EQ(store->user(), kDemoSecond.handle) << "the second demo person is signed in";
    bool saw_mock_body = false;
    for (const catalogue::CatalogueEntry& entry : catalogue::builtin_catalogue().entries) {
        SCOPED_TRACE(entry.id);
        const auto history = seeded_history(*store, entry.id);
        if (entry.kind == catalogue::kKindTool) {
            // Tools are left out of the seed, so asking for their history must give an error.
            EXPECT_TRUE(std::holds_alternative<explorer::AssetStoreError>(history));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<std::vector<explorer::VersionInfo>>(history));
        const auto& versions = std::get<std::vector<explorer::VersionInfo>>(history);
        // This asset has three versions, so the single-version check would fail; the next test
        // covers it.
        if (entry.id == "system/role/orchestrator") continue;
        ASSERT_EQ(versions.size(), 1u);
        EXPECT_EQ(versions[0], (explorer::VersionInfo{"system", 1, kDemoSeedTime}));
        // Only the first entry without a built-in document has its generated body read.
        if (!saw_mock_body && !catalogue::glossary_document(entry.id)) {
            saw_mock_body = true;
            const std::string text = seeded_text(*store, entry.id);
            EXPECT_EQ(text.substr(0, text.find('\n')), "# " + model.at(entry.id).title);
            // The newlines on both sides make this match a whole line, not an id that merely
            // starts the same.
            EXPECT_NE(text.find("\nid: " + entry.id + "\n"), std::string::npos);
            EXPECT_TRUE(text.ends_with("work here exactly as they will there.)\n"));
        }
    }
    // Without this, a catalogue with a document for every entry would skip the body checks and
    // still pass.
    EXPECT_TRUE(saw_mock_body) << "some entry must lack a built-in document for this test";
}

TEST(DemoSeed, TheOrchestratorRoleHasThreeVersionsByTheDemoPeople) {
    const std::optional<std::string_view> role = catalogue::glossary_document("system/role/orchestrator");
    ASSERT_TRUE(role.has_value());
    const std::unique_ptr<explorer::ExplorerStore> store = demo_seed_store(build_explorer_model());
    // Must come before the history lookup, which pumps the store and empties the ready list.
    EXPECT_TRUE(store->ready.empty()) << "the seeding's own Changed answers are not edits the slot should see";
    const auto history = seeded_history(*store, "system/role/orchestrator");
    ASSERT_TRUE(std::holds_alternative<std::vector<explorer::VersionInfo>>(history));
    // Newest first, as the store answers. The two people's versions lie 604,800,000 apart, seven
    // days in milliseconds.
    const std::vector<explorer::VersionInfo> expected = {
        {std::string(kDemoSecond.handle), 3, 1786492800000},
        {std::string(kDemoFirst.handle), 2, 1785888000000},
        {"system", 1, kDemoSeedTime},
    };
    EXPECT_EQ(std::get<std::vector<explorer::VersionInfo>>(history), expected);
    // The load gives the text of version 3: a note line, a blank line, then the built-in document
    // unchanged.
    EXPECT_EQ(seeded_text(*store, "system/role/orchestrator"),
              "(v3 — current. Reviewed 12 Aug.)\n\n" + std::string(*role));
}

}  // namespace velmar::velmar_client::demo_seed_tests
