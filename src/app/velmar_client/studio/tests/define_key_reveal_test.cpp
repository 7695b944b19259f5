// Open in Define names an asset by its key in decimal (the data catalogue's schema asset): the
// live world's key-to-id view turns it into the node to select; an id is still taken as it is.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/velmar_client/studio/studio_host.hpp"
#include "app/velmar_client/studio/tests/offline_define_assets.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

// Assets whose world knows the keys in `ids`.
struct KeyedAssets final : OfflineDefineAssets {
    std::map<std::string, std::string> ids;  // key text -> asset id
    std::optional<std::string> world_entry(std::string_view key) const override {
        const auto found = ids.find(std::string(key));
        if (found == ids.end()) return std::nullopt;
        return found->second;
    }
};

TEST(DefineKeyReveal, AKeyInDecimalSelectsTheNodeItsWorldNames) {
    auto assets = std::make_shared<KeyedAssets>();
    StudioServices services;
    services.assets = assets;
    StudioHost host([] { return ui_paint::Theme::light_palette(); }, std::move(services));
    host.layout(1200.0f, 700.0f, HeaderMetrics{{48.0f, 0.0f, 16.0f, 22.0f, 0.0f}}, ui_paint::testing_fonts::fonts());
    DefineSection& define = host.studio().define();
    ASSERT_GE(define.explorer().model().nodes().size(), 2u);
    const std::string first = define.explorer().model().nodes()[0].id;
    const std::string second = define.explorer().model().nodes()[1].id;
    assets->ids["4711"] = second;
    assets->ids["99"] = "agent/not/in/this/world";

    EXPECT_TRUE(define.reveal("4711"));
    EXPECT_EQ(define.explorer().focused(), second);
    EXPECT_TRUE(define.reveal(first)) << "an asset id is taken as it is";
    EXPECT_EQ(define.explorer().focused(), first);
    EXPECT_FALSE(define.reveal("99")) << "a key whose asset has no node";
    EXPECT_FALSE(define.reveal("12345")) << "a key the world does not know";
    EXPECT_EQ(define.explorer().focused(), first);
}

}  // namespace
}  // namespace velmar::velmar_client
