#pragma once
// What the satellite windows' tests share: the test fonts and the real icon set as the contents
// take them (shared handles that only borrow the fonts, which live for the whole run).
#include <memory>

#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client::satellite_fixtures {

inline std::shared_ptr<ui_paint::FontSystem> fonts() {
    return std::shared_ptr<ui_paint::FontSystem>(std::shared_ptr<void>{}, &ui_paint::testing_fonts::fonts());
}

inline std::shared_ptr<const ui_icons::IconSet> icons() {
    static const auto set = std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build());
    return set;
}

}  // namespace velmar::velmar_client::satellite_fixtures
