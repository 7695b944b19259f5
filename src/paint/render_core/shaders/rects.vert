#version 330 core
// Solid rects: rounded ones bleed one physical pixel for their edge ramp, square ones stay
// exactly on their pixels so hairlines remain one pixel wide.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 local;
layout(location = 2) in vec2 size;
layout(location = 3) in vec4 radii;
layout(location = 4) in vec4 colour;

layout(std140) uniform Screen {
    vec4 screen;  // logical width, logical height, display scale, unused
    vec4 origin;  // x, y subtracted from every vertex (capture passes); zw unused
};

out vec2 v_local;
out vec2 v_size;
out vec4 v_radii;
out vec4 v_colour;

void main() {
    vec2 half_size = size / 2.0;
    bool rounded = radii.x + radii.y + radii.z + radii.w > 0.0;
    vec2 bleed = rounded ? sign(local - half_size) / max(screen.z, 0.0001) : vec2(0.0);
    vec2 p = position + bleed - origin.xy;
    gl_Position = vec4(p.x / screen.x * 2.0 - 1.0, 1.0 - p.y / screen.y * 2.0, 0.0, 1.0);
    v_local = local + bleed;
    v_size = size;
    v_radii = radii;
    v_colour = colour;
}
