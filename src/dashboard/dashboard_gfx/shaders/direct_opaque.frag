in vec2 v_local;
in vec2 v_size;
in vec4 v_radii;
in vec4 v_colour;
in vec2 v_content;

out vec4 out_colour;

// No coverage and no discard: the interiors write depth and keep early depth rejection.
void main() {
    out_colour = vec4(mix(v_colour.rgb, uni.bg.rgb, uni.params2.x), 1.0);
}
