#pragma once

#include <span>
#include <string>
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

// Surfaces of meshes, placed in the world (see kMesh's vertex layout): the main colour, and with the defines of
// MeshFeatureDefines the main texture, ambient and directional light (worked out at the vertices) and point lights (at
// the pixels), fog, and the dissolve of materials with a "_Threshold" (holes by noise, with a rim).
extern const ShaderPair kMesh;
// The sky behind everything: a three-colour gradient per sky, two skies mixed by the material's "_Blend", the
// first optionally multiplied by a panorama texture. Drawn as kSkyVertices vertices without a vertex buffer, its
// uniform uCells being kSkyColumns and kSkyRows. The defines of SkyFeatureDefines say which skies show and
// whether the first has a panorama.
extern const ShaderPair kSky;
// The cells of the sky's grid across and down the screen, two triangles each: a cell is 30 pixels tall on a
// phone's screen.
constexpr int kSkyColumns = 8;
constexpr int kSkyRows = 32;
constexpr int kSkyVertices = kSkyColumns * kSkyRows * 6;
// Casters flattened onto a ground plane along the light (the vertices come flattened), darkening it.
extern const ShaderPair kPlanarShadow;
// Vertex-coloured geometry built each frame: particles, trails, sprites, textured; with kSoftDiscDefine, soft
// round dots without a texture (particles without a picture: a dust burst covers the screen many times over, so
// no pixel fetches a white texel).
extern const ShaderPair kDynamic;
constexpr std::string_view kSoftDiscDefine = "#define SOFT_DISC\n";
// Interface quads in screen pixels, with an alpha clip for stencil shapes; with kRoundedDefine, the coverage of
// a rounded rectangle.
extern const ShaderPair kInterface;
constexpr std::string_view kRoundedDefine = "#define ROUNDED\n";

}  // namespace shaders

// What a mesh surface needs of its shader. Each combination compiles to a program of its own, so that no pixel
// pays for work that a uniform would switch off: the software rasteriser runs both sides of a branch.
namespace mesh_feature {
constexpr unsigned kLit = 1;
constexpr unsigned kTextured = 2;
constexpr unsigned kFog = 4;
constexpr unsigned kPointLights = 8;
constexpr unsigned kDissolve = 16;
constexpr unsigned kCombinations = 32;
}  // namespace mesh_feature

// The lines that switch `features` on, to stand before both bodies of kMesh.
std::string MeshFeatureDefines(unsigned features);

// Which skies a sky program mixes: the first (a blend below 1), the second (a blend above 0), and the first's
// panorama.
namespace sky_feature {
constexpr unsigned kFirst = 1;
constexpr unsigned kSecond = 2;
constexpr unsigned kPanorama = 4;
constexpr unsigned kCombinations = 8;
}  // namespace sky_feature

// The lines that switch `features` on, to stand before both bodies of kSky.
std::string SkyFeatureDefines(unsigned features);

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
constexpr unsigned kObjectPosition = 6;
}  // namespace attribute

// The most lights a surface is lit by; further ones are ignored.
constexpr int kMaxLights = 4;

}  // namespace platform
