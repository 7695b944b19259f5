#include <gtest/gtest.h>

#include <map>

#include "base/json/json.hpp"
#include "dataview/dataview_pane/host/tab_config.hpp"
#include "dataview/dataview_pane/tests/pane_fixtures.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::dataview_pane {
namespace {

enum class Got : std::uint8_t { kNone, kFeed, kSpec };

Got kind_of(const DvtabConfig& config) {
    if (config.feed() != nullptr) return Got::kFeed;
    if (config.spec() != nullptr) return Got::kSpec;
    return Got::kNone;
}

std::string sales_spec_json() {
    std::string out;
    testing_pane::sales_spec().to_text(out);
    return out;
}

std::size_t dvtab_lines(const test_support::LogCapture& log) { return log.matching("[dvtab]").size(); }

// The clipboard probe answers as the decode does, and never says a word: the clipboard holds
// whatever the user copied last.
TEST(TabConfigDecode, EachInputGivesItsSourceAndAtMostItsOneLineAndTheProbeAgrees) {
    const std::string spec = sales_spec_json();
    const std::string feed = R"("feed":{"channel":"c","topic":"t"})";
    struct Case {
        std::optional<std::string> text;
        Got got;
        const char* line;  // the one "[dvtab]" line expected, or none at all
    };
    const Case cases[] = {
        {std::nullopt, Got::kNone, nullptr},
        {"{\"source\":", Got::kNone, "[dvtab] config is not JSON ("},
        {R"({"source":"feed"})", Got::kNone, nullptr},
        {R"({"source":"feed","feed":"x"})", Got::kNone,
         "[dvtab] config's feed carries no channel + topic -- the tab opens with no source"},
        {R"({"source":"feed","feed":{"channel":"c"}})", Got::kNone, "config's feed carries no channel + topic"},
        {R"({"source":"feed","feed":{"channel":"c","topic":7}})", Got::kNone, "carries no channel + topic"},
        {R"({"source":"feed",)" + feed + R"(,"presentation":7})", Got::kFeed,
         "[dvtab] config's presentation did not decode ("},
        {R"({"source":"table"})", Got::kNone,
         "[dvtab] config names a source this build does not know (\"table\") -- the tab opens with no source"},
        {R"({"source":5,"dataViewSpec":)" + spec + "}", Got::kNone, nullptr},
        {"{}", Got::kNone, nullptr},
        {R"({"other":1})", Got::kNone, nullptr},
        {R"({"dataViewSpec":{"name":5}})", Got::kNone, "[dvtab] config's dataViewSpec did not decode ("},
        {R"({"dataViewSpec":)" + spec + "}", Got::kSpec, nullptr},
        // The source decides, even when a specification is stored beside it.
        {R"({"source":"feed",)" + feed + R"(,"dataViewSpec":)" + spec + "}", Got::kFeed, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(no text)"));
        test_support::LogCapture log;
        const DvtabConfig config = decode_config(c.text);
        EXPECT_EQ(kind_of(config), c.got);
        EXPECT_EQ(dvtab_lines(log), c.line ? 1u : 0u);
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line));
        }
        if (!c.text) continue;
        test_support::LogCapture probe_log;
        EXPECT_EQ(holds_config(*c.text), c.got != Got::kNone);
        EXPECT_EQ(dvtab_lines(probe_log), 0u);
    }
    EXPECT_FALSE(holds_config("Region,PnL\nEMEA,12"));  // a copied CSV
    EXPECT_FALSE(holds_config(""));
}

TEST(TabConfigDecode, TheNotJsonLineCarriesTheReadersPositionAndTheText) {
    test_support::LogCapture log;
    decode_config(std::string_view("{\"source\":"));
    const auto lines = log.matching("config is not JSON");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].message.find("at line 1 column"), std::string::npos);
    EXPECT_NE(lines[0].message.find("-- the tab opens with no source: {\"source\":"), std::string::npos);
}

TEST(TabConfigEncode, FeedAndSpecTextsReadBackAsTheyWereWritten) {
    DvtabConfig plain{FeedSource{dataview::FeedAddress::make("c", "t"), {}}};
    EXPECT_EQ(plain.to_json_text(), R"({"source":"feed","feed":{"channel":"c","topic":"t"}})");

    // A presentation that did not decode leaves the feed on its own presentation, so none is written.
    const DvtabConfig bad_presentation =
        decode_config(R"({"source":"feed","feed":{"channel":"c","topic":"t"},"presentation":7})");
    EXPECT_EQ(bad_presentation.to_json_text(), plain.to_json_text());

    DvtabConfig shaped = plain;
    std::get<FeedSource>(shaped.source).presentation.show_changes = true;
    std::get<FeedSource>(shaped.source).presentation.expand_to = 2;
    const auto shaped_text = shaped.to_json_text();
    ASSERT_TRUE(shaped_text);
    EXPECT_EQ(shaped_text->rfind(R"({"source":"feed","feed":{"channel":"c","topic":"t"},"presentation":{)", 0), 0u);
    EXPECT_EQ(decode_config(*shaped_text), shaped);

    const DvtabConfig own{testing_pane::sales_spec()};
    const auto own_text = own.to_json_text();
    ASSERT_TRUE(own_text);
    EXPECT_EQ(*own_text, R"({"dataViewSpec":)" + sales_spec_json() + "}");
    EXPECT_EQ(decode_config(*own_text), own);

    EXPECT_FALSE(DvtabConfig{}.to_json_text());
}

TEST(TabConfigText, CachesByGenerationAndEncodesAgainAfterAChange) {
    TabConfigText config;
    DvtabConfig current = config.open(R"({"source":"feed","feed":{"channel":"c","topic":"t"}})");
    int snapshots = 0;
    const auto snapshot = [&] {
        ++snapshots;
        return current;
    };
    const SharedText first = config.encode(1, snapshot);
    ASSERT_TRUE(first);
    EXPECT_EQ(config.encode(1, snapshot).get(), first.get());  // the same shared text, not a copy
    EXPECT_EQ(snapshots, 1);

    current = DvtabConfig{FeedSource{dataview::FeedAddress::make("c", "u"), {}}};
    // A host's writer is asked for the encoding only, and only when the generation moved.
    int writes = 0;
    const auto write = [&](const DvtabConfig& config) {
        ++writes;
        return config.to_json_text();
    };
    const SharedText second = config.encode(2, snapshot, write);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, R"({"source":"feed","feed":{"channel":"c","topic":"u"}})");
    EXPECT_EQ(config.encode(2, snapshot, write).get(), second.get());
    EXPECT_EQ(writes, 1);

    // No source: nothing to store, and the last text stays cached for its generation.
    current = DvtabConfig{};
    EXPECT_FALSE(config.encode(3, snapshot));
    EXPECT_EQ(config.encode(2, snapshot).get(), second.get());
}

// A configuration written by a newer build, or damaged, must survive this build saving the
// dashboard: it is written back byte for byte until the user gives the tab a source.
TEST(TabConfigText, AnUnreadableConfigurationIsWrittenBackUnchanged) {
    const std::string stored = R"({"source":"table","table":{"id":"q-7"},"x":[1,2]})";
    const auto none = [] { return DvtabConfig{}; };

    TabConfigText kept;
    EXPECT_TRUE(kept.open(stored).is_none());
    ASSERT_TRUE(kept.encode(1, none));
    EXPECT_EQ(*kept.encode(1, none), stored);
    EXPECT_EQ(*kept.encode(5, none), stored);
    kept.reconfigured();
    EXPECT_FALSE(kept.encode(5, none));
    EXPECT_FALSE(kept.encode(6, none));

    // Following a feed replaces it for good: a later "no source" writes nothing.
    TabConfigText followed;
    followed.open("not json");
    const SharedText feed =
        followed.encode(2, [] { return DvtabConfig{FeedSource{dataview::FeedAddress::make("c", "t"), {}}}; });
    ASSERT_TRUE(feed);
    EXPECT_EQ(*feed, R"({"source":"feed","feed":{"channel":"c","topic":"t"}})");
    EXPECT_FALSE(followed.keeps_original());
    EXPECT_FALSE(followed.encode(3, none));

    TabConfigText nothing;
    nothing.open(std::nullopt);
    EXPECT_FALSE(nothing.encode(1, none));
}

// A stored configuration spelt differently from this build's encoding (member order, spacing)
// must not make an untouched dashboard read as changed.
TEST(TabConfigText, AnUntouchedTabWritesBackItsStoredText) {
    const std::string stored = R"({ "feed": {"topic":"t", "channel":"c"}, "source": "feed" })";
    const auto same = [] { return DvtabConfig{FeedSource{dataview::FeedAddress::make("c", "t"), {}}}; };

    TabConfigText untouched;
    EXPECT_FALSE(untouched.open(stored).is_none());
    untouched.opened_at(4);
    ASSERT_TRUE(untouched.encode(4, same));
    EXPECT_EQ(*untouched.encode(4, same), stored);
    // Once the source moves, the tab's own encoding is written.
    EXPECT_EQ(*untouched.encode(5, same), R"({"source":"feed","feed":{"channel":"c","topic":"t"}})");

    // The same specification handed again (a job pool came or went) keeps the stored text.
    TabConfigText carried;
    carried.open(stored);
    carried.opened_at(4);
    carried.carried(4, 5);
    EXPECT_EQ(*carried.encode(5, same), stored);
    carried.carried(3, 6);
    EXPECT_NE(*carried.encode(6, same), stored) << "a hand-over from another generation carries nothing";

    TabConfigText reconfigured;
    reconfigured.open(stored);
    reconfigured.opened_at(4);
    reconfigured.reconfigured();
    EXPECT_EQ(*reconfigured.encode(4, same), R"({"source":"feed","feed":{"channel":"c","topic":"t"}})");
}

}  // namespace
}  // namespace velmar::dataview_pane

namespace velmar::dataview_pane {
namespace {

TEST(DashboardViewSpecs, OnlyDataViewTabsWithAStoredSpecInLayoutOrder) {
    const std::string spec = sales_spec_json();
    const std::map<std::string, std::string, std::less<>> configs{
        {"a", R"({"dataViewSpec":)" + spec + "}"},
        {"feed", R"({"source":"feed","feed":{"channel":"c","topic":"t"},"dataViewSpec":)" + spec + "}"},
        {"bad", R"({"dataViewSpec":{"name":5}})"},
        {"hub", R"({"dataViewSpec":)" + spec + "}"},
        {"b", R"({"dataViewSpec":)" + spec + "}"},
    };
    std::map<std::string, json::Value, std::less<>> parsed;
    for (const auto& [id, text] : configs) parsed.emplace(id, *json::parse(text));
    const ConfigLookup lookup = [&](std::string_view id) -> const json::Value* {
        const auto found = parsed.find(id);
        return found == parsed.end() ? nullptr : &found->second;
    };
    const TabRef tabs[] = {{"dataview.v1", "none"}, {"dataview.v1", "feed"}, {"table.v1", "bad"},
                           {"hub.v1", "hub"},        {"table.v1", "b"},       {"dataview.v1", "a"}};

    test_support::LogCapture log;
    const ViewSpecs specs = dashboard_view_specs(tabs, lookup);
    ASSERT_EQ(specs.size(), 2u);
    EXPECT_EQ(specs[0].first, "b");
    EXPECT_EQ(specs[1].first, "a");
    EXPECT_EQ(specs[1].second, testing_pane::sales_spec());
    EXPECT_TRUE(log.contains("[dvtab] config's dataViewSpec did not decode ("));
}

}  // namespace
}  // namespace velmar::dataview_pane
