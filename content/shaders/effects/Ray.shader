// shader Ray
// A soft upright beam of light: a quad whose colour "_Color" fades toward its top and its side edges, drawn
// additively (black draws nothing).
// pass Additive
// blend One One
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
    float across = 1.0 - abs(vUV.x * 2.0 - 1.0);
    float up = 1.0 - vUV.y;
    float k = across * across * up * up;
    outColor = vec4(_Color.rgb * _Color.a * k, 1.0);
}
