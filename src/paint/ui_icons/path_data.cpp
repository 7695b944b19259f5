// Path data reading and curve flattening for the icon subset.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>

#include <fmt/format.h>

#include "paint/ui_icons/svg.hpp"

namespace velmar::ui_icons {
namespace {

// A forward cursor over the text. The caller asks for the kind of token it expects, and a read
// that finds something else returns nothing with the cursor on the offending byte, past any
// separators. It views the text without owning it.
class Scanner {
public:
    explicit Scanner(std::string_view data) : data_(data) {}

    void skip_separators() {
        while (pos_ < data_.size() && (is_space(data_[pos_]) || data_[pos_] == ',')) ++pos_;
    }
    bool at_end() {
        skip_separators();
        return pos_ >= data_.size();
    }
    // The next command letter, or none when a number follows (an implicit repeat).
    std::optional<char> command() {
        skip_separators();
        if (pos_ >= data_.size()) return std::nullopt;
        const char c = data_[pos_];
        // A bare 'e' belongs to a number's exponent and is not taken as a command.
        if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') {
            ++pos_;
            return c;
        }
        return std::nullopt;
    }
    // Stops at the first character that cannot continue the number, so packed data splits without
    // separators: "10-5" reads as 10 and -5, and "0.5.5" as 0.5 and .5.
    std::optional<float> number() {
        skip_separators();
        const std::size_t start = pos_;
        if (pos_ < data_.size() && (data_[pos_] == '-' || data_[pos_] == '+')) ++pos_;
        bool digits = false, dot = false;
        while (pos_ < data_.size()) {
            const char c = data_[pos_];
            if (c >= '0' && c <= '9') {
                digits = true;
            } else if (c == '.' && !dot) {
                dot = true;
            } else {
                break;
            }
            ++pos_;
        }
        // A lone sign or dot is no number; going back makes the reported byte point at its start.
        if (!digits) {
            pos_ = start;
            return std::nullopt;
        }
        if (pos_ < data_.size() && (data_[pos_] == 'e' || data_[pos_] == 'E')) {
            // The exponent is consumed only when a digit follows, otherwise the 'e' stays unread
            // and the number ends before it.
            std::size_t exponent = pos_ + 1;
            if (exponent < data_.size() && (data_[exponent] == '-' || data_[exponent] == '+')) ++exponent;
            if (exponent < data_.size() && data_[exponent] >= '0' && data_[exponent] <= '9') {
                pos_ = exponent;
                while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') ++pos_;
            }
        }
        // strtof needs a terminated string, which a view into the middle of the data does not
        // give.
        const std::string text(data_.substr(start, pos_ - start));
        return std::strtof(text.c_str(), nullptr);
    }
    // Arc flags may stand without separators ("a8 8 0 018 8").
    std::optional<bool> flag() {
        skip_separators();
        // Takes exactly one character. In "018 8" two calls give 0 and 1 and leave 8 and 8 for the
        // end point, where number() would have swallowed 018 whole.
        if (pos_ < data_.size() && (data_[pos_] == '0' || data_[pos_] == '1')) return data_[pos_++] == '1';
        return std::nullopt;
    }
    std::size_t position() const { return pos_; }

private:
    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
    std::string_view data_;
    std::size_t pos_ = 0;
};

// Collects drawing commands as polylines. Points gather in current_ until a move, a close or
// take() ends the subpath and moves it to subpaths_. start_ outlives that step, because a close
// returns to it and later commands may continue from it.
class Flattener {
public:
    // The tolerance is the allowed distance between curve and chord, in path units. The floor
    // keeps the divisions below away from zero.
    explicit Flattener(float tolerance) : tolerance_(std::max(tolerance, 1e-3f)) {}

    void move_to(Point point) {
        // The subpath before a move is stored as open; only close() marks one closed.
        finish();
        current_.points.push_back(point);
        start_ = point;
    }
    void line_to(Point point) {
        ensure_started();
        current_.points.push_back(point);
    }
    void cubic_to(Point c1, Point c2, Point end) {
        ensure_started();
        const Point p0 = current_.points.back();
        // The larger second difference of the control points per axis measures how strongly the
        // curve bends; a straight, evenly spaced cubic gives 0 and a single step.
        const float dx = std::max(std::abs(p0.x - 2 * c1.x + c2.x), std::abs(c1.x - 2 * c2.x + end.x));
        const float dy = std::max(std::abs(p0.y - 2 * c1.y + c2.y), std::abs(c1.y - 2 * c2.y + end.y));
        // Wang's bound for a cubic: n = sqrt(3 * 2 / 8 * M / tolerance).
        const int steps = segments(std::sqrt(0.75f * std::hypot(dx, dy) / tolerance_));
        // Starts at 1 because p0 is already in the list. With a bend of 30 and a tolerance of 0.1
        // the count is sqrt(0.75 * 30 / 0.1) = 15. At the last step t is 1, which lands on the end
        // point.
        for (int step = 1; step <= steps; ++step) {
            const float t = static_cast<float>(step) / steps, u = 1 - t;
            const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            current_.points.push_back({a * p0.x + b * c1.x + c * c2.x + d * end.x,
                                       a * p0.y + b * c1.y + c * c2.y + d * end.y});
        }
    }
    void quad_to(Point control, Point end) {
        ensure_started();
        const Point p0 = current_.points.back();
        // The same bound for a quadratic, which has one second difference: 40 at a tolerance of
        // 0.1 gives sqrt(0.25 * 40 / 0.1) = 10 steps.
        const float m = std::hypot(p0.x - 2 * control.x + end.x, p0.y - 2 * control.y + end.y);
        const int steps = segments(std::sqrt(0.25f * m / tolerance_));
        for (int step = 1; step <= steps; ++step) {
            const float t = static_cast<float>(step) / steps, u = 1 - t;
            current_.points.push_back({u * u * p0.x + 2 * u * t * control.x + t * t * end.x,
                                       u * u * p0.y + 2 * u * t * control.y + t * t * end.y});
        }
    }
    // Endpoint arc as SVG defines it: out-of-range radii grow, a zero radius is a line.
    void arc_to(float rx, float ry, float rotation_degrees, bool large, bool sweep, Point end) {
        ensure_started();
        const Point start = current_.points.back();
        // Coinciding ends do not determine a centre, so no arc is drawn.
        if (start == end) return;
        rx = std::abs(rx);
        ry = std::abs(ry);
        if (rx == 0 || ry == 0) {
            line_to(end);
            return;
        }
        const double phi = rotation_degrees * std::numbers::pi / 180.0;
        const double cos_phi = std::cos(phi), sin_phi = std::sin(phi);
        // Half the chord, turned by -phi into the ellipse's own axes. There the start is (x1, y1)
        // and the end (-x1, -y1), with the chord's middle as origin.
        const double hx = (start.x - end.x) / 2.0, hy = (start.y - end.y) / 2.0;
        const double x1 = cos_phi * hx + sin_phi * hy, y1 = -sin_phi * hx + cos_phi * hy;
        double rxd = rx, ryd = ry;
        // Above 1 the ellipse is too small to reach both ends. Radii of 1 with unrotated ends 4
        // apart give hx = 2 and lambda = 4, so both radii double and the centre falls on the
        // chord's middle.
        const double lambda = (x1 * x1) / (rxd * rxd) + (y1 * y1) / (ryd * ryd);
        if (lambda > 1) {
            rxd *= std::sqrt(lambda);
            ryd *= std::sqrt(lambda);
        }
        const double num = rxd * rxd * ryd * ryd - rxd * rxd * y1 * y1 - ryd * ryd * x1 * x1;
        const double den = rxd * rxd * y1 * y1 + ryd * ryd * x1 * x1;
        // Rounding can push num slightly below zero when the radii only just fit; the clamp keeps
        // the square root from giving NaN.
        double coef = den > 0 ? std::sqrt(std::max(num / den, 0.0)) : 0.0;
        // Two ellipses of this size pass through both ends, with centres on opposite sides of the
        // chord; the two flags together choose one.
        if (large == sweep) coef = -coef;
        const double cx1 = coef * rxd * y1 / ryd, cy1 = -coef * ryd * x1 / rxd;
        const double cx = cos_phi * cx1 - sin_phi * cy1 + (start.x + end.x) / 2.0;
        const double cy = sin_phi * cx1 + cos_phi * cy1 + (start.y + end.y) / 2.0;
        const auto angle = [](double ux, double uy, double vx, double vy) {
            // Signed angle from u to v, between -pi and pi.
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        const double theta = angle(1, 0, (x1 - cx1) / rxd, (y1 - cy1) / ryd);
        double delta = angle((x1 - cx1) / rxd, (y1 - cy1) / ryd, (-x1 - cx1) / rxd, (-y1 - cy1) / ryd);
        // The signed angle may run against the requested direction. Going the other way round
        // corrects it: +90 degrees without sweep becomes -270.
        if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
        if (sweep && delta < 0) delta += 2 * std::numbers::pi;
        const double radius = std::max(rxd, ryd);
        // The angle whose chord strays from a circle of the larger radius by the tolerance. Radius
        // 8 and tolerance 0.01 give about 0.1 radians, so a quarter turn takes 16 steps. A radius
        // within the tolerance falls back to quarter turns.
        const double step = radius > tolerance_ ? 2 * std::acos(1 - tolerance_ / radius) : std::numbers::pi / 2;
        const int steps = segments(std::abs(delta) / step);
        // Stops one short of the end, which is added below from the input and not from the rounded
        // trigonometry.
        for (int index = 1; index < steps; ++index) {
            const double a = theta + delta * index / steps;
            const double ex = rxd * std::cos(a), ey = ryd * std::sin(a);
            current_.points.push_back({static_cast<float>(cos_phi * ex - sin_phi * ey + cx),
                                       static_cast<float>(sin_phi * ex + cos_phi * ey + cy)});
        }
        current_.points.push_back(end);  // exact, so closing joins meet
    }
    void close() {
        // Nothing is pending after a close, so a repeated Z adds no second subpath.
        if (current_.points.empty()) return;
        current_.closed = true;
        finish();
    }
    Point start() const { return start_; }
    std::vector<Subpath> take() {
        finish();
        return std::move(subpaths_);
    }

private:
    // Rounds up and keeps the count between 1 and 1000, which bounds the points one curve can add.
    // Infinity and NaN are caught first because neither has a valid conversion to int.
    static int segments(double wanted) {
        if (!std::isfinite(wanted)) return 1;
        return static_cast<int>(std::clamp(std::ceil(wanted), 1.0, 1000.0));
    }
    // A drawing command after Z continues from the closed subpath's start.
    void ensure_started() {
        // In "M1 1 L5 1 Z L3 3" the last line starts a new subpath at (1, 1).
        if (current_.points.empty()) current_.points.push_back(start_);
    }
    void finish() {
        // A lone move stays: a round cap paints it as a dot.
        if (!current_.points.empty()) subpaths_.push_back(std::move(current_));
        // Resets the closed flag as well as the moved-out points, so the next subpath starts open.
        current_ = {};
    }

    float tolerance_;
    Point start_{};
    Subpath current_;
    std::vector<Subpath> subpaths_;
};

}  // namespace

// Reads commands until the data ends and hands them to the flattener in absolute coordinates. The
// first error ends the parse and discards what was read so far. Empty data gives an empty list,
// not an error.
std::expected<std::vector<Subpath>, std::string> parse_path_data(std::string_view data, float tolerance) {
    Scanner scan(data);
    Flattener out(tolerance);
    Point current{};
    Point last_cubic{};
    char previous = 0;
    char command = 0;
    const auto fail = [&] { return std::unexpected(fmt::format("bad path data at byte {}", scan.position())); };
    while (!scan.at_end()) {
        // Without a letter the previous command repeats with new arguments: "L1 1 2 2" draws two
        // lines.
        if (const auto letter = scan.command()) {
            if (command == 0 && *letter != 'M' && *letter != 'm') return fail();  // data opens with a move
            command = *letter;
        } else if (command == 0 || command == 'Z' || command == 'z') {
            // Z takes no arguments, so a number after it has no command to belong to.
            return fail();
        } else if (command == 'M') {
            command = 'L';  // pairs after a move are lines
        } else if (command == 'm') {
            command = 'l';
        }
        const bool relative = std::islower(static_cast<unsigned char>(command));
        // Fixed for the whole command: the control points and the end of a relative curve all
        // count from where the curve begins, not from one another. From (10, 10), "c1 0 ..." puts
        // the first control at (11, 10).
        const Point base = relative ? current : Point{};
        const auto read_point = [&]() -> std::optional<Point> {
            const auto x = scan.number();
            if (!x) return std::nullopt;
            const auto y = scan.number();
            if (!y) return std::nullopt;
            return Point{base.x + *x, base.y + *y};
        };
        // Upper case folds both forms into one case below; the difference already sits in base and
        // relative.
        char next_previous = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        switch (next_previous) {
            case 'M': {
                const auto point = read_point();
                if (!point) return fail();
                out.move_to(*point);
                current = *point;
                break;
            }
            case 'L': {
                const auto point = read_point();
                if (!point) return fail();
                out.line_to(*point);
                current = *point;
                break;
            }
            case 'H': {
                const auto x = scan.number();
                if (!x) return fail();
                // A horizontal line carries a single number, so the relative offset is applied
                // here and not through read_point.
                current = {relative ? current.x + *x : *x, current.y};
                out.line_to(current);
                break;
            }
            case 'V': {
                const auto y = scan.number();
                if (!y) return fail();
                current = {current.x, relative ? current.y + *y : *y};
                out.line_to(current);
                break;
            }
            case 'C': {
                const auto c1 = read_point();
                // A missing point stops the later reads, so the reported byte stays at the first
                // failure.
                const auto c2 = c1 ? read_point() : std::nullopt;
                const auto end = c2 ? read_point() : std::nullopt;
                if (!end) return fail();
                out.cubic_to(*c1, *c2, *end);
                last_cubic = *c2;
                current = *end;
                break;
            }
            case 'S': {
                // The first control mirrors the previous curve's second one about the current
                // point, which keeps the join smooth: (8, 6) about (10, 10) gives (12, 14). After
                // any command other than C or S it is the current point itself.
                const Point c1 = (previous == 'C' || previous == 'S')
                                     ? Point{2 * current.x - last_cubic.x, 2 * current.y - last_cubic.y}
                                     : current;
                const auto c2 = read_point();
                const auto end = c2 ? read_point() : std::nullopt;
                if (!end) return fail();
                out.cubic_to(c1, *c2, *end);
                // Stored for S too, so a run of S commands keeps mirroring.
                last_cubic = *c2;
                current = *end;
                break;
            }
            case 'Q': {
                const auto control = read_point();
                const auto end = control ? read_point() : std::nullopt;
                if (!end) return fail();
                out.quad_to(*control, *end);
                current = *end;
                break;
            }
            case 'A': {
                const auto rx = scan.number();
                const auto ry = rx ? scan.number() : std::nullopt;
                const auto rotation = ry ? scan.number() : std::nullopt;
                // The flags need flag() and not number(), as they may be written against each
                // other and the following coordinate.
                const auto large = rotation ? scan.flag() : std::nullopt;
                const auto sweep = large ? scan.flag() : std::nullopt;
                const auto end = sweep ? read_point() : std::nullopt;
                if (!end) return fail();
                out.arc_to(*rx, *ry, *rotation, *large, *sweep, *end);
                current = *end;
                break;
            }
            case 'Z':
                out.close();
                // A relative command after Z counts from the subpath's start, not from its last
                // drawn point.
                current = out.start();
                break;
            default:
                // Letters without a case above, T among them, end here. The letter has just been
                // consumed, hence the step back by one byte.
                return std::unexpected(fmt::format("unsupported path command '{}' at byte {}", command,
                                                   scan.position() - 1));
        }
        // Set once the command is done, since S looks at the one before it.
        previous = next_previous;
    }
    return out.take();
}

}  // namespace velmar::ui_icons
