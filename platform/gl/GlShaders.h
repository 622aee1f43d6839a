#pragma once

#include <span>
#include <string_view>

namespace platform {

// The bodies of every shader the desktop renderer uses, without a version line (see ShaderSource). They keep to
// the subset that GLSL ES 3.00 shares with GLSL 3.30 core, so the browser build can compile them unchanged:
// explicit attribute and output locations, float literals, no implicit conversions, texture()/textureLod().
struct ShaderPair {
    std::string_view name;
    std::string_view vertex;
    std::string_view fragment;
};

namespace shaders {

// Lit or unlit surfaces of meshes: main colour and texture, directional and point lights, flat or gradient
// ambient light, fog, and the dissolve of materials with a "_Threshold".
extern const ShaderPair kMesh;
// The sky behind everything: a three-colour gradient and an optional panorama texture per sky, two skies mixed
// by the material's "_Blend".
extern const ShaderPair kSky;
// Casters flattened onto a ground plane along the light, darkening it.
extern const ShaderPair kPlanarShadow;
// Vertex-coloured geometry built each frame: particles, trails, sprites.
extern const ShaderPair kDynamic;
// Interface quads in screen pixels, with rounded-rectangle coverage and an alpha clip for stencil shapes.
extern const ShaderPair kInterface;

}  // namespace shaders

// Every pair above, for start-up and for the test that compiles each in both dialects.
std::span<const ShaderPair> AllShaders();

// Attribute locations shared by the vertex layouts and the shaders.
namespace attribute {
constexpr unsigned kPosition = 0;
constexpr unsigned kNormal = 1;
constexpr unsigned kUv = 2;
constexpr unsigned kColor = 3;
constexpr unsigned kShape = 4;
constexpr unsigned kRadius = 5;
}  // namespace attribute

// The most lights a surface is lit by; further ones are ignored.
constexpr int kMaxLights = 4;

}  // namespace platform
