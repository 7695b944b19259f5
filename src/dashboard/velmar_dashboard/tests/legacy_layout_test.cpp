#include "dashboard/velmar_dashboard/legacy_layout.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "tests/support/log_capture.hpp"

namespace velmar::velmar_dashboard {
namespace {

using dashboard_persist::DefinitionDoc;
using LegacyKind = LegacyLayoutError::Kind;

json::Value legacy_json(std::string_view text) {
    auto parsed = json::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? std::move(*parsed) : json::Value();
}

std::expected<LegacyRead, LegacyLayoutError> read_text(std::string_view text) { return legacy_read_layout(legacy_json(text)); }

DefinitionDoc doc_of(std::string_view text) {
    auto doc = DefinitionDoc::parse(text);
    EXPECT_TRUE(doc) << text;
    return doc ? std::move(*doc) : DefinitionDoc{};
}

// A bare component in a node position.
constexpr std::string_view kComponentX = R"({"type":"component","typeId":"x","instanceId":"a"})";

TEST(LegacyRead, RefusesMalformedShapesNamingThePath) {
    const std::string component(kComponentX);
    const std::tuple<std::string, LegacyKind, std::string> kCases[] = {
        {"[]", LegacyKind::kFormat, "layout is not an object"},
        {R"({"child":3})", LegacyKind::kFormat, "child: node is not an object"},
        {R"({"child":{"type":7}})", LegacyKind::kFormat, "child: node without type"},
        {R"({"child":{"type":"hsplit","left":)" + component + "}}", LegacyKind::kFormat, "child: hsplit without right"},
        {R"({"child":{"type":"hsplit"}})", LegacyKind::kFormat, "child: hsplit without left"},
        {R"({"child":{"type":"vsplit","top":)" + component + R"(,"bottom":{"type":"grid"}}})", LegacyKind::kFormat,
         "child/bottom: unknown node type 'grid'"},
        {R"({"child":{"type":"card","title":"T"}})", LegacyKind::kFormat, "child: card without child"},
        {R"({"child":{"type":"component","instanceId":"a"}})", LegacyKind::kFormat, "child: component without typeId"},
        {R"({"child":{"type":"component","typeId":"x"}})", LegacyKind::kFormat, "child: component without instanceId"},
        {R"({"child":{"type":"tabs","tabs":[)" + component + R"(,{"name":"B"}]}})", LegacyKind::kFormat,
         "child/tabs[0]: tab without child"},
        {R"({"child":{"type":"tabs","tabs":[{"child":[]}]}})", LegacyKind::kFormat, "child/tabs[0]: tab child is not an object"},
        {R"({"child":{"type":"tabs","tabs":[{"child":{}}]}})", LegacyKind::kFormat, "child/tabs[0]: child without type"},
        {R"({"child":{"type":"tabs","tabs":[{"child":{"type":"card"}}]}})", LegacyKind::kFormat,
         "child/tabs[0]: card without child"},
        {R"({"child":{"type":"tabs","tabs":[{"name":"Risk","child":{"type":"vsplit","top":)" + component +
             R"(,"bottom":)" + component + "}}]}}",
         LegacyKind::kUnsupportedLayout, "tab 'Risk' holds a layout (vsplit), which a v1 tab cannot"},
        {R"({"child":{"type":"tabs","tabs":[{"child":{"type":"card","child":{"title":"?"}}}]}})",
         LegacyKind::kUnsupportedLayout, "tab '' holds a layout (?), which a v1 tab cannot"},
        {R"({"child":{"type":"tabs","tabs":[{"child":{"type":"component","typeId":"x","instanceId":"a"}},)"
         R"({"name":"N","child":{"type":"card","child":{"type":"component","typeId":"x"}}}]}})",
         LegacyKind::kFormat, "child/tabs[1]/card: component without instanceId"},
    };
    for (const auto& [layout, kind, message] : kCases) {
        SCOPED_TRACE(layout);
        auto read = read_text(layout);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), (LegacyLayoutError{kind, message}));
    }
}

TEST(LegacyRead, TitlesComeFromNamesCardsThenTheComponent) {
    auto read = read_text(R"({"child":{"type":"vsplit","top":{"type":"card","title":"Outer","child":{"type":"card",
        "child":{"type":"component","typeId":"Data View","instanceId":"dv"}}},
        "bottom":{"type":"tabs","orientation":"VERTICAL","tabs":[
          {"name":"Named","child":{"type":"card","title":"Card","child":{"type":"component","typeId":"x","instanceId":"t1"}}},
          {"name":"","child":{"type":"card","title":"","child":{"type":"component","typeId":"x","instanceId":"t2"}}},
          {"child":{"type":"component","typeId":"Data View","instanceId":"t3"}}]}},
        "componentProperties":{"t3":{"dataViewSpec":{"name":"Spec title"}}}})");
    ASSERT_TRUE(read) << read.error().message;
    const auto tabs = read->doc.tabs();
    ASSERT_EQ(tabs.size(), 4u);
    EXPECT_EQ(tabs[0]->title, "Outer") << "an untitled card inherits the outer card's title";
    EXPECT_EQ(tabs[0]->type_id, "dataview.v1");
    EXPECT_EQ(tabs[1]->title, "Named");
    EXPECT_EQ(tabs[2]->title, "") << "an empty card title still beats the default";
    EXPECT_EQ(tabs[3]->title, "Spec title");
    EXPECT_EQ(read->doc.root->split()->fraction, 0.5f);
}

TEST(LegacyRead, WarnsAboutWhatTheDocumentCannotHold) {
    test_support::LogCapture log;
    auto read = read_text(R"({"child":{"type":"hsplit","divider":"0.3","left":{"type":"card","title":"Lost","child":
        {"type":"tabs","orientation":"VERTICAL","tabs":[]}},"right":{"type":"component","typeId":"x","instanceId":"a"}},
        "componentProperties":{"ghost":{"k":1},"a":null}})");
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->doc.root->split()->fraction, 0.5f);
    EXPECT_TRUE(log.contains("[velmar-dashboard] legacy layout child: non-numeric divider \"0.3\" -- 0.5"));
    EXPECT_TRUE(log.contains("[velmar-dashboard] legacy layout child/left: a card around a layout loses its title "
                             "Some(\"Lost\") (v1 has no card)"));
    EXPECT_TRUE(log.contains("[velmar-dashboard] legacy layout child/left/card: tab orientation \"VERTICAL\" is not held "
                             "by v1 -- reads (and writes back) as HORIZONTAL"));
    EXPECT_TRUE(log.contains(
        "[velmar-dashboard] legacy layout: componentProperties for 'ghost', which the tree does not name -- dropped"));
    EXPECT_TRUE(read->doc.config.empty()) << "a null entry is dropped silently";
}

TEST(LegacyRead, SplitsADataViewsPropertiesIntoSharedAndPersonal) {
    auto read = read_text(R"({"child":{"type":"hsplit","divider":0.3,"left":{"type":"component","typeId":"Data View","instanceId":"dv"},
        "right":{"type":"component","typeId":"hub.v1","instanceId":"hub"}},
        "componentProperties":{"dv":{"dataViewSpec":{"name":"N"},"feed":"f","widths":[1],"source":null},
                               "hub":{"channel":"c","widths":[2]}}})");
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->doc.root->split()->fraction, 0.3f);
    EXPECT_EQ(read->doc.tabs()[0]->title, "N");
    EXPECT_EQ(json::write(read->doc.config.at("dv")), R"({"dataViewSpec":{"name":"N"},"feed":"f"})");
    EXPECT_EQ(json::write(read->doc.config.at("hub")), R"({"channel":"c","widths":[2]})") << "other kinds stay whole";
    EXPECT_EQ(json::write(read->foreign_personal.at("dv")), R"({"widths":[1]})");
    EXPECT_FALSE(read->foreign_personal.contains("hub"));
}

TEST(LegacyWrite, WritesCardsOnlyForTitlesThatDifferFromTheDefault) {
    const DefinitionDoc doc = doc_of(R"({"format":1,"root":{"kind":"split","axis":"v","fraction":0.3,
        "a":{"kind":"panel","tabs":[{"title":"N","type_id":"dataview.v1","instance_id":"dv"}]},
        "b":{"kind":"split","axis":"h","fraction":0.5,
             "a":{"kind":"panel","tabs":[{"title":"","type_id":"x","instance_id":"e"}]},
             "b":{"kind":"panel","tabs":[{"title":"","type_id":"x","instance_id":"p"},{"title":"Q","type_id":"x","instance_id":"q"}]}}},
        "config":{"dv":{"dataViewSpec":{"name":"N"}},"unused":1}})");
    EXPECT_EQ(json::write(legacy_write_layout(doc, "Desk")),
              R"({"name":"Desk","child":{"type":"vsplit","divider":0.30000001192092896,)"
              R"("top":{"type":"component","typeId":"Data View","instanceId":"dv"},)"
              R"("bottom":{"type":"hsplit","divider":0.5,"left":{"type":"card","title":"","child":{"type":"component","typeId":"x","instanceId":"e"}},)"
              R"("right":{"type":"tabs","orientation":"HORIZONTAL","tabs":[{"name":"","child":{"type":"component","typeId":"x","instanceId":"p"}},)"
              R"({"name":"Q","child":{"type":"component","typeId":"x","instanceId":"q"}}]}}},)"
              R"("componentProperties":{"dv":{"dataViewSpec":{"name":"N"}},"unused":1}})");
}

TEST(LegacyWrite, ReadsBackTheSameTreeAndFractions) {
    DefinitionDoc doc = doc_of(R"({"format":1,"root":{"kind":"split","axis":"h","fraction":0.6,
        "a":{"kind":"panel","tabs":[{"title":"Pos","type_id":"dataview.v1","instance_id":"dv"}]},
        "b":{"kind":"panel","tabs":[]}},"config":{"dv":{"feed":"f"}}})");
    auto back = legacy_read_layout(legacy_write_layout(doc, "Desk"));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(back->doc, doc);
    EXPECT_EQ(json::write(*legacy_write_layout(doc, "Desk").pointer("/child/divider")), "0.6000000238418579");

    doc.root->split()->fraction = std::numeric_limits<float>::quiet_NaN();
    const json::Value written = legacy_write_layout(doc, "Desk");
    EXPECT_TRUE(written.pointer("/child/divider")->is_null());
    EXPECT_EQ(legacy_read_layout(written)->doc.root->split()->fraction, 0.5f);
}

TEST(LegacyWrite, WarnsAboutExtraFieldsAndComponentsOnlyThisClientOpens) {
    test_support::LogCapture log;
    const DefinitionDoc doc = doc_of(R"({"format":1,"root":{"kind":"panel","tabs":[
        {"title":"Chat","type_id":"hub.v1","instance_id":"h","colour":"red"},{"title":"Plain","type_id":"notes","instance_id":"n"}]},
        "config":{},"theme":"dark","owner":"x"})");
    const json::Value written = legacy_write_layout(doc, "Desk");
    EXPECT_EQ(json::write(*written.pointer("/child/tabs/0/child")), R"({"type":"component","typeId":"hub.v1","instanceId":"h"})");
    EXPECT_EQ(log.matching("3 extra field(s)").size(), 1u);
    EXPECT_TRUE(log.matching("legacy layout 'Desk'").front().message.starts_with("legacy layout 'Desk'"));
    EXPECT_EQ(log.matching("the older client cannot open this dashboard").size(), 1u) << "\"notes\" has no version mark";
    EXPECT_TRUE(log.contains("tab 'Chat'"));
}

}  // namespace
}  // namespace velmar::velmar_dashboard
