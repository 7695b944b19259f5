#version 330 core
// Glyph and atlas-image quads: drawn exactly on their rect, with the uv of their atlas cell.
// No bleed: the atlas keeps a four-texel empty border around every raster instead.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 colour;

layout(std140) uniform Screen {
    vec4 screen;  // logical width, logical height, display scale, unused
};

out vec2 v_uv;
out vec4 v_colour;

void main() {
    gl_Position = vec4(position.x / screen.x * 2.0 - 1.0, 1.0 - position.y / screen.y * 2.0, 0.0, 1.0);
    v_uv = uv;
    v_colour = colour;
}
