#pragma once
// What a markdown view item holds: a body that measures and paints itself, answers the pointer,
// and may expose selectable text. MarkdownBody is the main implementation; hosts add their own
// (a collapsible tool call, a divider) by overriding what differs from the defaults.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/markdown/paint_sink.hpp"
#include "ui/markdown/selectable_text.hpp"
#include "ui/markdown/style.hpp"

namespace velmar::markdown {

class FontSystem;

// A pointer event in item coordinates. A move at (-10000, -10000) means the pointer left the
// body; a release there (or at NaN) means the press was abandoned.
struct PointerQuery {
    enum class Kind : std::uint32_t { kPress = 0, kMove = 1, kRelease = 2 };
    Kind kind = Kind::kPress;
    float x = 0.0f;
    float y = 0.0f;
    static constexpr float kOutside = -10000.0f;
};

struct PointerAnswer {
    enum class Kind : std::uint8_t {
        kNone,      // not handled
        kConsumed,  // the body handled it
        kToggle,    // flip the item's collapsed flag
        kLink,      // `link` was hit
        kClick,     // not handled; a click on the item
    };
    Kind kind = Kind::kNone;
    std::string link;
    friend bool operator==(const PointerAnswer&, const PointerAnswer&) = default;
};

struct PaintParams {
    float alpha = 1.0f;  // 1, or the eased reveal of a collapsible body
    float content_width = 0.0f;
    std::uint16_t flags = 0;  // the item's own, handed on untouched
};

class TranscriptBody {
public:
    virtual ~TranscriptBody() = default;
    virtual void append_text(std::string_view) {}
    virtual void finish() {}
    virtual float height_for_width(float width, const FontSystem& fonts) = 0;
    virtual void paint_at(const Rect& item, const Rect& clip, const PaintParams& params, PaintSink& sink) const = 0;
    virtual bool collapsible() const { return false; }
    virtual bool is_interactive() const { return true; }
    virtual float min_height() const { return 28.0f; }  // the collapsed height
    // `geometry` is (0, 0, content width, displayed height).
    virtual PointerAnswer link_on_pointer(const PointerQuery&, const Rect& /*geometry*/) { return {}; }
    virtual void set_theme(StyleHandle) {}
    // The item's state word as its owner keeps it (a host's own flags, such as expanded).
    virtual void set_item_state(std::uint32_t) {}
    virtual const SelectableText* selectable() const { return nullptr; }
    virtual ui_paint::Point selectable_origin() const { return {0.0f, 0.0f}; }
    virtual bool set_image_size(std::string_view, float, float) { return false; }
    // Drops layout caches; the next height_for_width rebuilds them.
    virtual void release_caches() {}
};

}  // namespace velmar::markdown
