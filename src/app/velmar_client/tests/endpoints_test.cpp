/*
 * Checks how the client picks its session and REST addresses from an environment name and an
 * optional override, which overrides are refused, and how a data request gets its key. The
 * endpoint functions take the environment's address when the override is absent or unusable, while
 * insecure_override judges an override by itself and returns the text of a refusal, or nothing
 * when the value is accepted. Accepted and refused addresses sit in tables that name the expected
 * opening of each refusal. Nothing here opens a connection.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app/velmar_client/endpoints.hpp"
#include "dataview/dataview/spec/view_spec.hpp"

using namespace velmar::velmar_client;

TEST(Endpoints, EnvironmentAndOverrides) {
    EXPECT_EQ(session_endpoint("UAT", std::nullopt), "wss://" + std::string(uat_host()) + "/chat");
    EXPECT_EQ(rest_endpoint("UAT", std::nullopt), "https://" + std::string(uat_host()));
    EXPECT_EQ(session_endpoint("PROD", std::nullopt), "wss://" + std::string(prod_host()) + "/chat");
    EXPECT_EQ(session_endpoint("uat", std::nullopt), "ws://localhost:8081/chat");  // exact match only
    EXPECT_EQ(rest_endpoint("DEV", std::nullopt), "http://localhost:8081");
    EXPECT_EQ(session_endpoint("UAT", ""), "wss://" + std::string(uat_host()) + "/chat");  // empty: ignored
    EXPECT_EQ(session_endpoint("UAT", " wss://h/chat "), " wss://h/chat ");             // verbatim
    EXPECT_EQ(session_endpoint("UAT", "\xff\xfe"), "wss://" + std::string(uat_host()) + "/chat");  // not UTF-8
    EXPECT_EQ(rest_endpoint("PROD", "https://other"), "https://other");
}

TEST(Endpoints, ClearTextOverridesOnlyToTheLoopback) {
    // The session endpoint takes either scheme pair, so it shows every loopback rule.
    // The refusal's opening, or nothing when the value is accepted.
    constexpr std::pair<const char*, const char*> kCases[] = {
        {"wss://backend.example/chat", nullptr},
        {"https://backend.example", nullptr},
        {"ws://localhost:8081/chat", nullptr},
        {"WS://LocalHost:8081/chat", nullptr},  // scheme and host in any case
        {"http://127.0.0.1:9000", nullptr},
        {"http://[::1]:9000/x", nullptr},
        {"ws://backend.example/chat", "CHAT_URL must use TLS"},
        {"http://10.0.0.5:8081", "CHAT_URL must use TLS"},
        {"http://localhost.evil.example", "CHAT_URL must use TLS"},
        {"http://user@127.0.0.1.evil:80", "CHAT_URL must use TLS"},
        {"ws://evil.example\\@127.0.0.1/chat", "CHAT_URL must use TLS"},  // host differs between parsers
        {"ws://[::1]evil.example/chat", "CHAT_URL is not a usable URL"},
        {"localhost:8081", "CHAT_URL is not a usable URL"},
        {"ftp://127.0.0.1/x", "CHAT_URL has the unsupported scheme \"ftp\""},
        // Only a loopback address both transports use as it stands: every other form is a name
        // that a resolver may map to any host.
        {"ws://127.0.0.1/", nullptr},
        {"ws://127.255.255.254:1/", nullptr},
        {"ws://[::1]/", nullptr},
        {"ws://[::1]:8081/chat", nullptr},
        {"ws://127.0.0.1.2.3/", "CHAT_URL must use TLS"},
        {"ws://127.256.0.1/", "CHAT_URL must use TLS"},
        {"ws://127.999999999/", "CHAT_URL must use TLS"},
        {"ws://127.1/", "CHAT_URL must use TLS"},
        {"ws://0x7f.0.0.1/", "CHAT_URL must use TLS"},
        {"ws://0177.0.0.1/", "CHAT_URL must use TLS"},
        {"ws://127.0.0.08/", "CHAT_URL must use TLS"},
        {"ws://127.0.0.01/", "CHAT_URL must use TLS"},
        {"ws://127.0.0.1./", "CHAT_URL must use TLS"},
        {"ws://127.0.0.1../", "CHAT_URL must use TLS"},
        {"ws://2130706433/", "CHAT_URL must use TLS"},
        {"ws://128.0.0.1/", "CHAT_URL must use TLS"},
        {"ws://localhost./", "CHAT_URL must use TLS"},
        {"ws://%6c%6fcalhost/", "CHAT_URL must use TLS"},
        {"ws://127.0.0.%31/", "CHAT_URL must use TLS"},
        {"ws://[::2]/", "CHAT_URL must use TLS"},
        {"ws://[::ffff:127.0.0.1]/", "CHAT_URL must use TLS"},
        {"ws://[::1%25lo]/", "CHAT_URL must use TLS"},
        {"ws://::1/", "CHAT_URL"},
    };
    for (auto [url, refused] : kCases) {
        SCOPED_TRACE(url);
        const auto refusal = insecure_override("CHAT_URL", url);
        // Checks both directions, since a null opening means the value must be accepted. It stops
        // the test on a mismatch, so the prefix check below never gets a null pointer.
        ASSERT_EQ(refusal.has_value(), refused != nullptr);
        if (refusal) {
            EXPECT_TRUE(refusal->starts_with(refused)) << *refusal;
        }
    }
}

TEST(Endpoints, RestTakesOnlyHttpSchemes) {
    constexpr std::pair<const char*, const char*> kCases[] = {
        {"https://backend.example", nullptr},
        {"HTTPS://backend.example", nullptr},
        {"http://127.0.0.1:9000", nullptr},
        {"http://10.0.0.5:8081", "REST_URL must use TLS (https://) unless its host is the loopback: "},
        {"ws://127.0.0.1:8081", "REST_URL has the unsupported scheme \"ws\" (https, or http to the loopback): "},
        {"wss://backend.example", "REST_URL has the unsupported scheme \"wss\" (https, or http to the loopback): "},
        {"WSS://backend.example", "REST_URL has the unsupported scheme \"wss\""},
        {"ftp://127.0.0.1/x", "REST_URL has the unsupported scheme \"ftp\" (https, or http to the loopback): "},
    };
    for (auto [url, refused] : kCases) {
        SCOPED_TRACE(url);
        const auto refusal = insecure_override("REST_URL", url);
        ASSERT_EQ(refusal.has_value(), refused != nullptr);
        if (refusal) {
            EXPECT_TRUE(refusal->starts_with(refused)) << *refusal;
        }
    }
    // The session endpoint still takes a WebSocket URL.
    EXPECT_FALSE(insecure_override("CHAT_URL", "wss://backend.example/chat").has_value());
}

// The refusal quotes the start of the value and gives its full length: 23 bytes up to the last
// slash plus 10,240 letters make 10,263. The bound of 400 keeps a huge setting from filling the
// message.
TEST(Endpoints, LongValueIsCutInTheRefusal) {
    const std::string url = "http://backend.example/" + std::string(10'240, 'a');
    const auto refusal = insecure_override("CHAT_URL", url);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_LT(refusal->size(), 400u);
    EXPECT_NE(refusal->find("\"http://backend.example/aaa"), std::string::npos);
    EXPECT_NE(refusal->find("... (10263 bytes)"), std::string::npos) << *refusal;
}

// The two fixed values pin the hash itself. The key check further down calls fnv1a64 on both of
// its sides, so it alone would pass with a different hash.
TEST(DataRequestKey, FnvOfTheSpecificationsCompactJson) {
    EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    velmar::dataview::DataViewSpec trades;
    trades.name = "Trades";
    velmar::dataview::DataViewSpec orders = trades;
    orders.name = "Orders";
    std::string text;
    trades.to_text(text);
    EXPECT_EQ(data_request_key(trades), fmt::format("/data/{:016x}", fnv1a64(text)));
    // The name is part of the hashed text, so two views that differ only in name get different
    // keys.
    EXPECT_NE(data_request_key(trades), data_request_key(orders));
    // Six characters of "/data/" and sixteen hex digits. The hash is padded with zeros, so a small
    // one gives a key of the same length.
    EXPECT_EQ(data_request_key(orders).size(), 6u + 16u);
}
