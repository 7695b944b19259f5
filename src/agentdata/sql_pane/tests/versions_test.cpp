// The catalogue column's versions box: the identity lines of the selected schema and the lines
// of its versions, drafts first and newest first, at most four and a tail for the rest.
#include <gtest/gtest.h>

#include "agentdata/sql_pane/pane.hpp"
#include "agentdata/sql_pane/tests/pane_rig.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::sql_pane {
namespace {

using agentdata::SchemaVersion;
using agentdata::VersionStatus;
using Kind = VersionStatus::Kind;

// Leaving note and failure empty by default lets a case without either check that its line ends at
// the status, with no trailing separator.
SchemaVersion version(std::uint32_t n, Kind kind, std::int64_t at, std::string note = {}, std::string failure = {}) {
    SchemaVersion out;
    out.n = n;
    out.status = {kind, std::move(failure)};
    out.at = at;
    out.note = std::move(note);
    return out;
}

TEST(SqlPaneVersions, DraftsComeFirstNewestFirstAndTheRestIsCounted) {
    // The six cover the forms a line can take: v2's note has leading blanks and a second line,
    // v4's is only a newline, and versions 5 and 6 have not been applied.
    const std::vector<SchemaVersion> six{
        version(1, Kind::kApplied, 100, "seed"),          version(2, Kind::kApplied, 200, "  add task\r\nmore"),
        version(3, Kind::kApplied, 300),                  version(4, Kind::kApplied, 400, "\n"),
        version(5, Kind::kRehearsalFailed, 500, "", "no such column"), version(6, Kind::kNotRehearsed, 600, "wip")};
    // Drafts 6 and 5 lead, v4 and v3 fill the remaining two of the four places, and versions 1 and
    // 2 become the tail's count. The newline note of v4 adds nothing to its line.
    EXPECT_EQ(schema_version_lines(six),
              (std::vector<std::string>{"Versions", "draft · not rehearsed · wip", "draft · failed: no such column",
                                        "v4 · applied", "v3 · applied", "… and 2 earlier"}));
    const std::vector<SchemaVersion> four(six.begin(), six.begin() + 4);
    // Exactly four versions fit, so there is no tail. Of v2's note only the first line remains,
    // trimmed to "add task".
    EXPECT_EQ(schema_version_lines(four),
              (std::vector<std::string>{"Versions", "v4 · applied", "v3 · applied", "v2 · applied · add task",
                                        "v1 · applied · seed"}));
    // A successful rehearsal still counts as a draft, and a draft's line does not show its number,
    // here 7.
    EXPECT_EQ(schema_version_lines({version(7, Kind::kRehearsedOk, 1)}), (std::vector<std::string>{"Versions", "draft · ok"}));
    EXPECT_TRUE(schema_version_lines({}).empty()) << "no versions, no header";
}

TEST(SqlPaneVersions, IdentityLinesNameTheSelectedSchemaOnly) {
    agentdata::Catalog catalog;
    catalog.schemas.push_back({std::nullopt, "timelog", "Time log", "11", {}, 2, false, agentdata::SchemaAccess::kEditor});
    catalog.schemas.push_back({std::nullopt, "risk", "Risk", "12", {}, 5, true, agentdata::SchemaAccess::kOwner});
    using Lines = std::array<std::string, 2>;
    EXPECT_EQ(schema_identity_lines(&catalog, std::nullopt), Lines{}) << "no selected relation, two empty lines";
    EXPECT_EQ(schema_identity_lines(&catalog, "timelog"), (Lines{"Time log v2 · schema timelog", "You are Editor"}));
    EXPECT_EQ(schema_identity_lines(&catalog, "risk"), (Lines{"Risk v5 · schema risk", "You are Owner"}));
    // A selected name that the catalogue does not list gives the same empty pair as no selection.
    EXPECT_EQ(schema_identity_lines(&catalog, "gone"), Lines{});
    // A null catalogue must be accepted too.
    EXPECT_EQ(schema_identity_lines(nullptr, std::nullopt), Lines{});
}

// The offline seed's schema shows its identity at the foot of the catalogue column.
TEST(SqlPaneVersions, TheBoxIsPaintedUnderTheCatalogue) {
    testing_rig::PaneRig rig;
    rig.settle();
    test_support::RecordingSink sink;
    rig.pane.paint_body(sink, rig.theme);
    const std::vector<std::string> texts = sink.texts();
    // Only the prefix is checked, so the test does not depend on which access the seed grants.
    EXPECT_TRUE(std::ranges::any_of(texts, [](const std::string& text) { return text.starts_with("You are "); }));
}

}  // namespace
}  // namespace velmar::sql_pane
