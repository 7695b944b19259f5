/*
 * Pins down how a Store is written as JSON, read back, saved, searched and padded, and how a
 * MockStore answers requests. The first tests work on text through to_json and from_json; the
 * StoreFiles fixture adds a scratch folder for load_file, save and save_file. The MockStore tests
 * make requests, call pump, take the replies and turn them into short lines with describe, so that
 * order, job numbers and errors are compared as one list. Replies can be taken only after a pump,
 * and job numbers run on from one pump to the next.
 */
#include "dashboard/dashboard_persist/mock_store.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>
#include <fstream>
#include <unistd.h>

namespace velmar::dashboard_persist {
namespace {

namespace fs = std::filesystem;

// An accepted text gives the word "read", which contains none of the fragments the refusal cases
// look for, so a text that is wrongly accepted fails its case with a clear message.
std::string store_refusal(std::string_view text) {
    auto store = Store::from_json(text);
    return store ? "read" : store.error().text();
}

TEST(StoreFile, EmptyStoreIsFiveLines) {
    EXPECT_EQ(Store{}.to_json(), "{\n  \"users\": [],\n  \"docs\": [],\n  \"next_id\": 0\n}");
}

TEST(StoreFile, WritesTheDocumentedLayoutAndReadsItBack) {
    Store store;
    store.users = {{"analyst", "Analyst"}};
    store.next_id = 1;
    StoredDoc doc;
    doc.id = "d-1";
    doc.owner = "analyst";
    // The name needs three JSON escapes, for the quote, the backslash and the newline, while the
    // accented letter must reach the file unescaped.
    doc.name = "Morning \"view\"\\\n\u00e9";
    doc.created = 1733140800000;
    doc.versions.push_back({"analyst", 1733140800000, DefinitionDoc{}, {}});
    store.docs.push_back(doc);
    const std::string text = store.to_json();
    const std::string head = R"({
  "users": [
    [
      "analyst",
      "Analyst"
    ]
  ],
  "docs": [
    {
      "id": "d-1",
      "owner": "analyst",
      "name": "Morning \"view\"\\\n)" "\u00e9" R"(",
      "description": "",
      "visibility": "private",
      "created": 1733140800000,
      "versions": [
        {
          "created_by": "analyst",
          "created": 1733140800000,
          "doc": {
            "format": 1,)";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // The version was built with an empty fourth member, and an empty foreign_personal is left out
    // of the text instead of being written as {}.
    EXPECT_EQ(text.find("foreign_personal"), std::string::npos);
    auto back = Store::from_json(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->to_json(), text);
    EXPECT_EQ(back->docs[0].name, doc.name);
}

TEST(StoreFile, ReaderAcceptsMoreThanTheWriterProduces) {
    // Records may come as objects with keys in any order or as arrays in field order, and both
    // forms are mixed here. The first document is an array whose version is an array too: author,
    // time, definition, foreign_personal. The second is an object with its keys reversed and one
    // unknown key.
    auto store = Store::from_json(R"({"next_id": 3, "future": {"b": 1, "a": 2}, "docs": [
        ["d-1", "u", "n", "", "public", 5, [["u", 6, {"format": 1, "root": null}, {"i-1": {"w": 1.50}}]]],
        {"versions": [], "created": 0, "visibility": "private", "description": "", "name": "m", "owner": "u", "id": "d-2", "seen": true}
      ], "users": [["u", "User"]]})");
    ASSERT_TRUE(store.has_value()) << store.error().text();
    // The reader takes "public" as another word for organisation; the writer puts out the newer
    // word, as the text check below shows.
    EXPECT_EQ(store->docs[0].visibility, Visibility::kOrganisation);
    // The value at i-1 is an object, not a number, so its number text is empty; the number sits
    // one level down, under "w".
    EXPECT_EQ(store->docs[0].versions[0].foreign_personal.at("i-1").number_text(), "");
    const std::string text = store->to_json();
    EXPECT_NE(text.find("\"visibility\": \"organisation\""), std::string::npos);
    EXPECT_NE(text.find("\"foreign_personal\": {\n"), std::string::npos);
    // Numbers in foreign_personal keep their spelling: 1.50 must not turn into 1.5.
    EXPECT_NE(text.find("\"w\": 1.50"), std::string::npos);
    // Keys the store does not know are read past and gone after the save.
    EXPECT_NE(text.find("\"next_id\": 3\n}"), std::string::npos);
    EXPECT_EQ(text.find("future"), std::string::npos);
    EXPECT_EQ(text.find("seen"), std::string::npos);
}

TEST(StoreFile, Refusals) {
    // Each pair is a text and a fragment of the message it must give. Fragments leave the rest of
    // the message free. Some cases to note: a user with three entries fails on what follows the
    // second, variant names are case-sensitive, and a repeated key is an error although an unknown
    // key is not.
    const std::pair<const char*, const char*> kCases[] = {
        {R"({"users": [], "docs": []})", "missing field `next_id`"},
        {R"({"users": [], "docs": [], "next_id": -1})", "expected u64"},
        {R"({"users": [], "docs": [], "next_id": 1.5})", "expected u64"},
        {R"({"users": [], "docs": [], "next_id": 1, "next_id": 2})", "duplicate field `next_id`"},
        {R"({"users": [["a"]], "docs": [], "next_id": 0})", "a tuple of size 2"},
        {R"({"users": [["a", "b", "c"]], "docs": [], "next_id": 0})", "trailing characters"},
        {R"({"users": [], "docs": [{"id": "d", "owner": "o", "name": "n", "visibility": "private", "created": 0, "versions": []}], "next_id": 0})",
         "missing field `description`"},
        {R"({"users": [], "docs": [["d", "o", "n", "", "Private", 0, []]], "next_id": 0})",
         "unknown variant `Private`, expected `private` or `organisation`"},
        {R"({"users": [], "docs": [["d", "o", "n", "", "private", 0]], "next_id": 0})", "struct StoredDoc with 7 elements"},
        {R"({"users": [], "docs": [["d", "o", "n", "", "private", 0, [["u", 0]]]], "next_id": 0})",
         "struct StoredVersion with 4 elements"},
        {R"([[], []])", "struct Store with 3 elements"},
        {R"({"users": {}, "docs": [], "next_id": 0})", "a sequence"},
        {R"(7)", "struct Store"},
    };
    for (auto [text, words] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_NE(store_refusal(text).find(words), std::string::npos) << store_refusal(text);
    }
}

// Gives each test a scratch folder path. The constructor clears the path but does not create it,
// so a test that saves also shows that missing parent folders are made.
class StoreFiles : public testing::Test {
protected:
    // The process id keeps test processes that run at the same time apart. Clearing first removes
    // what an earlier process with the same id may have left.
    StoreFiles() : folder_(fs::temp_directory_path() / ("store_files_" + std::to_string(::getpid()))) { fs::remove_all(folder_); }
    ~StoreFiles() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(StoreFiles, LoadAndSave) {
    const fs::path file = folder_ / "deep" / "mock-store.json";
    Store store = seed_corpus().store();
    const std::string seeded = store.to_json();
    // A file that is not there is a successful load with the outcome kMissing, not an error, so a
    // first start needs no special path.
    auto missing = store.load_file(file);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->kind, StoreLoadOutcome::Kind::kMissing);

    ASSERT_TRUE(store.save(file).has_value());
    // One entry in the folder means that the save left nothing but the store file behind, no
    // temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "deep"), fs::directory_iterator()), 1);
    Store loaded;
    auto outcome = loaded.load_file(file);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->kind, StoreLoadOutcome::Kind::kLoaded);
    // The seeded text was taken before the load of the missing file, so this also shows that such
    // a load leaves the documents as they were.
    EXPECT_EQ(loaded.to_json(), seeded);

    // The stream is a temporary that is closed at the end of this statement, so the text is on
    // disk before the next load reads it. Opening it this way also truncates the good store.
    std::ofstream(file) << R"({"users": [], "docs": []})";
    auto corrupt = loaded.load_file(file);
    ASSERT_FALSE(corrupt.has_value());
    EXPECT_EQ(corrupt.error().kind, StoreLoadError::Kind::kCorrupt);
    EXPECT_NE(corrupt.error().message().find("missing field `next_id`"), std::string::npos);
    EXPECT_EQ(loaded.to_json(), seeded);  // untouched
}

// The offline arm writes its store after every change from the texts it kept of the documents
// that did not change: the file must hold, byte for byte, what a write of the whole store holds,
// whatever the change (more documents than one batch of the system's gathered write takes).
TEST_F(StoreFiles, AWriteAfterEachChangeHoldsTheWholeStore) {
    const fs::path file = folder_ / "mock-store.json";
    MockStore mock = seed_corpus();
    mock.pad_to(600);
    // Gives the id of the principal's document at position nth, counted from 0. The countdown runs
    // only for owned documents because && stops early: for 3, the first three take nth to 0 and
    // the fourth is returned. Positions shift after a delete or a create, so the steps call this
    // when they run and do not keep ids.
    const auto owned = [&](std::size_t nth) {
        // Reads go through the const store(); the non-const one hands out a store that can be
        // edited, and the steps ask for it only when they mean to edit.
        for (const StoredDoc& doc : std::as_const(mock).store().docs)
            if (doc.owner == mock.principal() && nth-- == 0) return doc.id;
        return DashboardDocId{};
    };
    // The result of find is used without a null test, so the id must be one that the store holds.
    const auto latest = [&](const DashboardDocId& id) { return std::as_const(mock).store().find(id)->latest(); };
    DefinitionDoc changed = std::as_const(mock).store().docs.front().versions.back().doc;
    // The extra key makes this definition differ from the one it was copied from, so a save with
    // it really changes the text of a version.
    changed.extra.insert_or_assign("note", json::Value(std::string("changed")));
    // The steps run in this order on one mock, and each starts from what the earlier ones left.
    // The refused save relies on that: the step before it has raised the latest version to at
    // least 2, so base 1 is stale. The lambdas capture by reference and look up their ids only
    // when called.
    const std::pair<std::string_view, std::function<void()>> kSteps[] = {
        {"the first write", [] {}},
        {"a new version", [&] { mock.save(owned(3), latest(owned(3)), changed); }},
        {"a refused save", [&] { mock.save(owned(3), 1, changed); }},
        {"a rename", [&] { mock.rename(owned(7), "Renamed \"here\""); }},
        {"a description", [&] { mock.set_description(owned(8), "Described"); }},
        {"a visibility", [&] { mock.set_visibility(owned(9), Visibility::kOrganisation); }},
        {"a create", [&] { mock.create("Fresh", "", changed); }},
        {"a delete of the first", [&] { mock.delete_doc(owned(0)); }},
        {"a delete of the last", [&] { mock.delete_doc(std::as_const(mock).store().docs.back().id); }},
        {"more copies", [&] { mock.pad_to(640); }},
        {"an edit of the store itself", [&] { mock.store().docs[20].name = "Edited in place"; }},
        {"an id held twice", [&] {
             // The twin is a full copy that keeps the id and changes only the name, so two
             // documents now share one id. A text kept by id alone could not serve both.
             StoredDoc twin = std::as_const(mock).store().docs[30];
             twin.name = "Twin";
             mock.store().docs.push_back(std::move(twin));
         }},
        {"a change of the first of the two", [&] {
             // The id now names two documents. Whichever text was kept for it, the file must show
             // the new description where the store has it and leave the other document's text
             // intact.
             mock.set_description(std::as_const(mock).store().docs[30].id, "First twin");
         }},
    };
    for (const auto& [step, change] : kSteps) {
        SCOPED_TRACE(step);
        change();
        ASSERT_TRUE(mock.save_file(file).has_value());
        // Binary mode keeps line ends from being translated, which a comparison of bytes needs.
        std::ifstream in(file, std::ios::binary);
        // Braces are needed here: with parentheses this line would declare a function instead of
        // reading the file.
        const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Not EXPECT_EQ: a diff of two texts of 70,000 lines is beyond what the test can afford.
        const std::string whole = std::as_const(mock).store().to_json();
        // The four-iterator mismatch stops at the end of the shorter text. If the file is cut
        // short, the offset equals its length, which substr still accepts and answers with an
        // empty string.
        const auto at = static_cast<std::size_t>(
            std::mismatch(written.begin(), written.end(), whole.begin(), whole.end()).first - written.begin());
        EXPECT_TRUE(written == whole) << "the written file differs from byte " << at << " on: ..."
                                      << written.substr(at, 80);
    }
}

// ---- the mock store --------------------------------------------------------------------------

std::string describe(const StoreReply& reply) {
    const auto error = [](const DashboardError& e) { return e.describe(); };
    if (const auto* changed = std::get_if<ChangedReply>(&reply)) return "Changed " + changed->id;
    if (const auto* listing = std::get_if<ListingReply>(&reply)) {
        if (!listing->result) return fmt::format("Listing #{} {}", listing->job, error(listing->result.error()));
        std::vector<std::string> ids;
        for (const auto& row : *listing->result) ids.push_back(row.id);
        return fmt::format("Listing #{} {}", listing->job, fmt::join(ids, ","));
    }
    if (const auto* loaded = std::get_if<LoadedReply>(&reply)) {
        if (!loaded->result) return fmt::format("Loaded #{} {}", loaded->job, error(loaded->result.error()));
        return fmt::format("Loaded #{} v{} of {}", loaded->job, loaded->result->version, loaded->result->summary.latest);
    }
    if (const auto* history = std::get_if<HistoryReply>(&reply)) {
        if (!history->result) return fmt::format("History #{} {}", history->job, error(history->result.error()));
        return fmt::format("History #{} {} versions", history->job, history->result->size());
    }
    if (const auto* created = std::get_if<CreatedReply>(&reply)) {
        if (!created->result) return fmt::format("Created #{} {}", created->job, error(created->result.error()));
        return fmt::format("Created #{} {} latest {}", created->job, created->result->id, created->result->latest);
    }
    if (const auto* saved = std::get_if<SavedReply>(&reply)) {
        if (!saved->result) return fmt::format("Saved #{} {}", saved->job, error(saved->result.error()));
        return fmt::format("Saved #{} number {}", saved->job, saved->result->number);
    }
    // What remains must be a MetaReply, the answer to a rename, description, visibility or delete
    // request. If StoreReply gains another alternative without a branch above, std::get throws
    // here.
    const auto& done = std::get<MetaReply>(reply);
    return fmt::format("Done #{} {}", done.job, done.result ? "ok" : error(done.result.error()));
}

// A lookup finds the document of an id as a scan of the store would, also after the documents
// were removed, added, reordered or renamed in place since the last lookup.
TEST(StoreFind, FollowsTheDocumentsAsTheyAreEdited) {
    Store store = seed_corpus().store();
    store.pad_to(40);
    // The plain scan is the reference: the first document with the id wins, and an absent id gives
    // null.
    const auto scanned = [&](std::string_view id) -> const StoredDoc* {
        for (const StoredDoc& doc : store.docs)
            if (doc.id == id) return &doc;
        return nullptr;
    };
    // Compares addresses, not contents, so find must return the element inside docs itself. The
    // fixed ids include absent ones and the empty string; the second loop then asks for each
    // document present, which works only while the ids are unique.
    const auto agree = [&](const std::string& step) {
        SCOPED_TRACE(step);
        for (const std::string id : {"d-1", "d-2", "d-7", "d-40", "d-41", "d-99", "moved", ""})
            EXPECT_EQ(store.find(id), scanned(id)) << id;
        for (const StoredDoc& doc : store.docs) EXPECT_EQ(store.find(doc.id), &doc) << doc.id;
    };
    agree("as read");
    // Removing the fourth document moves the later ones down by one, so a remembered position
    // would now point at the wrong document.
    store.docs.erase(store.docs.begin() + 3);
    agree("one removed");
    // The copy gets its own id before the next check, because two documents with one id would
    // break the address comparison.
    store.docs.push_back(store.docs.front());
    store.docs.back().id = "d-99";
    agree("one added");
    std::reverse(store.docs.begin(), store.docs.end());
    agree("reversed");
    // This changes neither the number of documents nor their addresses, so a lookup cannot tell
    // from those that its knowledge is out of date. The old id must be gone and the new one found.
    store.docs[5].id = "moved";
    agree("renamed in place");
    const Store& read_only = store;
    EXPECT_EQ(read_only.find("moved"), &store.docs[5]);
}

using Lines = std::vector<std::string>;

// Returns the replies of this pump as lines. Taking them empties the queue, so a second call in a
// test lists only what came after the first.
Lines pump(MockStore& store, std::uint64_t now = 10) {
    store.pump(now);
    Lines lines;
    for (const StoreReply& reply : store.take_replies()) lines.push_back(describe(reply));
    return lines;
}

// An empty definition with a chosen format number. The tests pass 2, which the store refuses with
// FormatError.
DefinitionDoc format(std::uint32_t number) {
    DefinitionDoc doc;
    doc.format = number;
    return doc;
}

TEST(MockStore, RepliesWaitForThePumpInOrder) {
    MockStore store("ana");
    // The request returns its job number at once, starting from 1; the NotFound comes later as a
    // reply with that number.
    EXPECT_EQ(store.load("d-9", VersionRef::latest()), 1u);
    EXPECT_EQ(store.create("Risk", "", DefinitionDoc{}), 2u);
    EXPECT_TRUE(store.take_replies().empty());
    // A document's Changed line comes ahead of the reply to the job that changed it.
    EXPECT_EQ(pump(store, 0), (Lines{"Loaded #1 NotFound", "Changed d-1", "Created #2 d-1 latest 1"}));
    EXPECT_EQ(store.store().docs[0].created, 0u);  // timestamps before the first pump are 0
    EXPECT_EQ(store.store().docs[0].visibility, Visibility::kPrivate);
}

TEST(MockStore, NamesAreUniquePerOwnerIgnoringCase) {
    MockStore store("ana");
    store.create("RISK", "", DefinitionDoc{});
    store.create("Risk", "", DefinitionDoc{});
    store.create("ΟΔΟΣ", "", DefinitionDoc{});
    store.create("οδος", "", DefinitionDoc{});  // final sigma: the same name lower-cased
    store.set_user("bo");
    store.create("Risk", "", DefinitionDoc{});
    store.set_user("ana");
    store.create("Other", "", DefinitionDoc{});
    store.rename("d-1", "risk");   // its own name in other letters
    store.rename("d-4", "Risk");   // another document's name
    // A refused create uses up a job number but no document id: job 2 fails and job 3 still gets
    // d-2. Refusals also send no Changed. Job 5 succeeds because bo has no document of that name,
    // while ana's jobs 2, 4 and 8 meet names of her own.
    EXPECT_EQ(pump(store), (Lines{"Changed d-1", "Created #1 d-1 latest 1", "Created #2 NameExists { existing_id: \"d-1\", latest: 1 }",
                                  "Changed d-2", "Created #3 d-2 latest 1", "Created #4 NameExists { existing_id: \"d-2\", latest: 1 }",
                                  "Changed d-3", "Created #5 d-3 latest 1", "Changed d-4", "Created #6 d-4 latest 1",
                                  "Changed d-1", "Done #7 ok", "Done #8 NameExists { existing_id: \"d-1\", latest: 1 }"}));
}

TEST(MockStore, SavesAndLoadsVersions) {
    MockStore store("ana");
    store.create("Risk", "", DefinitionDoc{});
    store.save("d-1", 1, DefinitionDoc{});
    store.save("d-1", 1, DefinitionDoc{});  // stale base
    // The base is right this time, since job 2 made version 2, so the refusal comes from the
    // definition's format alone.
    store.save("d-1", 2, format(2));
    // Versions count from 1. With two stored, pins 0 and 3 fall just outside the range on either
    // side and give NotFound.
    store.load("d-1", VersionRef::pin(0));
    store.load("d-1", VersionRef::pin(3));
    store.load("d-1", VersionRef::pin(1));
    store.history("d-1");
    EXPECT_EQ(pump(store), (Lines{"Changed d-1", "Created #1 d-1 latest 1", "Changed d-1", "Saved #2 number 2",
                                  "Saved #3 Conflict { latest: 2 }", "Saved #4 FormatError", "Loaded #5 NotFound",
                                  "Loaded #6 NotFound", "Loaded #7 v1 of 2", "History #8 2 versions"}));
    // A stored version in a newer format lists but refuses to load and to be saved over.
    store.store().docs[0].versions.back().doc.format = 2;
    store.list();
    store.load("d-1", VersionRef::latest());
    store.save("d-1", 2, DefinitionDoc{});
    store.create("New", "", format(2));
    EXPECT_EQ(pump(store), (Lines{"Listing #9 d-1", "Loaded #10 FormatError", "Saved #11 FormatError", "Created #12 FormatError"}));
}

TEST(MockStore, OnlyTheOwnerChangesAndOrganisationDocumentsAreReadable) {
    MockStore store("ana");
    store.create("Shared", "", DefinitionDoc{});
    store.create("Mine", "", DefinitionDoc{});
    store.set_visibility("d-1", Visibility::kOrganisation);
    // These replies are dropped, but they used up jobs 1 to 3, so bo's first request is job 4.
    pump(store);
    store.set_user("bo");
    store.list();
    store.load("d-1", VersionRef::latest());
    store.history("d-2");
    store.save("d-1", 1, DefinitionDoc{});
    store.rename("d-1", "x");
    store.set_description("d-1", "x");
    store.delete_doc("d-1");
    store.delete_doc("d-9");
    // For bo, d-1 can be listed and loaded but not changed, and the private d-2 is absent from the
    // list and denied by history. A denied document and an unknown one stay distinct: deleting d-1
    // gives PermissionDenied, deleting d-9 NotFound.
    EXPECT_EQ(pump(store), (Lines{"Listing #4 d-1", "Loaded #5 v1 of 1", "History #6 PermissionDenied",
                                  "Saved #7 PermissionDenied", "Done #8 PermissionDenied", "Done #9 PermissionDenied",
                                  "Done #10 PermissionDenied", "Done #11 NotFound"}));
}

TEST(MockStore, DeletedIdsAreNeverReissued) {
    MockStore store("ana");
    store.create("A", "", DefinitionDoc{});
    store.delete_doc("d-1");
    store.create("A", "", DefinitionDoc{});
    // The name A is free again after the delete, but the number is not: the second create gets
    // d-2.
    EXPECT_EQ(pump(store), (Lines{"Changed d-1", "Created #1 d-1 latest 1", "Changed d-1", "Done #2 ok", "Changed d-2",
                                  "Created #3 d-2 latest 1"}));
}

TEST(MockStore, SummaryNamesTheOwner) {
    Store store;
    store.users = {{"ana", "Ana A."}};
    StoredDoc doc{"d-1", "bo", "n", "", Visibility::kPrivate, 4, {}};
    // The user list has no entry for bo, so the id itself serves as the name shown.
    EXPECT_EQ(doc.summary(store.users).owner_name, "bo");
    // Without versions the created time, 4, counts as the last update; once a version exists its
    // time, 9, takes over.
    EXPECT_EQ(doc.summary(store.users).updated, 4u);
    doc.owner = "ana";
    doc.versions.push_back({"ana", 9, {}, {}});
    EXPECT_EQ(doc.summary(store.users).owner_name, "Ana A.");
    EXPECT_EQ(doc.summary(store.users).updated, 9u);
}

TEST(StorePad, CopiesUnderFreshNames) {
    Store store;
    store.docs.push_back({"d-1", "ana", "Risk", "", Visibility::kOrganisation, 0, {{"ana", 0, {}, {}}}});
    store.docs.push_back({"d-2", "ana", "Empty", "", Visibility::kPrivate, 0, {}});
    store.docs.push_back({"d-3", "ana", "Risk (3)", "", Visibility::kPrivate, 0, {{"ana", 0, {}, {}}}});
    // next_id holds the last number given out, not the next one: with 3 here, the first copy
    // becomes d-4.
    store.next_id = 3;
    EXPECT_EQ(store.pad_to(6), (std::vector<DashboardDocId>{"d-4", "d-5", "d-6"}));
    std::vector<std::string> names;
    for (const StoredDoc& doc : store.docs) names.push_back(doc.name);
    // Copies go round the documents that have a version, so Empty is passed over. Risk gives "Risk
    // (2)", "Risk (3)" gives "Risk (3) (2)", then Risk comes round again: (2) and (3) are taken,
    // so it gives "Risk (4)".
    EXPECT_EQ(names, (std::vector<std::string>{"Risk", "Empty", "Risk (3)", "Risk (2)", "Risk (3) (2)", "Risk (4)"}));
    Store unversioned;
    unversioned.docs.push_back({"d-1", "ana", "E", "", Visibility::kPrivate, 0, {}});
    // With no version anywhere there is nothing to copy, so padding stops short of the wanted
    // count and reports no new ids.
    EXPECT_TRUE(unversioned.pad_to(5).empty());
}

TEST(SeedCorpus, DemoWorld) {
    MockStore store = seed_corpus();
    EXPECT_EQ(store.principal(), "desk.head");
    // Seeding leaves no replies waiting and no job numbers used, so the list request below is job
    // 1.
    EXPECT_TRUE(store.take_replies().empty());
    EXPECT_EQ(store.now(), 3u);
    EXPECT_EQ(store.store().next_id, 5u);
    EXPECT_EQ(store.users().size(), 3u);
    store.list();
    store.load("d-3", VersionRef::latest());
    store.load("d-3", VersionRef::pin(1));
    store.pump(4);
    const std::vector<StoreReply> replies = store.take_replies();
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(describe(replies[0]), "Listing #1 d-1,d-2,d-3,d-5");
    // This refers into replies, which must therefore outlive it.
    const LoadedDashboard& latest = *std::get<LoadedReply>(replies[1]).result;
    // Version 2 has three tabs and the pinned version 1 has two, so a pin returns the older
    // definition and not the latest one.
    EXPECT_EQ(latest.version, 2u);
    EXPECT_EQ(latest.doc.tabs().size(), 3u);
    EXPECT_EQ(latest.doc.root->split()->fraction, 0.38f);
    EXPECT_EQ(std::get<LoadedReply>(replies[2]).result->doc.tabs().size(), 2u);

    // Seeding reads no clock: every created time, of documents and of versions, is 0.
    for (const StoredDoc& doc : store.store().docs) {
        EXPECT_EQ(doc.created, 0u) << doc.name;
        for (const StoredVersion& version : doc.versions) EXPECT_EQ(version.created, 0u) << doc.name;
        for (const StoredVersion& version : doc.versions) {
            EXPECT_EQ(version.created_by, doc.owner);
            for (const TabDef* tab : version.doc.tabs()) {
                const json::Value* config = version.doc.config_for(*tab);
                // A fatal check, because the lines below dereference config.
                ASSERT_NE(config, nullptr);
                const json::Value* spec = config->find("dataViewSpec");
                // Both sides are truth values: a tab lacks a dataViewSpec exactly when it is a
                // heatmap.v2, and the loop then has nothing more to check for it.
                EXPECT_EQ(spec == nullptr, tab->type_id == "heatmap.v2");
                if (!spec) continue;
                EXPECT_EQ(*spec->pointer("/dataSpec/properties/fundIds/values/0")->as_string(), "QEN Diversified Core");
                EXPECT_EQ(*spec->pointer("/rowGroupings/0/delimiter")->as_string(), "|");
            }
        }
    }
    const std::string text = store.store().to_json();
    EXPECT_NE(text.find("\"next_id\": 5\n}"), std::string::npos);
    EXPECT_NE(text.find("\"name\": \"Alerts \u2014 P&L\""), std::string::npos);
    // The fraction is written in its short decimal form, without the extra digits that a float
    // widened to double would show.
    EXPECT_NE(text.find("\"fraction\": 0.62"), std::string::npos);
}

}  // namespace
}  // namespace velmar::dashboard_persist
