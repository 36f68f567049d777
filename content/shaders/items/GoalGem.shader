// shader GoalGem
// The goal item's spinning crystal: flat facets (the normal of each triangle, from screen derivatives) that
// catch a matcap "_MainTex" tinted by "_Color", a white rim toward the silhouette, a sharp sparkle that
// runs over the facets as the crystal turns, and an inner glow fed by the point lights nearest to it, so
// the item's own light (black while hidden, flashing when a star arrives) lights it from inside.
// pass Main
// cull Back
// vertex
layout(location = 0) in vec3 aPos;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec3 vWorldPos;
out vec3 vObjPos;
void main() {
    vec4 w = _ObjectToWorld * vec4(aPos, 1.0);
    vWorldPos = w.xyz;
    vObjPos = aPos;
    gl_Position = _MatrixVP * w;
}
// fragment
in vec3 vWorldPos;
in vec3 vObjPos;
out vec4 outColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Glow;
uniform mat4 _MatrixV;
uniform vec3 _WorldSpaceCameraPos;
uniform float _LightCount;
uniform vec4 _LightPos[4];
uniform vec4 _LightColor[4];
void main() {
    vec3 n = normalize(cross(dFdx(vWorldPos), dFdy(vWorldPos)));
    vec3 toEye = normalize(_WorldSpaceCameraPos - vWorldPos);
    if (dot(n, toEye) < 0.0) n = -n;
    vec3 vn = normalize(mat3(_MatrixV) * n);
    vec3 cap = texture(_MainTex, vn.xy * 0.49 + 0.5).rgb;
    vec3 c = cap * _Color.rgb;
    // Glow from inside: lights within their range, brightest toward the crystal's waist.
    vec3 glow = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        if (float(i) >= _LightCount) break;
        float d = length(_LightPos[i].xyz - vWorldPos);
        float k = clamp(1.0 - d / max(_LightColor[i].a, 1e-4), 0.0, 1.0);
        glow += _LightColor[i].rgb * k * k;
    }
    float waist = 1.0 - clamp(abs(vObjPos.y) * 2.0, 0.0, 1.0);
    c += glow * _Color.rgb * _Glow * (0.4 + 0.6 * waist);
    float rim = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), 3.0);
    c += vec3(rim * 0.35);
    vec3 key = normalize(vec3(-0.4, 1.0, -0.3));
    float sparkle = pow(max(dot(reflect(-toEye, n), key), 0.0), 48.0);
    c += vec3(sparkle * 0.9);
    outColor = vec4(c, 1.0);
}
