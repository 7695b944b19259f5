#pragma once
// What the live transcript's event cards (scheduled publications) and status lines (tool calls,
// tool results, processing notices) show, and how a card answers the pointer, apart from how
// they are painted: the painted bodies measure their texts and hand the widths in.
//
//   const EventCardText card = event_card_text(entry.text, entry.time, entry.payload_as<EventPayload>());
//   EventCardPointer pointer;
//   if (pointer.event(PointerKind::kPress, x, y, width, widths) == CardOutcome::kActivate) open_inspector();
#include <cstdint>
#include <string>
#include <string_view>

#include "hub/hub/live_records.hpp"

namespace velmar::hub {

struct EventCardText {
    std::string title;    // the event's title, else "Event"
    std::string body;     // the published data view's name, a summary of the result, or the entry's text
    std::string id_line;  // "ID:<event id>"; empty without an event
    std::string time;     // "HH:MM"
    std::uint32_t tile;   // glyph code of the feed tile: 80 + hash(body) % 6, or 85 for an empty body
};

EventCardText event_card_text(std::string_view entry_text, std::int64_t time, const EventPayload* payload);
// "Working on it." / "Done." for processing, "→ " / "← " before tool calls and results.
std::string status_line_text(std::string_view entry_text, const EventPayload* payload);

// Heights for a markdown base size (a = base / 14): the card and the status line never wrap.
inline float event_card_height(float base_size) { return 54.0f * base_size / 14.0f; }
inline float status_line_height(float base_size) { return 20.0f * base_size / 14.0f; }

enum class PointerKind : std::uint8_t { kPress = 0, kMove = 1, kRelease = 2 };
enum class CardOutcome : std::uint8_t { kNone = 0, kRedraw = 1, kActivate = 4 };

// The shaped widths of a card's texts and its scale a.
struct CardWidths {
    float scale = 1.0f;
    float title = 0.0f;
    float time = 0.0f;
    float id = 0.0f;
};

struct CardArea {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};

// The id and the time label are the card's links to the inspector.
class EventCardPointer {
public:
    explicit EventCardPointer(bool has_id_line) : has_id_line_(has_id_line) {}
    CardOutcome event(PointerKind kind, float x, float y, float card_width, const CardWidths& widths);

    bool id_hovered() const noexcept { return id_hovered_; }
    bool id_pressed() const noexcept { return id_pressed_; }
    CardArea id_area() const noexcept { return id_area_; }

private:
    CardArea id_area_{};
    bool has_id_line_;
    bool id_hovered_ = false;
    bool id_pressed_ = false;
};

}  // namespace velmar::hub
