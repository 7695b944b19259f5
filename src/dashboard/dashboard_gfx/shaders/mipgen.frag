uniform sampler2D src;

in vec2 v_uv;
out vec4 out_colour;

// Linear sampling at the centre of each destination texel averages the 2 x 2 source texels.
void main() {
    out_colour = texture(src, v_uv);
}
