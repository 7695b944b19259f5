#pragma once
// The App's log of the static labels it writes on windows ("deadline", "damage" and the like):
// kept only while enabled, so a run that reads it back (a test, a golden run) sees every label in
// order and an ordinary run pays one flag test a label.
//
//   app.marks.set_enabled(true);
//   app.marks.push("deadline");
//   for (std::string_view label : app.marks.take()) ...;
#include <string_view>
#include <utility>
#include <vector>

namespace velmar::velmar_client {

class MarkLog {
public:
    // Labels are static text: the log keeps views, never copies.
    void push(std::string_view label) {
        if (enabled_) labels_.push_back(label);
    }
    void set_enabled(bool enabled) noexcept { enabled_ = enabled; }
    bool enabled() const noexcept { return enabled_; }
    const std::vector<std::string_view>& labels() const noexcept { return labels_; }
    std::vector<std::string_view> take() { return std::exchange(labels_, {}); }

private:
    bool enabled_ = false;
    std::vector<std::string_view> labels_;
};

}  // namespace velmar::velmar_client
