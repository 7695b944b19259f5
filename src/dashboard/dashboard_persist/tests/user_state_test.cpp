/*
 * Checks the record of a user's open dashboards and view state: its JSON layout, the looser forms
 * the reader accepts, and its load and save through a file. The text tests go through the read and
 * record_refusal helpers and compare either the parsed record or the exact text written back. Two
 * themes recur: odd values must not make the file unreadable, and a component's personal text must
 * survive whatever it contains. The last tests cover the folder names built from user ids and the
 * folder under the data home.
 */
#include "dashboard/dashboard_persist/user_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sys/stat.h>

#include "tests/support/fixtures.hpp"

namespace velmar::dashboard_persist {
namespace {

namespace fs = std::filesystem;

// Reports a failed parse and goes on with an empty record. It uses EXPECT because the fatal ASSERT
// macros cannot be used in a function that returns a value.
DashboardUserState read(std::string_view text) {
    auto record = DashboardUserState::from_json(text);
    EXPECT_TRUE(record.has_value()) << (record ? "" : record.error().text());
    return record ? std::move(*record) : DashboardUserState{};
}

std::string record_refusal(std::string_view text) {
    auto record = DashboardUserState::from_json(text);
    return record ? "read" : record.error().text();
}

TEST(WorkspaceRecord, WritesTheDocumentedLayout) {
    // The component's value stays on one line exactly as given, while the text around it is
    // indented. There are no satellites, and the key is left out instead of being written as an
    // empty list.
    constexpr std::string_view kText = R"({
  "open": [
    {
      "id": "d-1",
      "pin": "latest"
    }
  ],
  "selected": "d-1",
  "grid": false,
  "theme": "Dark",
  "overlays": {
    "d-1": {
      "fractions": {
        "b": 0.7
      },
      "selected": {
        "a": "i-1"
      },
      "component": {
        "i-1": {"widths":[120,80]}
      }
    }
  }
})";
    const DashboardUserState record = read(kText);
    EXPECT_EQ(record.to_json(), kText);
    EXPECT_EQ(*record.view_of("d-1")->component.at("i-1"), R"({"widths":[120,80]})");
}

TEST(WorkspaceRecord, EmptyAndOptionalKeys) {
    // The keys open and grid are written even at their defaults; the other keys appear only when
    // they hold something.
    EXPECT_EQ(DashboardUserState{}.to_json(), "{\n  \"open\": [],\n  \"grid\": false\n}");
    EXPECT_EQ(read("{}"), DashboardUserState{});
    // For these keys null means the same as an absent key.
    EXPECT_EQ(read(R"({"satellites": [], "selected": null, "theme": null})").to_json(),
              "{\n  \"open\": [],\n  \"grid\": false\n}");
    DashboardUserState record;
    // An overlay without content still keeps its entry, written as {}, and the empty string is a
    // valid key inside selected.
    record.overlays["d-1"] = {};
    record.overlays["d-2"].selected = {{"", "i-9"}};
    EXPECT_EQ(record.to_json(), R"({
  "open": [],
  "grid": false,
  "overlays": {
    "d-1": {},
    "d-2": {
      "selected": {
        "": "i-9"
      }
    }
  }
})");
}

TEST(WorkspaceRecord, PinsAndOpenForms) {
    // Three spellings of an entry: a pin as an object with null, a pin with a number, and the
    // whole entry as an array. Unknown keys in an entry are passed over.
    const DashboardUserState record = read(R"({"open": [{"pin": {"latest": null}, "id": "a", "junk": 1},
        {"id": "b", "pin": {"pinned": 3}}, ["c", "latest"]]})");
    ASSERT_EQ(record.open.size(), 3u);
    EXPECT_EQ(record.open[0], (OpenRef{"a", VersionRef::latest()}));
    EXPECT_EQ(record.open[1], (OpenRef{"b", VersionRef::pin(3)}));
    EXPECT_EQ(record.open[2], (OpenRef{"c", VersionRef::latest()}));
    EXPECT_NE(record.to_json().find("\"pin\": {\n        \"pinned\": 3\n      }"), std::string::npos);

    // The pin number must fit in 32 unsigned bits: 4294967296 is one more than the largest value,
    // 4294967295. The word "pinned" alone is refused because it needs its number.
    const std::pair<const char*, const char*> kCases[] = {
        {R"({"open": [{"id": "a", "pin": "pinned"}]})", "expected newtype variant"},
        {R"({"open": [{"id": "a", "pin": "newest"}]})", "unknown variant `newest`, expected `latest` or `pinned`"},
        {R"({"open": [{"id": "a", "pin": {"pinned": -1}}]})", "expected u32"},
        {R"({"open": [{"id": "a", "pin": {"pinned": 4294967296}}]})", "expected u32"},
        {R"({"open": [{"id": "a"}]})", "missing field `pin`"},
        {R"({"open": [{"id": "a", "id": "b", "pin": "latest"}]})", "duplicate field `id`"},
        {R"({"open": [["a"]]})", "invalid length 1, expected struct OpenRef with 2 elements"},
        {R"({"open": 3})", "invalid type"},
        {R"({"grid": false} {})", "trailing characters"},
        {"[", "line 1"},
    };
    for (auto [text, words] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_NE(record_refusal(text).find(words), std::string::npos) << record_refusal(text);
    }
}

TEST(WorkspaceRecord, LenientFramesRefuseNonFiniteValues) {
    // Frame numbers may also come as strings, as x does here, and a missing one, as h is, becomes
    // 0.
    const DashboardUserState record = read(R"({"satellites": [{"id": "d", "pin": "latest", "x": "12.5", "y": -3, "w": 1e2}]})");
    ASSERT_EQ(record.satellites.size(), 1u);
    EXPECT_EQ(record.satellites[0].x, 12.5f);
    EXPECT_EQ(record.satellites[0].y, -3.0f);
    EXPECT_EQ(record.satellites[0].w, 100.0f);
    EXPECT_EQ(record.satellites[0].h, 0.0f);
    EXPECT_NE(record.to_json().find("\"w\": 100.0,"), std::string::npos);

    // Each value is pasted into the text as it stands, so the string cases bring their own quotes.
    // 1e60 is a valid JSON number but too large for a float, so it is refused like an infinity.
    // Unlike the optional keys at the top, a frame value may not be null.
    const std::pair<const char*, const char*> kCases[] = {
        {R"("abc")", "not a number: abc"},
        {R"("nan")", "not a finite number: nan"},
        {R"("-Infinity")", "not a finite number: -Infinity"},
        {R"("1e60")", "not a finite number"},
        {"1e60", "not a finite number"},
        {"{}", "an empty map is not a number"},
        {R"({"k": 1})", "a map is not a number: k"},
        {"true", "a float, or an arbitrary-precision number"},
        {"null", "a float, or an arbitrary-precision number"},
    };
    for (auto [value, words] : kCases) {
        const std::string text = std::string(R"({"satellites": [{"id": "d", "pin": "latest", "x": )") + value + "}]}";
        SCOPED_TRACE(text);
        EXPECT_NE(record_refusal(text).find(words), std::string::npos) << record_refusal(text);
    }
}

// The reader refuses non-finite frame values, so a record that holds one must still produce a text
// that reads back.
TEST(WorkspaceRecord, NonFiniteValuesNeverMakeTheFileUnreadable) {
    DashboardUserState record;
    record.overlays["d"].fractions = {{"", std::nanf("")}, {"a", 0.25f}};
    record.overlays["e"].fractions = {{"", INFINITY}};
    record.satellites.push_back({{"d", VersionRef::latest()}, -INFINITY, 1.0f, 2.0f, 3.0f});
    const DashboardUserState back = read(record.to_json());
    // The NaN entry is gone and its neighbour is kept; an overlay whose one fraction was infinite
    // comes back empty. A satellite's x cannot be dropped like that and returns as 0.
    EXPECT_EQ(back.overlays.at("d").fractions, (TextMap<float>{{"a", 0.25f}}));
    EXPECT_TRUE(back.overlays.at("e").empty());
    EXPECT_EQ(back.satellites[0].x, 0.0f);

    DefinitionDoc doc;
    doc.root = Node{Split{SplitAxis::kV, std::nanf(""), NodeBox(), NodeBox(), {}}};
    auto again = DefinitionDoc::parse(doc.to_json_pretty());
    ASSERT_TRUE(again.has_value());
    // A split needs a fraction, so a NaN comes back as an even half.
    EXPECT_EQ(again->root->split()->fraction, 0.5f);
}

TEST(WorkspaceRecord, KeepsUnknownTopLevelKeysOnly) {
    // Unknown keys at the top are kept, those inside an overlay are not. The kept ones follow the
    // known keys in name order, alpha before zeta, but the order inside them stays as read, y
    // before x, and 1.50 keeps its zero.
    const DashboardUserState record = read(R"({"zeta": [1.50], "overlays": {"d": {"junk": 1, "selected": {"a": "x"}}},
        "alpha": {"y": 1, "x": 2}, "open": []})");
    const std::string text = record.to_json();
    EXPECT_EQ(text, R"({
  "open": [],
  "grid": false,
  "overlays": {
    "d": {
      "selected": {
        "a": "x"
      }
    }
  },
  "alpha": {
    "y": 1,
    "x": 2
  },
  "zeta": [
    1.50
  ]
})");
    EXPECT_EQ(read(text), record);
}

TEST(WorkspaceRecord, PersonalHalvesRoundTrip) {
    DashboardUserState record;
    DashboardViewState& view = record.overlays["d-1"];
    // Five kinds of text: JSON, plain words, JSON that is itself a quoted string, nothing, and
    // nesting that is too deep. The quoted one is delicate: written bare, it would be read back
    // like plain words and lose its quotes.
    view.component["i-1"] = personal_text("  {\"a\": [1,  2]}  ");
    view.component["i-2"] = personal_text("two words");
    view.component["i-3"] = personal_text("\"quoted\"");
    view.component["i-4"] = personal_text("");
    std::string deep(130, '[');
    deep += std::string(130, ']');
    view.component["i-5"] = personal_text(deep);  // would push the file past the nesting limit
    // The notice is printed while the text is being written, so the capture surrounds that one
    // call.
    testing::internal::CaptureStderr();
    const std::string text = record.to_json();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("\"i-1\": {\"a\": [1,  2]}"), std::string::npos);
    EXPECT_NE(log.find("[persist] a component's personal half is not JSON ("), std::string::npos);
    EXPECT_NE(log.find(") -- written as a string, kept whole (degrade, loudly)\n"), std::string::npos);

    const DashboardUserState back = read(text);
    const DashboardViewState& again = back.overlays.at("d-1");
    EXPECT_EQ(*again.component.at("i-1"), "{\"a\": [1,  2]}");  // outer blanks dropped
    EXPECT_EQ(*again.component.at("i-2"), "two words");
    EXPECT_EQ(*again.component.at("i-3"), "\"quoted\"");
    EXPECT_EQ(*again.component.at("i-4"), "");
    EXPECT_EQ(*again.component.at("i-5"), deep);
}

class RecordFiles : public testing::Test {
protected:
    // The name prefix differs from the one used by the StoreFiles fixture, so the two never share
    // a folder, even within one process.
    RecordFiles() : folder_(fs::temp_directory_path() / ("dashboard_persist_" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
    }
    ~RecordFiles() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(RecordFiles, SaveReplacesThroughTheTemporaryAndLoadsBack) {
    const fs::path file = workspace_file(folder_ / "nested" / user_folder_name("ada@x"));
    EXPECT_EQ(file.filename(), "workspace.json");
    // A missing file loads as the default record, without an error.
    auto missing = DashboardUserState::load(file);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(*missing, DashboardUserState{});

    DashboardUserState record;
    record.open.push_back({"d-1", VersionRef::pin(2)});
    record.grid = true;
    ASSERT_TRUE(DashboardUserState::save(file, record).has_value());
    EXPECT_TRUE(fs::exists(file));
    // Nothing but the record is left in the folder after the save, so the temporary is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
    auto loaded = DashboardUserState::load(file);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, record);

    std::ofstream(file) << "[";
    auto corrupt = DashboardUserState::load(file);
    ASSERT_FALSE(corrupt.has_value());
    EXPECT_EQ(corrupt.error().kind, StoreLoadError::Kind::kCorrupt);

    // A path that exists but is a folder is an input error, distinct from both a missing file and
    // a corrupt text.
    auto folder = DashboardUserState::load(file.parent_path());
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error().kind, StoreLoadError::Kind::kIo);
}

TEST(UserFolderName, SafeAndDistinct) {
    EXPECT_EQ(user_folder_name("ada@example.com"), "ada@example.com");
    EXPECT_EQ(user_folder_name("\u2014"), "\u2014");
    // The list sets ids against each other that a simple mapping would merge: Ada and ada differ
    // only in case, and a/b could be escaped into the very text of a%2Fb. The empty id and the dot
    // names must also get usable folders.
    const std::vector<std::string> ids = {"", ".", "..", "../x", "a/b", "a\\b", "Ada", "ada", "%41da", "a%2Fb",
                                          "c:", ".hidden", "x.", "con%"};
    std::set<std::string> names;
    for (const std::string& id : ids) {
        const std::string name = user_folder_name(id);
        SCOPED_TRACE(id + " -> " + name);
        EXPECT_FALSE(name.empty());
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
        EXPECT_EQ(name.find_first_of("/\\:"), std::string::npos);
        EXPECT_NE(name.front(), '.');
        EXPECT_NE(name.back(), '.');
        std::string folded = name;
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which bytes beyond ASCII can have.
        for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(names.insert(folded).second);  // distinct even on case-blind file systems
    }
}

TEST(DashboardsDir, UnderTheLocalDataFolder) {
    // The variable has to be set before the call, since the folder is derived from it.
    const test_support::ScopedEnv data_home{"XDG_DATA_HOME", "/tmp/velmar-data"};
    const auto dir = dashboards_dir("UAT", "");
    ASSERT_TRUE(dir.has_value());
    EXPECT_EQ(*dir, fs::path("/tmp/velmar-data/VELMAR_UAT/dashboards/"));
    // The path ends in a slash, so the first parent_path only strips the empty last part and gives
    // the dashboards folder itself; the second goes up to the VELMAR_UAT folder.
    EXPECT_EQ(dir->parent_path(), fs::path("/tmp/velmar-data/VELMAR_UAT/dashboards"));
    EXPECT_EQ(dir->parent_path().parent_path(), fs::path("/tmp/velmar-data/VELMAR_UAT"));
}

}  // namespace
}  // namespace velmar::dashboard_persist
