/*
 * Pins how a schema definition is read from a describe reply, from the whole listing down to one
 * column and one version. The readers are lenient: wrongly typed or missing fields take defaults
 * and elements without a needed name are skipped, while text that is not JSON makes the whole read
 * fail.
 */
#include <gtest/gtest.h>

#include "agentdata/data_seam/wire/definition.hpp"

namespace velmar::data_seam::wire {
namespace {

using agentdata::VersionStatus;

// Uses EXPECT because a GoogleTest ASSERT can only stand in a function returning void; broken text
// gives an empty value after the failure is noted.
json::Value element_of(std::string_view text) {
    auto tree = json::parse(text);
    EXPECT_TRUE(tree) << text;
    return tree ? *tree : json::Value();
}

TEST(SeamDefinition, ListingCarriesTheRequestedNameAndSkipsNamelessElements) {
    const auto empty = read_definition("sales", R"({"name":"other"})");
    ASSERT_TRUE(empty);
    // The name comes from the caller: the reply says other, and that is ignored.
    EXPECT_EQ(*empty, agentdata::SchemaListing{.name = "sales"});

    const auto listing = read_definition("sales", R"({
        "tables": [{"columns": []}, {"name": 7, "primaryKey": ["a", 1, "b"], "comment": "c",
                    "foreignKeys": [5, {"columns": ["a"], "refTable": "p", "refColumns": ["id", 2]}],
                    "indexes": [{"columns": ["a"]}, {"name": "ix", "columns": ["a", "b"], "unique": true}]}],
        "views": [{"name": "v", "definition": "SELECT 1", "columns": [{"name": "x", "type": "integer"}]}],
        "versions": "none"})");
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->tables.size(), 1u);
    const agentdata::TableDesc& table = listing->tables[0];
    EXPECT_EQ(table.name, "7");
    // A number serves as a table name, 7 becoming "7", but inside a key list it is skipped: "a",
    // 1, "b" leaves a and b.
    EXPECT_EQ(table.primary_key, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(table.comment, "c");
    ASSERT_EQ(table.foreign_keys.size(), 2u);
    EXPECT_EQ(table.foreign_keys[0], agentdata::ForeignKey{});  // not an object, still a key
    EXPECT_EQ(table.foreign_keys[1], (agentdata::ForeignKey{{"a"}, "p", {"id"}}));
    // An index without a name is dropped, unlike the foreign key that is not an object, which
    // stays as an empty one.
    ASSERT_EQ(table.indexes.size(), 1u);
    EXPECT_EQ(table.indexes[0], (agentdata::IndexDesc{"ix", {"a", "b"}, true}));
    ASSERT_EQ(listing->views.size(), 1u);
    EXPECT_EQ(listing->views[0].definition, "SELECT 1");
    EXPECT_EQ(listing->views[0].columns.size(), 1u);
    // A versions field that is not an array reads as no versions and does not fail the listing.
    EXPECT_TRUE(listing->versions.empty());

    const auto broken = read_definition("sales", "{");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, agentdata::DataErrorKind::kUnavailable);
    EXPECT_TRUE(broken.error().message.starts_with("unreadable definition: ")) << broken.error().message;
}

TEST(SeamDefinition, ColumnsDefaultToNullableWithoutDefault) {
    struct Case {
        std::string_view element;
        bool nullable;
        std::optional<std::string> default_expr;
    };
    // Only a boolean false makes a column not nullable; the string "false" does not. A default
    // must be a string: 0 counts as none, while "" is kept as an empty expression, distinct from
    // none. The j delimiter is needed because now()" contains the sequence that ends a plain raw
    // string.
    const Case kCases[] = {
        {R"({"name":"a"})", true, std::nullopt},
        {R"({"name":"a","nullable":"false"})", true, std::nullopt},
        {R"({"name":"a","nullable":false,"default":0})", false, std::nullopt},
        {R"({"name":"a","default":""})", true, ""},
        {R"j({"name":"a","default":"now()"})j", true, "now()"},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.element);
        const auto column = read_column_def(element_of(test.element));
        ASSERT_TRUE(column);
        EXPECT_EQ(column->nullable, test.nullable);
        EXPECT_EQ(column->default_expr, test.default_expr);
        EXPECT_EQ(column->type, agentdata::ColumnType::from_sql_name(""));
    }
    EXPECT_FALSE(read_column_def(element_of(R"({"type":"text"})")));
}

TEST(SeamDefinition, VersionStatusFollowsStateThenRehearsal) {
    using Kind = VersionStatus::Kind;
    // A missing state counts as applied, and APPLIED hides even a failed rehearsal. Lower-case
    // applied does not match, so the rehearsal decides. An ok that is not boolean true means
    // failure, with fixed text if the message is missing but not if it is empty.
    const std::pair<std::string_view, VersionStatus> kCases[] = {
        {R"({"rehearsal":{"ok":false,"message":"m"}})", {Kind::kApplied, ""}},
        {R"({"state":"APPLIED","rehearsal":{"ok":false}})", {Kind::kApplied, ""}},
        {R"({"state":"applied"})", {Kind::kNotRehearsed, ""}},
        {R"({"state":"PENDING","rehearsal":"ok"})", {Kind::kNotRehearsed, ""}},
        {R"({"state":"PENDING","rehearsal":{"ok":false}})", {Kind::kRehearsalFailed, "the rehearsal failed"}},
        {R"({"state":"PENDING","rehearsal":{"ok":"true","message":""}})", {Kind::kRehearsalFailed, ""}},
        {R"({"state":"PENDING","rehearsal":{"ok":true,"message":"m"}})", {Kind::kRehearsedOk, ""}},
    };
    for (const auto& [element, status] : kCases) {
        SCOPED_TRACE(element);
        EXPECT_EQ(read_version(element_of(element)).status, status);
    }
    const auto version = read_version(
        element_of(R"j({"n":4294967297,"note":"init","author":12,"at":-3,"script":"CREATE TABLE t()"})j"));
    // 4294967297 is 2^32 + 1, and n holds its low 32 bits.
    EXPECT_EQ(version.n, 1u);
    EXPECT_EQ(version.note, "init");
    EXPECT_EQ(version.author, "12");
    EXPECT_EQ(version.at, -3);
    EXPECT_EQ(version.script, "CREATE TABLE t()");
}

}  // namespace
}  // namespace velmar::data_seam::wire
