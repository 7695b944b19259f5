/*
 * Runs view_csv on views built from fixture answers and reads the text it returns. The sales
 * answer settles the header, the path column and the number of lines; two one-row answers made by
 * hand settle how a difficult label is written. A failed search prints the whole text, since a
 * missing substring says little by itself.
 */
#include <gtest/gtest.h>

#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/tests/pane_fixtures.hpp"
#include "dataview/dataview_pane/view_csv.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dataview_pane {
namespace {

using namespace testing_pane;

TEST(ViewCsv, GroupsThenLeavesWithTheirPathsAndQuotedFields) {
    const std::string csv = view_csv(*build_for(answered(sales_spec(), sales_answer(), 1)));
    const std::string_view text = csv;
    EXPECT_TRUE(text.starts_with("region / product,units,revenue\r\n")) << csv;
    EXPECT_NE(text.find("\r\nAmericas,"), std::string_view::npos) << csv;
    EXPECT_NE(text.find("\r\nAmericas / Bonds,"), std::string_view::npos) << csv;
    // 4 regions of 3 products, and the header.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 4 + 12);

    dataview::TreeAnswer answer;
    answer.rows = {dataview::RowNode{"Smith, \"J\"", {}, {{"units", 1.0}, {"revenue", 2.0}}, {}}};
    const auto data = std::make_shared<const dataview::ViewData>(dataview::ViewData{std::move(answer)});
    const std::string quoted = view_csv(*build_for(answered(sales_spec(), data, 1)));
    // The label holds a comma and quotes, so the field is wrapped and each inner quote doubled:
    // Smith, "J" becomes "Smith, ""J""", and then the separator follows.
    EXPECT_NE(quoted.find("\r\n\"Smith, \"\"J\"\"\","), std::string::npos) << quoted;

    // A text that would run as a formula is written as text; a negative number stays a number.
    dataview::TreeAnswer formulas;
    formulas.rows = {dataview::RowNode{"=HYPERLINK(\"http://x\")", {}, {{"units", -1.0}, {"revenue", 2.0}}, {}}};
    const auto formula_data = std::make_shared<const dataview::ViewData>(dataview::ViewData{std::move(formulas)});
    const std::string safe = view_csv(*build_for(answered(sales_spec(), formula_data, 1)));
    // The apostrophe goes in front of the label only; -1 is a number cell and gets none.
    EXPECT_NE(safe.find("\r\n\"'=HYPERLINK(\"\"http://x\"\")\",-1,2\r\n"), std::string::npos) << safe;
}

}  // namespace
}  // namespace velmar::dataview_pane
