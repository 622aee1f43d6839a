#pragma once

#include "engine/core/Math.h"
#include "engine/core/Bounds.h"
#include "platform/gl/GlMeshCache.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/GlStreamBuffer.h"
#include "platform/gl/GlTextures.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Camera;
class Light;
class Material;
class MeshRenderer;
class Node;
class ParticleSystem;
class RenderSettings;
class SpriteRenderer;
class TrailRenderer;
class World;
}  // namespace engine

namespace platform {

struct ShaderPair;

// Draws the render data of a world with OpenGL 3.3 core: every enabled camera in increasing depth, each
// clearing as its flags say (sky, background colour, depth only, nothing) and drawing the renderers of the
// layers it draws.
//
// Per camera, in order: opaque meshes front to back (the nearest first, so that the depth test spares the
// surfaces behind them their shading); the sky, only where no opaque mesh drew; planar shadows of casters within
// the shadow distance onto the flat receivers below them; transparent meshes back to front, sprites, trails and
// particles; then, with the depth cleared, everything on the layer "ForwardThings" the same way, so collected
// objects fly in front of the scene.
//
// Materials: the main colour and texture; shaders whose name starts with "Unlit" are not lit; a colour alpha
// below 1 or a shader name containing "Transparent" blends; a material with a "_Threshold" dissolves (holes by
// noise where the noise is below the threshold: 0 intact, 1 gone) with an "_EdgeColor" rim; particle materials
// whose shader name contains "Additive" add light.
//
// The sky (RenderSettings::skybox) is two gradients, each optionally multiplied by a panorama, mixed by the
// float "_Blend" clamped to 0..1. Sky 0: colours "_TopColor", "_HorizonColor", "_BottomColor" (defaults from the
// main colour) and the main texture as its panorama. Sky 1: "_TopColor2", "_HorizonColor2", "_BottomColor2"
// (defaults: sky 0's) and no panorama.
//
// Shadow receivers are opaque, shadow-receiving meshes that are flat (height at most a fifth of their width)
// or on the layer "Ground"; the first enabled directional light that casts shadows lays them.
//
// Needs a current GL context for its whole life. After warm-up (meshes and textures seen once) a frame
// allocates nothing: the per-frame lists and vertex buffers keep their storage.
class GlRenderer {
public:
    explicit GlRenderer(GlTextureCache& textures);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // False when a shader failed to build (logged at construction); Render then draws only clears.
    bool ready() const { return programsReady; }

    // Draws `world` into the bound framebuffer of `width` x `height` pixels.
    void Render(engine::World& world, int width, int height);

    // What the last Render drew, summed over cameras.
    struct Stats {
        int cameras = 0;
        int meshes = 0;
        int culled = 0;
        int shadows = 0;
        int particles = 0;
        int trails = 0;
        int sprites = 0;
    };
    const Stats& stats() const { return frameStats; }

private:
    struct MeshItem {
        engine::MeshRenderer* renderer;
        const engine::Material* material;
        engine::Matrix4 model;
        engine::Vector3 center;
        float radius;
        engine::Bounds bounds;
        int layer;
        bool transparent;
        bool forward;
        bool receiver;
        bool dissolves;
        unsigned features;  // mesh_feature bits of the material's own (lit, textured, dissolving)
        float sortDistance;
    };
    struct DynamicVertex {
        float x, y, z, u, v, r, g, b, a;
    };
    struct DynamicRange {
        GLint first;
        GLsizei count;
        GLuint texture;
        bool softDisc;
        bool additive;
    };
    struct LightSet {
        int count = 0;
        int directionalCount = 0;  // the first ones are directional, the rest points
        std::array<engine::Vector4, 4> vectors{};
        std::array<engine::Vector4, 4> colors{};
        const engine::Light* shadowLight = nullptr;
    };
    struct View {
        engine::Camera* camera;
        engine::Matrix4 viewProjection;
        engine::Vector3 position;
        engine::Vector3 right;
        engine::Vector3 up;
        std::array<engine::Vector4, 6> planes;
    };

    void Collect(engine::Node& node);
    void CollectMesh(engine::MeshRenderer& renderer, engine::Node& node);
    void GatherLights();
    void SortCameras(engine::World& world);

    void DrawCamera(engine::World& world, engine::Camera& camera, int width, int height);
    // Clears as the camera says; returns the sky to draw behind the opaque meshes, if the camera shows one.
    const engine::Material* Clear(const engine::Camera& camera, const engine::RenderSettings* settings);
    void DrawSky(const engine::Material& sky, const View& view);
    void DrawPass(const View& view, const engine::RenderSettings* settings, bool forward, const engine::Material* sky);
    void DrawOpaque(const View& view, const engine::RenderSettings* settings);
    void DrawTransparent(const View& view, const engine::RenderSettings* settings);
    struct MeshShader;
    void BindMeshProgram(const MeshShader& shader, const View& view, const engine::RenderSettings* settings);
    void DrawMesh(const MeshShader& shader, const MeshItem& item);
    void DrawShadows(const View& view, const engine::RenderSettings* settings, bool forward);
    void BuildDynamic(const View& view, bool forward);
    void AddSprite(const engine::SpriteRenderer& sprite);
    void AddTrail(const engine::TrailRenderer& trail, const View& view);
    void AddParticles(const engine::ParticleSystem& system, const View& view);
    void PushRange(GLint first, GLuint texture, bool softDisc, bool additive);
    void DrawDynamic(const View& view);
    bool Visible(const View& view, const engine::Vector3& center, float radius) const;

    GlTextureCache& textures;
    GlMeshCache meshes;
    GlProgram shadowProgram;
    GlProgram dynamicProgram;
    GlStreamBuffer dynamicBuffer;
    GLuint emptyVertexArray = 0;
    bool programsReady = false;
    bool forwardSeen = false;  // something on the forward layer is drawn this frame
    int forwardLayer;
    int groundLayer;
    std::int64_t framesSinceSweep = 0;

    // Kept between frames so that collecting allocates nothing once the lists have grown.
    std::vector<MeshItem> meshItems;
    std::vector<std::size_t> opaqueOrder;
    std::vector<std::size_t> transparentOrder;
    std::vector<engine::ParticleSystem*> particleSystems;
    std::vector<engine::TrailRenderer*> trails;
    std::vector<engine::SpriteRenderer*> sprites;
    std::vector<engine::Light*> lights;
    std::vector<engine::Camera*> cameras;
    std::vector<DynamicVertex> dynamicVertices;
    std::vector<DynamicRange> dynamicRanges;
    LightSet lightSet;
    Stats frameStats;

    struct MeshUniforms {
        GLint model, viewProjection, normalMatrix, color, texture, lightCount, directionalCount, lightVector,
            lightColor, ambientGradient, ambientSky, ambientEquator, ambientGround, threshold, edgeColor,
            cameraPosition, fogMode, fogColor, fogParameters;
    };
    // A mesh program for one combination of mesh features and where its uniforms are.
    struct MeshShader {
        GlProgram program;
        MeshUniforms uniforms{};
    };
    // The program of `features` (mesh_feature bits), built the first time a surface needs it.
    const MeshShader& MeshShaderFor(unsigned features);
    void DrawMeshes(const std::vector<std::size_t>& order, const View& view, const engine::RenderSettings* settings);
    std::array<std::unique_ptr<MeshShader>, 32> meshShaders;
    unsigned sceneFeatures = 0;  // fog and point lights, the same for every surface of the frame
    struct SkyUniforms {
        GLint inverseViewProjection, top, horizon, bottom, panorama0, panorama1, hasPanorama, blend;
    };
    struct SkyShader {
        GlProgram program;
        SkyUniforms uniforms{};
    };
    // The sky program of `features` (sky_feature bits), built the first time a sky needs it.
    const SkyShader& SkyShaderFor(unsigned features);
    std::array<std::unique_ptr<SkyShader>, 8> skyShaders;
    struct ShadowUniforms {
        GLint model, viewProjection, lightDirection, planeHeight, shadowColor;
    } shadowUniforms{};
    struct DynamicUniforms {
        GLint viewProjection, texture, softDisc;
    } dynamicUniforms{};
};

}  // namespace platform
