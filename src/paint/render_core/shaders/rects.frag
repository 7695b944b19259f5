#version 330 core
layout(std140) uniform Screen {  // as the vertex stage declares it
    vec4 screen;
    vec4 origin;
};

in vec2 v_local;
in vec2 v_size;
in vec4 v_radii;  // top-left, top-right, bottom-right, bottom-left
in vec4 v_colour;

out vec4 out_colour;

void main() {
    if (v_radii.x + v_radii.y + v_radii.z + v_radii.w <= 0.0) {
        out_colour = v_colour;
        return;
    }
    vec2 half_size = v_size / 2.0;
    vec2 p = v_local - half_size;
    float r = p.y < 0.0 ? (p.x < 0.0 ? v_radii.x : v_radii.y) : (p.x < 0.0 ? v_radii.w : v_radii.z);
    r = min(r, min(half_size.x, half_size.y));
    vec2 q = abs(p) - (half_size - r);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float alpha = clamp(0.5 - d * screen.z, 0.0, 1.0);
    out_colour = vec4(v_colour.rgb, v_colour.a * alpha);
}
