#include "dashboard/dashboard_persist/pretty_writer.hpp"

#include <charconv>
#include <cmath>

namespace velmar::dashboard_persist {

std::string format_f32(float value) {
    if (!std::isfinite(value)) return "null";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

PrettyWriter PrettyWriter::nested(std::size_t depth) {
    PrettyWriter out;
    out.counts_.assign(depth, 1);
    // The element's own separator and indentation belong to the larger text.
    out.after_key_ = depth > 0;
    return out;
}

void PrettyWriter::indent(std::size_t depth) {
    out_.push_back('\n');
    out_.append(depth * 2, ' ');
}

void PrettyWriter::element() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (counts_.empty()) return;
    if (counts_.back()++ > 0) out_.push_back(',');
    indent(counts_.size());
}

void PrettyWriter::key(std::string_view name) {
    element();
    json::write_string(name, out_);
    out_.append(": ");
    after_key_ = true;
}

void PrettyWriter::open(char bracket) {
    element();
    out_.push_back(bracket);
    counts_.push_back(0);
}

void PrettyWriter::close(char bracket) {
    const bool had_members = counts_.back() > 0;
    counts_.pop_back();
    if (had_members) indent(counts_.size());
    out_.push_back(bracket);
}

void PrettyWriter::scalar(std::string_view text) {
    element();
    out_.append(text);
}

void PrettyWriter::string(std::string_view text) {
    element();
    json::write_string(text, out_);
}

void PrettyWriter::u64(std::uint64_t number) { scalar(std::to_string(number)); }

void PrettyWriter::value(const json::Value& value) {
    element();
    // Strings never hold a raw line break, so every break of the pretty text starts a new line.
    const std::string text = json::write_pretty(value);
    const std::string margin(counts_.size() * 2, ' ');
    for (char c : text) {
        out_.push_back(c);
        if (c == '\n') out_.append(margin);
    }
}

}  // namespace velmar::dashboard_persist
