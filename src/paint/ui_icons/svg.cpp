// The SVG subset reader: a small XML tree, class rules from style elements, then a walk that
// resolves inherited presentation attributes and turns every shape into flattened subpaths.
#include "paint/ui_icons/svg.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <optional>

#include <fmt/format.h>

#include "base/unicode.hpp"

namespace velmar::ui_icons {

Point apply(const Affine& m, Point p) noexcept {
    return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]};
}

namespace {

Affine multiply(const Affine& outer, const Affine& inner) {
    return {outer[0] * inner[0] + outer[2] * inner[1], outer[1] * inner[0] + outer[3] * inner[1],
            outer[0] * inner[2] + outer[2] * inner[3], outer[1] * inner[2] + outer[3] * inner[3],
            outer[0] * inner[4] + outer[2] * inner[5] + outer[4], outer[1] * inner[4] + outer[3] * inner[5] + outer[5]};
}

struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<std::size_t> children;

    const std::string* attribute(std::string_view key) const {
        for (const auto& [name_, value] : attributes)
            if (name_ == key) return &value;
        return nullptr;
    }
};

// XML's white space: no form feed or vertical tab.
constexpr std::string_view kXmlSpace = " \t\n\r";

bool is_space(char c) { return kXmlSpace.find(c) != std::string_view::npos; }

std::string_view trim(std::string_view text) { return unicode::trim_ascii(text, kXmlSpace); }

std::string decode_entities(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t at = 0; at < raw.size(); ++at) {
        if (raw[at] != '&') {
            out += raw[at];
            continue;
        }
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool known = false;
        for (const auto& [entity, c] : kEntities) {
            if (raw.substr(at, entity.size()) == entity) {
                out += c;
                at += entity.size() - 1;
                known = true;
                break;
            }
        }
        if (!known) out += '&';
    }
    return out;
}

// Elements in document order; element 0 is the root.
class XmlReader {
public:
    explicit XmlReader(std::string_view text) : text_(text) {}

    std::expected<std::vector<Element>, std::string> read() {
        std::vector<std::size_t> open;
        while (pos_ < text_.size()) {
            const std::size_t tag = text_.find('<', pos_);
            const std::string_view between = text_.substr(pos_, tag == std::string_view::npos ? std::string_view::npos : tag - pos_);
            if (!open.empty()) elements_[open.back()].text += decode_entities(between);
            else if (!trim(between).empty()) return error("text outside the root element");
            if (tag == std::string_view::npos) break;
            pos_ = tag;
            if (starts("<!--")) {
                if (!skip_past("-->")) return error("unterminated comment");
            } else if (starts("<![CDATA[")) {
                const std::size_t end = text_.find("]]>", pos_);
                if (end == std::string_view::npos) return error("unterminated CDATA section");
                if (!open.empty()) elements_[open.back()].text += text_.substr(pos_ + 9, end - pos_ - 9);
                pos_ = end + 3;
            } else if (starts("<?")) {
                if (!skip_past("?>")) return error("unterminated processing instruction");
            } else if (starts("<!")) {
                if (!skip_past(">")) return error("unterminated declaration");
            } else if (starts("</")) {
                pos_ += 2;
                const std::string name = read_name();
                skip_spaces();
                if (!starts(">")) return error("malformed closing tag");
                ++pos_;
                if (open.empty() || elements_[open.back()].name != name)
                    return error("closing tag </" + name + "> does not match");
                open.pop_back();
                if (open.empty()) done_ = true;
            } else {
                if (done_) return error("a second root element");
                ++pos_;
                Element element;
                element.name = read_name();
                if (element.name.empty()) return error("missing element name");
                bool self_closing = false;
                for (;;) {
                    skip_spaces();
                    if (pos_ >= text_.size()) return error("unexpected end of document");
                    if (starts("/>")) {
                        self_closing = true;
                        pos_ += 2;
                        break;
                    }
                    if (starts(">")) {
                        ++pos_;
                        break;
                    }
                    std::string key = read_name();
                    if (key.empty()) return error("malformed attribute");
                    skip_spaces();
                    if (!starts("=")) return error("attribute " + key + " has no value");
                    ++pos_;
                    skip_spaces();
                    if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) return error("attribute " + key + " is not quoted");
                    const char quote = text_[pos_++];
                    const std::size_t end = text_.find(quote, pos_);
                    if (end == std::string_view::npos) return error("unexpected end of document");
                    element.attributes.emplace_back(std::move(key), decode_entities(text_.substr(pos_, end - pos_)));
                    pos_ = end + 1;
                }
                const std::size_t index = elements_.size();
                if (!open.empty()) elements_[open.back()].children.push_back(index);
                elements_.push_back(std::move(element));
                if (self_closing) {
                    if (open.empty()) done_ = true;
                } else {
                    open.push_back(index);
                }
            }
        }
        if (!open.empty() || elements_.empty()) return error("unexpected end of document");
        return std::move(elements_);
    }

private:
    std::unexpected<std::string> error(std::string what) const {
        return std::unexpected("SVG: " + what + " at byte " + std::to_string(pos_));
    }
    bool starts(std::string_view prefix) const { return text_.substr(pos_, prefix.size()) == prefix; }
    bool skip_past(std::string_view end) {
        const std::size_t at = text_.find(end, pos_);
        if (at == std::string_view::npos) return false;
        pos_ = at + end.size();
        return true;
    }
    void skip_spaces() {
        while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
    }
    std::string read_name() {
        const std::size_t start = pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (is_space(c) || c == '=' || c == '>' || c == '/' || c == '<' || c == '"' || c == '\'') break;
            ++pos_;
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    bool done_ = false;
    std::vector<Element> elements_;
};

// Numbers of an attribute list ("0 0 256 256", "1,0,0,1,5,5").
std::vector<float> numbers(std::string_view text) {
    std::vector<float> out;
    std::string owned(text);
    const char* at = owned.c_str();
    for (;;) {
        while (*at == ' ' || *at == ',' || *at == '\t' || *at == '\n' || *at == '\r') ++at;
        if (*at == '\0') break;
        char* end = nullptr;
        const float value = std::strtof(at, &end);
        if (end == at) break;
        out.push_back(value);
        at = end;
    }
    return out;
}

float number_or(const std::string* text, float fallback) {
    if (text == nullptr) return fallback;
    const auto values = numbers(*text);
    return values.empty() ? fallback : values.front();
}

std::expected<Affine, std::string> parse_transform(std::string_view text) {
    Affine result = kIdentity;
    while (!trim(text).empty()) {
        text = trim(text);
        while (!text.empty() && text.front() == ',') text = trim(text.substr(1));
        const std::size_t open = text.find('('), close = text.find(')');
        if (open == std::string_view::npos || close == std::string_view::npos || close < open)
            return std::unexpected("SVG: malformed transform");
        const std::string_view kind = trim(text.substr(0, open));
        const auto args = numbers(text.substr(open + 1, close - open - 1));
        const auto arg = [&](std::size_t index, float fallback) { return index < args.size() ? args[index] : fallback; };
        Affine step = kIdentity;
        if (kind == "matrix" && args.size() == 6) {
            step = {args[0], args[1], args[2], args[3], args[4], args[5]};
        } else if (kind == "translate" && !args.empty()) {
            step = {1, 0, 0, 1, args[0], arg(1, 0)};
        } else if (kind == "scale" && !args.empty()) {
            step = {args[0], 0, 0, arg(1, args[0]), 0, 0};
        } else if (kind == "rotate" && !args.empty()) {
            const float radians = args[0] * std::numbers::pi_v<float> / 180.0f;
            const float c = std::cos(radians), s = std::sin(radians);
            const float cx = arg(1, 0), cy = arg(2, 0);
            step = multiply(multiply({1, 0, 0, 1, cx, cy}, {c, s, -s, c, 0, 0}), {1, 0, 0, 1, -cx, -cy});
        } else if (kind == "skewX" && !args.empty()) {
            step = {1, 0, std::tan(args[0] * std::numbers::pi_v<float> / 180.0f), 1, 0, 0};
        } else if (kind == "skewY" && !args.empty()) {
            step = {1, std::tan(args[0] * std::numbers::pi_v<float> / 180.0f), 0, 1, 0, 0};
        } else {
            return std::unexpected("SVG: unsupported transform " + std::string(kind));
        }
        result = multiply(result, step);
        text = text.substr(close + 1);
    }
    return result;
}

// Class rules ".a, .b { fill: none; }" from every style element, read before the walk since
// they apply wherever the element stands.
void read_class_rules(std::string_view css, std::map<std::string, std::string, std::less<>>& fill_by_class) {
    while (true) {
        const std::size_t open = css.find('{');
        if (open == std::string_view::npos) return;
        const std::size_t close = css.find('}', open);
        if (close == std::string_view::npos) return;
        const std::string_view selectors = css.substr(0, open);
        const std::string_view body = css.substr(open + 1, close - open - 1);
        std::optional<std::string> fill;
        std::size_t at = 0;
        while (at < body.size()) {
            const std::size_t end = std::min(body.find(';', at), body.size());
            const std::string_view declaration = body.substr(at, end - at);
            const std::size_t colon = declaration.find(':');
            if (colon != std::string_view::npos && trim(declaration.substr(0, colon)) == "fill")
                fill = std::string(trim(declaration.substr(colon + 1)));
            at = end + 1;
        }
        if (fill) {
            std::size_t start = 0;
            while (start <= selectors.size()) {
                const std::size_t comma = std::min(selectors.find(',', start), selectors.size());
                const std::string_view selector = trim(selectors.substr(start, comma - start));
                if (selector.size() > 1 && selector.front() == '.') fill_by_class[std::string(selector.substr(1))] = *fill;
                start = comma + 1;
            }
        }
        css = css.substr(close + 1);
    }
}

struct Paint {
    bool filled = true;
    bool stroked = false;
    float stroke_width = 1.0f;
    LineCap cap = LineCap::kButt;
    LineJoin join = LineJoin::kMiter;
    Affine transform = kIdentity;
};

class Walker {
public:
    Walker(const std::vector<Element>& elements, float tolerance) : elements_(elements), tolerance_(tolerance) {
        for (const Element& element : elements_)
            if (element.name == "style") read_class_rules(element.text, fill_by_class_);
    }

    std::expected<void, std::string> walk(std::size_t index, Paint paint, bool rendered) {
        const Element& element = elements_[index];
        const std::string_view name = element.name;
        if (name == "title" || name == "metadata" || name == "style" || name == "desc") return {};
        if (auto applied = inherit(element, paint); !applied) return std::unexpected(applied.error());
        if (name == "svg" || name == "g" || name == "defs") {
            for (std::size_t child : element.children)
                if (auto walked = walk(child, paint, rendered && name != "defs"); !walked) return walked;
            return {};
        }
        if (!rendered) return {};
        auto subpaths = shape_subpaths(element);
        if (!subpaths) return std::unexpected(subpaths.error());
        if (!subpaths->has_value()) return {};  // not a shape of the subset: skipped
        if (!paint.filled && !paint.stroked) return {};
        shapes_.push_back(SvgShape{std::move(**subpaths), paint.transform, paint.filled, paint.stroked,
                                   paint.stroke_width, paint.cap, paint.join});
        return {};
    }

    std::vector<SvgShape> take() { return std::move(shapes_); }

private:
    std::expected<void, std::string> inherit(const Element& element, Paint& paint) const {
        if (const auto* fill = element.attribute("fill")) paint.filled = trim(*fill) != "none";
        if (const auto* classes = element.attribute("class")) {
            std::string_view list = *classes;
            while (!trim(list).empty()) {
                list = trim(list);
                const std::size_t end = std::min(list.find(' '), list.size());
                if (const auto rule = fill_by_class_.find(list.substr(0, end)); rule != fill_by_class_.end())
                    paint.filled = trim(rule->second) != "none";  // a class rule outranks the attribute
                list = list.substr(end);
            }
        }
        if (const auto* stroke = element.attribute("stroke")) paint.stroked = trim(*stroke) != "none";
        if (const auto* width = element.attribute("stroke-width")) paint.stroke_width = number_or(width, 1.0f);
        if (const auto* cap = element.attribute("stroke-linecap")) {
            const std::string_view value = trim(*cap);
            paint.cap = value == "round" ? LineCap::kRound : value == "square" ? LineCap::kSquare : LineCap::kButt;
        }
        if (const auto* join = element.attribute("stroke-linejoin")) {
            const std::string_view value = trim(*join);
            paint.join = value == "round"        ? LineJoin::kRound
                         : value == "bevel"      ? LineJoin::kBevel
                         : value == "miter-clip" ? LineJoin::kMiterClip
                                                 : LineJoin::kMiter;
        }
        if (const auto* transform = element.attribute("transform")) {
            auto parsed = parse_transform(*transform);
            if (!parsed) return std::unexpected(parsed.error());
            paint.transform = multiply(paint.transform, *parsed);
        }
        return {};
    }

    float attribute_number(const Element& element, std::string_view key) const {
        return number_or(element.attribute(key), 0.0f);
    }

    // The outline of a shape element; no value for elements outside the subset.
    std::expected<std::optional<std::vector<Subpath>>, std::string> shape_subpaths(const Element& element) const {
        const std::string_view name = element.name;
        if (name == "path") {
            const auto* data = element.attribute("d");
            if (data == nullptr) return std::optional<std::vector<Subpath>>{std::vector<Subpath>{}};
            auto parsed = parse_path_data(*data, tolerance_);
            if (!parsed) return std::unexpected("SVG: " + parsed.error());
            return std::optional{std::move(*parsed)};
        }
        if (name == "line") {
            Subpath line{{{attribute_number(element, "x1"), attribute_number(element, "y1")},
                          {attribute_number(element, "x2"), attribute_number(element, "y2")}},
                         false};
            return std::optional{std::vector<Subpath>{std::move(line)}};
        }
        if (name == "polyline") {
            const auto* list = element.attribute("points");
            const auto values = list ? numbers(*list) : std::vector<float>{};
            Subpath line;
            for (std::size_t at = 0; at + 1 < values.size(); at += 2) line.points.push_back({values[at], values[at + 1]});
            return std::optional{std::vector<Subpath>{std::move(line)}};
        }
        if (name == "circle") {
            const float r = attribute_number(element, "r");
            if (!(r > 0)) return std::optional<std::vector<Subpath>>{std::vector<Subpath>{}};
            return std::optional{ellipse(attribute_number(element, "cx"), attribute_number(element, "cy"), r)};
        }
        if (name == "rect") return std::optional{rect(element)};
        return std::optional<std::vector<Subpath>>{};
    }

    std::vector<Subpath> ellipse(float cx, float cy, float r) const {
        const double step = r > tolerance_ ? 2 * std::acos(1 - tolerance_ / r) : std::numbers::pi / 2;
        const int steps = std::max(8, static_cast<int>(std::ceil(2 * std::numbers::pi / step)));
        Subpath circle{{}, true};
        for (int index = 0; index < steps; ++index) {
            const double angle = 2 * std::numbers::pi * index / steps;
            circle.points.push_back({cx + r * static_cast<float>(std::cos(angle)), cy + r * static_cast<float>(std::sin(angle))});
        }
        return {std::move(circle)};
    }

    std::vector<Subpath> rect(const Element& element) const {
        const float x = attribute_number(element, "x"), y = attribute_number(element, "y");
        const float w = attribute_number(element, "width"), h = attribute_number(element, "height");
        if (!(w > 0 && h > 0)) return {};
        const auto* rx_text = element.attribute("rx");
        const auto* ry_text = element.attribute("ry");
        float rx = number_or(rx_text, 0), ry = number_or(ry_text, 0);
        if (rx_text == nullptr) rx = ry;
        if (ry_text == nullptr) ry = rx;
        rx = std::clamp(rx, 0.0f, w / 2);
        ry = std::clamp(ry, 0.0f, h / 2);
        if (rx == 0 || ry == 0) return {Subpath{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true}};
        const std::string data = fmt::format(
            "M{},{}H{}A{},{},0,0,1,{},{}V{}A{},{},0,0,1,{},{}H{}A{},{},0,0,1,{},{}V{}A{},{},0,0,1,{},{}Z", x + rx, y,
            x + w - rx, rx, ry, x + w, y + ry, y + h - ry, rx, ry, x + w - rx, y + h, x + rx, rx, ry, x, y + h - ry,
            y + ry, rx, ry, x + rx, y);
        auto parsed = parse_path_data(data, tolerance_);
        return parsed ? std::move(*parsed) : std::vector<Subpath>{};
    }

    const std::vector<Element>& elements_;
    float tolerance_;
    std::map<std::string, std::string, std::less<>> fill_by_class_;
    std::vector<SvgShape> shapes_;
};

}  // namespace

std::expected<SvgDocument, std::string> parse_svg(std::string_view text, float tolerance) {
    auto elements = XmlReader(text).read();
    if (!elements) return std::unexpected(elements.error());
    const Element& root = elements->front();
    if (root.name != "svg") return std::unexpected("SVG: the root element is <" + root.name + ">, not <svg>");
    SvgDocument document;
    if (const auto* view_box = root.attribute("viewBox")) {
        const auto values = numbers(*view_box);
        if (values.size() != 4) return std::unexpected("SVG: malformed viewBox");
        document.view_width = values[2];
        document.view_height = values[3];
    } else {
        document.view_width = number_or(root.attribute("width"), 0.0f);
        document.view_height = number_or(root.attribute("height"), 0.0f);
    }
    Walker walker(*elements, tolerance);
    if (auto walked = walker.walk(0, Paint{}, true); !walked) return std::unexpected(walked.error());
    document.shapes = walker.take();
    return document;
}

}  // namespace velmar::ui_icons
