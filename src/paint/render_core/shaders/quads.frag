#version 330 core
layout(std140) uniform Screen {
    vec4 screen;  // logical width, logical height, display scale, unused
};
uniform sampler2D tex;

in vec2 v_uv;
in vec4 v_colour;
in vec2 v_local;
in vec2 v_half;
in vec4 v_radii;  // top-left, top-right, bottom-right, bottom-left

out vec4 out_colour;

void main() {
    vec2 pair = v_local.x < 0.0 ? v_radii.xw : v_radii.yz;
    float r = v_local.y < 0.0 ? pair.x : pair.y;
    vec2 q = abs(v_local) - v_half + r;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    // A linear ramp over exactly one physical pixel, centred on the edge.
    float coverage = clamp(0.5 - d * screen.z, 0.0, 1.0);
    vec4 c = v_colour * texture(tex, v_uv);
    out_colour = vec4(c.rgb, c.a * coverage);
}
