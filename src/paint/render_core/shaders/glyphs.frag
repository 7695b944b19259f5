#version 330 core
uniform sampler2D tex;  // the mask atlas reads as white with the mask as alpha

in vec2 v_uv;
in vec4 v_colour;

out vec4 out_colour;

void main() {
    out_colour = v_colour * texture(tex, v_uv);
}
