/*
 * Fills gaps by calling fetch synchronously and storing each picture under its key and size, while
 * a pending mark covers a key at every size.
 */
#include "app/velmar_client/slots/avatar_cache.hpp"

namespace velmar::velmar_client {

bool AvatarCache::request_missing(const FetchFn& fetch, std::vector<AvatarRequest> requests) {
    bool stored = false;
    for (const AvatarRequest& request : requests) {
        if (pending_.contains(request.key.value)) continue;
        const std::pair sized{request.key.value, request.size};
        if (entries_.contains(sized)) continue;
        entries_.emplace(sized, fetch(request.key, request.size));
        stored = true;
    }
    return stored;
}

// The pointer stays valid while later entries are added, because unordered_map does not move its
// elements.
const principals::AvatarImage* AvatarCache::find(principals::AvatarKey key, std::uint32_t size) const {
    const auto found = entries_.find({key.value, size});
    return found == entries_.end() ? nullptr : &found->second;
}

}  // namespace velmar::velmar_client
