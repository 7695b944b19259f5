#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "ui/chart/label_fit.hpp"

namespace velmar::chart {
namespace {

// Ten pixels a character (code point), whatever its byte length.
float ten_per_char(std::string_view text) {
    float width = 0.0f;
    for (const char byte : text)
        if ((static_cast<unsigned char>(byte) & 0xC0u) != 0x80u) width += 10.0f;
    return width;
}

TEST(FitLabel, CutsBetweenCharactersAndAddsAnEllipsis) {
    const struct {
        std::string_view text;
        float width;
        std::string_view fitted;
    } cases[] = {
        {"March", 50, "March"},                     // fits: unchanged, no ellipsis
        {"March", 30, "Ma\xE2\x80\xA6"},            // two characters and the ellipsis
        {"March", 5, "\xE2\x80\xA6"},               // narrower than the ellipsis
        {"Zürich-Öst", 40, "Zür\xE2\x80\xA6"},      // multi-byte characters stay whole
        {"\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD", 25, "\xE6\x9D\xB1\xE2\x80\xA6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fit_label(c.text, c.width, ten_per_char), c.fitted);
    }
}

TEST(KeepSpaced, DropsLabelsThatRunIntoTheLastKeptOne) {
    const Span example[] = {{0, 40}, {30, 40}, {50, 40}};
    EXPECT_EQ(keep_spaced(example, 8), (std::vector<std::uint64_t>{0, 2}));
    // A dropped label does not move the end: the third is measured against the first.
    const Span chain[] = {{0, 40}, {45, 40}, {48, 10}, {100, 5}};
    EXPECT_EQ(keep_spaced(chain, 8), (std::vector<std::uint64_t>{0, 2, 3}));
    EXPECT_TRUE(keep_spaced({}, 8).empty());
}

}  // namespace
}  // namespace velmar::chart
