// The sheet's footer status follows the sheet's size: shaped once per relabel, elided again to
// the room left of Cancel whenever the sheet is laid out at another width.
#include <gtest/gtest.h>

#include <algorithm>

#include "dataview/configure/configure_dialog.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::configure {
namespace {

using ui_paint::testing_fonts::fonts;

bool paints(const ConfigureDialog& dialog, const std::string& text) {
    test_support::RecordingSink sink;
    dialog.paint_sheet(sink, ui_paint::Theme::light());
    const std::vector<std::string> texts = sink.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(ConfigureFooterStatus, IsElidedAgainWhenTheSheetIsResized) {
    ConfigureDialog dialog(fonts());
    dataview::DataViewSpec spec;
    spec.name = "Desks";
    spec.data_spec.type = "Position";
    spec.columns = {dataview::FieldSpec::from_id("pnl")};
    dialog.open(spec);
    dialog.tick(1.0f);
    const Rect wide{0, 0, 1280, 800}, narrow{0, 0, 400, 300};
    dialog.layout(wide, fonts());
    const std::string status = dialog.footer_status().text;
    ASSERT_FALSE(status.empty());
    ASSERT_TRUE(paints(dialog, status)) << "the wide sheet has room for the whole status";

    dialog.layout(narrow, fonts());
    EXPECT_FALSE(paints(dialog, status)) << "the status no longer runs under Cancel";

    dialog.layout(wide, fonts());
    EXPECT_TRUE(paints(dialog, status));
}

}  // namespace
}  // namespace velmar::configure
