#pragma once
// The built-in documents behind 57 catalogue entries: role prompts and skills (Markdown, the first
// 30 lines), record specifications (JSON) and behaviour-tree templates (YAML). Exact, byte-for-byte
// lookup by catalogue id into immutable program data; no allocation, safe from any thread.
//
//   if (auto text = glossary_document("system/glossary")) preview.assign(*text);
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace velmar::catalogue {

struct BuiltinDocument {
    std::string_view id;
    std::string_view text;
};

// The document of a catalogue id, or nothing; the view lives as long as the program.
std::optional<std::string_view> glossary_document(std::string_view id) noexcept;

// Every held document, in a fixed order (for the demo seed and for checks).
std::span<const BuiltinDocument> builtin_documents() noexcept;

}  // namespace velmar::catalogue
