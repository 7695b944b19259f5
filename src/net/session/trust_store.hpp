#pragma once
// The certificate authorities the client trusts, found one way for the socket and for REST: the
// platform's usual variables (SSL_CERT_FILE, SSL_CERT_DIR) over OpenSSL's own bundle and folder,
// and a private authority's file (VELMAR_CA_FILE) trusted besides them. A peer that none of
// them vouches for is refused by both transports alike.
//
//   const TrustStore trust = platform_trust(config.extra_ca_file);
//   apply_trust(ssl_context.native_handle(), trust);   // the socket
//   apply_trust(http, curl, trust);                    // a REST request; `trust` outlives it
#include <expected>
#include <filesystem>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef void CURL;

namespace velmar::session {

struct CurlLibrary;

struct TrustStore {
    std::filesystem::path bundle;  // PEM file of authorities; empty when there is none to read
    std::filesystem::path folder;  // folder of hashed certificates; empty when there is none
    std::filesystem::path extra;   // a private authority trusted besides them; empty without one
    bool bundle_from_env = false;  // SSL_CERT_FILE named the bundle
    bool folder_from_env = false;  // SSL_CERT_DIR named the folder

    // "SSL_CERT_FILE /x, the system's folder /usr/lib/ssl/certs and VELMAR_CA_FILE /y".
    std::string describe() const;
};

// The store in use now; `extra` is the private authority's file (empty without one). A bundle
// or folder that does not exist is left out, so that both transports read the same.
TrustStore platform_trust(std::filesystem::path extra);

// A private authority's file must be a readable PEM file holding at least one certificate; the
// error says why not (the system's text, "not a regular file", "holds no PEM certificate").
std::expected<void, std::string> check_ca_file(const std::filesystem::path& file);

// Loads the store into an OpenSSL context (the socket's, or the one libcurl hands its callback).
void apply_trust(SSL_CTX* context, const TrustStore& trust);
// Points a libcurl handle at the same store; `trust` must live until the transfer ends.
void apply_trust(const CurlLibrary& http, CURL* curl, const TrustStore& trust);

}  // namespace velmar::session
