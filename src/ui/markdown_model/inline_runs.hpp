#pragma once
// Inline runs: a block's text turned into styled pieces (plain, emphasis, strong, strike-through,
// code spans, links, images). Needs no display: the widget turns the runs into attribute spans
// for shaping (ui/markdown/inline.hpp).
//
//   auto runs = render_inline("a *b* `c`", InlineBase{14, 13.0f / 14, RunFace::kRegular});
//   // -> "a " regular, "b" italic, " " regular, "c" code
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmar::markdown {

enum class RunFace : std::uint8_t { kRegular = 0, kItalic = 1, kBold = 2, kBoldItalic = 3, kCode = 4 };

RunFace after_emphasis(RunFace face);
RunFace after_strong(RunFace face);

struct InlineBase {
    float size = 14.0f;
    float code_scale = 13.0f / 14.0f;
    RunFace face = RunFace::kRegular;
};

using SharedText = std::shared_ptr<const std::string>;

struct TextRun {
    std::string text;
    SharedText link;  // null: not a link
    float size = 14.0f;
    bool strike = false;
    bool code = false;
    RunFace face = RunFace::kRegular;
};

struct ImageRun {
    std::string alt;
    SharedText url;
};

using InlineRun = std::variant<TextRun, ImageRun>;

// Inline markup of one block's text (emphasis, strong, ~strike~, `code`, [links](x), ![images](x),
// <autolinks>, escapes and entities); raw HTML stays visible as text.
std::vector<InlineRun> render_inline(std::string_view text, const InlineBase& base);

}  // namespace velmar::markdown
