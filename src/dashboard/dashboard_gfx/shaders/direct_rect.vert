layout(location = 0) in vec2 pos;
layout(location = 1) in vec2 local;
layout(location = 2) in vec2 size;
layout(location = 3) in vec4 radii;
layout(location = 4) in vec4 colour;

out vec2 v_local;
out vec2 v_size;
out vec4 v_radii;
out vec4 v_colour;
out vec2 v_content;

void main() {
    // Rounded rects grow one screen pixel outward at their own edges for the edge ramp; the
    // inner edges of a station-split piece never do.
    float rounded = dot(radii, vec4(1.0)) > 1e-7 ? 1.0 : 0.0;
    vec2 at_min = vec2(lessThanEqual(local, vec2(0.01)));
    vec2 at_max = vec2(greaterThanEqual(local, size - vec2(0.01)));
    vec2 bleed = (at_max - at_min) * rounded / max(uni.content.z, 0.0001);
    gl_Position = panel_point_at(pos + bleed, pos);
    v_local = local + bleed;
    v_size = size;
    v_radii = radii;
    v_colour = colour;
    v_content = pos + bleed;
}
