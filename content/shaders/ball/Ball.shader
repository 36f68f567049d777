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
uniform sampler2D _GndMatcap;
// The mean of a matcap over the part that lit ground and a lit sphere mostly show.
vec3 MatcapMean(sampler2D tex) {
    return (texture(tex, vec2(0.5, 0.5)).rgb + texture(tex, vec2(0.5, 0.7)).rgb +
            texture(tex, vec2(0.35, 0.6)).rgb + texture(tex, vec2(0.65, 0.6)).rgb) * 0.25;
}
vec3 RgbToHsv(vec3 c) {
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10)), d / (q.x + 1e-10), q.x);
}
vec3 HsvToRgb(vec3 c) {
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}
void main() {
    vec3 vn = normalize(vViewNormal);
    vec3 c = texture(_MainTex, vn.xy * 0.49 + 0.5).rgb * _Tint.rgb;
    // The ball must stand out on every ground: where its colour comes close to the ground's, it turns to
    // the opposite hue, a little deeper and more saturated (a pink ball on pink candy becomes mint).
    vec3 ballMean = MatcapMean(_MainTex) * _Tint.rgb;
    float likeness = 1.0 - smoothstep(0.12, 0.3, distance(ballMean, MatcapMean(_GndMatcap)));
    vec3 hsv = RgbToHsv(c);
    vec3 turned = HsvToRgb(vec3(fract(hsv.x + 0.5), min(1.0, hsv.y * 1.2 + 0.05), min(1.0, hsv.z * 1.04)));
    c = mix(c, turned, likeness);
    // A soft darker rim keeps the outline readable against light backgrounds.
    c *= mix(0.8, 1.0, smoothstep(0.0, 0.55, vn.z));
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
