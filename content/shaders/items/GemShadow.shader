// shader GemShadow
// The soft shadow under a gem: a flat disc darkening the ground most at its centre and fading to nothing
// at its rim (uv maps the square around the disc). "_Color" gives its tint and strength (alpha).
// pass Main
// blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
// zwrite off
// cull Off
// vertex
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUV;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec2 vUV;
void main() {
    vUV = aUV;
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(aPos, 1.0));
}
// fragment
in vec2 vUV;
out vec4 outColor;
uniform vec4 _Color;
void main() {
    float r = length(vUV * 2.0 - 1.0);
    float k = clamp(1.0 - r, 0.0, 1.0);
    outColor = vec4(_Color.rgb, _Color.a * k * k);
}
