// One triangle over the whole target; uv (0, 0) is the first row of source and destination
// alike, so a level keeps the orientation of the level above.
out vec2 v_uv;

void main() {
    int vi = gl_VertexID;
    v_uv = vec2(float((vi << 1) & 2), float(vi & 2));
    gl_Position = vec4(v_uv.x * 2.0 - 1.0, v_uv.y * 2.0 - 1.0, 0.0, 1.0);
}
