#version 330 core
// Rounded, optionally textured quads. The quad grows by one physical pixel outward so that the
// edge ramp of the pixel shader has room; the uv follows so the texture keeps its rect. Only a
// side on the quad's own rect grows: a side a clip cut inside it is a hard edge and stays where
// it was cut (grown, it would spill past the clip or, beyond the centre, pull a pixel inward).
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 colour;
layout(location = 3) in vec2 centre;
layout(location = 4) in vec2 half_extents;
layout(location = 5) in vec4 radii;

layout(std140) uniform Screen {
    vec4 screen;  // logical width, logical height, display scale, unused
};

out vec2 v_uv;
out vec4 v_colour;
out vec2 v_local;
out vec2 v_half;
out vec4 v_radii;

void main() {
    vec2 offset = position - centre;
    vec2 on_edge = step(half_extents - 0.01, abs(offset));
    vec2 bleed = sign(offset) * on_edge / screen.z;
    vec2 p = position + bleed;
    gl_Position = vec4(p.x / screen.x * 2.0 - 1.0, 1.0 - p.y / screen.y * 2.0, 0.0, 1.0);
    v_uv = uv + bleed / max(2.0 * half_extents, vec2(0.001));
    v_colour = colour;
    v_local = p - centre;
    v_half = half_extents;
    v_radii = radii;
}
