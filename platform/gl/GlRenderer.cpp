/*
 * Draws a world once per camera. Render walks the node tree, collects renderers, particle systems,
 * trails, sprites and lights into lists, orders the cameras and gives each one or two passes. A
 * pass culls and sorts the meshes, merges them into world-space batches in one shared buffer,
 * draws opaque surfaces, sky, shadows and transparent surfaces in that order, and ends with
 * sprites, trails and particles. The lists are members refilled each frame, and the indices and
 * raw pointers in them hold only for the frame that collected them.
 */
#include "platform/gl/GlRenderer.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "platform/gl/GlShaders.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace platform {

namespace {

using engine::Color;
using engine::Material;
using engine::Matrix4;
using engine::Vector3;
using engine::Vector4;

// A mesh counts as flat when its box is at most this fraction of its longer horizontal side in
// height: a slab 10 by 4 may be up to 2 high.
constexpr float kFlatness = 0.2f;
// Twice a triangle's area in the view's normalised coordinates (the screen is 2 by 2) below which the
// rasteriser is left to decide which way it faces: about a tenth of a pixel on a phone's screen.
constexpr float kEdgeOnTurn = 1e-6f;
// Rim colour of a dissolving material that has no `_EdgeColor` of its own.
const Color kDefaultEdge{1.0f, 0.55f, 0.15f, 1.0f};

// Shared by meshes without a material. Mesh items keep a raw pointer to it, so it has to outlive
// the frame.
const Material& DefaultMaterial() {
    static const Material plain("Default");
    return plain;
}

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Decided by the name's beginning alone: a name that does not start with "Unlit", an empty one
// included, counts as lit.
bool IsLit(const Material& material) { return !std::string_view(material.shader).starts_with("Unlit"); }

bool IsTransparent(const Material& material) {
    // An alpha of 0.9995 still counts as opaque, so a tiny rounding loss does not move a mesh to
    // the blended path.
    return material.color.a < 0.999f || Contains(material.shader, "Transparent");
}

bool IsAdditive(const Material* material) { return material && Contains(material->shader, "Additive"); }

void SetColor(GLint location, const Color& c) { glUniform4f(location, c.r, c.g, c.b, c.a); }

Color PropertyOr(const Material& material, std::string_view property, const Color& fallback) {
    return material.HasProperty(property) ? material.GetColor(property) : fallback;
}

// The box around the eight corners of `local` placed by `model`.
engine::Bounds PlacedBox(const engine::Bounds& local, const Matrix4& model) {
    const Vector3 low = local.min();
    const Vector3 high = local.max();
    // The box starts as a point at corner 0, the low one, and grows by corners 1 to 7. Bits 0, 1
    // and 2 of the number pick high x, y and z: corner 5 is high x, low y, high z.
    engine::Bounds box{Vector3(model * Vector4(low, 1.0f)), Vector3(0)};
    for (int corner = 1; corner < 8; ++corner) {
        const Vector3 pick((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y, (corner & 4) ? high.z : low.z);
        box.Encapsulate(Vector3(model * Vector4(pick, 1.0f)));
    }
    return box;
}

// A particle's square, from -1 to 1 across, corner by corner around it.
constexpr std::array<engine::Vector2, 4> kSquare = {engine::Vector2(-1, -1), engine::Vector2(1, -1),
                                                    engine::Vector2(1, 1), engine::Vector2(-1, 1)};

// The octagon around the circle of radius 1, corner by corner: a sixth smaller than the square around it.
const std::array<engine::Vector2, 8>& OctagonAroundDisc() {
    static const std::array<engine::Vector2, 8> corners = [] {
        std::array<engine::Vector2, 8> around{};
        // The octagon's edges have to touch the circle, so its corners lie at 1 / cos(22.5
        // degrees), about 1.082, from the middle. The half step in the angle below puts the first
        // corner at 22.5 degrees, which centres an edge on each axis.
        const float reach = 1.0f / std::cos(glm::pi<float>() / 8.0f);
        for (std::size_t i = 0; i < around.size(); ++i) {
            const float angle = (static_cast<float>(i) + 0.5f) * glm::quarter_pi<float>();
            around[i] = engine::Vector2(std::cos(angle), std::sin(angle)) * reach;
        }
        return around;
    }();
    return corners;
}

// Planes of the view volume, pointing inwards, from the rows of the view-projection matrix.
std::array<Vector4, 6> FrustumPlanes(const Matrix4& m) {
    // glm stores matrices by column, so a row is gathered from the same entry of the four columns.
    auto row = [&m](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    // In clip space a point is inside when x, y and z lie between -w and w. Adding or subtracting
    // a row from row 3 turns each of these six bounds into "dot(plane, point) is at least 0".
    std::array<Vector4, 6> planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                                     row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (Vector4& plane : planes) {
        const float length = glm::length(Vector3(plane));
        // With a normal of length 1 the dot product is a distance in world units, which Visible
        // compares with a radius. A plane whose normal has no length is left undivided.
        if (length > 0) plane /= length;
    }
    return planes;
}

}  // namespace

// The attribute lists give location, float count and byte offset within the vertex struct, so a
// field added to SurfaceVertex or DynamicVertex reaches a shader only when it is listed here too.
// The soft disc program is the dynamic one with a define put before its fragment source.
GlRenderer::GlRenderer(GlTextureCache& textureCache)
    : textures(textureCache),
      shadowProgram(shaders::kPlanarShadow.name, shaders::kPlanarShadow.vertex, shaders::kPlanarShadow.fragment),
      dynamicProgram(shaders::kDynamic.name, shaders::kDynamic.vertex, shaders::kDynamic.fragment),
      softDiscProgram(shaders::kDynamic.name, shaders::kDynamic.vertex,
                      std::string(shaders::kSoftDiscDefine) + std::string(shaders::kDynamic.fragment)),
      surfaceBuffer(sizeof(SurfaceVertex), {{attribute::kPosition, 3, offsetof(SurfaceVertex, x)},
                                            {attribute::kNormal, 3, offsetof(SurfaceVertex, nx)},
                                            {attribute::kUv, 2, offsetof(SurfaceVertex, u)},
                                            {attribute::kColor, 4, offsetof(SurfaceVertex, r)},
                                            {attribute::kObjectPosition, 3, offsetof(SurfaceVertex, ox)}}),
      shadowBuffer(sizeof(Vector3), {{attribute::kPosition, 3, 0}}),
      dynamicBuffer(sizeof(DynamicVertex), {{attribute::kPosition, 3, offsetof(DynamicVertex, x)},
                                            {attribute::kUv, 2, offsetof(DynamicVertex, u)},
                                            {attribute::kColor, 4, offsetof(DynamicVertex, r)}}),
      forwardLayer(engine::LayerFromName("ForwardThings")),
      groundLayer(engine::LayerFromName("Ground")) {
    // Builds one mesh variant and one sky variant up front and checks them with the fixed
    // programs. Variants built later are not covered by this flag: one that fails to build logs
    // its own message.
    programsReady = MeshShaderFor(0).program.valid() && SkyShaderFor(sky_feature::kFirst).program.valid() &&
                    shadowProgram.valid() && dynamicProgram.valid() && softDiscProgram.valid();
    // The sky is drawn without vertex attributes, yet a core profile context refuses to draw while
    // no vertex array is bound.
    glGenVertexArrays(1, &emptyVertexArray);

    const GlProgram& p = shadowProgram;
    shadowUniforms = {p.Uniform("uViewProjection"), p.Uniform("uShadowColor")};
    dynamicUniforms = {dynamicProgram.Uniform("uViewProjection"), dynamicProgram.Uniform("uTexture")};
    softDiscViewProjection = softDiscProgram.Uniform("uViewProjection");
}

GlRenderer::~GlRenderer() { glDeleteVertexArrays(1, &emptyVertexArray); }

const GlRenderer::MeshShader& GlRenderer::MeshShaderFor(unsigned features) {
    // Each feature combination is built once, at its first use. A failed build stays in its slot
    // as well, so it is logged once and not tried again every frame. The modulo keeps the index
    // inside the table.
    std::unique_ptr<MeshShader>& slot = meshShaders[features % meshShaders.size()];
    if (slot) return *slot;
    slot = std::make_unique<MeshShader>();
    const std::string defines = MeshFeatureDefines(features);
    slot->program = GlProgram(shaders::kMesh.name, defines + std::string(shaders::kMesh.vertex),
                              defines + std::string(shaders::kMesh.fragment));
    const GlProgram& m = slot->program;
    // The order must follow the fields of MeshUniforms. A uniform that a variant does not use
    // comes back as -1, and GL ignores values set there, so BindMeshProgram can set the full list
    // for whichever variant it gets.
    slot->uniforms = {m.Uniform("uViewProjection"),   m.Uniform("uTexture"),     m.Uniform("uLightCount"),
                      m.Uniform("uDirectionalCount"), m.Uniform("uLightVector"), m.Uniform("uLightColor"),
                      m.Uniform("uAmbientGradient"),  m.Uniform("uAmbientSky"),  m.Uniform("uAmbientEquator"),
                      m.Uniform("uAmbientGround"),    m.Uniform("uThreshold"),   m.Uniform("uEdgeColor"),
                      m.Uniform("uCameraPosition"),   m.Uniform("uFogMode"),     m.Uniform("uFogColor"),
                      m.Uniform("uFogParameters")};
    return *slot;
}

// Works like MeshShaderFor, with the sky's own feature bits and table.
const GlRenderer::SkyShader& GlRenderer::SkyShaderFor(unsigned features) {
    std::unique_ptr<SkyShader>& slot = skyShaders[features % skyShaders.size()];
    if (slot) return *slot;
    slot = std::make_unique<SkyShader>();
    const std::string defines = SkyFeatureDefines(features);
    slot->program = GlProgram(shaders::kSky.name, defines + std::string(shaders::kSky.vertex),
                              defines + std::string(shaders::kSky.fragment));
    const GlProgram& s = slot->program;
    slot->uniforms = {s.Uniform("uInverseViewProjection"),
                      s.Uniform("uTop"),
                      s.Uniform("uHorizon"),
                      s.Uniform("uBottom"),
                      s.Uniform("uPanorama"),
                      s.Uniform("uBlend"),
                      s.Uniform("uCells")};
    return *slot;
}

void GlRenderer::Render(engine::World& world, int width, int height) {
    frameStats = Stats{};
    meshItems.clear();
    particleSystems.clear();
    trails.clear();
    sprites.clear();
    lights.clear();
    forwardSeen = false;
    // Has to come first: GatherLights reads the lights found by this walk, and the cameras draw
    // from its other lists.
    Collect(*world.root());
    GatherLights();
    SortCameras(world);

    // Cameras that keep what is there (depth only, nothing) start from black rather than last frame's pixels.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    // glClear obeys the write masks and the scissor box that earlier drawing may have left, so
    // both are opened before the clear.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    SetClearDepth(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // When one of the programs checked at construction did not build, the frame stays at the black
    // clear.
    if (programsReady) {
        for (engine::Camera* camera : cameras) DrawCamera(world, *camera, width, height);
    }
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    // With no vertex array bound, an index buffer bound later by other code cannot alter one of
    // the renderer's arrays.
    glBindVertexArray(0);
}

// Collection: one walk over the active tree per frame.

void GlRenderer::Collect(engine::Node& node) {
    // Returning here skips the whole subtree, not just this node.
    if (!node.activeInHierarchy()) return;
    const bool forward = node.layer() == forwardLayer;
    for (const auto& owned : node.components()) {
        engine::Component* component = owned.get();
        if (!component->isActiveAndEnabled()) continue;
        // An enabled component of whatever kind on the forward layer sets this, and DrawCamera
        // then runs a second pass.
        if (forward) forwardSeen = true;
        if (auto* mesh = dynamic_cast<engine::MeshRenderer*>(component)) {
            CollectMesh(*mesh, node);
        } else if (auto* system = dynamic_cast<engine::ParticleSystem*>(component)) {
            if (system->particleCount() > 0) particleSystems.push_back(system);
        } else if (auto* trail = dynamic_cast<engine::TrailRenderer*>(component)) {
            trails.push_back(trail);
        } else if (auto* sprite = dynamic_cast<engine::SpriteRenderer*>(component)) {
            // Kept in sorting order (stable), so higher orders draw on top.
            auto at = std::upper_bound(sprites.begin(), sprites.end(), sprite,
                                       [](const engine::SpriteRenderer* a, const engine::SpriteRenderer* b) {
                                           return a->sortingOrder < b->sortingOrder;
                                       });
            sprites.insert(at, sprite);
        } else if (auto* light = dynamic_cast<engine::Light*>(component)) {
            lights.push_back(light);
        }
    }
    // A node's own components come before its children's, which gives `meshItems` the scene order
    // that BuildSurfaces uses to settle equal distances.
    for (int i = 0; i < node.childCount(); ++i) Collect(*node.GetChild(i));
}

void GlRenderer::CollectMesh(engine::MeshRenderer& renderer, engine::Node& node) {
    if (!renderer.mesh) return;
    MeshItem item{};
    item.renderer = &renderer;
    item.material = renderer.sharedMaterial ? renderer.sharedMaterial.get() : &DefaultMaterial();
    item.model = node.localToWorldMatrix();
    // A negative determinant means that the scale mirrors the mesh, as (-1, 1, 1) does. That
    // reverses the winding of its triangles, and AppendTriangles turns them back.
    item.mirrored = glm::determinant(glm::mat3(item.model)) < 0;
    const engine::Bounds& local = renderer.mesh->bounds();
    item.center = Vector3(item.model * Vector4(local.center, 1.0f));
    // The columns' lengths are the scales along the three axes, and the largest serves for the
    // whole sphere: a half diagonal of 2 under scale (1, 3, 1) gives radius 6.
    const float scale = std::max({glm::length(Vector3(item.model[0])), glm::length(Vector3(item.model[1])),
                                  glm::length(Vector3(item.model[2]))});
    item.radius = glm::length(local.extents) * scale;
    item.bounds = PlacedBox(local, item.model);
    item.layer = node.layer();
    item.transparent = IsTransparent(*item.material);
    item.forward = item.layer == forwardLayer;
    const Vector3 size = item.bounds.size();
    const bool flat = size.y <= kFlatness * std::max(size.x, size.z);
    // Shadows land on opaque meshes that accept them and are either flat or on the ground layer.
    // DrawShadows leaves such receivers out as casters.
    item.receiver = renderer.receiveShadows && !item.transparent && (flat || item.layer == groundLayer);
    item.dissolves = item.material->HasProperty("_Threshold");
    const GlTexture* texture = textures.Get(item.material->texture);
    // 0 marks an untextured mesh. SameBatch compares this value, and DrawBatches binds it only
    // when the textured bit below is set.
    item.texture = texture ? texture->id : 0;
    // The mesh's share of the shader variant. DrawBatches adds the camera's share from
    // `sceneFeatures`.
    item.features = (IsLit(*item.material) ? mesh_feature::kLit : 0U) | (texture ? mesh_feature::kTextured : 0U) |
                    (item.dissolves ? mesh_feature::kDissolve : 0U);
    meshItems.push_back(item);
}

void GlRenderer::GatherLights() {
    lightSet = LightSet{};
    // Directional lights first: they light the whole scene, so they are the last to be dropped.
    for (int pass = 0; pass < 2; ++pass) {
        const engine::LightType wanted = pass == 0 ? engine::LightType::Directional : engine::LightType::Point;
        for (const engine::Light* light : lights) {
            if (light->lightType != wanted) continue;
            // This test stands before the limit check, so the first shadow-casting directional
            // light becomes the shadow light even when the table is already full.
            if (wanted == engine::LightType::Directional && !lightSet.shadowLight && light->castsShadows()) {
                lightSet.shadowLight = light;
            }
            if (lightSet.count >= kMaxLights) continue;
            const auto at = static_cast<std::size_t>(lightSet.count++);
            // Directional lights fill the front of the table, so this count is also the index of
            // the first point light.
            if (wanted == engine::LightType::Directional) ++lightSet.directionalCount;
            // The fourth component tells the kinds apart: 0 with a direction, 1 with a position.
            lightSet.vectors[at] = wanted == engine::LightType::Directional
                                       ? Vector4(glm::normalize(light->direction()), 0.0f)
                                       : Vector4(light->node()->position(), 1.0f);
            const Color& c = light->color;
            // Intensity is multiplied into the colour, which leaves the fourth component free for
            // the range.
            lightSet.colors[at] =
                Vector4(c.r * light->intensity, c.g * light->intensity, c.b * light->intensity, light->range);
        }
    }
}

void GlRenderer::SortCameras(engine::World& world) {
    cameras.clear();
    for (engine::Camera* camera : engine::Camera::allCameras()) {
        // The list of cameras is not tied to one world, so those of another world are left out
        // here.
        if (camera->world() != &world || !camera->isActiveAndEnabled()) continue;
        // Insertion keeps cameras of equal depth in the order they were enabled.
        auto at =
            std::upper_bound(cameras.begin(), cameras.end(), camera,
                             [](const engine::Camera* a, const engine::Camera* b) { return a->depth < b->depth; });
        cameras.insert(at, camera);
    }
    frameStats.cameras = static_cast<int>(cameras.size());
}

// Cameras.

void GlRenderer::DrawCamera(engine::World& world, engine::Camera& camera, int width, int height) {
    const Vector4 r = camera.rect;
    // The camera's rectangle is given in fractions of the target. The corner is clamped first,
    // then the size to what remains: at width 800, x 0.75 and width 0.5 give x = 600 and w = 200
    // instead of 400.
    const int x = std::clamp(static_cast<int>(std::lround(r.x * static_cast<float>(width))), 0, width);
    const int y = std::clamp(static_cast<int>(std::lround(r.y * static_cast<float>(height))), 0, height);
    const int w = std::clamp(static_cast<int>(std::lround(r.z * static_cast<float>(width))), 0, width - x);
    const int h = std::clamp(static_cast<int>(std::lround(r.w * static_cast<float>(height))), 0, height - y);
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    // The viewport does not limit glClear, but the scissor box does. Without it this camera's
    // clears would wipe what other cameras drew beside it.
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);

    View view{};
    view.camera = &camera;
    view.viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    view.position = camera.node()->position();
    const engine::Quaternion turn = camera.node()->rotation();
    // The camera's own axes in world space. AddParticles spreads its outlines along them, so
    // particles face the camera.
    view.right = turn * Vector3(1, 0, 0);
    view.up = turn * Vector3(0, 1, 0);
    view.planes = FrustumPlanes(view.viewProjection);

    const engine::RenderSettings* settings = engine::RenderSettings::Of(&world);
    // The features that depend on the scene and not on a mesh. They hold for this camera's passes
    // and must be set before DrawPass picks shader variants.
    sceneFeatures = (settings && settings->fog ? mesh_feature::kFog : 0U) |
                    (lightSet.count > lightSet.directionalCount ? mesh_feature::kPointLights : 0U);
    const engine::Material* sky = Clear(camera, settings);
    DrawPass(view, settings, false, sky);
    // The forward pass starts with an empty depth buffer, so its objects cover the scene whatever
    // their distance. It gets no sky, which would fill the emptied depth and paint over the first
    // pass.
    if (forwardSeen) {
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawPass(view, settings, true, nullptr);
    }
    glDisable(GL_SCISSOR_TEST);
}

// Returns the sky material that DrawPass has to draw after the opaque meshes, or nullptr when
// there is none to draw.
const engine::Material* GlRenderer::Clear(const engine::Camera& camera, const engine::RenderSettings* settings) {
    const Color& background = camera.backgroundColor;
    // While the depth mask is off, glClear leaves the depth buffer as it is.
    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
        case engine::CameraClearFlags::Skybox:
            if (settings && settings->skybox) {
                // The sky covers every pixel that the opaque meshes leave, so the colour needs no clear.
                glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                return settings->skybox.get();
            }
            // Skybox mode without a skybox falls back to the background colour.
            [[fallthrough]];
        case engine::CameraClearFlags::SolidColor:
            glClearColor(background.r, background.g, background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            return nullptr;
        case engine::CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); return nullptr;
        case engine::CameraClearFlags::Nothing: return nullptr;
    }
    return nullptr;
}

void GlRenderer::DrawSky(const engine::Material& sky, const View& view) {
    const Color base = sky.color;
    const Color defaultTop = base;
    // A material with just a base colour still gets a gradient: the base at the top, 40 percent of
    // the way to white at the horizon, and 55 percent of the base at the bottom.
    const Color defaultHorizon = Lerp(base, Color::White(), 0.4f);
    const Color defaultBottom{base.r * 0.55f, base.g * 0.55f, base.b * 0.55f, 1};
    const Color top0 = PropertyOr(sky, "_TopColor", defaultTop);
    const Color horizon0 = PropertyOr(sky, "_HorizonColor", defaultHorizon);
    const Color bottom0 = PropertyOr(sky, "_BottomColor", defaultBottom);
    // The second set falls back on the first, so a material with one set blends between equal
    // colours.
    const Color top1 = PropertyOr(sky, "_TopColor2", top0);
    const Color horizon1 = PropertyOr(sky, "_HorizonColor2", horizon0);
    const Color bottom1 = PropertyOr(sky, "_BottomColor2", bottom0);
    // The first sky's colour and the second's lie back to back, which is the layout glUniform4fv
    // expects for a count of 2.
    const float tops[8] = {top0.r, top0.g, top0.b, 1, top1.r, top1.g, top1.b, 1};
    const float horizons[8] = {horizon0.r, horizon0.g, horizon0.b, 1, horizon1.r, horizon1.g, horizon1.b, 1};
    const float bottoms[8] = {bottom0.r, bottom0.g, bottom0.b, 1, bottom1.r, bottom1.g, bottom1.b, 1};

    const GlTexture* panorama = textures.Get(sky.texture);
    const float raw = sky.GetFloat("_Blend");
    const float blend = raw > 0 ? std::min(raw, 1.0f) : 0.0f;  // no blend also for a value that is not a number
    // At a blend of 1 the first sky is fully covered, so its feature and its panorama are left
    // out; at 0 the second one is. A blend of 0.3 asks for both.
    const bool first = blend < 1;
    const SkyShader& shader =
        SkyShaderFor((first ? sky_feature::kFirst : 0U) | (blend > 0 ? sky_feature::kSecond : 0U) |
                     (first && panorama ? sky_feature::kPanorama : 0U));
    const SkyUniforms& skyUniforms = shader.uniforms;
    shader.program.Use();
    const Matrix4 inverse = glm::inverse(view.viewProjection);
    glUniformMatrix4fv(skyUniforms.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform4fv(skyUniforms.top, 2, tops);
    glUniform4fv(skyUniforms.horizon, 2, horizons);
    glUniform4fv(skyUniforms.bottom, 2, bottoms);
    glUniform1f(skyUniforms.blend, blend);
    glUniform2i(skyUniforms.cells, shaders::kSkyColumns, shaders::kSkyRows);
    if (first && panorama) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, panorama->id);
        glUniform1i(skyUniforms.panorama, 0);
    }

    // At the far plane, behind everything drawn before it: only the pixels left empty pass the depth test.
    glEnable(GL_DEPTH_TEST);
    // The depth buffer is cleared to 1, the far plane's own depth, so the sky needs "less or
    // equal": with "less" it would fail on the empty pixels.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, shaders::kSkyVertices);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// Passes.

void GlRenderer::DrawPass(const View& view, const engine::RenderSettings* settings, bool forward,
                          const engine::Material* sky) {
    const engine::Camera& camera = *view.camera;
    opaqueOrder.clear();
    transparentOrder.clear();
    // Splits the visible meshes of this pass into the two orders. They hold indices into
    // `meshItems`, which therefore must not change until the pass is drawn.
    for (std::size_t i = 0; i < meshItems.size(); ++i) {
        MeshItem& item = meshItems[i];
        if (item.forward != forward || !camera.DrawsLayer(item.layer)) continue;
        // Skipped for drawing only. DrawShadows walks `meshItems` on its own, so a shadows-only
        // mesh, or one culled below, can still cast a shadow into view.
        if (item.renderer->shadowCastingMode == engine::ShadowCastingMode::ShadowsOnly) continue;
        if (!Visible(view, item.center, item.radius)) {
            ++frameStats.culled;
            continue;
        }
        const Vector3 offset = item.center - view.position;
        // The squared distance sorts the same way as the distance and saves the root.
        item.sortDistance = glm::dot(offset, offset);
        (item.transparent ? transparentOrder : opaqueOrder).push_back(i);
    }
    // Sorts the two orders and fills the buffer and the batches that DrawOpaque and
    // DrawTransparent read, so it has to come before both.
    BuildSurfaces(view);

    DrawOpaque(view, settings);
    // After the opaque meshes, whose depth keeps the sky off their pixels, and before the blended
    // ones, which need it behind them.
    if (sky) DrawSky(*sky, view);
    // Shadows lie on the scene's ground, which the forward pass no longer has in its depth buffer.
    if (!forward) DrawShadows(view, settings, forward);
    DrawTransparent(view, settings);

    // Neither the transparent meshes nor this geometry writes depth, so among blended things the
    // order of drawing alone decides what ends up on top.
    BuildDynamic(view, forward);
    DrawDynamic(view);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

namespace {

// Ends a batch's chain in `batchNext`; it is larger than an item index can get.
constexpr std::size_t kBatchEnd = std::numeric_limits<std::size_t>::max();

// One program and one texture; dissolving surfaces also share the material's threshold and rim.
bool SameBatch(const auto& a, const auto& b) {
    // The material's colour travels in the vertices, so meshes of different colours may share a
    // batch. Threshold and rim are uniforms, set once per batch, so dissolving meshes must have
    // the very same material.
    return a.features == b.features && a.texture == b.texture && (!a.dissolves || a.material == b.material);
}

}  // namespace

void GlRenderer::BuildSurfaces(const View& view) {
    // Opaque: nearest first; equal distances keep scene order (by index: a stable sort would take a buffer from
    // the heap every frame). Dissolving meshes, which may discard and so are tested for depth only after
    // shading, come after all the others. Transparent: farthest first.
    std::sort(opaqueOrder.begin(), opaqueOrder.end(), [this](std::size_t a, std::size_t b) {
        const MeshItem& left = meshItems[a];
        const MeshItem& right = meshItems[b];
        // Reached when exactly one of the two dissolves: the answer is true when that is the right
        // one, which puts the plain mesh first.
        if (left.dissolves != right.dissolves) return right.dissolves;
        if (left.sortDistance != right.sortDistance) return left.sortDistance < right.sortDistance;
        return a < b;
    });
    std::sort(transparentOrder.begin(), transparentOrder.end(),
              [this](std::size_t a, std::size_t b) { return meshItems[a].sortDistance > meshItems[b].sortDistance; });
    // Opaque and transparent batches append to the same two arrays, which are uploaded once per
    // pass. A batch finds its part through firstIndex and indexCount.
    surfaceVertices.clear();
    surfaceIndices.clear();
    // An opaque surface joins the first batch of its kind, which draws where its nearest member stands in the
    // order, so hidden surfaces still mostly come behind; a transparent one joins only the batch just before it,
    // so that blending keeps the order.
    GatherBatches(opaqueOrder, false, view, opaqueBatches);
    GatherBatches(transparentOrder, true, view, transparentBatches);
    if (surfaceIndices.empty()) return;
    surfaceBuffer.Upload(surfaceVertices.data(), surfaceVertices.size() * sizeof(SurfaceVertex));
    surfaceBuffer.UploadIndices(surfaceIndices.data(), surfaceIndices.size());
}

void GlRenderer::GatherBatches(const std::vector<std::size_t>& order, bool keepOrder, const View& view,
                               std::vector<Batch>& batches) {
    batches.clear();
    // `batchNext` chains the members of a batch: entry i holds the item after item i. For the
    // order 4, 7, 2, where 4 and 2 match but 7 does not, free joining gives the batches 4, 2 and
    // 7; with keepOrder there are three batches.
    batchNext.resize(meshItems.size());
    for (std::size_t index : order) {
        const MeshItem& item = meshItems[index];
        // CollectMesh lets empty meshes through; without this check one could open a batch with
        // nothing to draw.
        if (item.renderer->mesh->triangles.empty()) continue;
        batchNext[index] = kBatchEnd;
        Batch* joined = nullptr;
        if (keepOrder) {
            if (!batches.empty() && SameBatch(meshItems[batches.back().first], item)) joined = &batches.back();
        } else {
            // The search runs from the front, and a batch stands where its first member was met,
            // so a later, farther mesh moves forward to the nearest one of its kind.
            for (Batch& batch : batches) {
                if (SameBatch(meshItems[batch.first], item)) {
                    joined = &batch;
                    break;
                }
            }
        }
        if (joined) {
            batchNext[joined->last] = index;
            joined->last = index;
        } else {
            batches.push_back({index, index, 0, 0});
        }
    }
    // Geometry is written only once the chains are complete. That way a batch's indices lie in one
    // unbroken run, drawable by one call, even if its members were far apart in the order.
    for (Batch& batch : batches) {
        batch.firstIndex = static_cast<GLsizei>(surfaceIndices.size());
        for (std::size_t index = batch.first; index != kBatchEnd; index = batchNext[index]) {
            AppendSurface(meshItems[index], view);
        }
        batch.indexCount = static_cast<GLsizei>(surfaceIndices.size()) - batch.firstIndex;
    }
}

void GlRenderer::AppendSurface(const MeshItem& item, const View& view) {
    const engine::Mesh& mesh = *item.renderer->mesh;
    // Under uneven scaling the model matrix would tilt normals off the surface; its inverse
    // transpose keeps them perpendicular. Their length is not brought back to 1 here.
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
    const Color& color = item.material->color;
    // Indices in the shared buffer count from its start, so the mesh's own indices are shifted by
    // the number of vertices already there.
    const auto base = static_cast<std::uint32_t>(surfaceVertices.size());
    clipPositions.clear();
    // Meshes with missing normals or uvs still draw: the gaps get an upward normal and uv 0.
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector3& local = mesh.vertices[i];
        const Vector3 world(item.model * Vector4(local, 1.0f));
        // Entry i belongs to vertex base + i. DropTrianglesFacingAway counts on this match, so a
        // vertex must not be added without its clip position.
        clipPositions.push_back(view.viewProjection * Vector4(world, 1.0f));
        const Vector3 normal = normalMatrix * (i < mesh.normals.size() ? mesh.normals[i] : Vector3(0, 1, 0));
        const engine::Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : engine::Vector2(0, 0);
        // Merging meshes in world space loses their own coordinates, so the local position goes
        // along as an attribute of its own.
        surfaceVertices.push_back({world.x, world.y, world.z, normal.x, normal.y, normal.z, uv.x, uv.y, color.r,
                                   color.g, color.b, color.a, local.x, local.y, local.z});
    }
    const std::size_t firstIndex = surfaceIndices.size();
    // This puts a mirrored mesh's winding right, which must happen before the next call, as that
    // judges facing by the winding.
    AppendTriangles(mesh, base, item.mirrored, surfaceIndices);
    DropTrianglesFacingAway(surfaceIndices, firstIndex, base);
    ++frameStats.meshes;
}

void GlRenderer::DropTrianglesFacingAway(std::vector<std::uint32_t>& indices, std::size_t firstIndex,
                                         std::uint32_t base) const {
    // Packs the array in place: `kept` does not overtake `t`, so a triangle is written at or
    // before the place it was read from. `base` must belong to the mesh whose corners
    // `clipPositions` holds at the moment.
    std::size_t kept = firstIndex;
    for (std::size_t t = firstIndex; t + 2 < indices.size(); t += 3) {
        const Vector4& a = clipPositions[indices[t] - base];
        const Vector4& b = clipPositions[indices[t + 1] - base];
        const Vector4& c = clipPositions[indices[t + 2] - base];
        // Twice the triangle's area on the screen times the product of its corners' w: front faces turn
        // clockwise, which makes it negative. A triangle reaching behind the eye, or seen all but edge on, is
        // left to the rasteriser, which culls the same faces on its own.
        const float turn =
            a.x * (b.y * c.w - c.y * b.w) - b.x * (a.y * c.w - c.y * a.w) + c.x * (a.y * b.w - b.y * a.w);
        // With w at 1, the clockwise corners (0, 0), (0, 1), (1, 0) give a turn of -1 and stay;
        // with the last two swapped the turn is 1 and the triangle goes. The limit is multiplied
        // by the three w because the turn carries the same factor.
        const bool facesAway = a.w > 0 && b.w > 0 && c.w > 0 && turn > kEdgeOnTurn * a.w * b.w * c.w;
        if (facesAway) continue;
        indices[kept] = indices[t];
        indices[kept + 1] = indices[t + 1];
        indices[kept + 2] = indices[t + 2];
        kept += 3;
    }
    indices.resize(kept);
}

void GlRenderer::AppendTriangles(const engine::Mesh& mesh, std::uint32_t base, bool mirrored,
                                 std::vector<std::uint32_t>& indices) {
    const auto vertexCount = static_cast<std::uint32_t>(mesh.vertices.size());
    const std::vector<std::uint32_t>& triangles = mesh.triangles;
    // The bound t + 2 leaves out an incomplete triangle at the end of the list.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const std::uint32_t a = triangles[t];
        // A mirroring scale turns the winding around: the triangle is turned back.
        const std::uint32_t b = triangles[mirrored ? t + 2 : t + 1];
        // For a mirrored mesh (0, 1, 2) thus comes out as (0, 2, 1).
        const std::uint32_t c = triangles[mirrored ? t + 1 : t + 2];
        // A triangle that points past the vertex list is dropped, since its shifted index would
        // reach into another mesh's vertices or past the end of `clipPositions`.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        indices.insert(indices.end(), {base + a, base + b, base + c});
    }
}

void GlRenderer::DrawOpaque(const View& view, const engine::RenderSettings* settings) {
    // Sets its depth, blend and cull state in full instead of counting on what the previous pass
    // or camera left.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    DrawBatches(opaqueBatches, view, settings);
}

void GlRenderer::DrawTransparent(const View& view, const engine::RenderSettings* settings) {
    if (transparentBatches.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The surfaces are tested against the opaque depth but write none, so one does not block
    // another drawn after it. DrawPass turns depth writing on again at its end.
    glDepthMask(GL_FALSE);
    DrawBatches(transparentBatches, view, settings);
}

void GlRenderer::DrawBatches(const std::vector<Batch>& batches, const View& view,
                             const engine::RenderSettings* settings) {
    if (batches.empty()) return;
    surfaceBuffer.Bind();
    // Clockwise faces are the front, which agrees with the sign test in DropTrianglesFacingAway.
    // GL's own default is the opposite.
    glFrontFace(GL_CW);
    const MeshShader* bound = nullptr;
    for (const Batch& batch : batches) {
        // The first member speaks for the batch: SameBatch made the others agree with it on the
        // values read here.
        const MeshItem& head = meshItems[batch.first];
        const MeshShader& shader = MeshShaderFor(head.features | sceneFeatures);
        // The program and the uniforms of the view are set only when the variant changes.
        // Comparing addresses is enough, as a variant stays in place behind its unique_ptr once
        // built.
        if (&shader != bound) {
            BindMeshProgram(shader, view, settings);
            bound = &shader;
        }
        // Binds to the active texture unit, which has to be 0 because BindMeshProgram points the
        // sampler there.
        if (head.features & mesh_feature::kTextured) glBindTexture(GL_TEXTURE_2D, head.texture);
        if (head.dissolves) {
            const Material& material = *head.material;
            glUniform1f(shader.uniforms.threshold, material.GetFloat("_Threshold"));
            SetColor(shader.uniforms.edgeColor, PropertyOr(material, "_EdgeColor", kDefaultEdge));
        }
        // With an index buffer bound, the last argument is an offset in bytes: a batch starting at
        // index 30 begins at byte 120.
        glDrawElements(GL_TRIANGLES, batch.indexCount, GL_UNSIGNED_INT,
                       BufferOffset(static_cast<std::size_t>(batch.firstIndex) * sizeof(std::uint32_t)));
        ++frameStats.meshDraws;
        frameStats.triangles += batch.indexCount / 3;
    }
}

void GlRenderer::BindMeshProgram(const MeshShader& shader, const View& view, const engine::RenderSettings* settings) {
    shader.program.Use();
    const MeshUniforms& meshUniforms = shader.uniforms;
    glUniformMatrix4fv(meshUniforms.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform1i(meshUniforms.texture, 0);
    glUniform1i(meshUniforms.lightCount, lightSet.count);
    glUniform1i(meshUniforms.directionalCount, lightSet.directionalCount);
    // The whole light table is sent; the two counts above say how many entries are in use.
    glUniform4fv(meshUniforms.lightVector, kMaxLights, glm::value_ptr(lightSet.vectors[0]));
    glUniform4fv(meshUniforms.lightColor, kMaxLights, glm::value_ptr(lightSet.colors[0]));
    glUniform3f(meshUniforms.cameraPosition, view.position.x, view.position.y, view.position.z);

    // Without scene settings the light is a dim neutral ambient plus the lights themselves.
    Color sky{0.212f, 0.227f, 0.259f, 1};
    Color equator = sky;
    Color ground = sky;
    bool gradient = false;
    if (settings) {
        gradient = settings->ambientMode == engine::AmbientMode::Gradient;
        if (gradient) {
            sky = settings->ambientSkyColor;
            equator = settings->ambientEquatorColor;
            ground = settings->ambientGroundColor;
        } else {
            // Outside gradient mode a single colour, the ambient light for an upward normal, goes
            // out as the sky colour. Equator and ground keep their defaults, and the gradient flag
            // is 0.
            sky = settings->AmbientColor(Vector3(0, 1, 0));
        }
    }
    glUniform1i(meshUniforms.ambientGradient, gradient ? 1 : 0);
    glUniform3f(meshUniforms.ambientSky, sky.r, sky.g, sky.b);
    glUniform3f(meshUniforms.ambientEquator, equator.r, equator.g, equator.b);
    glUniform3f(meshUniforms.ambientGround, ground.r, ground.g, ground.b);

    int fogMode = 0;
    // 0 is kept for "no fog", so the enum moves up by one: the fog mode with value 0 is sent as 1.
    if (settings && settings->fog) fogMode = 1 + static_cast<int>(settings->fogMode);
    glUniform1i(meshUniforms.fogMode, fogMode);
    // Without settings the fog mode is 0, and colour and parameters keep whatever the program held
    // before.
    if (settings) {
        glUniform3f(meshUniforms.fogColor, settings->fogColor.r, settings->fogColor.g, settings->fogColor.b);
        glUniform3f(meshUniforms.fogParameters, settings->fogDensity, settings->fogStartDistance,
                    settings->fogEndDistance);
    }
}

void GlRenderer::DrawShadows(const View& view, const engine::RenderSettings* settings, bool forward) {
    const engine::Light* light = lightSet.shadowLight;
    if (!light) return;
    // The lower the light, the longer the shadow. At the limit of 0.05 below, about 3 degrees
    // above the horizon, a point 1 unit up already throws its shadow some 20 units away.
    const Vector3 direction = glm::normalize(light->direction());
    // A light that grazes the ground or shines from below lays no shadow on it.
    if (direction.y > -0.05f) return;
    const engine::Camera& camera = *view.camera;
    const float reach = settings ? settings->shadowDistance : 150.0f;
    const float strength = std::clamp(light->shadowStrength, 0.0f, 1.0f);

    shadowVertices.clear();
    shadowIndices.clear();
    for (const MeshItem& caster : meshItems) {
        // Casters belong to the pass being drawn. Receivers are left out, so the ground does not
        // darken itself, and transparent meshes cast nothing.
        if (caster.forward != forward || caster.receiver || caster.transparent || !camera.DrawsLayer(caster.layer)) {
            continue;
        }
        if (caster.renderer->shadowCastingMode == engine::ShadowCastingMode::Off) continue;
        // Measured to the near side of the caster's sphere: at a distance of 155 and with radius
        // 10 a caster still counts for a reach of 150.
        if (glm::length(caster.center - view.position) - caster.radius > reach) continue;
        const float plane = ShadowPlane(caster, camera, forward);
        // ShadowPlane answers minus infinity when no receiver lies under the caster, and then
        // there is nothing to draw on.
        if (!std::isfinite(plane)) continue;
        // Where the shadow lands, stretched by the slant of the light: off screen, it is not drawn.
        const float slant = -direction.y;
        // Height above the plane divided by the slant is the way along the ray to the plane: a
        // centre 4 units up with a slant of 0.8 travels 5 units.
        const Vector3 landing = caster.center + direction * ((caster.center.y - plane) / slant);
        if (!Visible(view, landing, caster.radius / slant)) continue;
        AppendShadow(caster, direction, plane, view);
    }
    if (shadowIndices.empty()) return;
    shadowBuffer.Upload(shadowVertices.data(), shadowVertices.size() * sizeof(Vector3));
    shadowBuffer.UploadIndices(shadowIndices.data(), shadowIndices.size());

    shadowProgram.Use();
    glUniformMatrix4fv(shadowUniforms.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    // Black at no more than half opacity: a strength of 0.6 gives an alpha of 0.3.
    glUniform4f(shadowUniforms.shadowColor, 0, 0, 0, 0.5f * strength);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Seen from above, the faces turned to the light keep their winding when flattened and already cover the
    // whole shadow; the faces turned away are culled.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the flattened triangles a little towards the eye in depth, so they pass the depth test
    // against the ground they lie on.
    glPolygonOffset(-1.0f, -1.0f);
    // Each pixel darkens once however many casters overlap there, so one draw takes them all in any order.
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    // A camera that clears nothing leaves old counts in the stencil buffer, so it is emptied here.
    // The scissor box keeps this to the camera's own rectangle.
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    // A pixel is drawn while its count is 0, and drawing raises it to 1, which turns away the next
    // shadow triangle there. Pixels that fail the depth test keep their count.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(shadowIndices.size()), GL_UNSIGNED_INT, nullptr);
    ++frameStats.shadowDraws;
    frameStats.shadowTriangles = static_cast<int>(shadowIndices.size() / 3);

    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

float GlRenderer::ShadowPlane(const MeshItem& caster, const engine::Camera& camera, bool forward) const {
    // The starting value loses to the first fitting receiver, and it tells the caller when there
    // was none.
    float plane = -std::numeric_limits<float>::infinity();
    const float casterBottom = caster.bounds.min().y;
    for (const MeshItem& receiver : meshItems) {
        if (!receiver.receiver || receiver.forward != forward || !camera.DrawsLayer(receiver.layer)) continue;
        const Vector3 low = receiver.bounds.min();
        const Vector3 high = receiver.bounds.max();
        // Only the caster's centre is held against the receiver's box, so a caster reaching over
        // an edge throws its whole shadow onto the plane under its centre.
        if (caster.center.x < low.x || caster.center.x > high.x || caster.center.z < low.z ||
            caster.center.z > high.z) {
            continue;
        }
        // Picks the highest top that is not above the caster's underside, with 0.05 of slack for a
        // caster sunk slightly into its support. For an underside at 3 and tops at 0, 2 and 5 the
        // plane is 2.
        if (high.y <= casterBottom + 0.05f && high.y > plane) plane = high.y;
    }
    return plane;
}

void GlRenderer::AppendShadow(const MeshItem& caster, const Vector3& direction, float plane, const View& view) {
    const engine::Mesh& mesh = *caster.renderer->mesh;
    if (mesh.triangles.empty()) return;
    const auto base = static_cast<std::uint32_t>(shadowVertices.size());
    // The same limit as in DrawShadows, which keeps the division below from growing without bound.
    const float slant = std::max(-direction.y, 0.05f);
    clipPositions.clear();
    for (const Vector3& local : mesh.vertices) {
        const Vector3 world(caster.model * Vector4(local, 1.0f));
        // Slide each point down the light's ray until it meets the plane; points under it stay where they are.
        Vector3 grounded = world + direction * std::max((world.y - plane) / slant, 0.0f);
        // Lifts the shadow slightly off the plane. Points that lay below the plane, which the
        // slide left alone, are brought up to it as well.
        grounded.y = plane + 0.01f;
        shadowVertices.push_back(grounded);
        clipPositions.push_back(view.viewProjection * Vector4(grounded, 1.0f));
    }
    const std::size_t firstIndex = shadowIndices.size();
    AppendTriangles(mesh, base, caster.mirrored, shadowIndices);
    // `clipPositions` holds the flattened points here, so the test judges the triangles of the
    // shadow and not those of the caster.
    DropTrianglesFacingAway(shadowIndices, firstIndex, base);
    ++frameStats.shadows;
}

// Geometry built each frame.

void GlRenderer::BuildDynamic(const View& view, bool forward) {
    dynamicVertices.clear();
    dynamicRanges.clear();
    const engine::Camera& camera = *view.camera;
    // True for a component that belongs to this pass and whose layer the camera shows.
    auto drawn = [&](const engine::Component& c) {
        const int layer = c.node()->layer();
        return (layer == forwardLayer) == forward && camera.DrawsLayer(layer);
    };
    // The order of these loops is the order on screen: sprites first, trails over them, particles
    // last. The sprites already stand in sorting order from Collect.
    for (const engine::SpriteRenderer* sprite : sprites) {
        if (drawn(*sprite)) AddSprite(*sprite);
    }
    for (const engine::TrailRenderer* trail : trails) {
        if (drawn(*trail)) AddTrail(*trail, view);
    }
    for (const engine::ParticleSystem* system : particleSystems) {
        if (drawn(*system)) AddParticles(*system, view);
    }
}

void GlRenderer::PushRange(GLint first, GLuint texture, bool softDisc, bool additive) {
    // The range is whatever was added since `first`, so a caller has to note the vertex count
    // before it adds its own.
    const auto count = static_cast<GLsizei>(static_cast<GLint>(dynamicVertices.size()) - first);
    if (count <= 0) return;
    if (!dynamicRanges.empty()) {
        DynamicRange& last = dynamicRanges.back();
        // A range that continues the last one with equal state is merged into it and saves a draw
        // call: (0, 6) followed by 12 vertices from 6 on becomes (0, 18).
        if (last.texture == texture && last.softDisc == softDisc && last.additive == additive &&
            last.first + last.count == first) {
            last.count += count;
            return;
        }
    }
    dynamicRanges.push_back({first, count, texture, softDisc, additive});
}

void GlRenderer::AddSprite(const engine::SpriteRenderer& renderer) {
    if (!renderer.sprite) return;
    const engine::Sprite& sprite = *renderer.sprite;
    const GlTexture* texture = textures.Get(sprite.texture);
    // The whole picture, which also serves a sprite without a usable texture or with an empty
    // rectangle.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (texture && sprite.size.x > 0 && sprite.size.y > 0) {
        // The sprite's rectangle is in texels: an offset of 64 and a width of 32 in a texture 256
        // wide give u from 0.25 to 0.375.
        u0 = sprite.offset.x / static_cast<float>(texture->width);
        v0 = sprite.offset.y / static_cast<float>(texture->height);
        u1 = (sprite.offset.x + sprite.size.x) / static_cast<float>(texture->width);
        v1 = (sprite.offset.y + sprite.size.y) / static_cast<float>(texture->height);
    }
    // Flipping swaps the texture coordinates and not the corners, so the sprite's outline stays
    // where it is.
    if (renderer.flipX) std::swap(u0, u1);
    if (renderer.flipY) std::swap(v0, v1);
    const engine::Vector2 low = renderer.localMin();
    const engine::Vector2 size = renderer.localSize();
    const Matrix4 model = renderer.node()->localToWorldMatrix();
    const Color tint =
        renderer.sharedMaterial ? Multiply(renderer.color, renderer.sharedMaterial->color) : renderer.color;
    // Takes a corner as fractions of the sprite's local box, places it with the node's matrix and
    // appends it. Six calls make the two triangles.
    auto corner = [&](float fx, float fy, float u, float v) {
        const Vector3 p(model * Vector4(low.x + fx * size.x, low.y + fy * size.y, 0.0f, 1.0f));
        dynamicVertices.push_back({p.x, p.y, p.z, u, v, tint.r, tint.g, tint.b, tint.a});
    };
    const auto first = static_cast<GLint>(dynamicVertices.size());
    corner(0, 0, u0, v0);
    corner(1, 0, u1, v0);
    corner(1, 1, u1, v1);
    corner(0, 0, u0, v0);
    corner(1, 1, u1, v1);
    corner(0, 1, u0, v1);
    // The white texture stands in for a missing one, so the same program can draw the plain tint.
    PushRange(first, texture ? texture->id : textures.white().id, false, false);
    ++frameStats.sprites;
}

void GlRenderer::AddTrail(const engine::TrailRenderer& trail, const View& view) {
    const std::vector<engine::TrailRenderer::Point>& history = trail.history();
    // The node's present position is the last point, after the recorded ones. With an empty
    // history there is just that point and no ribbon to draw.
    const std::size_t count = history.size() + 1;
    if (count < 2) return;
    const Vector3 head = trail.node()->position();
    auto point = [&](std::size_t i) { return i < history.size() ? history[i].position : head; };
    const Material* material = trail.sharedMaterial.get();
    const GlTexture* texture = material ? textures.Get(material->texture) : nullptr;
    const Color tint = material ? material->color : Color::White();

    const auto first = static_cast<GLint>(dynamicVertices.size());
    Vector3 previousLeft(0);
    Vector3 previousRight(0);
    Color previousColor;
    float previousT = 1;
    // With four recorded points and the node, t takes the values 1, 0.75, 0.5, 0.25 and 0, and the
    // loop makes four quads.
    for (std::size_t i = 0; i < count; ++i) {
        // t runs from 1 at the oldest point to 0 at the node.
        const float t = static_cast<float>(count - 1 - i) / static_cast<float>(count - 1);
        const Vector3 p = point(i);
        // Runs from the point before to the point after, which evens out bends. At either end the
        // point itself takes the place of the missing neighbour.
        const Vector3 along = point(std::min(i + 1, count - 1)) - point(i > 0 ? i - 1 : 0);
        // At right angles to both the trail and the line to the eye, so the ribbon turns its broad
        // side to the camera.
        Vector3 side = glm::cross(along, view.position - p);
        const float length = glm::length(side);
        // Where the trail runs straight at the eye, or its points coincide, the cross product has
        // no usable direction, and the camera's right is taken instead.
        side = length > 1e-6f ? side / length : view.right;
        const Vector3 half = side * (trail.WidthAt(t) * 0.5f);
        const Vector3 left = p - half;
        const Vector3 right = p + half;
        const Color color = Multiply(trail.ColorAt(t), tint);
        // Two triangles join the previous pair of edge points to this one; the first point has no
        // pair before it and only fills the `previous` values.
        if (i > 0) {
            auto vertex = [&](const Vector3& at, float u, float v, const Color& c) {
                dynamicVertices.push_back({at.x, at.y, at.z, u, v, c.r, c.g, c.b, c.a});
            };
            vertex(previousLeft, previousT, 0, previousColor);
            vertex(previousRight, previousT, 1, previousColor);
            vertex(right, t, 1, color);
            vertex(previousLeft, previousT, 0, previousColor);
            vertex(right, t, 1, color);
            vertex(left, t, 0, color);
        }
        previousLeft = left;
        previousRight = right;
        previousColor = color;
        previousT = t;
    }
    PushRange(first, texture ? texture->id : textures.white().id, false, IsAdditive(material));
    ++frameStats.trails;
}

void GlRenderer::AddParticles(const engine::ParticleSystem& system, const View& view) {
    const Material* material = system.material.get();
    const GlTexture* texture = material ? textures.Get(material->texture) : nullptr;
    const Color tint = material ? material->color : Color::White();
    // Without a picture a particle is a soft round dot: an octagon around it leaves out the square's corners,
    // where the dot is clear (a burst of dust covers the screen several times over).
    const bool soft = texture == nullptr;
    const auto first = static_cast<GLint>(dynamicVertices.size());
    for (const engine::Particle& particle : system.particles()) {
        const float half = particle.size * 0.5f;
        const Vector3 r = view.right * half;
        const Vector3 u = view.up * half;
        const Color c = Multiply(particle.color, tint);
        // At (x, y) of the square from -1 to 1 across.
        auto vertex = [&](const engine::Vector2& at) {
            const Vector3 p = particle.position + r * at.x + u * at.y;
            // Maps the square's -1 to 1 onto uv 0 to 1. The octagon's corners stay within it too:
            // (1, 0.414) becomes (1, 0.707).
            dynamicVertices.push_back({p.x, p.y, p.z, at.x * 0.5f + 0.5f, at.y * 0.5f + 0.5f, c.r, c.g, c.b, c.a});
        };
        const std::span<const engine::Vector2> outline =
            soft ? std::span<const engine::Vector2>(OctagonAroundDisc()) : std::span<const engine::Vector2>(kSquare);
        // A fan around corner 0: the square gives 2 triangles, the octagon 6.
        for (std::size_t i = 1; i + 1 < outline.size(); ++i) {
            vertex(outline[0]);
            vertex(outline[i]);
            vertex(outline[i + 1]);
        }
    }
    PushRange(first, texture ? texture->id : textures.white().id, soft, IsAdditive(material));
    frameStats.particles += system.particleCount();
}

void GlRenderer::DrawDynamic(const View& view) {
    if (dynamicRanges.empty()) return;
    dynamicBuffer.Upload(dynamicVertices.data(), dynamicVertices.size() * sizeof(DynamicVertex));
    // glUniform reaches the program in use, so both programs get the matrix before the loop, which
    // then merely switches between them. The plain program has to come last, to agree with
    // `softDisc` starting as false.
    softDiscProgram.Use();
    glUniformMatrix4fv(softDiscViewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    dynamicProgram.Use();
    glUniformMatrix4fv(dynamicUniforms.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform1i(dynamicUniforms.texture, 0);
    bool softDisc = false;
    glEnable(GL_DEPTH_TEST);
    // Tested against the scene's depth but not written, so overlapping particles and sprites blend
    // instead of cutting holes into each other.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Ribbons and flipped or turned sprites can show either side to the camera.
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    for (const DynamicRange& range : dynamicRanges) {
        glBindTexture(GL_TEXTURE_2D, range.texture);
        if (range.softDisc != softDisc) {
            (range.softDisc ? softDiscProgram : dynamicProgram).Use();
            softDisc = range.softDisc;
        }
        // Additive ranges add their alpha-weighted colour to what is there, so they only brighten;
        // the others cover it in proportion to their alpha.
        if (range.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArrays(GL_TRIANGLES, range.first, range.count);
    }
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

bool GlRenderer::Visible(const View& view, const Vector3& center, float radius) const {
    for (const Vector4& plane : view.planes) {
        // The sphere lies wholly outside one plane. One that is outside near a corner of the view,
        // yet crosses no plane by its full radius, still passes, which costs a needless draw but
        // drops nothing visible.
        if (glm::dot(Vector3(plane), center) + plane.w < -radius) return false;
    }
    return true;
}

}  // namespace platform
