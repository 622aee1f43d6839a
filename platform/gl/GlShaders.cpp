#include "platform/gl/GlShaders.h"

#include <array>

namespace platform {

namespace shaders {

const ShaderPair kMesh{
    "mesh",
    R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec3 vObjectPosition;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vObjectPosition = aPosition;
    gl_Position = uViewProjection * world;
}
)",
    R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec3 vObjectPosition;
layout(location = 0) out vec4 outColor;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uHasTexture;
uniform int uLit;
uniform int uLightCount;
uniform vec4 uLightVector[4];
uniform vec4 uLightColor[4];
uniform int uAmbientGradient;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform int uDissolve;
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

vec3 Ambient(vec3 n) {
    if (uAmbientGradient == 0) return uAmbientSky;
    float up = n.y;
    return up >= 0.0 ? mix(uAmbientEquator, uAmbientSky, up) : mix(uAmbientEquator, uAmbientGround, -up);
}

void main() {
    vec4 base = uColor;
    if (uHasTexture != 0) base *= texture(uTexture, vUv);

    float edge = 0.0;
    if (uDissolve != 0) {
        // Noise in the object's own space, so the holes stay put while the object moves.
        float n = 0.65 * ValueNoise(vObjectPosition * 5.0) + 0.35 * ValueNoise(vObjectPosition * 13.0);
        if (n < uThreshold) discard;
        edge = uThreshold > 0.0 ? 1.0 - smoothstep(0.0, 0.06, n - uThreshold) : 0.0;
    }

    vec3 rgb = base.rgb;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        vec3 light = Ambient(n);
        for (int i = 0; i < 4; ++i) {
            if (i >= uLightCount) break;
            vec3 towards;
            float fade = 1.0;
            if (uLightVector[i].w == 0.0) {
                towards = -uLightVector[i].xyz;
            } else {
                vec3 offset = uLightVector[i].xyz - vWorldPosition;
                float distance = length(offset);
                towards = offset / max(distance, 0.0001);
                fade = clamp(1.0 - distance / max(uLightColor[i].a, 0.0001), 0.0, 1.0);
                fade *= fade;
            }
            light += uLightColor[i].rgb * max(dot(n, towards), 0.0) * fade;
        }
        rgb *= light;
    }
    rgb = mix(rgb, uEdgeColor.rgb, edge * uEdgeColor.a);

    if (uFogMode != 0) {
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
    }
    outColor = vec4(rgb, base.a);
}
)"};

const ShaderPair kSky{
    "sky",
    R"(
out vec2 vNdc;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vNdc = corner * 2.0 - 1.0;
    gl_Position = vec4(vNdc, 1.0, 1.0);
}
)",
    R"(
in vec2 vNdc;
layout(location = 0) out vec4 outColor;
uniform mat4 uInverseViewProjection;
uniform vec4 uTop[2];
uniform vec4 uHorizon[2];
uniform vec4 uBottom[2];
uniform sampler2D uPanorama0;
uniform sampler2D uPanorama1;
uniform ivec2 uHasPanorama;
uniform float uBlend;

vec3 Gradient(int k, float y) {
    return y >= 0.0 ? mix(uHorizon[k].rgb, uTop[k].rgb, pow(y, 0.6))
                    : mix(uHorizon[k].rgb, uBottom[k].rgb, pow(-y, 0.6));
}

void main() {
    vec4 nearPoint = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 direction = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    float y = clamp(direction.y, -1.0, 1.0);
    vec2 uv = vec2(atan(direction.z, direction.x) / 6.2831853 + 0.5, asin(y) / 3.1415927 + 0.5);
    vec3 first = Gradient(0, y);
    if (uHasPanorama.x != 0) first *= textureLod(uPanorama0, uv, 0.0).rgb;
    vec3 second = Gradient(1, y);
    if (uHasPanorama.y != 0) second *= textureLod(uPanorama1, uv, 0.0).rgb;
    outColor = vec4(mix(first, second, clamp(uBlend, 0.0, 1.0)), 1.0);
}
)"};

const ShaderPair kPlanarShadow{
    "planar shadow",
    R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform float uPlaneHeight;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    // Slide each point down the light's ray until it meets the plane; points under the plane stay where they are.
    float along = max((world.y - uPlaneHeight) / max(-uLightDirection.y, 0.05), 0.0);
    vec3 grounded = world.xyz + uLightDirection * along;
    grounded.y = uPlaneHeight + 0.01;
    gl_Position = uViewProjection * vec4(grounded, 1.0);
}
)",
    R"(
layout(location = 0) out vec4 outColor;
uniform vec4 uShadowColor;
void main() { outColor = uShadowColor; }
)"};

const ShaderPair kDynamic{
    "dynamic",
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
uniform int uSoftDisc;
void main() {
    vec4 color = vColor * texture(uTexture, vUv);
    if (uSoftDisc != 0) color.a *= 1.0 - smoothstep(0.55, 1.0, length(vUv * 2.0 - 1.0));
    if (color.a <= 0.002) discard;
    outColor = color;
}
)"};

const ShaderPair kInterface{
    "interface",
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
    if (vRadius > 0.0) {
        // Signed distance to a rounded rectangle around the shape's centre, in pixels.
        vec2 q = abs(vShape.xy) - (vShape.zw - vec2(vRadius));
        float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - vRadius;
        color.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    if (color.a <= uAlphaClip) discard;
    outColor = color;
}
)"};

}  // namespace shaders

std::span<const ShaderPair> AllShaders() {
    static const std::array<ShaderPair, 5> all = {shaders::kMesh, shaders::kSky, shaders::kPlanarShadow,
                                                  shaders::kDynamic, shaders::kInterface};
    return all;
}

}  // namespace platform
