// shader SculptMin
// The material shader of a sculpt object of kind Min: the sculpt camera draws it with the matching
// sub-shader of SculptFloat. Nothing else ever draws it (its layer is the sculpt camera's only).
// subshader SculptTypeFloat=Min
// pass Main
// vertex
layout(location = 0) in vec3 aPos;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
void main() { gl_Position = _MatrixVP * (_ObjectToWorld * vec4(aPos, 1.0)); }
// fragment
out vec4 outColor;
void main() { outColor = vec4(1.0, 0.0, 1.0, 1.0); }
