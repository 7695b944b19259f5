#pragma once
// The two-space indented JSON layout of the dashboard files, written member by member so that
// kept values and personal-half texts can be placed verbatim where the records put them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"

namespace velmar::dashboard_persist {

// The shortest decimal text that reads back as the same 32-bit float, with ".0" on whole
// numbers ("0.5", "1.0", "0.33333334"); "null" for NaN and infinities.
std::string format_f32(float value);

class PrettyWriter {
public:
    PrettyWriter() = default;
    // A writer of one element that stands inside `depth` open containers of a larger text: its
    // bytes are what the larger text holds at that place after the separator and line break, so
    // they can be kept and spliced in later with `raw`.
    static PrettyWriter nested(std::size_t depth);

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }
    // The key of the next member of the open object.
    void key(std::string_view name);

    void string(std::string_view text);
    void boolean(bool flag) { scalar(flag ? "true" : "false"); }
    void null() { scalar("null"); }
    void u64(std::uint64_t number);
    void f32(float number) { scalar(format_f32(number)); }
    // A kept JSON value in the same layout, indented to its place.
    void value(const json::Value& value);
    // A text of one JSON value, inserted as it stands (inner spacing kept, not re-indented).
    void raw(std::string_view text) { scalar(text); }

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void open(char bracket);
    void close(char bracket);
    void scalar(std::string_view text);
    void element();  // separator and indentation before an array element or an object key
    void indent(std::size_t depth);

    std::string out_;
    std::vector<std::size_t> counts_;  // members written so far, per open container
    bool after_key_ = false;
};

}  // namespace velmar::dashboard_persist
