/*
 * Fills a mock explorer store from the built-in catalogue and wraps it in an asset slot. The model
 * supplies titles and kinds for the mock bodies, so it is built first, read during seeding and
 * then moved into the slot. The store's queued answers are cleared last, once all the seeding
 * calls have been made.
 */
#include "app/velmar_client/slots/demo_seed.hpp"

#include <fmt/core.h>

#include "explorer/catalogue/catalogue.hpp"
#include "explorer/catalogue/documents.hpp"
#include "explorer/explorer/store_mock.hpp"

namespace velmar::velmar_client {
namespace {

constexpr std::string_view kOrchestratorRole = "system/role/orchestrator";
constexpr std::uint64_t kSecondVersionTime = 1785888000000;  // 5 August 2026, 00:00 UTC
constexpr std::uint64_t kThirdVersionTime = 1786492800000;   // 12 August 2026, 00:00 UTC

// What an asset without a built-in document shows: enough to tell which one it is.
std::string mock_body(const catalogue::CatalogueEntry& entry, const ExplorerModel& model) {
    // The model's title wins over the catalogue's. An id the model lacks keeps the entry's own
    // title and gets an empty kind line.
    const auto found = model.find(entry.id);
    const std::string_view title = found != model.end() ? std::string_view(found->second.title) : entry.title;
    const std::string_view kind = found != model.end() ? std::string_view(found->second.kind_name) : "";
    return fmt::format(
        "# {}\nkind: {}\nid: {}\n\n{}\n\n"
        "(Mock body — the real spec payload arrives with the live adapter;\n"
        "every asset is text in the mock store, so versioning and editing\n"
        "work here exactly as they will there.)\n",
        title, kind, entry.id, entry.summary);
}

}  // namespace

std::unique_ptr<explorer::ExplorerStore> demo_seed_store(const ExplorerModel& model) {
    auto store = std::make_unique<explorer::ExplorerStore>(std::string(kDemoSecond.handle));
    for (const catalogue::CatalogueEntry& entry : catalogue::builtin_catalogue().entries) {
        // Tools are the server's; the store holds only what a user can open and edit.
        if (entry.kind == catalogue::kKindTool) continue;
        // A built-in document is stored word for word; the mock body is composed when there is
        // none.
        const std::optional<std::string_view> document = catalogue::glossary_document(entry.id);
        store->seed_asset(entry.id, "system", kDemoSeedTime, document ? std::string(*document) : mock_body(entry, model));
    }
    if (const std::optional<std::string_view> role = catalogue::glossary_document(kOrchestratorRole)) {
        const std::string id(kOrchestratorRole);
        // The plain document goes in at the seed time, and the two later versions follow in rising
        // time order, eight and then seven days apart. Without a built-in document for the role,
        // the whole history is left out.
        store->seed_asset(id, "system", kDemoSeedTime, std::string(*role));
        store->seed_version(id, std::string(kDemoFirst.handle), kSecondVersionTime,
                            fmt::format("(v2 — tightened the handover wording.)\n\n{}", *role));
        store->seed_version(id, std::string(kDemoSecond.handle), kThirdVersionTime,
                            fmt::format("(v3 — current. Reviewed 12 Aug.)\n\n{}", *role));
    }
    // The seeding's own Changed answers would reach the slot as edits nobody made.
    store->ready.clear();
    return store;
}

AssetSlot demo_seed_directory(SayFn say) {
    ExplorerModel model = build_explorer_model();
    // The store must be seeded before the next line moves the model away, since the mock bodies
    // read it.
    std::unique_ptr<explorer::ExplorerStore> store = demo_seed_store(model);
    return AssetSlot(FeedArm::kMock, std::make_unique<AssetStoreArm>(std::move(store)), std::move(model), std::move(say));
}

}  // namespace velmar::velmar_client
