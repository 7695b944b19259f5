#pragma once
// libcurl, opened at its first use rather than linked: a start on the mock arm makes no HTTP
// request, and the library with what it pulls in (two dozen shared objects, a second TLS stack
// that initialises itself among them) would be mapped, relocated and started before main, and
// lengthen every later symbol look-up (the GL driver's compiler loaded at window creation).
//
//   auto http = curl_library();
//   if (!http) return fail(http.error());
//   CURL* handle = (*http)->easy_init();
#include <curl/curl.h>

#include <expected>
#include <string>

namespace velmar::session {

// The entry points the client calls, bound from the loaded library.
struct CurlLibrary {
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_reset) easy_reset = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_strerror) url_strerror = nullptr;
    decltype(&curl_free) free = nullptr;
};

// The library, loaded and globally initialised on the first call (from any thread) and kept
// for the process; the error names what failed ("libcurl.so.4: cannot open shared object
// file...", "libcurl.so.4 lacks curl_url_set").
std::expected<const CurlLibrary*, std::string> curl_library();

}  // namespace velmar::session
