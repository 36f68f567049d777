// shader Ground
// The soft ground patch: a grid over the ground square lifted by the height texture "_DTexForRender" and shaded
// by the matcap texture "_GndMatcap" looked up with the view-space normal. The colour alpha of a vertex says
// what it is: 0 the surface, 0.5 the top edge of the skirt, 1 the skirt's foot, which hangs below the edge so
// that the patch reads as a soft slab.
// GND_FOR_EDITOR shows the flat grid with its normals as colours, for authoring.
// pass Main
// zwrite on
// ztest LEqual
// cull Off
// keywords GND_FOR_EDITOR
// vertex
// include ground/Height.glsl
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aColor;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixV;
uniform mat4 _MatrixVP;
uniform sampler2D _DTexForRender;
out vec3 vViewNormal;
out float vSkirt;
out float vHeight;
// Ground height at game-space x, z (the patch object sits at the game-space origin).
float GroundH(vec2 xz) {
    vec2 uv = xz * 0.90625 + 0.5;
    return HeightAt(_DTexForRender, uv * vec2(textureSize(_DTexForRender, 0))) - 0.05;
}
void main() {
    vec2 xz = aPos.xz;
    float h = GroundH(xz);
    const float e = 1.0 / 200.0;
    float hx = GroundH(xz + vec2(e, 0.0)) - GroundH(xz - vec2(e, 0.0));
    float hz = GroundH(xz + vec2(0.0, e)) - GroundH(xz - vec2(0.0, e));
    vec3 n = normalize(vec3(-hx, 2.0 * e, -hz));
    bool side = aColor.a > 0.25;
    bool foot = aColor.a > 0.75;
    vec3 p = vec3(xz.x, foot ? min(h, 0.0) - 0.06 : h, xz.y);
    if (side) n = abs(xz.x) >= abs(xz.y) ? vec3(sign(xz.x), 0.0, 0.0) : vec3(0.0, 0.0, sign(xz.y));
    vSkirt = side ? (foot ? 1.0 : 0.0) : -1.0;
#ifdef GND_FOR_EDITOR
    p.y = 0.0;
#endif
    vHeight = h;
    // The matcap is looked up as if the camera looked down more steeply than it does (turned part way about
    // its own x axis, so its heading stays): flat ground takes the sphere between its centre and its top, and
    // relief reads the same at any camera pitch.
    vec3 vn = mat3(_MatrixV) * (mat3(_ObjectToWorld) * n);
    vec3 up = normalize(mat3(_MatrixV) * vec3(0.0, 1.0, 0.0));
    float d = (-1.5707963 - atan(up.z, up.y)) * 0.6;
    float c = cos(d), s = sin(d);
    vViewNormal = vec3(vn.x, vn.y * c - vn.z * s, vn.y * s + vn.z * c);
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(p, 1.0));
}
// fragment
in vec3 vViewNormal;
in float vSkirt;
in float vHeight;
out vec4 outColor;
uniform sampler2D _GndMatcap;
// 0 in play; 1 while the ground melts into the next level, when low ground is water, not a drop.
uniform float _GndMelt;
void main() {
    vec3 n = normalize(vViewNormal);
#ifdef GND_FOR_EDITOR
    outColor = vec4(n * 0.5 + 0.5, 1.0);
#else
    vec3 c = texture(_GndMatcap, n.xy * 0.49 + 0.5).rgb;
    // The skirt is the same clay in shadow, darker toward its foot.
    if (vSkirt >= 0.0) c *= mix(0.8, 0.5, vSkirt);
    // Below height 0 the ball falls through: holes and the void around bridges sink into a deep, cool shade
    // so that they read as drops at a glance, not as a lower floor.
    float drop = smoothstep(0.0, -0.05, vHeight) * (1.0 - clamp(_GndMelt, 0.0, 1.0));
    c = mix(c, c * vec3(0.22, 0.24, 0.34), drop);
    outColor = vec4(c, 1.0);
#endif
}
