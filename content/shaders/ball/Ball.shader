// shader Ball
// The ball's figure: a sphere shaded by the matcap "_MainTex" tinted by "_Tint", squashed toward the ground
// as it lands. "_Morph" (0..1) comes from the distance between the ball's centre and its ground contact:
// 0 sunk deep (squashed), 1 off the ground. The figure's forward axis (+z) is the ground normal, so the
// sphere is flattened along z, with its underside kept on the ground plane, and widened across to keep its
// volume. Nearby point lights add a soft sheen.
// pass Main
// cull Back
// vertex
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixV;
uniform mat4 _MatrixVP;
uniform float _Morph;
uniform float _Radius;
out vec3 vViewNormal;
out vec3 vWorldPos;
out vec3 vWorldNormal;
void main() {
    // Height of the centre above the ground at this morph amount (the figure's own distances).
    float footDist = mix(0.013, 0.02575, clamp(_Morph, 0.0, 1.0));
    float squash = clamp(footDist / max(_Radius, 1e-5), 0.6, 1.0);
    float widen = inversesqrt(squash);
    vec3 p = vec3(aPos.xy * widen, aPos.z * squash);
    vec3 n = normalize(vec3(aNormal.xy / widen, aNormal.z / squash));
    vec4 w = _ObjectToWorld * vec4(p, 1.0);
    vWorldPos = w.xyz;
    vWorldNormal = normalize(mat3(_ObjectToWorld) * n);
    vViewNormal = mat3(_MatrixV) * vWorldNormal;
    gl_Position = _MatrixVP * w;
}
// fragment
in vec3 vViewNormal;
in vec3 vWorldPos;
in vec3 vWorldNormal;
out vec4 outColor;
uniform sampler2D _MainTex;
uniform vec4 _Tint;
uniform float _LightCount;
uniform vec4 _LightPos[4];
uniform vec4 _LightColor[4];
void main() {
    vec3 vn = normalize(vViewNormal);
    vec3 c = texture(_MainTex, vn.xy * 0.49 + 0.5).rgb * _Tint.rgb;
    vec3 n = normalize(vWorldNormal);
    for (int i = 0; i < 4; ++i) {
        if (float(i) >= _LightCount) break;
        vec3 l = _LightPos[i].xyz - vWorldPos;
        float d = length(l);
        float k = clamp(1.0 - d / max(_LightColor[i].a, 1e-4), 0.0, 1.0);
        c += _LightColor[i].rgb * k * k * (0.35 + 0.65 * max(dot(n, l / max(d, 1e-5)), 0.0)) * 0.25;
    }
    outColor = vec4(c, 1.0);
}
