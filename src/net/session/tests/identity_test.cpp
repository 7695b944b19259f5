/*
 * Checks how a client's identity is kept on disk and which settings around it are accepted. The
 * secret lives in one file per environment name below the app-data folder; store_session_secret
 * writes it, load_session_secret reads it back and may append an impersonation field, and
 * identity_token reduces the result to an optional. Tests using the fixture point the app-data
 * folder at a temporary directory, so they work on real files and real permission bits. The
 * remaining tests feed tables of text to the parsers of heartbeat, reconnect delay and sign-in
 * address.
 */
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "base/files.hpp"
#include "net/session/identity.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::session {
namespace {
using test_support::ScopedEnv;
using test_support::TempDir;
using namespace std::chrono_literals;

// Reads raw bytes, so a trailing newline stays visible. A missing file also reads as an empty
// string; a check for an empty file needs a second check, such as its mode, to prove the file
// exists.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The unnamed stream is destroyed at the end of its statement, so the text is flushed and the file
// closed before chmod runs. Setting the mode explicitly makes it independent of the process umask.
void write_file(const std::filesystem::path& path, std::string_view text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
}

// The mask drops the file-type bits and keeps the nine permission bits. The struct starts zeroed,
// so a failed stat yields 0, which matches none of the expected modes.
mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// Members are built in declaration order: data must come before xdg, which reads its path.
// IMPERSONATE is cleared because a value inherited from the surrounding environment would be
// appended to loaded secrets.
class IdentityTest : public testing::Test {
protected:
    TempDir data;
    ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    ScopedEnv impersonate{"IMPERSONATE", std::nullopt};
};

TEST(HeartbeatSetting, ReadsWholeSecondsAndFallsBackToThirty) {
    // A leading plus is accepted, but surrounding spaces, signs alone, fractions and suffixes fall
    // back to 30 s. Zero is a valid value and does not fall back. The twenty-digit number is 2^64,
    // one more than an unsigned 64-bit integer can hold.
    const std::pair<std::optional<std::string_view>, std::chrono::milliseconds> kCases[] = {
        {std::nullopt, 30s}, {"+45", 45s}, {"45", 45s},  {"0", 0s},  {"45 ", 30s}, {" 45", 30s},
        {"-5", 30s},         {"1.5", 30s}, {"+", 30s},   {"-", 30s}, {"", 30s},    {"18446744073709551616", 30s},
        {"4x", 30s},
    };
    for (const auto& [text, expected] : kCases) {
        SCOPED_TRACE(std::string(text.value_or("<unset>")));
        EXPECT_EQ(heartbeat_from_text(text), expected);
    }
}

TEST(ReconnectDelaySetting, ShortensTheDelayWithinFiveSecondsAndElseKeepsIt) {
    // The refused flag separates two cases that share the delay of 5 s: nothing was set, or
    // something was set and rejected.
    struct Case {
        std::optional<std::string_view> text;
        std::chrono::milliseconds delay;
        bool refused;
    };
    // A bare number means milliseconds, and 1 to 5000 is accepted. "5000" gives 5 s without
    // refusal, while "5001" and "0" keep 5 s and are marked refused. Empty text counts as unset
    // here.
    const Case kCases[] = {
        {std::nullopt, 5s, false}, {"", 5s, false},   {"200", 200ms, false}, {"+1", 1ms, false}, {"5000", 5s, false},
        {"0", 5s, true},           {"5001", 5s, true}, {"-200", 5s, true},    {"2s", 5s, true},  {"1.5", 5s, true},
        {"18446744073709551616", 5s, true},
    };
    for (const Case& each : kCases) {
        SCOPED_TRACE(std::string(each.text.value_or("<unset>")));
        const ReconnectDelaySetting setting = reconnect_delay_from_text(each.text);
        EXPECT_EQ(setting.delay, each.delay);
        EXPECT_EQ(setting.refused, each.refused);
    }
}

TEST_F(IdentityTest, FirstRunCreatesFolderAndEmptyPrivateFile) {
    const auto path = secret_file_path("UAT");
    ASSERT_TRUE(path) << path.error().message;
    EXPECT_EQ(*path, data.path() / "VELMAR_UAT" / "secret.txt");
    EXPECT_EQ(read_file(*path), "");
    EXPECT_EQ(mode_of(*path), 0600u);
    // An empty file loads successfully as an empty secret, while identity_token reports the same
    // state as having no identity.
    const auto loaded = load_session_secret(*path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, "");
    EXPECT_EQ(identity_token(*path), std::nullopt);
}

TEST_F(IdentityTest, ConfigReadsHeartbeatAndEnvironmentsStayApart) {
    ScopedEnv heartbeat("HEART_BEAT_SECONDS", "+7");
    const auto config = AuthConfig::from_env("wss://backend.test/ws", "PROD");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->endpoint, "wss://backend.test/ws");
    EXPECT_EQ(config->heartbeat, 7s);
    EXPECT_EQ(config->reconnect_delay, 5s);
    EXPECT_TRUE(config->browser_opener);

    // The environment name is part of the path, so storing the UAT secret must leave the PROD one,
    // written just before, intact.
    const auto uat = secret_file_path("UAT");
    ASSERT_TRUE(uat);
    ASSERT_TRUE(store_session_secret(config->identity_file, "prod-id"));
    ASSERT_TRUE(store_session_secret(*uat, "uat-id"));
    EXPECT_EQ(*load_session_secret(config->identity_file), "prod-id");
    EXPECT_EQ(*load_session_secret(*uat), "uat-id");
}

TEST_F(IdentityTest, NoAppDataFolderFailsTheConfiguration) {
    // Both variables have to go: this unsets the folder chosen by the fixture, and HOME must not
    // be there to take its place.
    ScopedEnv no_xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv no_home("HOME", std::nullopt);
    const auto config = AuthConfig::from_env("wss://backend.test/ws", "UAT");
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error().kind, IdentityErrorKind::kNotFound);
    EXPECT_EQ(config.error().message, "no per-OS app-data directory on this platform");
}

TEST_F(IdentityTest, StoreCutsAtFirstSemicolonAndWritesPrivately) {
    const auto path = secret_file_path("UAT");
    ASSERT_TRUE(path);
    // A plain-text file left readable by others is replaced by a private one at the next store.
    write_file(*path, "old-credential", 0644);
    EXPECT_EQ(*load_session_secret(*path), "old-credential");
    const std::pair<std::string_view, std::string_view> kCases[] = {
        {"abc;impersonate=bob", "abc"},
        {"abc", "abc"},
        {";impersonate=bob", ""},
        {"a;b;c", "a"},
    };
    // All cases write to the same file, so each store must fully replace the text left by the
    // previous one. A leading semicolon leaves nothing before the cut, and the file becomes empty.
    for (const auto& [secure_id, stored] : kCases) {
        SCOPED_TRACE(std::string(secure_id));
        ASSERT_TRUE(store_session_secret(*path, secure_id));
        EXPECT_EQ(read_file(*path), stored);
        EXPECT_EQ(mode_of(*path), 0600u);
    }
    // Replacing the file goes through a temporary one, and none may remain in the folder after the
    // stores.
    for (const auto& entry : std::filesystem::directory_iterator(path->parent_path()))
        EXPECT_FALSE(is_replace_temporary(entry.path().filename().string())) << entry.path();
}

TEST_F(IdentityTest, LoadKeepsTextUnchangedAndRefusesBrokenUtf8) {
    const auto path = secret_file_path("UAT");
    ASSERT_TRUE(path);
    // Loading does not trim: the newline belongs to the secret.
    write_file(*path, "token-with-newline\n", 0600);
    EXPECT_EQ(*load_session_secret(*path), "token-with-newline\n");
    // The byte 0xff cannot occur in UTF-8. The loader names that error, while identity_token folds
    // it into an empty optional.
    write_file(*path, "bad\xff", 0600);
    const auto broken = load_session_secret(*path);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, IdentityErrorKind::kNotUtf8);
    EXPECT_EQ(identity_token(*path), std::nullopt);
    // Once the file is gone, loading is an error, unlike an existing empty file, which gives an
    // empty secret.
    std::filesystem::remove(*path);
    EXPECT_FALSE(load_session_secret(*path));
}

TEST_F(IdentityTest, ImpersonationIsAskedForAndCannotAddFields) {
    const auto path = secret_file_path("UAT");
    ASSERT_TRUE(path);
    ASSERT_TRUE(store_session_secret(*path, "SECRET"));
    test_support::LogCapture log;
    // The secret is stored once, and the impersonation field is added at load time to what is
    // sent. That is why an empty or unset name gives the bare secret again after the "bob" case.
    // Names containing a semicolon or an equals sign are refused, since these characters separate
    // fields and their values; the secret then goes out without the addition.
    const std::pair<std::optional<std::string>, std::string> kCases[] = {
        {"bob", "SECRET;impersonate=bob"},
        {"", "SECRET"},
        {std::nullopt, "SECRET"},
        {"bob;role=admin", "SECRET"},  // would add a field to the credential
        {"bob=x", "SECRET"},
    };
    for (const auto& [name, sent] : kCases) {
        SCOPED_TRACE(name.value_or("<unset>"));
        ScopedEnv impersonate("IMPERSONATE", name);
        EXPECT_EQ(*load_session_secret(*path), sent);
        EXPECT_EQ(identity_token(*path), sent);
    }
    EXPECT_TRUE(log.contains("auth: IMPERSONATE refused"));
    // The refusal is logged, but the log must not contain the secret it was about.
    EXPECT_FALSE(log.leaks("SECRET"));
}

TEST(SignInAddress, OnlyHttpsOrLoopbackHttpGoesToTheBrowser) {
    // Plain http passes just for loopback hosts, written as an IPv4 address, a name or a bracketed
    // IPv6 address, with or without a port. A user part before the host is refused even with
    // https, and so are other schemes and empty text.
    const std::pair<std::string_view, bool> kCases[] = {
        {"https://login.example.com/x?y=1", true},
        {"http://127.0.0.1:8080/login", true},
        {"http://localhost/login", true},
        {"http://[::1]:9/login", true},
        {"http://login.example.com/x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://login.example.com", false},
        {"https://user@login.example.com", false},
        {"", false},
    };
    for (const auto& [address, allowed] : kCases) {
        SCOPED_TRACE(std::string(address));
        EXPECT_EQ(sign_in_address_allowed(address), allowed);
    }
}

}  // namespace
}  // namespace velmar::session
