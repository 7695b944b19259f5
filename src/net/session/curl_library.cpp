/*
 * Opens libcurl at run time and fills a table of its functions. The first curl_library() call runs
 * load(), which opens the library, looks up each name through bind() and then runs curl's global
 * set-up; later calls reuse the stored outcome, success or failure.
 */
#include "net/session/curl_library.hpp"

#include <dlfcn.h>

namespace velmar::session {
namespace {

constexpr const char* kLibrary = "libcurl.so.4";

struct Loaded {
    CurlLibrary library;
    std::string error;  // empty once loaded
};

template <typename Function>
bool bind(void* handle, const char* name, Function& out, std::string& error) {
    // dlsym returns an untyped pointer; the type of `out` supplies the signature, so the name and
    // the member passed together must belong to the same function.
    out = reinterpret_cast<Function>(::dlsym(handle, name));
    // Only the first missing name is recorded, and later look-ups still run without overwriting
    // it.
    if (out == nullptr && error.empty()) error = std::string(kLibrary) + " lacks " + name;
    return out != nullptr;
}

Loaded load() {
    Loaded loaded;
    // Never closed: handles and the TLS callbacks it calls into live until the process ends.
    void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        // dlerror may return null, and building a std::string from null is undefined, hence the
        // fallback text.
        const char* reason = ::dlerror();
        loaded.error = reason != nullptr ? reason : std::string(kLibrary) + " could not be opened";
        return loaded;
    }
    CurlLibrary& http = loaded.library;
    std::string& error = loaded.error;
    decltype(&curl_global_init) global_init = nullptr;
    bind(handle, "curl_global_init", global_init, error);
    bind(handle, "curl_easy_init", http.easy_init, error);
    bind(handle, "curl_easy_cleanup", http.easy_cleanup, error);
    bind(handle, "curl_easy_reset", http.easy_reset, error);
    bind(handle, "curl_easy_setopt", http.easy_setopt, error);
    bind(handle, "curl_easy_perform", http.easy_perform, error);
    bind(handle, "curl_easy_getinfo", http.easy_getinfo, error);
    bind(handle, "curl_easy_strerror", http.easy_strerror, error);
    bind(handle, "curl_slist_append", http.slist_append, error);
    bind(handle, "curl_slist_free_all", http.slist_free_all, error);
    bind(handle, "curl_url", http.url, error);
    bind(handle, "curl_url_cleanup", http.url_cleanup, error);
    bind(handle, "curl_url_set", http.url_set, error);
    bind(handle, "curl_url_get", http.url_get, error);
    bind(handle, "curl_url_strerror", http.url_strerror, error);
    bind(handle, "curl_free", http.free, error);
    // The empty check must come first: if curl_global_init was not found, global_init is null and
    // an error is already set.
    if (error.empty() && global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) error = "curl_global_init failed";
    return loaded;
}

}  // namespace

std::expected<const CurlLibrary*, std::string> curl_library() {
    // C++ runs this initialiser once even when threads race to it, and the others wait. A failed
    // load is kept too, so it is not tried again in this process.
    static const Loaded loaded = load();
    if (!loaded.error.empty()) return std::unexpected(loaded.error);
    return &loaded.library;
}

}  // namespace velmar::session
