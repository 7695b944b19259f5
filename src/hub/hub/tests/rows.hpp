/*
 * Fills in ready-made events, users, sessions and channels so that a test names just the values it
 * cares about. The two event builders fill a mutable event and hand it out as a shared pointer to
 * const, so it can't be changed through that pointer afterwards; the others return plain values.
 * None of them checks its input or keeps state between calls.
 */
#pragma once
// Small builders of catalogue rows for the hub's tests.
#include <memory>
#include <string>

#include "hub/hub/session.hpp"

namespace velmar::hub::testing_rows {

inline std::shared_ptr<const TranscriptEvent> message(std::string id, std::string channel, std::string author,
                                                      std::string text, std::int64_t time = 1000) {
    auto event = std::make_shared<TranscriptEvent>();
    event->id = std::move(id);
    event->channel = std::move(channel);
    event->author = std::move(author);
    event->text = std::move(text);
    event->time = time;
    event->kind = static_cast<std::uint8_t>(TranscriptEventKind::kMessage);
    return event;
}

// The optional fill runs last, so it can overwrite the fixed author and the other fields set here.
// As a plain function pointer it accepts a captureless lambda but not a capturing one.
inline std::shared_ptr<const TranscriptEvent> event_of(TranscriptEventKind kind, std::string id, std::string channel,
                                                       void (*fill)(TranscriptEvent&) = nullptr) {
    auto event = std::make_shared<TranscriptEvent>();
    event->id = std::move(id);
    event->channel = std::move(channel);
    event->kind = static_cast<std::uint8_t>(kind);
    event->author = "ann@example.org";
    if (fill != nullptr) fill(*event);
    return event;
}

inline principals::User user(std::string id, std::string display, std::optional<std::uint32_t> number = std::nullopt,
                             principals::PhotoState photo = principals::PhotoState::kUnknown) {
    principals::User entry;
    entry.principal = principals::PrincipalId::user(std::move(id));
    // This copy has to come first, since the next line moves display away.
    entry.name = display;
    entry.display = std::move(display);
    entry.id = number;
    entry.photo = photo;
    return entry;
}

inline SessionRow session(std::string key, std::string name, std::optional<std::string> input = std::nullopt,
                          std::optional<std::string> output = std::nullopt,
                          std::optional<std::uint64_t> owner = std::nullopt) {
    // The owner is the last parameter but the first field, so the order here follows SessionRow.
    return SessionRow{owner, std::move(key), std::move(name), std::move(input), std::move(output)};
}

inline ChannelRow channel(std::string key, std::string name, std::uint8_t kind = 0,
                          protocol::ChannelType type = protocol::ChannelType::kShared) {
    return ChannelRow{std::move(key), std::move(name), {}, std::nullopt, kind, type};
}

}  // namespace velmar::hub::testing_rows
