#pragma once
// The avatars the frame has asked for, by principal key and pixel size, and the keys whose
// pictures are already on their way. The frame step fills the gaps once a frame from the live
// user service or, offline, from the user directory.
//
//   if (cache.request_missing(fetch, std::move(frame_requests))) perf_mark("live.users.busy", 1);
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "access/principals/principal.hpp"

namespace velmar::velmar_client {

struct AvatarRequest {
    principals::AvatarKey key;
    std::uint32_t size = 0;
};

class AvatarCache {
public:
    using FetchFn = std::function<principals::AvatarImage(principals::AvatarKey key, std::uint32_t size)>;

    // Fetches every request that is neither pending nor held, in list order; true when any
    // entry was stored.
    bool request_missing(const FetchFn& fetch, std::vector<AvatarRequest> requests);

    const principals::AvatarImage* find(principals::AvatarKey key, std::uint32_t size) const;
    void mark_pending(principals::AvatarKey key) { pending_.insert(key.value); }
    void clear_pending(principals::AvatarKey key) { pending_.erase(key.value); }

private:
    struct SizedKeyHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint32_t>& sized) const noexcept {
            return std::hash<std::uint64_t>{}(sized.first ^ (std::uint64_t{sized.second} << 32 | sized.second));
        }
    };

    std::unordered_set<std::uint64_t> pending_;
    std::unordered_map<std::pair<std::uint64_t, std::uint32_t>, principals::AvatarImage, SizedKeyHash> entries_;
};

}  // namespace velmar::velmar_client
