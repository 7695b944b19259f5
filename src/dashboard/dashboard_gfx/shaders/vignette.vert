out vec2 v_uv;

void main() {
    int i = gl_VertexID;
    vec2 xy = vec2(float((i << 1) & 2), float(i & 2));
    gl_Position = vec4(xy * 2.0 - 1.0, 0.0, 1.0);
    v_uv = xy;
}
