/*
 * Finds the certificate authorities once and loads the same set into either transport.
 * platform_trust fills a TrustStore with paths; one apply_trust overload loads them into an
 * OpenSSL context, the other sets them on a libcurl handle and leaves the extra file to a
 * callback. check_ca_file is a separate test of a private authority's file, which platform_trust
 * does not run itself.
 */
#include "net/session/trust_store.hpp"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "net/session/curl_library.hpp"

#include <fmt/format.h>

namespace velmar::session {
namespace {

// A variable that is set but empty counts as unset, so the fallback is used and from_env is false.
std::filesystem::path from_env_or(const char* name, const char* fallback, bool& from_env) {
    const char* value = std::getenv(name);
    from_env = value != nullptr && *value != '\0';
    return from_env ? std::filesystem::path(value) : std::filesystem::path(fallback ? fallback : "");
}

// The error_code overloads keep a missing or unreadable path from throwing; it simply counts as
// absent.
bool exists(const std::filesystem::path& path, bool folder) {
    std::error_code error;
    return !path.empty() && (folder ? std::filesystem::is_directory(path, error) : std::filesystem::is_regular_file(path, error));
}

// libcurl hands its OpenSSL context here before the handshake, after it loaded the bundle and
// the folder: the private authority joins them as it joins the socket's.
CURLcode add_extra(CURL*, void* context, void* user) {
    // The pointer set as CURLOPT_SSL_CTX_DATA comes back here, so the store must still be alive at
    // handshake time.
    const auto* trust = static_cast<const TrustStore*>(user);
    if (!trust->extra.empty())
        SSL_CTX_load_verify_locations(static_cast<SSL_CTX*>(context), trust->extra.c_str(), nullptr);
    return CURLE_OK;
}

}  // namespace

// Tests for an empty path before looking at the from_env flags, because platform_trust can clear a
// path and leave its flag true.
std::string TrustStore::describe() const {
    std::string text;
    text += bundle.empty() ? std::string("no bundle")
                           : fmt::format("{} {}", bundle_from_env ? "SSL_CERT_FILE" : "the system's bundle", bundle.string());
    text += folder.empty() ? std::string(", no folder")
                           : fmt::format(", {} {}", folder_from_env ? "SSL_CERT_DIR" : "the system's folder", folder.string());
    if (!extra.empty()) text += fmt::format(" and VELMAR_CA_FILE {}", extra.string());
    return text;
}

TrustStore platform_trust(std::filesystem::path extra) {
    TrustStore trust;
    trust.bundle = from_env_or(X509_get_default_cert_file_env(), X509_get_default_cert_file(), trust.bundle_from_env);
    trust.folder = from_env_or(X509_get_default_cert_dir_env(), X509_get_default_cert_dir(), trust.folder_from_env);
    // Clearing a path here is what makes both apply_trust overloads skip it.
    if (!exists(trust.bundle, false)) trust.bundle.clear();
    if (!exists(trust.folder, true)) trust.folder.clear();
    trust.extra = std::move(extra);
    return trust;
}

std::expected<void, std::string> check_ca_file(const std::filesystem::path& file) {
    std::error_code error;
    // A missing file sets the error and returns the system's text; a folder sets none and gives
    // the fixed text.
    if (!std::filesystem::is_regular_file(file, error))
        return std::unexpected(error ? error.message() : std::string("not a regular file"));
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in) return std::unexpected(std::error_code(errno, std::generic_category()).message());
    // Reads as far as the first certificate; later ones in the file are not looked at.
    X509* certificate = PEM_read_X509(in.get(), nullptr, nullptr, nullptr);
    if (!certificate) return std::unexpected("holds no PEM certificate");
    X509_free(certificate);
    return {};
}

void apply_trust(SSL_CTX* context, const TrustStore& trust) {
    // OpenSSL reports failure when both paths are null, so the call is made only with at least
    // one.
    if (!trust.bundle.empty() || !trust.folder.empty())
        SSL_CTX_load_verify_locations(context, trust.bundle.empty() ? nullptr : trust.bundle.c_str(),
                                      trust.folder.empty() ? nullptr : trust.folder.c_str());
    // A second load adds to the context's store and does not replace what the first one put there.
    if (!trust.extra.empty()) SSL_CTX_load_verify_locations(context, trust.extra.c_str(), nullptr);
}

void apply_trust(const CurlLibrary& http, CURL* curl, const TrustStore& trust) {
    // A null path turns off libcurl's own compiled-in default, which may not be OpenSSL's.
    http.easy_setopt(curl, CURLOPT_CAINFO, trust.bundle.empty() ? nullptr : trust.bundle.c_str());
    http.easy_setopt(curl, CURLOPT_CAPATH, trust.folder.empty() ? nullptr : trust.folder.c_str());
    // libcurl copies the two path strings above but keeps only the pointer to the store.
    http.easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &add_extra);
    http.easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &trust);
}

}  // namespace velmar::session
