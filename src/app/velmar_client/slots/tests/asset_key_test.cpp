// An asset key written in decimal, as the data catalogue names a schema's asset.
#include <gtest/gtest.h>

#include "app/velmar_client/slots/asset_slot.hpp"

namespace velmar::velmar_client {
namespace {

TEST(AssetKeyIn, ReadsADecimalKeyWithBlanksAroundIt) {
    const struct {
        const char* text;
        std::optional<std::uint64_t> key;
    } cases[] = {
        {"42", 42},
        {"  42\t", 42},                    // blanks around it
        {"+42", 42},                       // one sign
        {"-0", 0},
        {"9223372036854775807", 9223372036854775807ull},
        {"9223372036854775808", std::nullopt},  // past the signed 64-bit range
        {"-5", std::nullopt},              // no asset has a negative key
        {"+", std::nullopt},               // a sign alone
        {"", std::nullopt},
        {"42a", std::nullopt},             // a letter after the digits
        {"4 2", std::nullopt},
        {"+-4", std::nullopt},
    };
    for (const auto& [text, key] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(asset_key_in(text), key);
    }
}

}  // namespace
}  // namespace velmar::velmar_client
