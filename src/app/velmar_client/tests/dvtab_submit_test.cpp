// Replacing a data-view tab's specification reports how far the change reaches: nothing, a local
// re-derivation from the rows held, or a new question to the data service.
#include <gtest/gtest.h>

#include "app/velmar_client/tests/dvtab_fixtures.hpp"

namespace velmar::velmar_client {
namespace {

TEST(DvTabApplySpec, ClassifiesTheChangeAndAsksTheServiceOnlyWhenStructural) {
    const dataview::DataViewSpec stored = testing_dvtab::positions_view();
    dataview::DataViewSpec renamed = stored;
    renamed.name = stored.name + " (mine)";
    dataview::DataViewSpec regrouped = stored;
    regrouped.show_totals = !stored.show_totals;
    regrouped.include_leaves = !stored.include_leaves;
    if (!regrouped.columns.empty()) regrouped.columns.pop_back();

    const std::tuple<const char*, dataview::DataViewSpec, SubmitClass, bool> kCases[] = {
        // name                   new specification  class                       asks the service
        {"the same view", stored, SubmitClass::kUnchanged, false},
        {"a new name only", renamed, SubmitClass::kCosmetic, false},
        {"other columns", regrouped, SubmitClass::kStructural, true},
    };
    for (const auto& [name, spec, expected, asks] : kCases) {
        SCOPED_TRACE(name);
        testing_dvtab::ServedTab served(testing_dvtab::positions_config());
        served.serve();
        ASSERT_FALSE(served.tab->adapter().has_pending());
        EXPECT_EQ(served.tab->apply_spec(spec), expected);
        EXPECT_EQ(served.tab->adapter().has_pending(), asks);
    }

    testing_dvtab::ServedTab empty(std::nullopt);
    EXPECT_EQ(empty.tab->apply_spec(stored), SubmitClass::kStructural) << "a tab that stored no view";
    EXPECT_EQ(submit_class_word(SubmitClass::kCosmetic), "Cosmetic");
    ASSERT_TRUE(empty.tab->config_half());
    EXPECT_NE(empty.tab->config_half()->find(stored.name), std::string::npos) << "the new view is what it saves";
}

}  // namespace
}  // namespace velmar::velmar_client
