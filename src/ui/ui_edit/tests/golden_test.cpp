// Fields end to end on SDL's offscreen driver: a focused field with a selection, a field
// showing its hint, a wrapping input with squiggles under rejected words, and an input box.
#include "ui/ui_edit/tests/golden_scene.hpp"
#include "ui/ui_edit/edit_paint.hpp"

namespace velmar::ui_edit {
namespace {

using FieldsScene = GoldenScene;

TEST_F(FieldsScene, FieldsMatchTheGolden) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    EditPaint look_a, look_b, look_c, look_d;
    const FieldStyle style{"sans-serif", 13.0f, 18.0f, 30.0f, 8.0f, {}};

    TextField name("Name", "Quarterly revenue by region", printable_char, style, fonts());
    name.rect = {20, 20, 220, 30};
    name.edit.motion(Motion::PreviousWord, false, fonts());
    name.edit.motion(Motion::PreviousWord, true, fonts());
    name.prepare(fonts());
    look_a.paint_field(sink(), theme, name, true, fonts());

    TextField search("Search tables", "", printable_char, style, fonts());
    search.rect = {260, 20, 200, 30};
    search.prepare(fonts());
    look_b.paint_field(sink(), theme, search, false, fonts());

    TextInput note(13.0f, 18.0f, 8.0f, "sans-serif", fonts());
    note.edit.insert_str("Teh numbers for the secnod quarter look right; check the regoin totals.", fonts());
    note.edit.motion(Motion::BufferStart, false, fonts());
    note.focused = true;
    const ui_paint::Rect note_rect{20, 70, 260, 80};
    note.edit.set_width(note_rect.width, fonts());
    note.edit.reshape(fonts());
    note.edit.prepare([](std::string_view word) { return word != "Teh" && word != "secnod" && word != "regoin"; },
                      note_rect.height - 16.0f);
    look_c.paint_input(sink(), theme, note, note_rect, fonts());

    InputBox box(13.0f, 18.0f, 6.0f, "sans-serif", fonts());
    box.note = "Channel name";
    box.button_label = "Create";
    box.open_with("New channel", "general", fonts());
    const ui_paint::Rect anchor{480, 170, 120, 26};
    const ui_paint::Rect area{0, 0, kWidth, kHeight};
    const InputBoxGeometry at = box.geometry(anchor, area);
    box.layout(at.field, fonts());
    look_d.paint_input_box(sink(), theme, box, anchor, area, fonts());

    compare(theme, "ui_edit_fields.png");
}

}  // namespace
}  // namespace velmar::ui_edit
