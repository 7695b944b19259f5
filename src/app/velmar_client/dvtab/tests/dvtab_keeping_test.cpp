// What the pane-kind registry answers when a layout never stored is about to close: only a tab
// that shows something the user made is worth asking about.
#include <gtest/gtest.h>

#include "app/velmar_client/dvtab/pane_kinds.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"

namespace velmar::velmar_client {
namespace {

TEST(WorthKeeping, TheRegistryAsksEachKindAboutItsOwnConfiguration) {
    tabpane::ComponentRegistry kinds;
    register_pane_kinds(kinds, DataViewKindServices{.tab = {}, .pool = nullptr},
                        [](ui_paint::FontSystem&, const tabpane::TabStyle&, std::string_view, tabpane::SavedHalf) {
                            return std::unique_ptr<tabpane::Component>();
                        });
    const std::string source = testing_dvtab::positions_config();
    const std::tuple<std::string_view, std::string, bool> kCases[] = {
        // type id       config text  worth keeping
        {"dataview.v1", "", false},          // the "+" button's fresh tab stores nothing
        {"dataview.v1", "{}", false},        // an object that names no source
        {"dataview.v1", "not json", false},  // what cannot be read shows nothing either
        {"dataview.v1", source, true},
        {"table.v1", "{}", false},
        {"table.v1", source, true},
        {"hub.v1", "{}", true},              // a kind without its own answer: any configuration
        {"hub.v1", "", false},
        {"nobody.v1", "{\"x\":1}", true},    // unknown kinds keep what they came with
        {"nobody.v1", "", false},
    };
    for (const auto& [type, config, worth] : kCases) {
        SCOPED_TRACE(testing::Message() << type << " " << config);
        EXPECT_EQ(kinds.worth_keeping(type, config), worth);
    }
}

}  // namespace
}  // namespace velmar::velmar_client
