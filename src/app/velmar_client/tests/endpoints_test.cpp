#include <gtest/gtest.h>

#include "app/velmar_client/endpoints.hpp"

using namespace velmar::protocol_client;

TEST(Endpoints, EnvironmentAndOverrides) {
    EXPECT_EQ(session_endpoint_from("UAT", std::nullopt), "wss://" + std::string(uat_host()) + "/chat");
    EXPECT_EQ(rest_endpoint_from("UAT", std::nullopt), "https://" + std::string(uat_host()));
    EXPECT_EQ(session_endpoint_from("PROD", std::nullopt), "wss://" + std::string(prod_host()) + "/chat");
    EXPECT_EQ(session_endpoint_from("uat", std::nullopt), "ws://localhost:8081/chat");  // exact match only
    EXPECT_EQ(rest_endpoint_from("DEV", std::nullopt), "http://localhost:8081");
    EXPECT_EQ(session_endpoint_from("UAT", ""), "wss://" + std::string(uat_host()) + "/chat");  // empty: ignored
    EXPECT_EQ(session_endpoint_from("UAT", " wss://h/chat "), " wss://h/chat ");             // verbatim
    EXPECT_EQ(session_endpoint_from("UAT", "\xff\xfe"), "wss://" + std::string(uat_host()) + "/chat");  // not UTF-8
    EXPECT_EQ(rest_endpoint_from("PROD", "https://other"), "https://other");
}

TEST(Endpoints, ClearTextOverridesOnlyToTheLoopback) {
    constexpr std::pair<const char*, bool> kCases[] = {
        {"wss://backend.example/chat", true}, {"https://backend.example", true},  {"ws://localhost:8081/chat", true},
        {"http://127.0.0.1:9000", true},      {"http://[::1]:9000/x", true},       {"ws://backend.example/chat", false},
        {"http://10.0.0.5:8081", false},      {"http://localhost.evil.example", false}, {"ftp://x", false},
        {"http://user@127.0.0.1.evil:80", false},
    };
    for (auto [url, allowed] : kCases) {
        SCOPED_TRACE(url);
        const auto refusal = insecure_override("REST_URL", url);
        EXPECT_EQ(!refusal.has_value(), allowed);
        if (refusal) EXPECT_NE(refusal->find("REST_URL must use TLS"), std::string::npos);
    }
}

TEST(DataRequestKey, FnvOfTheCompactJson) {
    EXPECT_EQ(data_request_key(std::nullopt), "/data/cbf29ce484222325");
    EXPECT_EQ(data_request_key(""), "/data/cbf29ce484222325");
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    const std::string one = R"({"dataSpec":{"type":"Trades"}})";
    const std::string two = R"({"dataSpec":{"type":"Orders"}})";
    EXPECT_NE(data_request_key(one), data_request_key(two));
    EXPECT_EQ(data_request_key(one), data_request_key(one));
    EXPECT_EQ(data_request_key(one).size(), 6u + 16u);
}
