// Fields end to end on SDL's offscreen driver: a focused field with a selection, a field
// showing its hint, a wrapping input with squiggles under rejected words, and an input box.
#include "ui/ui_edit/tests/golden_scene.hpp"
#include "ui/ui_edit/edit_paint.hpp"

namespace velmar::ui_edit {
namespace {

using FieldsScene = GoldenScene;

// All four widgets are painted into one scene and compared as a single picture, so a change to any
// of them fails the same golden.
TEST_F(FieldsScene, FieldsMatchTheGolden) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    // Each widget has its own EditPaint, so nothing kept from painting one is reused for the next.
    EditPaint look_a, look_b, look_c, look_d;
    const FieldStyle style{"sans-serif", 13.0f, 18.0f, 30.0f, 8.0f, {}};

    TextField name("Name", "Quarterly revenue by region", printable_char, style, fonts());
    name.rect = {20, 20, 220, 30};
    // From the end of the text the first motion stops before "region"; the second extends back to
    // the start of "by", so bytes 18 to 21, "by ", are selected.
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
    // Inserting leaves the cursor after the last word. Moving it to the start makes the view begin
    // at the first row, since prepare scrolls to follow the cursor.
    note.edit.motion(Motion::BufferStart, false, fonts());
    note.focused = true;
    const ui_paint::Rect note_rect{20, 70, 260, 80};
    // The order matters: the width sets where rows wrap, reshape builds the rows, and prepare
    // places the squiggles and scroll on them.
    note.edit.set_width(note_rect.width, fonts());
    note.edit.reshape(fonts());
    // The callback returns true for a word it accepts, so just these three get squiggles. The view
    // height is the box less 8 px of padding above and below: 80 - 16 = 64.
    note.edit.prepare([](std::string_view word) { return word != "Teh" && word != "secnod" && word != "regoin"; },
                      note_rect.height - 16.0f);
    look_c.paint_input(sink(), theme, note, note_rect, fonts());

    InputBox box(13.0f, 18.0f, 6.0f, "sans-serif", fonts());
    box.note = "Channel name";
    box.button_label = "Create";
    box.open_with("New channel", "general", fonts());
    const ui_paint::Rect anchor{480, 170, 120, 26};
    const ui_paint::Rect area{0, 0, kWidth, kHeight};
    // The field is laid out in the rectangle found from the same anchor and area that the paint
    // call gets, so the text fits the box that is drawn.
    const InputBoxGeometry at = box.geometry(anchor, area);
    box.layout(at.field, fonts());
    look_d.paint_input_box(sink(), theme, box, anchor, area, fonts());

    compare(theme, "ui_edit_fields.png");
}

// Fields holding right-to-left text, scripts from fallback faces and emoji beside Latin: a
// focused field with a selection across the two directions, and a wrapping input.
TEST_F(FieldsScene, ScriptsMatchTheGolden) {
    // Stops the test before anything is painted if a script has no font, so the failure names the
    // font package to install instead of showing a picture that differs.
    ASSERT_TRUE(script_fonts_installed());
    const ui_paint::Theme theme = ui_paint::Theme::light();
    EditPaint look_a, look_b, look_c, look_d;
    const FieldStyle style{"sans-serif", 13.0f, 18.0f, 30.0f, 8.0f, {}};

    TextField hebrew("Name", "Team \xD7\xA6\xD7\x95\xD7\x95\xD7\xAA \xD7\x9E\xD7\x9B\xD7\x99\xD7\xA8\xD7\x95\xD7\xAA 2024",
                     printable_char, style, fonts());
    hebrew.rect = {20, 20, 280, 30};
    hebrew.edit.motion(Motion::Home, false, fonts());
    // Right moves in text order, even through right-to-left letters. Three steps pass "Tea"; six
    // more select "m", the space and the four letters of the first Hebrew word, so the selection
    // crosses the change of direction.
    for (int step = 0; step < 3; ++step) hebrew.edit.motion(Motion::Right, false, fonts());
    for (int step = 0; step < 6; ++step) hebrew.edit.motion(Motion::Right, true, fonts());
    hebrew.prepare(fonts());
    look_a.paint_field(sink(), theme, hebrew, true, fonts());

    // Latin "sales" stands between two Arabic words, so the direction changes twice within one
    // row.
    TextField arabic("Channel", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 sales \xD8\xA7\xD9\x84\xD9\x85\xD8\xA8\xD9\x8A\xD8\xB9\xD8\xA7\xD8\xAA",
                     printable_char, style, fonts());
    arabic.rect = {320, 20, 280, 30};
    arabic.prepare(fonts());
    look_b.paint_field(sink(), theme, arabic, false, fonts());

    TextField mixed("Title", "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 \xE4\xBD\xA0\xE5\xA5\xBD Revenue \xF0\x9F\x98\x80\xF0\x9F\x8E\x89",
                    printable_char, style, fonts());
    mixed.rect = {20, 70, 280, 30};
    mixed.prepare(fonts());
    look_c.paint_field(sink(), theme, mixed, false, fonts());

    TextInput note(13.0f, 18.0f, 8.0f, "sans-serif", fonts());
    // Holds every script of kFallbackScripts in one text, so wrapping is shown across changes of
    // both face and direction. The cursor is left at the end, after the emoji.
    note.edit.insert_str("Report \xD7\x93\xD7\x95\xD7\x97 \xD7\xA8\xD7\x91\xD7\xA2\xD7\x95\xD7\xA0\xD7\x99 for \xE5\x8C\x97\xE4\xBA\xAC"
                         " and \xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9, \xE0\xA4\xAE\xE0\xA5\x81\xE0\xA4\x82\xE0\xA4\xAC\xE0\xA4\x88 next \xF0\x9F\x9A\x80",
                         fonts());
    note.focused = true;
    const ui_paint::Rect note_rect{320, 70, 280, 80};
    note.edit.set_width(note_rect.width, fonts());
    note.edit.reshape(fonts());
    // Every word is accepted, so no squiggles appear and the picture depends on shaping and
    // wrapping alone.
    note.edit.prepare([](std::string_view) { return true; }, note_rect.height - 16.0f);
    look_d.paint_input(sink(), theme, note, note_rect, fonts());

    compare(theme, "ui_edit_scripts.png");
}

}  // namespace
}  // namespace velmar::ui_edit
