// shader Particle
// Camera-facing particle quads: the particle system sends world positions, uv 0..1 over each quad and the
// particle's colour; "_MainTex" (white when unset) times that colour is drawn as a soft disc filling the
// quad (its outer quarter fades out). Both passes are the same but for their blending.
// zwrite off ; cull Off
// common
uniform sampler2D _MainTex;
// pass Alpha
// blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
// vertex
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(aPos, 1.0));
}
// fragment
in vec2 vUV;
in vec4 vColor;
out vec4 outColor;
void main() {
    float soft = clamp((1.0 - length(vUV * 2.0 - 1.0)) * 4.0, 0.0, 1.0);
    outColor = texture(_MainTex, vUV) * vColor * vec4(1.0, 1.0, 1.0, soft);
}
// pass Additive
// blend SrcAlpha One Zero One
// vertex
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(aPos, 1.0));
}
// fragment
in vec2 vUV;
in vec4 vColor;
out vec4 outColor;
void main() {
    float soft = clamp((1.0 - length(vUV * 2.0 - 1.0)) * 4.0, 0.0, 1.0);
    outColor = texture(_MainTex, vUV) * vColor * vec4(1.0, 1.0, 1.0, soft);
}
