#pragma once
// What one REST reply of the user service decodes to, and the finish step that decodes it on the
// REST worker: directory listings and the signed-in user as text, photos as image bytes.
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "access/principals/principal.hpp"

namespace velmar::session {
struct RestReply;
}

namespace velmar::velmar_user {

struct UsersReply { std::expected<std::vector<principals::User>, std::string> users; };
struct MeReply { std::expected<principals::User, std::string> user; };
struct PhotoReply { std::optional<principals::AvatarImage> image; };  // none: no usable photo
struct FailedReply { principals::UserError error; };
using UserReply = std::variant<UsersReply, MeReply, PhotoReply, FailedReply>;

// "Users(Ok([User { .. }]))", "Me(Err(\"..\"))", "Photo(Some(AvatarImage(n bytes)))", "Failed(..)".
std::string describe(const UserReply& reply);

// Runs on a REST worker. None for a text reply that is not 200, for any binary status but 200
// and 404, and for a text reply to a binary request.
std::optional<UserReply> finish_user_reply(session::RestReply reply, bool binary);

}  // namespace velmar::velmar_user
