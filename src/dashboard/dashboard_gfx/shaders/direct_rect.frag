in vec2 v_local;
in vec2 v_size;
in vec4 v_radii;
in vec4 v_colour;
in vec2 v_content;

out vec4 out_colour;

void main() {
    float cover = box_cover(v_local, v_size, v_radii) * panel_cover(v_content);
    float alpha = v_colour.a * cover * uni.params2.y;
    if (alpha <= 0.0005) discard;
    out_colour = vec4(mix(v_colour.rgb, uni.bg.rgb, uni.params2.x), alpha);
}
