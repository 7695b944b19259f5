uniform sampler2D mask_tex;
uniform sampler2D color_tex;

in vec2 v_local;
in vec2 v_size;
in vec4 v_radii;
in vec4 v_colour;
in vec2 v_content;
in vec2 v_uv;
flat in uint v_kind;

out vec4 out_colour;

void main() {
    // Implicit derivatives are taken in uniform control flow, before the kind decides.
    vec4 mask = texture(mask_tex, v_uv);
    vec4 image = texture(color_tex, v_uv);
    if ((v_kind & 4u) != 0u) {
        mask = textureLod(mask_tex, v_uv, 0.0);
        image = textureLod(color_tex, v_uv, 0.0);
    }
    uint base = v_kind & 3u;
    vec4 c = v_colour;
    if (base == 1u) c.a *= mask.a;  // the mask page reads as white with the mask in alpha
    else if (base == 2u) c = vec4(image.rgb, c.a * image.a);
    c.a *= box_cover(v_local, v_size, v_radii) * panel_cover(v_content) * uni.params2.y;
    if (c.a <= 0.0005) discard;
    out_colour = vec4(mix(c.rgb, uni.bg.rgb, uni.params2.x), c.a);
}
