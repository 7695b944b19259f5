#pragma once
// The shapes the client gives a `TextEdit`: `TextField` (one line with a hint and a character
// filter, scrolled sideways to keep the cursor in view), `TextInput` (a wrapping input placed in
// a rectangle each frame) and `InputBox` (a small titled dialog with an input and OK / cancel,
// anchored below a control). Hosts paint them from the state kept here.
//   TextField field("Search", "", accept_all, style, fonts);
//   field.rect = {x, y, 200.0f, style.height};
//   field.insert_text(typed, fonts);
//   field.prepare(fonts);   // h_scroll, caret_x and the selection span for the painter
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "paint/render_core/geometry.hpp"
#include "ui/ui_edit/text_edit.hpp"

namespace velmar::ui_edit {

struct FieldStyle {
    std::string family{"sans-serif"};
    float font_size = 13.0f;
    float line_height = 18.0f;
    float height = 28.0f;
    float padding = 6.0f;
    std::array<float, 4> paint{};  // sizes the field's painter reads (radius, border, ...)
    bool operator==(const FieldStyle&) const = default;
};

using CharFilter = std::function<bool(char32_t)>;
// Accepts everything that is not a control character.
bool printable_char(char32_t code_point) noexcept;
// The text without carriage returns and line feeds.
std::string without_line_breaks(std::string_view text);

class TextField {
public:
    TextField(std::string hint, std::string_view initial, CharFilter filter, FieldStyle style, FontSystem& fonts);

    void insert_text(std::string_view text, FontSystem& fonts);
    void set_style(const FieldStyle& style, FontSystem& fonts);
    void restyle(FontSystem& fonts) { edit.restyle(fonts); }
    bool prepare(FontSystem& fonts);  // has_selection
    void click_at_x(float x, FontSystem& fonts);
    void drag_to_x(float x, FontSystem& fonts);
    std::string text() const { return edit.text(); }

    TextEdit edit;
    FieldStyle style;
    std::string hint;
    CharFilter filter;
    render_core::RectF rect{};
    bool has_selection = false;
    float selection_x = 0.0f, selection_width = 0.0f;
    float h_scroll = 0.0f;
    float caret_x = 0.0f;

private:
    static constexpr float kOneLine = 1'000'000.0f;  // a field width that never wraps
    float text_y() const noexcept { return edit.line_height() * 0.5f + edit.scroll(); }
    float text_x(float x) const noexcept;
};

class TextInput {
public:
    TextInput(float font_size, float line_height, float padding, std::string family, FontSystem& fonts)
        : edit(font_size, line_height, padding, std::move(family), fonts) {}

    void insert_str(std::string_view text, FontSystem& fonts);
    void replace_text(std::string_view text, FontSystem& fonts);  // all of it selected
    void layout(const render_core::RectF& rect, FontSystem& fonts);
    bool press(const render_core::RectF& rect, float x, float y, FontSystem& fonts);
    void drag_to(const render_core::RectF& rect, float x, float y, FontSystem& fonts);
    std::optional<std::string> take_line(FontSystem& fonts);  // line breaks become spaces
    void clear(FontSystem& fonts);

    TextEdit edit;
    bool focused = false;
};

struct InputOutcome {
    enum class Kind : std::uint8_t { Ignored, Cancelled, Consumed, Submitted };
    Kind kind = Kind::Ignored;
    std::string text;  // Submitted only
};

struct InputBoxGeometry {
    render_core::RectF box, field, confirm, cancel;
};

class InputBox {
public:
    InputBox(float font_size, float line_height, float padding, std::string family, FontSystem& fonts)
        : input(font_size, line_height, padding, std::move(family), fonts) {}

    void open_with(std::string_view title_text, std::string_view initial, FontSystem& fonts);
    void layout(const render_core::RectF& rect, FontSystem& fonts) { input.layout(rect, fonts); }
    InputBoxGeometry geometry(const render_core::RectF& anchor, const render_core::RectF& area) const noexcept;
    InputOutcome press(const render_core::RectF& anchor, const render_core::RectF& area, float x, float y,
                       FontSystem& fonts);
    void drag_to(const render_core::RectF& anchor, const render_core::RectF& area, float x, float y, FontSystem& fonts);
    InputOutcome take_answer(FontSystem& fonts);

    TextInput input;
    std::string title;
    std::string button_label{"OK"};
    std::optional<std::string> note;
    float width = 280.0f;
    bool open = false;

private:
    void close() noexcept { open = input.focused = false; }
};

}  // namespace velmar::ui_edit
