#pragma once
// A long JSON string taken out of the text that holds it without a second buffer: checked first
// with the reader's rules, then resolved in place over the text itself. For a document that
// arrives as one string inside another (a tool's answer inside its envelope), where a copy would
// cost fresh pages as large as the answer.
//
//   const auto end = json::string_end(body, quote);  // the closing quote, if the string reads
//   if (!end) return read_the_usual_way(body);       // the reader then says what is wrong
//   body.resize(json::resolve_in_place(body, quote, *end));
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::json {

// The place of the closing quote of the string that opens at `quote`, when the reader reads that
// string without an error (its escapes, surrogate pairs, UTF-8 and control bytes); none
// otherwise. Reads, never writes.
std::optional<std::size_t> string_end(std::string_view text, std::size_t quote) noexcept;

// Writes the content of the string between `quote` and `end` (as string_end gave them), its
// escapes resolved, over the first bytes of `text`, and gives its length: the same bytes the
// reader gives for that string. The bytes from there on are left undefined.
std::size_t resolve_in_place(std::string& text, std::size_t quote, std::size_t end) noexcept;

}  // namespace velmar::json
