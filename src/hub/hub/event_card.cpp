/*
 * Turns a transcript entry and its optional event into the strings a card or status line shows,
 * and maps pointer positions to card actions. The text functions keep no state and fall back to
 * the entry's own text when there is no event. `EventCardPointer` keeps hover and press flags
 * between calls and recomputes its hit areas from the widths passed with each one.
 */
#include "hub/hub/event_card.hpp"

#include "access/principals/principal.hpp"
#include "hub/hub/payload_summary.hpp"

namespace velmar::hub {
namespace {

bool is(const TranscriptEvent& event, TranscriptEventKind kind) { return event.kind == static_cast<std::uint8_t>(kind); }

std::string card_body(std::string_view entry_text, const EventPayload* payload) {
    // A payload must carry an event, since `event` is dereferenced without a test.
    if (payload == nullptr || !is(*payload->event, TranscriptEventKind::kScheduled)) return std::string(entry_text);
    const std::string& content = payload->event->content;
    if (const auto parsed = json::parse(content))
        if (auto name = find_data_view_name(*parsed)) return std::move(*name);
    // Reached when the content does not parse or names no data view; the summary works from the
    // raw content.
    return summarize_json_payload(content);
}

}  // namespace

EventCardText event_card_text(std::string_view entry_text, std::int64_t time, const EventPayload* payload) {
    EventCardText card;
    card.title = payload != nullptr && !payload->event->title.empty() ? payload->event->title : "Event";
    card.body = card_body(entry_text, payload);
    if (payload != nullptr) card.id_line = std::string("ID:").append(payload->event->id);
    card.time = format_time_of_day(time);
    // Equal bodies (the same feed) get the same tile colour.
    card.tile = card.body.empty()
                    ? 85u
                    : 80u + static_cast<std::uint32_t>(
                                principals::AvatarKey::hash_bytes(principals::AvatarKey::kOffsetBasis, card.body) % 6);
    return card;
}

std::string status_line_text(std::string_view entry_text, const EventPayload* payload) {
    if (payload != nullptr) {
        const TranscriptEvent& event = *payload->event;
        if (is(event, TranscriptEventKind::kProcessing)) return event.complete ? "Done." : "Working on it.";
        if (is(event, TranscriptEventKind::kToolCall)) return std::string("→ ").append(entry_text);
        if (is(event, TranscriptEventKind::kToolResult)) return std::string("← ").append(entry_text);
    }
    return std::string(entry_text);
}

CardOutcome EventCardPointer::event(PointerKind kind, float x, float y, float card_width, const CardWidths& widths) {
    const float line = 34.0f * widths.scale;
    const bool on_line = y >= 0.0f && y <= line;
    // With scale 1, a title 50 wide and a time 30 wide, `time_x` is 100 and the time label reacts
    // from 98 to 136.
    const float time_x = 42.0f * widths.scale + widths.title + 8.0f;
    const bool on_time = on_line && x >= time_x - 2.0f && x <= time_x + widths.time + 6.0f;
    if (!has_id_line_) return kind == PointerKind::kPress && on_time ? CardOutcome::kActivate : CardOutcome::kNone;

    // With a card 300 wide and an id 60 wide, the area starts at 234 and reaches the right edge.
    // It is updated before the switch, so hover and press use the current layout.
    id_area_ = CardArea{card_width - widths.id - 6.0f, 0.0f, widths.id + 6.0f, line};
    const bool inside = on_line && x >= id_area_.x && x <= id_area_.x + id_area_.w;
    switch (kind) {
        case PointerKind::kMove: {
            // Only crossing the edge of the id asks for a redraw; moves that stay inside or
            // outside do not.
            const bool changed = inside != id_hovered_;
            id_hovered_ = inside;
            return changed ? CardOutcome::kRedraw : CardOutcome::kNone;
        }
        case PointerKind::kRelease: id_pressed_ = false; return CardOutcome::kNone;
        case PointerKind::kPress:
            id_pressed_ = inside;
            return inside || on_time ? CardOutcome::kActivate : CardOutcome::kNone;
    }
    return CardOutcome::kNone;
}

}  // namespace velmar::hub
