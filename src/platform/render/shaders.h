// Private: the renderer's shaders, in GLSL that both desktop GL 3.3 and GLES 3.0 accept once the
// matching version line is put in front.
#pragma once

namespace sm::shaders {

inline constexpr const char* kPrologue = "#version 330 core\nprecision highp float;\n";

// Meshes, instanced: per instance a model matrix, colour, texture scale/offset, emission and
// extras (height-fog start and end, smooth flag, unlit flag).
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iUvST;
layout(location = 9) in vec4 iEmission;
layout(location = 10) in vec4 iExtra;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vColor;
flat out vec4 vEmission;
flat out vec4 vExtra;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    vWorld = w.xyz;
    mat3 a = mat3(m);
    // The cofactor matrix is the inverse transpose up to a factor: normals stay right under
    // non-uniform scale (stretched cylinders) without an inverse per vertex.
    mat3 cof = mat3(cross(a[1], a[2]), cross(a[2], a[0]), cross(a[0], a[1]));
    vNormal = cof * aNormal;
    vUv = aUv * iUvST.xy + iUvST.zw;
    vColor = iColor;
    vEmission = iEmission;
    vExtra = iExtra;
    gl_Position = uViewProj * w;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vEmission;
flat in vec4 vExtra;
uniform sampler2D uTex;
uniform vec3 uCamPos;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uFogColor;
uniform vec2 uFog; // start, 1 / (end - start); 0 turns it off
layout(location = 0) out vec4 oColor;
void main() {
    vec4 t = texture(uTex, vUv); // premultiplied
    float alpha = t.a * vColor.a;
    vec3 albedo = t.rgb * vColor.rgb * vColor.a;
    vec3 n = vExtra.z > 0.5 ? normalize(vNormal) : normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    vec3 toCam = uCamPos - vWorld;
    if (dot(n, toCam) < 0.0) n = -n;
    vec3 c;
    if (vExtra.w > 0.5) {
        c = albedo;
    } else {
        float ndl = max(dot(n, uToLight), 0.0);
        vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
        c = albedo * (amb + uLightColor * ndl);
    }
    c += vEmission.rgb * alpha;
    float f = 0.0;
    if (uFog.y > 0.0) f = clamp((length(toCam) - uFog.x) * uFog.y, 0.0, 1.0);
    if (vExtra.y > vExtra.x) f = max(f, 1.0 - clamp((vWorld.y - vExtra.x) / (vExtra.y - vExtra.x), 0.0, 1.0));
    oColor = vec4(mix(c, uFogColor * alpha, f), alpha);
}
)";

// Sprites, images, text and particles: positions already in world (or screen) space. One draw
// call carries quads of up to eight textures; each vertex names its texture's slot.
inline constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSlot;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
flat out int vSlot;
void main() {
    vUv = aUv;
    vColor = aColor;
    vSlot = int(aSlot + 0.5);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in int vSlot;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform sampler2D uTex2;
uniform sampler2D uTex3;
uniform sampler2D uTex4;
uniform sampler2D uTex5;
uniform sampler2D uTex6;
uniform sampler2D uTex7;
layout(location = 0) out vec4 oColor;
void main() {
    // Gradients taken outside the branches keep mipmapped sampling well defined inside them.
    vec2 dx = dFdx(vUv), dy = dFdy(vUv);
    vec4 t;
    if (vSlot == 0) t = textureGrad(uTex0, vUv, dx, dy);
    else if (vSlot == 1) t = textureGrad(uTex1, vUv, dx, dy);
    else if (vSlot == 2) t = textureGrad(uTex2, vUv, dx, dy);
    else if (vSlot == 3) t = textureGrad(uTex3, vUv, dx, dy);
    else if (vSlot == 4) t = textureGrad(uTex4, vUv, dx, dy);
    else if (vSlot == 5) t = textureGrad(uTex5, vUv, dx, dy);
    else if (vSlot == 6) t = textureGrad(uTex6, vUv, dx, dy);
    else t = textureGrad(uTex7, vUv, dx, dy);
    oColor = t * vColor;
}
)";

// The sky: one triangle over the screen at the far plane, coloured by the height of the view ray.
// The ray's direction is affine across the screen for a perspective view, so the vertices work it
// out and the pixels only normalise it.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
    vDir = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
layout(location = 0) out vec4 oColor;
void main() {
    vec3 d = normalize(vDir);
    vec3 c;
    if (d.y >= 0.0) c = mix(uHorizon, uTop, pow(clamp(d.y, 0.0, 1.0), 0.6));
    else c = uHorizon * (1.0 - 0.12 * min(-d.y * 4.0, 1.0));
    oColor = vec4(c, 1.0);
}
)";

} // namespace sm::shaders
