/*
 * Covers the way from an HTTP reply to typed results. open_reply unwraps the envelope and turns
 * transport, timeout and tool errors into one DataError; the read functions then parse the
 * document it yields. They fail on text that is not JSON or lacks the one answer they need, and
 * otherwise replace odd fields with defaults, so most expectations here are about which default
 * applies.
 */
#include <gtest/gtest.h>

#include "agentdata/data_seam/wire/replies.hpp"
#include "base/json/value.hpp"

namespace velmar::data_seam::wire {
namespace {

using agentdata::DataErrorKind;
using agentdata::Value;

// The HTTP body of a tool call whose document is `text`.
std::string seam_envelope(std::string_view text) {
    std::string body = R"({"response":{"text":)";
    json::write_string(text, body);
    body += "}}";
    return body;
}

// Brings the readers' different result types down to one, so that their errors fit in a single
// table; a successful read gives nullopt.
template <class T>
std::optional<DataError> reply_error_of(const Read<T>& read) {
    if (read) return std::nullopt;
    return read.error();
}

session::RestReply text_reply(std::uint16_t status, std::string body) {
    return session::RestReply{session::RestReply::Reply{status, std::move(body)}};
}

TEST(SeamReplies, OpeningTurnsEveryFailureIntoOneError) {
    using Opened = Read<std::string>;
    // A 200 status is not enough for success: a body with timeout, a binary reply and a document
    // holding an error fail too. Binary data is not read as text, even when its bytes spell {}.
    const std::pair<session::RestReply, Opened> kCases[] = {
        {text_reply(200, seam_envelope(R"({"rows":[]})")), Opened(R"({"rows":[]})")},
        {session::RestReply{session::RestReply::Failed{"connection refused"}},
         std::unexpected(DataError{"connection refused", DataErrorKind::kUnavailable})},
        {text_reply(200, R"({"timeout":true})"),
         std::unexpected(DataError{"the server gave up waiting for the tool", DataErrorKind::kTimeout})},
        {session::RestReply{session::RestReply::Binary{200, {'{', '}'}}},
         std::unexpected(DataError{"the connection closed before the tool answered", DataErrorKind::kUnavailable})},
        {text_reply(200, seam_envelope(R"({"error":{"kind":"NOT_FOUND","message":"no table t"}})")),
         std::unexpected(DataError{"no table t", DataErrorKind::kNotFound})},
    };
    for (const auto& [reply, opened] : kCases) {
        EXPECT_EQ(open_reply(reply), opened);
    }
    const auto http = open_reply(text_reply(500, "oops"));
    ASSERT_FALSE(http);
    EXPECT_EQ(http.error().kind, DataErrorKind::kUnavailable);
}

TEST(SeamReplies, ToolErrorsKeepKnownWordsAndFoldTheRestIntoRefused) {
    // The error key alone marks a failure, even when its value is null. Known kinds match in upper
    // case only, so timeout is folded into kRefused, and the unknown word is put before the
    // message to keep it visible: "QUOTA: too many". Text that is not JSON gives no tool error
    // here; the read functions report that themselves.
    const std::pair<std::string_view, std::optional<DataError>> kCases[] = {
        {R"({"error":{"kind":"SYNTAX","message":"near FROM"}})", DataError{"near FROM", DataErrorKind::kSyntax}},
        {R"({"error":{"kind":"PERMISSION_DENIED"}})", DataError{"", DataErrorKind::kPermissionDenied}},
        {R"({"error":{"kind":"QUOTA","message":"too many"}})", DataError{"QUOTA: too many", DataErrorKind::kRefused}},
        {R"({"error":{"kind":"QUOTA"}})", DataError{"QUOTA", DataErrorKind::kRefused}},
        {R"({"error":{"kind":"timeout","message":"m"}})", DataError{"timeout: m", DataErrorKind::kRefused}},
        {R"({"error":null})", DataError{"", DataErrorKind::kRefused}},
        {R"({"error":"boom"})", DataError{"", DataErrorKind::kRefused}},
        {R"({"rows":[]})", std::nullopt},
        {R"([{"error":1}])", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const auto& [text, error] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(tool_error(text), error);
    }
}

TEST(SeamReplies, QueryRowsComeAsArraysObjectsOrScalars) {
    const auto page = read_query(R"({
        "columns": [{"name": "a", "type": "integer"}, {"name": "b"}, 5, {"name": 12, "type": "text"}],
        "rows": [[1, "x"], {"b": 2, "zz": 3}, null, [12345678901234567890, 1.50, {"k": [1]}]],
        "truncated": "yes", "more": true, "elapsedMs": 42, "executedAs": "ann"})");
    ASSERT_TRUE(page) << page.error().message;
    ASSERT_EQ(page->columns.size(), 4u);
    EXPECT_EQ(page->columns[0], (agentdata::ResultColumn{"a", agentdata::ColumnType::from_sql_name("integer")}));
    EXPECT_EQ(page->columns[1], (agentdata::ResultColumn{"b", agentdata::ColumnType::from_sql_name("")}));
    // The third column is 5, not an object, yet it keeps its place under a name made from its
    // zero-based index. Skipping it would shift the later columns against the rows.
    EXPECT_EQ(page->columns[2].name, "column_2");
    EXPECT_EQ(page->columns[3].name, "12");
    using Row = agentdata::ValueRow;
    ASSERT_EQ(page->rows.size(), 4u);
    EXPECT_EQ(page->rows[0], (Row{Value::integer(1), Value::text("x")}));  // not padded
    // An object row is laid out by column name: b goes to index 1, zz matches no column and is
    // dropped, and the other places are null.
    EXPECT_EQ(page->rows[1], (Row{Value(), Value::integer(2), Value(), Value()}));
    EXPECT_EQ(page->rows[2], (Row{Value()}));
    // 12345678901234567890 is above the signed 64-bit maximum of about 9.22e18, so it is kept as
    // numeric text, as is 1.50 with its last zero. A nested object becomes its JSON text.
    EXPECT_EQ(page->rows[3], (Row{Value::numeric("12345678901234567890"), Value::numeric("1.50"),
                                  Value::text(R"({"k":[1]})")}));
    EXPECT_TRUE(page->more);
    EXPECT_EQ(page->elapsed_ms, 42u);
    EXPECT_EQ(page->executed_as, "ann");

    const auto bare = read_query(R"({"elapsedMs": 1.0, "more": "true", "executedAs": 3})");
    ASSERT_TRUE(bare);
    // Wrong types count as missing: 1.0 is not an integer, "true" is not a boolean and 3 is not a
    // name.
    EXPECT_EQ(*bare, agentdata::QueryPage{});
}

TEST(SeamReplies, UnreadableRepliesNameTheirReader) {
    // The inputs break in different ways: cut short, empty, or with text after the end. The last
    // one is valid JSON but nests 128 arrays deep, one more than the 127 accepted below.
    const std::pair<std::optional<DataError>, std::string_view> kCases[] = {
        {reply_error_of(read_query("{")), "unreadable result: "},
        {reply_error_of(read_execute("[")), "unreadable execute reply: "},
        {reply_error_of(read_explain("x")), "unreadable plan: "},
        {reply_error_of(read_history("")), "unreadable history: "},
        {reply_error_of(read_catalog("{} x")), "unreadable catalogue: "},
        {reply_error_of(read_drop("s", "nul")), "unreadable drop reply: "},
        {reply_error_of(read_query(std::string(128, '[') + std::string(128, ']'))),
         "unreadable result: "},
    };
    for (const auto& [error, prefix] : kCases) {
        SCOPED_TRACE(prefix);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, DataErrorKind::kUnavailable);
        EXPECT_TRUE(error->message.starts_with(prefix)) << error->message;
        // The parser's own reason must follow the prefix.
        EXPECT_GT(error->message.size(), prefix.size());
    }
    EXPECT_TRUE(read_query(std::string(127, '[') + std::string(127, ']')));
}

TEST(SeamReplies, ExecuteAnswersAreDoneOrAConfirmationAsk) {
    using Executed = SeamExecuteReply::Executed;
    using NeedsConfirm = SeamExecuteReply::NeedsConfirm;
    // A needsConfirm object decides the answer, even beside affected and even when empty; the
    // value true is not an object, so affected 3 counts. When affected is present but null or
    // negative it reads as 0, which is still a finished statement.
    const std::pair<std::string_view, SeamExecuteReply> kCases[] = {
        {R"({"affected":3,"auditBatch":"b7"})", {Executed{3, "b7"}}},
        {R"({"needsConfirm":true,"affected":3})", {Executed{3, std::nullopt}}},
        {R"({"affected":null})", {Executed{0, std::nullopt}}},
        {R"({"affected":-1,"auditBatch":5})", {Executed{0, std::nullopt}}},
        {R"({"needsConfirm":{}})", {NeedsConfirm{"", 0}}},
        {R"({"needsConfirm":{"token":"t","estimate":1200,"dropping":{"tables":2}},"affected":1})",
         {NeedsConfirm{"t", 1200}}},
    };
    for (const auto& [text, reply] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(read_execute(text), reply);
    }
    EXPECT_EQ(read_execute("{}").error().message,
              "unreadable execute reply: neither affected nor needsConfirm in {}");
    // quoted replies are cut at 120 characters, not bytes
    std::string long_reply = R"({"note":")" + std::string(300, 'e') + "\"}";
    // Two of the e's give way to the two bytes of é, so the first 120 characters take 121 bytes. A
    // cut by bytes would come out one short.
    long_reply.replace(10, 2, "é");
    const auto cut = read_execute(long_reply);
    ASSERT_FALSE(cut);
    const std::string_view message = cut.error().message;
    EXPECT_TRUE(message.ends_with(long_reply.substr(0, 121))) << message;  // é is two bytes
    // The exact size shows that nothing, such as an ellipsis, is added to the cut text.
    EXPECT_EQ(message.size(), std::string_view("unreadable execute reply: neither affected nor needsConfirm in ").size() + 121);
}

TEST(SeamReplies, PlansAndDrops) {
    EXPECT_EQ(read_explain(R"({"plan":"Seq Scan on t"})"), "Seq Scan on t");
    EXPECT_EQ(read_explain(R"({"plan":["a"]})"), "");
    EXPECT_EQ(read_explain("{}"), "");

    // The schema name passed in is used unless the reply gives its own, as Sales does below.
    EXPECT_EQ(read_drop("sales", R"({"dropped":true})"), (SeamDropReply{"sales", "", "", 0}));
    EXPECT_EQ(read_drop("sales", R"({"dropped":true,"schema":"Sales","export":{"file":"f.zip",
              "fileUrl":"https://h/f.zip?sig=1","auditRows":9}})"),
              (SeamDropReply{"Sales", "f.zip", "https://h/f.zip?sig=1", 9}));
    EXPECT_EQ(read_drop("s", R"({"dropped":true,"export":"f.zip"})"), (SeamDropReply{"s", "", "", 0}));
    // Only a boolean true confirms a drop; the string "true" is an error that quotes the reply.
    EXPECT_EQ(read_drop("s", R"({"dropped":"true"})").error(),
              (DataError{R"(the drop did not say dropped: {"dropped":"true"})", DataErrorKind::kUnavailable}));
}

TEST(SeamReplies, HistoryEntriesAndTheirImages) {
    const auto rows = read_history(R"({"entries":[
        {"author":"ann","op":"INSERT","after":{"id":1,"name":"x"},"at":-5},
        {"op":"delete","before":{"id":1}},
        {"op":"Insert","before":[1],"at":1.5}]})");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    const agentdata::ImagePairs after{{"id", Value::integer(1)}, {"name", Value::text("x")}};
    // The missing before image stays nullopt, distinct from an image without fields, and the
    // negative time is kept.
    EXPECT_EQ((*rows)[0], (agentdata::AuditRow{"ann", std::nullopt, after, -5, agentdata::AuditOp::kInsert}));
    EXPECT_EQ((*rows)[1].op, agentdata::AuditOp::kDelete);
    EXPECT_EQ((*rows)[1].before, (agentdata::ImagePairs{{"id", Value::integer(1)}}));
    // The mixed-case word Insert matches no operation and falls back to update; the array is no
    // image, and 1.5 is no integer time.
    EXPECT_EQ((*rows)[2], agentdata::AuditRow{});  // update, no images, at 0

    // If entries is present it is used whatever its type, so the value 3 gives no rows although
    // history holds one. A bare array is read as the list itself, and other shapes give an empty
    // history, not an error.
    const std::pair<std::string_view, std::size_t> kShapes[] = {
        {R"({"history":[{},{}]})", 2},
        {R"({"entries":3,"history":[{}]})", 0},
        {R"([{}])", 1},
        {R"({"entries":{}})", 0},
        {R"("x")", 0},
    };
    for (const auto& [text, count] : kShapes) {
        SCOPED_TRACE(text);
        EXPECT_EQ(read_history(text)->size(), count);
    }
}

TEST(SeamReplies, CatalogueSchemasTakeDefaultsAndSort) {
    const auto catalog = read_catalog(R"({"schemas":[
        {"schema":"zeta","relations":[{"name":"t","kind":"VIEW","rows":4},{"kind":"TABLE"},
                                      {"name":"s","kind":"SYSTEM"},{"name":"u","kind":"view","rows":-1}],
         "asset":"A","assetId":17,"version":4294967298,"myLevel":"editor","confirmThreshold":-1,
         "mayApprove":"true"},
        {"relations":[]},
        {"schema":42,"version":7,"myLevel":"OWNER","confirmThreshold":100,"mayApprove":true}]})");
    ASSERT_TRUE(catalog);
    ASSERT_EQ(catalog->schemas.size(), 2u);
    const agentdata::CatalogSchema& number = catalog->schemas[0];
    // Listed last in the reply, 42 comes first after sorting by name; the schema without a name is
    // skipped.
    EXPECT_EQ(number.name, "42");
    EXPECT_EQ(number.version, 7u);
    EXPECT_EQ(number.my_level, agentdata::SchemaAccess::kOwner);
    EXPECT_EQ(number.confirm_threshold, 100u);
    EXPECT_TRUE(number.may_approve);
    const agentdata::CatalogSchema& zeta = catalog->schemas[1];
    EXPECT_EQ(zeta.asset, "A");
    EXPECT_EQ(zeta.asset_id, "17");
    // a version past 32 bits is not wrapped into a small one
    EXPECT_EQ(zeta.version, 0u);
    // The word editor in lower case matches no level and falls back to viewer, while OWNER above
    // is recognised.
    EXPECT_EQ(zeta.my_level, agentdata::SchemaAccess::kViewer);
    // A negative threshold means none, which is not the same as a threshold of 0.
    EXPECT_EQ(zeta.confirm_threshold, std::nullopt);
    EXPECT_FALSE(zeta.may_approve);
    // Four relations came in, and the one without a name is left out.
    ASSERT_EQ(zeta.relations.size(), 3u);
    const auto* view = catalog->find_relation("zeta", "t");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->kind, agentdata::SqlRelationKind::kView);
    EXPECT_EQ(view->rows, 4u);
    EXPECT_EQ(catalog->find_relation("zeta", "s")->kind, agentdata::SqlRelationKind::kSystem);
    // Kinds match in upper case only, so view in small letters is taken as a table.
    EXPECT_EQ(catalog->find_relation("zeta", "u")->kind, agentdata::SqlRelationKind::kTable);
    EXPECT_EQ(catalog->find_relation("zeta", "u")->rows, std::nullopt);

    EXPECT_TRUE(read_catalog(R"({"schemas":{}})")->schemas.empty());
}

}  // namespace
}  // namespace velmar::data_seam::wire
