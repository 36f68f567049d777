// shader GoalHalo
// A soft ring of light around the goal crystal's waist: a flat ring mesh whose colour "_Color" peaks midway
// between its inner and outer edge ("_Inner", "_Outer", object units), pulses slowly with "_Time" and is
// lit by the point lights nearest to it, so it stays dark while the item's own light is black and flashes
// with it. Drawn additively (black draws nothing).
// pass Additive
// blend One One
// zwrite off
// cull Off
// vertex
layout(location = 0) in vec3 aPos;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec2 vXZ;
out vec3 vWorldPos;
void main() {
    vXZ = aPos.xz;
    vec4 w = _ObjectToWorld * vec4(aPos, 1.0);
    vWorldPos = w.xyz;
    gl_Position = _MatrixVP * w;
}
// fragment
in vec2 vXZ;
in vec3 vWorldPos;
out vec4 outColor;
uniform float _LightCount;
uniform vec4 _LightPos[4];
uniform vec4 _LightColor[4];
uniform vec4 _Color;
uniform float _Inner;
uniform float _Outer;
uniform vec4 _Time;
void main() {
    float r = (length(vXZ) - _Inner) / max(_Outer - _Inner, 1e-5);
    float band = clamp(1.0 - abs(r * 2.0 - 1.0), 0.0, 1.0);
    float pulse = 0.8 + 0.2 * sin(_Time.x * 3.0);
    vec3 lit = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        if (float(i) >= _LightCount) break;
        float k = clamp(1.0 - length(_LightPos[i].xyz - vWorldPos) / max(_LightColor[i].a, 1e-4), 0.0, 1.0);
        lit += _LightColor[i].rgb * k;
    }
    outColor = vec4(_Color.rgb * _Color.a * lit * band * band * pulse, 1.0);
}
