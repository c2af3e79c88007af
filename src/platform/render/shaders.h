// Private: the renderer's shaders, in GLSL that both desktop GL 3.3 and GLES 3.0 accept once the
// matching version line is put in front.
#pragma once

#include <string>

namespace sm::shaders {

#ifdef __EMSCRIPTEN__
inline constexpr const char* kPrologue = "#version 300 es\nprecision highp float;\n";
#else
inline constexpr const char* kPrologue = "#version 330 core\nprecision highp float;\n";
#endif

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
#ifdef FACETED
uniform vec3 uCamPos;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
#ifdef TEXTURED
flat out vec3 vLit; // the facet's light (ambient and sun), the same at each of its pixels
#endif
#endif
// Only what the variant reads is interpolated: a software rasteriser sets up and interpolates every
// output for every triangle and pixel.
#ifndef NOFOG
out vec3 vWorld;
#endif
#ifdef SMOOTH
out vec3 vNormal;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
flat out vec4 vColor;    // premultiplied colour (untextured faceted: lit, with its emission)
flat out vec4 vEmission; // emission, and 1 in w for unlit
#ifndef NOFOG
flat out vec2 vHeightFog; // height where the fog ends, 1 / the heights it fades over; 0 for none
#endif
void main() {
#ifdef BATCHED
    // Merged small meshes come in world space, their texture tiling applied.
    vec4 w = vec4(aPos, 1.0);
#ifdef SMOOTH
    vNormal = aNormal;
#endif
#ifdef TEXTURED
    vUv = aUv;
#endif
#else
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
#if defined(SMOOTH) || defined(FACETED)
    mat3 a = mat3(m);
    // The cofactor matrix is the inverse transpose up to a factor: normals stay right under
    // non-uniform scale (stretched cylinders) without an inverse per vertex.
    mat3 cof = mat3(cross(a[1], a[2]), cross(a[2], a[0]), cross(a[0], a[1]));
    vec3 normal = cof * aNormal;
#ifdef SMOOTH
    vNormal = normal;
#endif
#endif
#ifdef TEXTURED
    vUv = aUv * iUvST.xy + iUvST.zw;
#endif
#endif
#ifdef FACETED
#ifdef BATCHED
    vec3 normal = aNormal;
#endif
    // Each vertex of these meshes carries the normal of the faces it ends (the last vertex of a
    // triangle provides its flat outputs): a face is lit once, not at each pixel. The camera is
    // on the same side of a flat face at every one of its points.
    vec3 fn = normalize(normal);
    if (dot(fn, uCamPos - w.xyz) < 0.0) fn = -fn;
    vec3 lit = mix(uAmbGround, uAmbSky, fn.y * 0.5 + 0.5) + uLightColor * max(dot(fn, uToLight), 0.0);
#endif
    vColor = vec4(iColor.rgb * iColor.a, iColor.a);
    vEmission = vec4(iEmission.rgb, iExtra.w);
#if defined(FACETED) && !defined(TEXTURED)
    // Untextured, a face's whole colour is known here: the pixels only take it (and the fog).
    vColor.rgb = (iExtra.w > 0.5 ? vColor.rgb : vColor.rgb * lit) + iEmission.rgb * iColor.a;
#elif defined(FACETED)
    vLit = lit;
#endif
#ifndef NOFOG
    vWorld = w.xyz;
    vHeightFog = iExtra.y > iExtra.x ? vec2(iExtra.x, 1.0 / (iExtra.y - iExtra.x)) : vec2(0.0);
#endif
    gl_Position = uViewProj * w;
}
)";

// Compiled in variants (a software rasteriser runs every branch of a shader at every pixel):
// TEXTURED samples the main texture, else the surface is its colour; SMOOTH interpolates the
// normals, else each facet is flat; FACETED (flat meshes whose vertex normals are their faces')
// lights each face in the vertex shader, else a facet's normal comes from screen derivatives;
// BATCHED takes merged meshes already in world space; NOFOG (faceted only) is for draws that the
// fog reaches nowhere, as worked out on the CPU, and interpolates nothing.
inline constexpr const char* kMeshFragment = R"(
#ifndef NOFOG
in vec3 vWorld;
#endif
#ifdef SMOOTH
in vec3 vNormal;
#endif
#ifdef TEXTURED
in vec2 vUv;
#endif
flat in vec4 vColor;
flat in vec4 vEmission;
#ifndef NOFOG
flat in vec2 vHeightFog;
#endif
#if defined(FACETED) && defined(TEXTURED)
flat in vec3 vLit;
#endif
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
#ifdef TEXTURED
    vec4 t = texture(uTex, vUv); // premultiplied
    float alpha = t.a * vColor.a;
    vec3 albedo = t.rgb * vColor.rgb;
#else
    float alpha = vColor.a;
    vec3 albedo = vColor.rgb;
#endif
#ifndef NOFOG
    vec3 toCam = uCamPos - vWorld;
#endif
    vec3 c;
#if defined(FACETED) && !defined(TEXTURED)
    c = albedo; // lit, emission added
#elif defined(FACETED)
    c = vEmission.w > 0.5 ? albedo : albedo * vLit;
    c += vEmission.rgb * alpha;
#else
#ifdef SMOOTH
    vec3 n = normalize(vNormal);
#else
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
#endif
    if (dot(n, toCam) < 0.0) n = -n;
    if (vEmission.w > 0.5) {
        c = albedo;
    } else {
        float ndl = max(dot(n, uToLight), 0.0);
        vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
        c = albedo * (amb + uLightColor * ndl);
    }
    c += vEmission.rgb * alpha;
#endif
#ifdef NOFOG
    oColor = vec4(c, alpha);
#else
    float f = 0.0;
    if (uFog.y > 0.0) f = clamp((length(toCam) - uFog.x) * uFog.y, 0.0, 1.0);
    if (vHeightFog.y > 0.0) f = max(f, 1.0 - clamp((vWorld.y - vHeightFog.x) * vHeightFog.y, 0.0, 1.0));
    oColor = vec4(mix(c, uFogColor * alpha, f), alpha);
#endif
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

// The fragment shader for quads of up to `slots` textures. Every slot is sampled and the vertex's
// one kept: outside any branch the implicit gradients hold for mipmapped sampling, and a software
// rasteriser would run each branch anyway. `baseLevel` samples the full-size level only, for quads
// that no texture is drawn smaller than painted on: the same texels as with mipmaps, without
// working out a level at every pixel.
inline std::string quadFragment(int slots, bool baseLevel) {
    const std::string sample = baseLevel ? "textureLod(uTex" : "texture(uTex";
    const std::string lod = baseLevel ? ", vUv, 0.0);\n" : ", vUv);\n";
    std::string s = "in vec2 vUv;\nin vec4 vColor;\nflat in int vSlot;\n";
    for (int i = 0; i < slots; ++i)
        s += "uniform sampler2D uTex" + std::to_string(i) + ";\n";
    s += "layout(location = 0) out vec4 oColor;\nvoid main() {\n    vec4 t = " + sample + "0" + lod;
    for (int i = 1; i < slots; ++i)
        s += "    vec4 t" + std::to_string(i) + " = " + sample + std::to_string(i) + lod + "    if (vSlot == " +
             std::to_string(i) + ") t = t" + std::to_string(i) + ";\n";
    s += "    oColor = t * vColor;\n}\n";
    return s;
}

// The sky: a grid of kSkyColumns x kSkyRows cells over the screen at the far plane, coloured by
// the height of the view ray at its corners. The gradient is smooth, so the pixels only blend the
// corners' colours: a software rasteriser shades the sky at a fraction of the cost of working out
// each pixel's ray.
inline constexpr int kSkyColumns = 8, kSkyRows = 32;
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec2 uCells;
out vec3 vColor;
void main() {
    // Two triangles a cell: corners (0,0) (1,0) (1,1), (0,0) (1,1) (0,1).
    int cell = gl_VertexID / 6, corner = gl_VertexID % 6;
    int cx = cell % int(uCells.x), cy = cell / int(uCells.x);
    int dx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
    int dy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
    vec2 p = vec2(float(cx + dx), float(cy + dy)) / uCells * 2.0 - 1.0;
    vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
    if (d.y >= 0.0) vColor = mix(uHorizon, uTop, pow(clamp(d.y, 0.0, 1.0), 0.6));
    else vColor = uHorizon * (1.0 - 0.12 * min(-d.y * 4.0, 1.0));
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vColor;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(vColor, 1.0);
}
)";

} // namespace sm::shaders
