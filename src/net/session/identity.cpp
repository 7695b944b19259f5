/*
 * Settles where the credential lives, reads and replaces it, and turns environment text into
 * session settings. AuthConfig::from_env goes through secret_file_path, which leaves a readable
 * file behind, so a first run starts with an empty credential and not with an error.
 * load_session_secret reads that file afresh on each call, and identity_token narrows the result
 * to a usable token or nothing. No credential is cached here, so what store_session_secret writes
 * is seen by the next read.
 */
#include "net/session/identity.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

#include "base/decimal.hpp"
#include "base/env.hpp"
#include "base/files.hpp"
#include "base/folders.hpp"
#include "base/log.hpp"
#include "net/session/text.hpp"
#include "net/session/url.hpp"
#include "platform/process/browser.hpp"

namespace velmar::session {
namespace {
constexpr std::string_view kIdentityLog = "auth";

IdentityError io_error(const std::filesystem::path& path, int error_number) {
    return {IdentityErrorKind::kIo, fmt::format("{}: {}", path.string(), std::strerror(error_number))};
}

IdentityError io_error(const std::filesystem::path& path, const std::error_code& code) {
    return {IdentityErrorKind::kIo, fmt::format("{}: {}", path.string(), code.message())};
}

// Closes a descriptor on every path out.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// A credential is short: the file is read only when it is a regular file within this size.
constexpr std::size_t kIdentityFileLimit = std::size_t{1} << 20;

// The reader answers in two layers: an error, or a success that may hold no file. The second
// becomes kNotFound with the system's ENOENT text, so callers can tell a missing file from one
// that failed to read.
std::expected<std::string, IdentityError> read_whole(const std::filesystem::path& path) {
    auto bytes = read_regular_file(path, kIdentityFileLimit);
    if (!bytes) return std::unexpected(io_error(path, bytes.error()));
    if (!*bytes) {
        IdentityError error = io_error(path, ENOENT);
        error.kind = IdentityErrorKind::kNotFound;
        return std::unexpected(std::move(error));
    }
    return std::move(**bytes);
}

// A name that could add fields to the credential is refused; said once, since every REST
// request reads the identity.
std::optional<std::string> impersonation_request() {
    const std::optional<std::string> name = env::get("IMPERSONATE");
    // Unset, empty and non-UTF-8 names count as no request and are passed over without a warning.
    if (!name || name->empty() || !is_valid_utf8(*name)) return std::nullopt;
    // With the name "a;b=c" the credential would end in ";impersonate=a;b=c", which reads as one
    // field more than was asked for.
    if (name->find_first_of(";=") != std::string::npos) {
        static std::atomic<bool> said{false};
        // exchange() lets exactly one thread see false, so workers reading the identity at the
        // same moment still log one line.
        if (!said.exchange(true))
            log::warn(kIdentityLog, "auth: IMPERSONATE refused: a user name may not hold ';' or '='; signing in as the stored identity");
        return std::nullopt;
    }
    return name;
}
}  // namespace

std::chrono::milliseconds heartbeat_from_text(std::optional<std::string_view> text) {
    if (!text) return kDefaultHeartbeat;
    const std::optional<std::uint64_t> parsed = parse_decimal<std::uint64_t>(*text);
    if (!parsed) return kDefaultHeartbeat;
    const std::uint64_t seconds = *parsed;
    // A period beyond what a duration holds never comes due: keep it finite but far away.
    constexpr std::uint64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1000;
    // The cap comes before the multiplication: at most 9223372036854775 seconds times 1000 still
    // fits in 64 signed bits. "45" gives 45000 ms.
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(seconds, kMaxSeconds)) * 1000);
}

ReconnectDelaySetting reconnect_delay_from_text(std::optional<std::string_view> text) {
    if (!text || text->empty()) return {};
    const std::optional<std::uint64_t> parsed = env::parse_unsigned(*text);
    // "250" gives 250 ms; "0", "5001" and "abc" are refused, and a refused setting keeps the
    // default delay. The upper bound also makes the cast below lossless.
    if (!parsed || *parsed < 1 || *parsed > static_cast<std::uint64_t>(kReconnectDelay.count())) return {.refused = true};
    return {.delay = std::chrono::milliseconds(static_cast<std::int64_t>(*parsed))};
}

std::expected<AuthConfig, IdentityError> AuthConfig::from_env(std::string endpoint, std::string_view environment) {
    const std::optional<std::string> heartbeat = env::get("HEART_BEAT_SECONDS");
    // A view into `heartbeat`, which therefore has to stay alive until the text is parsed below.
    // Bytes that are not UTF-8 leave it empty, the same as unset.
    std::optional<std::string_view> heartbeat_text;
    if (heartbeat && is_valid_utf8(*heartbeat)) heartbeat_text = *heartbeat;
    auto path = secret_file_path(environment);
    // The file is settled before any other setting is filled in, so a failure here returns without
    // a half-built config.
    if (!path) return std::unexpected(std::move(path.error()));
    AuthConfig config;
    config.endpoint = std::move(endpoint);
    config.identity_file = std::move(*path);
    config.heartbeat = heartbeat_from_text(heartbeat_text);
    const std::optional<std::string> delay = env::get("RECONNECT_DELAY_MS");
    // Text that is not UTF-8 is passed on as unset, so it gives the default without a warning.
    // Both log lines below may read `*delay`, because a refusal or a changed delay can come only
    // from text that was present.
    const ReconnectDelaySetting reconnect =
        reconnect_delay_from_text(delay && is_valid_utf8(*delay) ? std::optional<std::string_view>(*delay) : std::nullopt);
    config.reconnect_delay = reconnect.delay;
    if (reconnect.refused)
        log::warn(kIdentityLog, "auth: RECONNECT_DELAY_MS '{}' refused: whole milliseconds 1..5000; the delay stays 5000 ms",
                  *delay);
    else if (reconnect.delay != kReconnectDelay)
        log::warn(kIdentityLog, "auth: RECONNECT_DELAY_MS={}: reconnecting after {} ms instead of 5000 (a test setting)",
                  *delay, reconnect.delay.count());
    config.browser_opener = &default_browser_opener;
    return config;
}

std::optional<std::filesystem::path> env_data_dir(std::string_view environment) {
    const std::optional<std::filesystem::path> base = local_app_data_dir();
    if (!base) return std::nullopt;
    return *base / ("VELMAR_" + std::string(environment));
}

std::expected<std::filesystem::path, IdentityError> secret_file_path(std::string_view environment) {
    const std::optional<std::filesystem::path> folder = env_data_dir(environment);
    if (!folder)
        return std::unexpected(IdentityError{IdentityErrorKind::kNotFound, "no per-OS app-data directory on this platform"});
    std::filesystem::path path = *folder / "secret.txt";
    std::error_code code;
    // A folder that already exists is no error here, so repeated starts pass straight through.
    std::filesystem::create_directories(*folder, code);
    if (code) return std::unexpected(io_error(*folder, code));
    struct stat info {};
    // Any failure of stat leads to the create attempt, whose own error is the one reported if the
    // path cannot be used.
    if (::stat(path.c_str(), &info) != 0) {
        // Created readable by its owner only: it will hold the credential.
        Fd created{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
        // With O_EXCL, EEXIST means that the file appeared after the stat, for instance from a
        // second process starting up. That file is kept and goes through the same read check.
        if (created.fd < 0 && errno != EEXIST) return std::unexpected(io_error(path, errno));
    }
    // The text is dropped; the read only shows now, and not at the first sign-in, that the path
    // can be read.
    auto readable = read_whole(path);
    if (!readable) return std::unexpected(std::move(readable.error()));
    return path;
}

std::expected<std::string, IdentityError> load_session_secret(const std::filesystem::path& path) {
    auto bytes = read_whole(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    if (!is_valid_utf8(*bytes))
        return std::unexpected(IdentityError{IdentityErrorKind::kNotUtf8, "stream did not contain valid UTF-8"});
    std::string credential = std::move(*bytes);
    // Added after the UTF-8 check of the file; the name has passed its own check, so the joined
    // text is valid UTF-8 as well.
    if (const std::optional<std::string> name = impersonation_request()) credential += ";impersonate=" + *name;
    return credential;
}

std::optional<std::string> identity_token(const std::filesystem::path& path) {
    auto credential = load_session_secret(path);
    // A failed read and an empty credential look the same to the caller, which then sends no
    // token.
    if (!credential || credential->empty()) return std::nullopt;
    return std::move(*credential);
}

std::expected<void, IdentityError> store_session_secret(const std::filesystem::path& path, std::string_view secure_id) {
    // "abc;x=1" is stored as "abc". Without a ';' find() gives npos and substr() keeps the whole
    // text.
    const std::string_view credential = secure_id.substr(0, secure_id.find(';'));
    // The durable replace: a REST worker reading at the same moment sees the old or the new
    // credential, never part of one, and the file is the owner's alone.
    if (auto written = replace_file_atomically(path, credential, kOwnerOnlyFileMode); !written)
        return std::unexpected(io_error(written.error().path, written.error().code));
    return {};
}

void default_browser_opener(const std::string& address) {
    auto opened = platform::open_in_browser(address);
    if (!opened) log::warn(kIdentityLog, "auth: failed to open browser -- sign in manually at {}: {}", address, opened.error().message);
}

bool sign_in_address_allowed(std::string_view address) {
    const auto url = parse_url(address);
    if (!url) return false;
    if (url->scheme == "https") return true;
    // Plain http is let through only when the browser would stay on this machine; any other scheme
    // is refused.
    return url->scheme == "http" && is_loopback_host(url->host);
}

}  // namespace velmar::session
