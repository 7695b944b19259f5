// The Define section's preview of a tool: the live service's description of the tool when it has
// one, else the built-in catalogue's note.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/velmar_client/studio/studio_host.hpp"
#include "app/velmar_client/studio/tests/offline_define_assets.hpp"
#include "explorer/velmar_explorer/catalogue_view.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

// Offline assets that describe the tools listed in `descriptions`.
struct DescribingAssets final : OfflineDefineAssets {
    std::map<std::string, explorer::DescriptionPreview> descriptions;
    std::optional<explorer::DescriptionPreview> description(std::string_view id) const override {
        const auto found = descriptions.find(std::string(id));
        if (found == descriptions.end()) return std::nullopt;
        return found->second;
    }
};

TEST(DefineToolPreview, AToolIsPreviewedFromTheServicesDescriptionBeforeTheCatalogue) {
    auto assets = std::make_shared<DescribingAssets>();
    StudioServices services;
    services.assets = assets;
    StudioHost host([] { return ui_paint::Theme::light_palette(); }, std::move(services));
    host.layout(1200.0f, 700.0f, HeaderMetrics{{48.0f, 0.0f, 16.0f, 22.0f, 0.0f}}, ui_paint::testing_fonts::fonts());
    DefineSection& define = host.studio().define();
    std::vector<std::string> tools;
    for (const explorer::ExplorerNode& node : define.explorer().model().nodes())
        if (node.id.starts_with("tool/")) tools.push_back(node.id);
    ASSERT_GE(tools.size(), 2u);
    const explorer::DescriptionPreview described{"Spot rates.", {{"Group", "market"}}, {}};
    assets->descriptions[tools[0]] = described;
    const auto preview_of_tool = [&](const std::string& id) {
        EXPECT_TRUE(define.reveal(id));
        assetsection_apply(host.studio());
        // The old preview fades out before the new one shows.
        for (int frame = 0; frame < 100 && define.explorer().animate(0.05f); ++frame) {
        }
        return define.explorer().inspector().preview();
    };
    EXPECT_EQ(preview_of_tool(tools[0]), std::optional<explorer::PreviewPayload>(described));
    // A tool the service does not describe keeps the catalogue's note.
    EXPECT_EQ(preview_of_tool(tools[1]),
              std::optional<explorer::PreviewPayload>(explorer::NoticePreview{std::string(velmar_explorer::kToolNotice)}));
}

}  // namespace
}  // namespace velmar::velmar_client
