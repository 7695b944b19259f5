#include "access/velmar_user/replies.hpp"

#include <fmt/core.h>

#include "access/identity/avatar_feed.hpp"
#include "access/identity/resample.hpp"
#include "net/protocol/records/grant_records.hpp"
#include "net/session/rest.hpp"

namespace velmar::velmar_user {
namespace {

principals::User from_directory(const protocol::DirectoryUser& entry) {
    principals::User user;
    user.principal = principals::PrincipalId::user(entry.email);
    user.name = entry.name;
    std::optional<std::string_view> display;
    if (entry.display_name) display = *entry.display_name;
    user.display = principals::pick_display_name(display, std::string_view(entry.name), entry.email);
    if (entry.id >= 0 && entry.id <= std::int64_t{0xFFFFFFFF}) user.id = static_cast<principals::UserId>(entry.id);
    return user;
}

std::vector<principals::User> users_of(const std::vector<protocol::DirectoryUser>& entries) {
    std::vector<principals::User> users;
    users.reserve(entries.size());
    for (const protocol::DirectoryUser& entry : entries) users.push_back(from_directory(entry));
    return users;
}

UserReply decode_text(const std::string& body) {
    const std::size_t start = body.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && body[start] == '[') {
        auto listed = protocol::decode_user_directory(body);
        if (!listed) return UsersReply{std::unexpected(std::move(listed.error()))};
        return UsersReply{users_of(*listed)};
    }
    // One object: read it as a list of one, so the directory's rules for entries apply.
    auto listed = protocol::decode_user_directory("[" + body + "]");
    if (!listed) return MeReply{std::unexpected(std::move(listed.error()))};
    if (listed->empty()) return MeReply{std::unexpected(std::string("no user in the reply"))};
    return MeReply{from_directory(listed->front())};
}

}  // namespace

std::string describe(const UserReply& reply) {
    if (const auto* users = std::get_if<UsersReply>(&reply)) {
        if (!users->users) return fmt::format("Users(Err({:?}))", users->users.error());
        std::string list;
        for (const principals::User& user : *users->users) list += (list.empty() ? "" : ", ") + principals::describe(user);
        return fmt::format("Users(Ok([{}]))", list);
    }
    if (const auto* me = std::get_if<MeReply>(&reply)) {
        if (!me->user) return fmt::format("Me(Err({:?}))", me->user.error());
        return fmt::format("Me(Ok({}))", principals::describe(*me->user));
    }
    if (const auto* photo = std::get_if<PhotoReply>(&reply))
        return photo->image ? fmt::format("Photo(Some({}))", principals::describe(*photo->image)) : "Photo(None)";
    return fmt::format("Failed({})", identity::describe(std::get<FailedReply>(reply).error));
}

std::optional<UserReply> finish_user_reply(session::RestReply reply, bool binary) {
    if (auto* text = std::get_if<session::RestTextReply>(&reply.value)) {
        if (text->status != 200 || binary) return std::nullopt;
        return decode_text(text->body);
    }
    if (auto* bytes = std::get_if<session::RestBinaryReply>(&reply.value)) {
        if (bytes->status == 404) return PhotoReply{};
        if (bytes->status != 200) return std::nullopt;
        return PhotoReply{identity::decode_photo(bytes->bytes)};
    }
    return std::nullopt;
}

}  // namespace velmar::velmar_user
