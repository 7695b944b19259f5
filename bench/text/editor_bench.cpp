// Typing at the end of a 1 MB SQL script, as the SQL workspace drives its editor: each keystroke
// inserts one character, then the frame rehighlights with the panes' budget, measures and sizes
// the editor. The time per keystroke should not grow with the document.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/fonts.hpp"
#include "ui/highlight/sql_highlighter.hpp"
#include "ui/text/editor.hpp"

namespace {

using namespace velmar;

std::string make_script(std::size_t bytes) {
    const std::string statements[] = {
        "SELECT book, desk, SUM(dv01) AS dv01 FROM risk WHERE date = '2026-01-02' GROUP BY book, desk;\n",
        "-- positions by bucket, largest first\n",
        "INSERT INTO notes (id, body) VALUES (42, 'duration is long, convexity modest');\n",
        "UPDATE limits SET amount = amount * 1.05 WHERE desk IN ('rates', 'credit') AND active = TRUE;\n",
        "/* a block comment that\n   spans two lines */\n",
    };
    std::string script;
    for (std::size_t statement = 0; script.size() < bytes; ++statement)
        script += statements[statement % std::size(statements)];
    return script;
}

platform::FontSystem& bench_fonts() {
    static platform::FontSystem fonts;
    static const bool installed = (platform::install_embedded_fonts(fonts), true);
    (void)installed;
    return fonts;
}

void BM_TypeAtEndOfDocument(benchmark::State& state) {
    platform::FontSystem& fonts = bench_fonts();
    text::TextEditor editor(text::EditorStyle{.family = "monospace", .font_size = 13.0f, .line_height = 18.0f,
                                              .inset = 8.0f, .tab_width = 2, .no_wrap = true});
    editor.set_highlighter(std::make_unique<highlight::SqlHighlighter>());
    editor.set_text(make_script(static_cast<std::size_t>(state.range(0))));
    editor.set_palette(highlight::SyntaxPalette{1, 2, 3, 4, 5, 6, 7, 8});
    editor.set_width(900.0f);
    while (editor.rehighlight(std::nullopt)) {
    }
    editor.measure(fonts);
    editor.set_size(600.0f, 900.0f, fonts);
    editor.move_cursor(text::Motion::kDocumentEnd, false, fonts);
    const std::string_view keys = "select 1 from dual where x = 'y'; ";
    std::size_t key = 0;
    for (auto _ : state) {
        const char typed = keys[key++ % keys.size()];
        editor.insert_text(std::string_view(&typed, 1));
        editor.rehighlight(2000);
        editor.measure(fonts);
        editor.set_size(600.0f, 900.0f, fonts);
        benchmark::DoNotOptimize(editor.caret());
        // Keep the last line short, as typing does: a line feed every 60 keys.
        if (key % 60 == 0) editor.newline();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypeAtEndOfDocument)->Arg(16 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
