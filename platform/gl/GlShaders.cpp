/*
 * Holds the GLSL text of the mesh, sky, planar shadow, dynamic and interface programs, and turns
 * feature bits into the preprocessor lines that choose between their branches. In each pair the
 * vertex body hands its outputs to the fragment body by name, so an output and the matching input
 * must change together. Attribute locations are written as plain numbers in the bodies and must
 * agree with the constants of the attribute namespace. A define has to stand before both bodies,
 * since several branches declare or fill a varying in one stage and read it in the other.
 */
#include "platform/gl/GlShaders.h"

#include <array>
#include <string>

namespace platform {

namespace shaders {

namespace {

// Ambient and directional light are the same all over a flat face, so the vertices work them out and the
// pixels only take them up; point lights fade with distance and stay with the pixels. Vertices come placed in
// the world, each with its surface's colour and its place in the mesh's own space (for the dissolve's noise).
constexpr std::string_view kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 6) in vec3 aObjectPosition;
uniform mat4 uViewProjection;
uniform int uDirectionalCount;
uniform vec4 uLightVector[4];
uniform vec4 uLightColor[4];
uniform int uAmbientGradient;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec3 vObjectPosition;
out vec3 vLight;
flat out vec4 vColor;

vec3 Ambient(vec3 n) {
    if (uAmbientGradient == 0) return uAmbientSky;
    float up = n.y;
    return up >= 0.0 ? mix(uAmbientEquator, uAmbientSky, up) : mix(uAmbientEquator, uAmbientGround, -up);
}

void main() {
    vWorldPosition = aPosition;
    vNormal = aNormal;
    vUv = aUv;
    vColor = aColor;
    vObjectPosition = aObjectPosition;
    vLight = vec3(0.0);
#ifdef LIT
    vec3 n = normalize(vNormal);
    vLight = Ambient(n);
    for (int i = 0; i < 4; ++i) {
        if (i >= uDirectionalCount) break;
        vLight += uLightColor[i].rgb * max(dot(n, -uLightVector[i].xyz), 0.0);
    }
#endif
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Only the dissolving variant may discard: a shader that never discards lets the rasteriser test depth before
// shading, so that hidden surfaces cost next to nothing.
// fog: uFogMode 1 linear, 2 exponential, 3 exponential squared.
constexpr std::string_view kMeshFragment = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec3 vObjectPosition;
in vec3 vLight;
flat in vec4 vColor;
layout(location = 0) out vec4 outColor;
uniform sampler2D uTexture;
uniform int uDirectionalCount;
uniform int uLightCount;
uniform vec4 uLightVector[4];
uniform vec4 uLightColor[4];
uniform float uThreshold;
uniform vec4 uEdgeColor;
uniform vec3 uCameraPosition;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParameters;

float Hash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

float ValueNoise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    float a = mix(Hash(i), Hash(i + vec3(1.0, 0.0, 0.0)), f.x);
    float b = mix(Hash(i + vec3(0.0, 1.0, 0.0)), Hash(i + vec3(1.0, 1.0, 0.0)), f.x);
    float c = mix(Hash(i + vec3(0.0, 0.0, 1.0)), Hash(i + vec3(1.0, 0.0, 1.0)), f.x);
    float d = mix(Hash(i + vec3(0.0, 1.0, 1.0)), Hash(i + vec3(1.0, 1.0, 1.0)), f.x);
    return mix(mix(a, b, f.y), mix(c, d, f.y), f.z);
}

void main() {
    vec4 base = vColor;
#ifdef TEXTURED
    base *= texture(uTexture, vUv);
#endif

    vec3 rgb = base.rgb;
#ifdef DISSOLVE
    // Noise in the object's own space, so the holes stay put while the object moves.
    float n = 0.65 * ValueNoise(vObjectPosition * 5.0) + 0.35 * ValueNoise(vObjectPosition * 13.0);
    if (n < uThreshold) discard;
    float edge = uThreshold > 0.0 ? 1.0 - smoothstep(0.0, 0.06, n - uThreshold) : 0.0;
#endif

#ifdef LIT
    vec3 light = vLight;
#ifdef POINT_LIGHTS
    vec3 normal = normalize(vNormal);
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) break;
        if (i < uDirectionalCount) continue;
        vec3 offset = uLightVector[i].xyz - vWorldPosition;
        float distance = length(offset);
        vec3 towards = offset / max(distance, 0.0001);
        float fade = clamp(1.0 - distance / max(uLightColor[i].a, 0.0001), 0.0, 1.0);
        light += uLightColor[i].rgb * max(dot(normal, towards), 0.0) * fade * fade;
    }
#endif
    rgb *= light;
#endif
#ifdef DISSOLVE
    rgb = mix(rgb, uEdgeColor.rgb, edge * uEdgeColor.a);
#endif

#ifdef FOG
    float distance = length(vWorldPosition - uCameraPosition);
    float fog;
    if (uFogMode == 1) {
        float span = uFogParameters.z - uFogParameters.y;
        fog = span > 0.0 ? clamp((distance - uFogParameters.y) / span, 0.0, 1.0)
                         : (distance >= uFogParameters.z ? 1.0 : 0.0);
    } else if (uFogMode == 2) {
        fog = 1.0 - exp(-uFogParameters.x * distance);
    } else {
        float d = uFogParameters.x * distance;
        fog = 1.0 - exp(-d * d);
    }
    rgb = mix(rgb, uFogColor, fog);
#endif
    outColor = vec4(rgb, base.a);
}
)";

}  // namespace

// The order of the fragment steps matters. Dissolving discards before any lighting is worked out,
// the rim is mixed in after the light so that shading leaves it alone, and fog comes last so that
// it covers the rim too. With a threshold of 0.5, noise of 0.53 lies halfway through the 0.06 wide
// rim, so half of the edge colour's alpha applies. A point light keeps its range in its colour's
// alpha: at distance 5 of range 10 the fade is 0.5, squared to 0.25. The arrays and loops are
// fixed at 4, the value of kMaxLights, and must change with it.
const ShaderPair kMesh{"mesh", kMeshVertex, kMeshFragment};

// The sky is a grid of cells over the screen whose corners work out its colour: a per-pixel gradient cost the
// software rasteriser about as much as the meshes in front of it, and across a cell a few pixels tall the
// gradient is all but straight. Only a panorama's picture is looked up at the pixels.
const ShaderPair kSky{"sky",
                      R"(
uniform mat4 uInverseViewProjection;
uniform vec4 uTop[2];
uniform vec4 uHorizon[2];
uniform vec4 uBottom[2];
uniform float uBlend;
uniform ivec2 uCells;
out vec3 vGradient;
#ifdef PANORAMA
out vec3 vDirection;
out vec3 vPictured;
#endif
const ivec2 kCorners[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));

// From the horizon toward the top above it or toward the bottom below.
vec3 Gradient(int sky, float y) {
    return mix(uHorizon[sky].rgb, y >= 0.0 ? uTop[sky].rgb : uBottom[sky].rgb, pow(abs(y), 0.6));
}

void main() {
    int cell = gl_VertexID / 6;
    ivec2 corner = ivec2(cell % uCells.x, cell / uCells.x) + kCorners[gl_VertexID - cell * 6];
    vec2 ndc = vec2(corner) / vec2(uCells) * 2.0 - 1.0;
    // Points of the near and the far plane run evenly across the screen, and so does the ray between them.
    vec4 nearPoint = uInverseViewProjection * vec4(ndc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
    vec3 ray = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    float y = clamp(normalize(ray).y, -1.0, 1.0);
    float blend = clamp(uBlend, 0.0, 1.0);
    vGradient = vec3(0.0);
#ifdef PANORAMA
    vDirection = ray;
    vPictured = vec3(0.0);
#endif
#ifdef FIRST_SKY
#ifdef PANORAMA
    vPictured = Gradient(0, y) * (1.0 - blend);
#else
    vGradient = Gradient(0, y) * (1.0 - blend);
#endif
#endif
#ifdef SECOND_SKY
    vGradient += Gradient(1, y) * blend;
#endif
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)",
                      R"(
in vec3 vGradient;
#ifdef PANORAMA
in vec3 vDirection;
in vec3 vPictured;
uniform sampler2D uPanorama;
#endif
layout(location = 0) out vec4 outColor;

void main() {
    vec3 color = vGradient;
#ifdef PANORAMA
    vec3 direction = normalize(vDirection);
    float y = clamp(direction.y, -1.0, 1.0);
    vec2 uv = vec2(atan(direction.z, direction.x) / 6.2831853 + 0.5, asin(y) / 3.1415927 + 0.5);
    color += vPictured * textureLod(uPanorama, uv, 0.0).rgb;
#endif
    outColor = vec4(color, 1.0);
}
)"};

// Only positions are read, at location 0, because the vertices are already flattened and need
// nothing but projecting. The colour is a uniform, so all casters drawn by one call share one
// colour and one alpha. Nothing here shifts the depth: whatever keeps a shadow from flickering
// against its receiver has to come from the vertices or the GL state.
const ShaderPair kPlanarShadow{"planar shadow",
                               R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * vec4(aPosition, 1.0); }
)",
                               R"(
layout(location = 0) out vec4 outColor;
uniform vec4 uShadowColor;
void main() { outColor = uShadowColor; }
)"};

const ShaderPair kDynamic{"dynamic",
                          R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)",
                          R"(
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 outColor;
uniform sampler2D uTexture;
void main() {
#ifdef SOFT_DISC
    vec4 color = vColor;
    color.a *= 1.0 - smoothstep(0.55, 1.0, length(vUv * 2.0 - 1.0));
#else
    vec4 color = vColor * texture(uTexture, vUv);
#endif
    if (color.a <= 0.002) discard;
    outColor = color;
}
)"};

// For the rounded variant, vShape.xy is the pixel's offset from the centre and vShape.zw half the
// size. With half size 50 by 20 and radius 8, the offset (50, 0) gives q = (8, -12) and d = 0, so
// coverage is 0.5 right on the outline; half a pixel further in it is 1, and at the corner (50,
// 20) d is about 3.3 and coverage 0. The clip is tested after the coverage, so cut corners are
// discarded and write no stencil. With a clip of 0 only pixels of no alpha are dropped.
const ShaderPair kInterface{"interface",
                            R"(
layout(location = 0) in vec2 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;
layout(location = 5) in float aRadius;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out float vRadius;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vRadius = aRadius;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)",
                            R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in float vRadius;
layout(location = 0) out vec4 outColor;
uniform sampler2D uTexture;
uniform float uAlphaClip;
void main() {
    vec4 color = vColor * texture(uTexture, vUv);
#ifdef ROUNDED
    // Signed distance to a rounded rectangle around the shape's centre, in pixels.
    vec2 q = abs(vShape.xy) - (vShape.zw - vec2(vRadius));
    float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - vRadius;
    color.a *= clamp(0.5 - d, 0.0, 1.0);
#endif
    if (color.a <= uAlphaClip) discard;
    outColor = color;
}
)"};

}  // namespace shaders

// Each line ends in a newline because a directive needs a line of its own. Features 5, for
// example, gives FIRST_SKY and PANORAMA. The bodies weight the skies by 1 - blend and blend, so a
// blend of 0.3 needs both sky bits, or the missing share turns dark; no bits at all give black.
std::string SkyFeatureDefines(unsigned features) {
    std::string defines;
    if (features & sky_feature::kFirst) defines += "#define FIRST_SKY\n";
    if (features & sky_feature::kSecond) defines += "#define SECOND_SKY\n";
    // The panorama multiplies the first sky only. Without kFirst the product stays zero, yet the
    // texture is still looked up at each pixel.
    if (features & sky_feature::kPanorama) defines += "#define PANORAMA\n";
    return defines;
}

// Features 19, for example, gives LIT, TEXTURED and DISSOLVE. Zero gives an empty string, which
// leaves a program that draws the plain vertex colour.
std::string MeshFeatureDefines(unsigned features) {
    std::string defines;
    if (features & mesh_feature::kLit) defines += "#define LIT\n";
    if (features & mesh_feature::kTextured) defines += "#define TEXTURED\n";
    if (features & mesh_feature::kFog) defines += "#define FOG\n";
    // The point light code sits inside the LIT block, so this bit changes nothing without kLit.
    if (features & mesh_feature::kPointLights) defines += "#define POINT_LIGHTS\n";
    if (features & mesh_feature::kDissolve) defines += "#define DISSOLVE\n";
    return defines;
}

// The pairs come without defines, so compiling them as they stand covers only the variant with
// every feature off; other variants need their define lines added by the caller.
std::span<const ShaderPair> AllShaders() {
    // A new pair must be added here and the count raised with it: a count too large leaves an
    // empty pair at the end, one too small does not compile.
    static const std::array<ShaderPair, 5> all = {shaders::kMesh, shaders::kSky, shaders::kPlanarShadow,
                                                  shaders::kDynamic, shaders::kInterface};
    // The span points into the static array, which is built on the first call and lasts until the
    // program ends, so callers may keep it.
    return all;
}

}  // namespace platform
