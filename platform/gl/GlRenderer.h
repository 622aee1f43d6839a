#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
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
class Mesh;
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
// Meshes are placed in the world here, each frame, into one stream of vertices, and drawn in batches of one
// program and texture: a few draw calls a frame instead of one per mesh, since a draw call costs the software
// rasteriser (and a phone's driver) a fixed time and an allocation whatever it draws. Every mesh of the game is
// small (at most some hundreds of vertices, about 17,000 a frame in play), so placing them costs less than the
// calls it saves. The shadows are flattened the same way and drawn by one call.
//
// Needs a current GL context for its whole life. After warm-up (textures seen once) a frame allocates nothing:
// the per-frame lists and vertex buffers keep their storage.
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
        int meshDraws = 0;  // draw calls for them: similar meshes are placed together by one call
        int triangles = 0;  // drawn for them, those facing away from the camera left out
        int culled = 0;
        int shadows = 0;
        int shadowDraws = 0;
        int shadowTriangles = 0;  // flattened into them, those facing away from the camera left out
        int particles = 0;
        int trails = 0;
        int sprites = 0;
    };
    const Stats& stats() const { return frameStats; }

private:
    struct MeshItem {
        engine::MeshRenderer* renderer;
        const engine::Material* material;
        GLuint texture;  // the material's texture when the surface is textured
        bool mirrored;   // a mirroring scale, which turns the winding around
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
    // Surfaces drawn by one call: the same program and texture (and material, when dissolving). Its members run
    // from `first` through batchNext to `last`; their triangles are `indexCount` indices from `firstIndex`.
    struct Batch {
        std::size_t first;
        std::size_t last;
        GLsizei firstIndex;
        GLsizei indexCount;
    };
    // A mesh's vertex placed in the world, with its surface's colour and its place in the mesh's own space.
    struct SurfaceVertex {
        float x, y, z, nx, ny, nz, u, v, r, g, b, a, ox, oy, oz;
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
    // Sorts the pass's surfaces, groups them into batches and uploads their triangles, placed in the world.
    void BuildSurfaces(const View& view);
    // Groups the items of `order` into `batches` and appends their geometry batch by batch: an item joins the
    // first batch it fits, or with `keepOrder` only the batch of the item before it.
    void GatherBatches(const std::vector<std::size_t>& order, bool keepOrder, const View& view,
                       std::vector<Batch>& batches);
    void AppendSurface(const MeshItem& item, const View& view);
    // Leaves out the triangles of `indices` from `firstIndex` on that face away from the view, their corners
    // (from vertex `base` on) being at clipPositions: the culling rasteriser would drop them too, but only after
    // the driver had read and placed them.
    void DropTrianglesFacingAway(std::vector<std::uint32_t>& indices, std::size_t firstIndex, std::uint32_t base) const;
    // The triangles of `mesh` after `base` vertices, turned back where `mirrored`; indices out of the mesh are
    // left out.
    static void AppendTriangles(const engine::Mesh& mesh, std::uint32_t base, bool mirrored,
                                std::vector<std::uint32_t>& indices);
    void DrawBatches(const std::vector<Batch>& batches, const View& view, const engine::RenderSettings* settings);
    // The highest receiver under `caster` that it stands on or above; -infinity when there is none.
    float ShadowPlane(const MeshItem& caster, const engine::Camera& camera, bool forward) const;
    // The caster's triangles flattened along the light onto the plane at height `plane`.
    void AppendShadow(const MeshItem& caster, const engine::Vector3& direction, float plane, const View& view);
    void DrawShadows(const View& view, const engine::RenderSettings* settings, bool forward);
    void BuildDynamic(const View& view, bool forward);
    void AddSprite(const engine::SpriteRenderer& sprite);
    void AddTrail(const engine::TrailRenderer& trail, const View& view);
    void AddParticles(const engine::ParticleSystem& system, const View& view);
    void PushRange(GLint first, GLuint texture, bool softDisc, bool additive);
    void DrawDynamic(const View& view);
    bool Visible(const View& view, const engine::Vector3& center, float radius) const;

    GlTextureCache& textures;
    GlProgram shadowProgram;
    GlProgram dynamicProgram;
    GlProgram softDiscProgram;
    GlStreamBuffer surfaceBuffer;
    GlStreamBuffer shadowBuffer;
    GlStreamBuffer dynamicBuffer;
    GLuint emptyVertexArray = 0;
    bool programsReady = false;
    bool forwardSeen = false;  // something on the forward layer is drawn this frame
    int forwardLayer;
    int groundLayer;

    // Kept between frames so that collecting allocates nothing once the lists have grown.
    std::vector<MeshItem> meshItems;
    std::vector<std::size_t> opaqueOrder;
    std::vector<std::size_t> transparentOrder;
    std::vector<Batch> opaqueBatches;
    std::vector<Batch> transparentBatches;
    std::vector<std::size_t> batchNext;
    std::vector<SurfaceVertex> surfaceVertices;
    std::vector<std::uint32_t> surfaceIndices;
    std::vector<engine::Vector4> clipPositions;  // of the surface or shadow being appended
    std::vector<engine::Vector3> shadowVertices;
    std::vector<std::uint32_t> shadowIndices;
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
        GLint viewProjection, texture, lightCount, directionalCount, lightVector, lightColor, ambientGradient,
            ambientSky, ambientEquator, ambientGround, threshold, edgeColor, cameraPosition, fogMode, fogColor,
            fogParameters;
    };
    // A mesh program for one combination of mesh features and where its uniforms are.
    struct MeshShader {
        GlProgram program;
        MeshUniforms uniforms{};
    };
    // The program of `features` (mesh_feature bits), built the first time a surface needs it.
    const MeshShader& MeshShaderFor(unsigned features);
    std::array<std::unique_ptr<MeshShader>, 32> meshShaders;
    unsigned sceneFeatures = 0;  // fog and point lights, the same for every surface of the frame
    struct SkyUniforms {
        GLint inverseViewProjection, top, horizon, bottom, panorama, blend, cells;
    };
    struct SkyShader {
        GlProgram program;
        SkyUniforms uniforms{};
    };
    // The sky program of `features` (sky_feature bits), built the first time a sky needs it.
    const SkyShader& SkyShaderFor(unsigned features);
    std::array<std::unique_ptr<SkyShader>, 8> skyShaders;
    struct ShadowUniforms {
        GLint viewProjection, shadowColor;
    } shadowUniforms{};
    struct DynamicUniforms {
        GLint viewProjection, texture;
    } dynamicUniforms{};
    GLint softDiscViewProjection = -1;
};

}  // namespace platform
