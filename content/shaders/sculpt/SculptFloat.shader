// shader SculptFloat
// The sculpt camera's replacement shader: each sub-shader writes the stored height e = h + 0.05 of one kind of
// sculpt object into the float first drawing (cleared to 0.05, height 0), combining by its blending.
//   Set     the ground is this high here (base plates: every level's ground height)
//   Max     at least this high (plateaus, walls)        Min   at most this high (trenches; below 0: a hole)
//   Add     raised by the mesh's own height               Carve lowered by it
//   Deform  as Max, the mesh first moved by the handle matrix "_DeformMat"
//   RotateY as Max, the mesh first turned about its y axis by "_DefRotY" radians, raised by "_RateAdd"
//   Thumb   the thumb's smooth dent: 0.043 x its vertical scale deep at the centre
// subshader SculptTypeFloat=Set
// pass Main
// ztest Always
// zwrite off
// cull Off
// vertex
// include sculpt/SculptVertex.glsl
void main() { Emit(aPos); }
// fragment
in float vHeight;
out vec4 outColor;
void main() { outColor = vec4(vHeight + 0.05, 0.0, 0.0, 1.0); }
// subshader SculptTypeFloat=Max
// pass Main
// blend One One
// blendop Max
// ztest Always
// zwrite off
// cull Off
// vertex
// include sculpt/SculptVertex.glsl
void main() { Emit(aPos); }
// fragment
in float vHeight;
out vec4 outColor;
void main() { outColor = vec4(vHeight + 0.05, 0.0, 0.0, 1.0); }
// subshader SculptTypeFloat=Min
// pass Main
// blend One One
// blendop Min
// ztest Always
// zwrite off
// cull Off
// vertex
// include sculpt/SculptVertex.glsl
void main() { Emit(aPos); }
// fragment
in float vHeight;
out vec4 outColor;
void main() { outColor = vec4(vHeight + 0.05, 0.0, 0.0, 1.0); }
// subshader SculptTypeFloat=Add
// pass Main
// blend One One
// blendop Add
// ztest Always
// zwrite off
// cull Off
// vertex
// include sculpt/SculptVertex.glsl
void main() { Emit(aPos); }
// fragment
in float vHeight;
in float vBase;
out vec4 outColor;
void main() { outColor = vec4(max(vHeight - vBase, 0.0), 0.0, 0.0, 1.0); }
// subshader SculptTypeFloat=Carve
// pass Main
// blend One One
// blendop RevSub
// ztest Always
// zwrite off
// cull Off
// vertex
// include sculpt/SculptVertex.glsl
void main() { Emit(aPos); }
// fragment
in float vHeight;
in float vBase;
out vec4 outColor;
void main() { outColor = vec4(max(vHeight - vBase, 0.0), 0.0, 0.0, 1.0); }
// subshader SculptTypeFloat=Deform
// pass Main
// blend One One
// blendop Max
// ztest Always
// zwrite off
// cull Off
// vertex
// include sculpt/SculptVertex.glsl
uniform mat4 _DeformMat;
uniform float _DeformID;
void main() { Emit((_DeformMat * vec4(aPos, 1.0)).xyz); }
// fragment
in float vHeight;
out vec4 outColor;
void main() { outColor = vec4(vHeight + 0.05, 0.0, 0.0, 1.0); }
// subshader SculptTypeFloat=RotateY
// pass Main
// blend One One
// blendop Max
// ztest Always
// zwrite off
// cull Off
// vertex
// include sculpt/SculptVertex.glsl
uniform float _DefRotY;
uniform float _RateAdd;
uniform float _DeformID;
void main() {
    float s = sin(_DefRotY), c = cos(_DefRotY);
    // A positive angle turns +z toward +x, as rotations about y do in this left-handed world.
    vec3 p = vec3(aPos.x * c + aPos.z * s, aPos.y + _RateAdd, -aPos.x * s + aPos.z * c);
    Emit(p);
}
// fragment
in float vHeight;
out vec4 outColor;
void main() { outColor = vec4(vHeight + 0.05, 0.0, 0.0, 1.0); }
// subshader SculptTypeFloat=Thumb
// pass Main
// blend One One
// blendop RevSub
// ztest Always
// zwrite off
// cull Off
// vertex
// include sculpt/SculptVertex.glsl
out float vDepth;
void main() {
    vDepth = 0.043 * length(_ObjectToWorld[1].xyz);
    Emit(aPos);
}
// fragment
in vec2 vUV;
in float vDepth;
out vec4 outColor;
void main() {
    // A disc mesh: uv (0.5, 0.5) at the centre, radius 0.5. The dent is deepest at the centre, flat at the rim.
    float r = clamp(length(vUV - 0.5) * 2.0, 0.0, 1.0);
    float k = 1.0 - r * r;
    outColor = vec4(vDepth * k * k, 0.0, 0.0, 1.0);
}
