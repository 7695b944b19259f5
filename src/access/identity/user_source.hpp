#pragma once
// Where the avatar feed gets users and photos from: the live user service or the offline source.
// Called on the frame thread only; answers come out of `take_answers` some drains after the
// question, oldest first.
#include <cstdint>
#include <vector>

#include "access/principals/principal.hpp"

namespace velmar::identity {

class UserSource {
public:
    virtual ~UserSource() = default;
    // Asks again for the signed-in user and the directory.
    virtual void refresh() = 0;
    // Asks for the principal's photo as a `px` by `px` tile; the ticket names the request in a
    // `FailedAnswer`. A pair already asked for is accepted and not answered again.
    virtual std::uint64_t request_photo(principals::AvatarKey key, std::uint32_t px) = 0;
    // Does all pending work without blocking.
    virtual void drain() = 0;
    virtual std::vector<principals::UserAnswer> take_answers() = 0;
    virtual bool busy() const = 0;
};

}  // namespace velmar::identity
