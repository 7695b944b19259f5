#pragma once
// A self-signed certificate for "localhost" and 127.0.0.1, made at run time for TLS tests, so
// that no key is ever checked in. Clients trust it through its PEM file.
#include <filesystem>
#include <string>

namespace velmar::test_support {

struct TestCertificate {
    std::string certificate_pem;
    std::string private_key_pem;
    std::filesystem::path certificate_file;  // the PEM written into the given folder
};

// Made once per process and cached; the file is written into `folder` on each call.
TestCertificate make_test_certificate(const std::filesystem::path& folder);

}  // namespace velmar::test_support
