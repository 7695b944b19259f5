#include <random>
#include <string>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/tests/damaged_text.hpp"

namespace velmar::json {
namespace {

// The tree builder and the skipping reader implement the grammar twice; on thousands of damaged
// documents they must agree on every verdict and error, and whatever parses must survive a
// write and a second read unchanged.
TEST(Consistency, TreeAndSkipAgreeOnDamagedText) {
    const std::string seed =
        R"({"a":[1,-2.5e3,"x\n\u00e9\ud83d\ude00",true,false,null,{}],"b":{"c":[[]],"d":"é"},"e":0})";
    std::mt19937 random(12345);
    for (int round = 0; round < 20000; ++round) {
        const std::string text = testing_text::damaged(seed, random);
        SCOPED_TRACE(text);
        auto tree = parse(text);
        Reader in(text);
        auto skipped = in.skip();
        Result<void> whole = skipped ? in.finish() : skipped;
        ASSERT_EQ(tree.has_value(), whole.has_value());
        if (!tree) {
            ASSERT_EQ(tree.error(), whole.error());
            continue;
        }
        auto again = parse(write(*tree));
        ASSERT_TRUE(again);
        ASSERT_EQ(*again, *tree);
        ASSERT_EQ(*parse(write_pretty(*tree)), *tree);
        ASSERT_EQ(read<RawJson>(text)->text.size(), text.find_last_not_of(" \n") + 1 -
                                                        text.find_first_not_of(" \n"));
    }
}

TEST(Consistency, EveryByteRoundTripsThroughStrings) {
    std::string all;
    for (int byte = 1; byte < 0x80; ++byte) all += static_cast<char>(byte);
    all += "é€😀";
    all += '\0';
    std::string written;
    write_string(all, written);
    auto back = parse(written);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back->as_string(), all);
}

}  // namespace
}  // namespace velmar::json
