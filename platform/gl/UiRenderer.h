#pragma once

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiParticles.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/GlStreamBuffer.h"
#include "platform/gl/GlTextures.h"
#include "platform/gl/TextRasterizer.h"
#include "platform/gl/UiAtlas.h"
#include "platform/gl/UiGeometry.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Canvas;
class Graphic;
class Image;
class Mask;
class Node;
class ParticleSystem;
class Text;
class World;
}  // namespace engine

namespace platform {

// Draws the interface of a world over the scene: every active, enabled root canvas in sorting order (equal
// orders in scene order), each element in tree order (children over their parent, later siblings over
// earlier ones), in screen pixels through the canvas's own layout (the canvas scaler's factor included).
//
// Images: the sprite's cut of its texture (PNG files of the asset folder) tinted by the colour, as the image's
// type says (simple, sliced, tiled, filled: horizontal, vertical, radial 90/180/360); an image without a sprite
// is a plain rectangle of its colour, and one whose sprite's texture is missing a rounded rectangle of it.
// Texts: the back end's TextRasterizer with the font chain of their font, rasterised at the canvas's scale and kept
// until the text, font, size, style, spacing or alignment change, so a still text costs one quad per frame.
// Masks clip the elements under them to their graphic's shape: a mask whose shape is a plain upright rectangle
// (no picture, no fill, no turn) with a scissor box, any other with the stencil buffer; a reverse mask lets them
// draw only outside it. Graphics with `maskable` false ignore the masks above them. Frames without a stencil
// mask leave the stencil buffer alone: testing it costs every pixel drawn.
// Particle systems inside the interface draw their living particles over their element's graphic and under its
// children: squares turned as they spin, of their material's picture, or soft round dots without one.
//
// The pictures of sprites and texts share atlas pages (a picture too big for a page has a texture of its own), so
// that quads drawn one after the other in tree order join one draw call as long as their page, program, masks
// and clip stay the same; a counter's text is written again in place. Quads that cover what lies under them
// (an opaque picture or plain colour at full alpha) are drawn without blending when their whole call is such.
// A large plain rectangle (a screen's dimming backdrop) is not drawn where a later opaque element covers it
// wholly (a card over it): it is cut into the bands around that element.
//
// Needs a current GL context for its whole life. Vertex and command lists keep their storage between frames.
class UiRenderer {
public:
    static constexpr int kAtlasPageSize = 2048;

    // `text` draws the texts and must outlive the renderer.
    UiRenderer(GlTextureCache& textures, TextRasterizer& text, int atlasPageSize = kAtlasPageSize);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool ready() const { return plainShader.program.valid() && roundedShader.program.valid() && text.ready(); }

    // Draws the interface of `world` into the bound framebuffer of `width` x `height` pixels.
    void Render(engine::World& world, int width, int height);
    // A frame of `thickness` pixels along the edges of the surface.
    void DrawScreenBorder(int width, int height, const engine::Color& color, float thickness);

    struct Stats {
        int canvases = 0;
        int images = 0;
        int texts = 0;
        int masks = 0;
        int particles = 0;
        int scissorMasks = 0;  // of the masks, those that clip with a scissor box instead of the stencil
        int draws = 0;
        int blendedDraws = 0;  // of the draws, those that blend
        int atlasPages = 0;
        int coveredCuts = 0;  // large plain rectangles left out under a later opaque element
    };
    const Stats& stats() const { return frameStats; }

private:
    enum class Stencil { Ignore, Test, Increment, Decrement };
    // Pixels [x0, x1) x [y0, y1) from the lower-left corner; `on` false clips nothing.
    struct ScissorBox {
        bool on = false;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool operator==(const ScissorBox&) const = default;
    };
    struct UiVertex {
        float x, y, u, v, r, g, b, a, localX, localY, halfWidth, halfHeight, radius;
    };
    // A picture to draw from: picture coordinates (0..1 over the picture) map to `origin + uv * scale` in
    // `texture`.
    struct Picture {
        GLuint texture = 0;
        engine::Vector2 origin{0, 0};
        engine::Vector2 scale{1, 1};
        int width = 0;
        int height = 0;
        bool opaque = false;  // every texel at full alpha
        // Texels short of full alpha in [0, x) x [0, y), at x + y * (width + 1); empty for an opaque picture.
        const std::vector<std::uint32_t>* clearTexels = nullptr;
    };
    // A sprite's picture: in the atlas, or a texture of its own, or neither (missing).
    struct PictureEntry {
        AtlasSlot slot;
        const GlTexture* own = nullptr;
        bool opaque = false;
        std::vector<std::uint32_t> clearTexels;
    };
    // Screen pixels [x0, x1) x [y0, y1) of an axis-aligned quad; `first` is its first vertex.
    struct ScreenBox {
        GLint first = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    struct Command {
        GLint first;
        GLsizei count;
        GLuint texture;
        bool blend;
        Stencil stencil;
        int reference;
        bool colorWrite;
        bool rounded;
        float alphaClip;
        ScissorBox clip;
    };
    struct DrawState {
        Stencil stencil = Stencil::Ignore;
        int reference = 0;
        bool colorWrite = true;
        float alphaClip = 0;
        ScissorBox clip;
    };
    struct TextEntry {
        std::string content;
        const engine::Font* font = nullptr;
        int pixelSize = 0;
        int style = 0;
        float lineSpacing = 0;
        int alignment = 0;
        bool richText = false;
        bool baked = false;
        bool rasterised = false;
        engine::Color bakedColor;
        AtlasSlot slot;
        GlTexture texture;  // for a picture bigger than an atlas page
        int width = 0;
        int height = 0;
        std::int64_t lastUsed = 0;
    };

    void CollectCanvases(engine::Node& node);
    void DrawTree(engine::Node& node, const engine::Matrix4& screenFromWorld, float rasterScale, int level,
                  const ScissorBox& clip);
    // The screen box of a mask whose shape is a plain upright rectangle, within `clip`; nothing for any other.
    static std::optional<ScissorBox> RectangleCut(const engine::Node& node, const engine::Graphic* graphic,
                                                  const engine::Mask& mask, const engine::Matrix4& toScreen,
                                                  const ScissorBox& clip);
    void DrawGraphic(engine::Graphic& graphic, const engine::Matrix4& toScreen, float rasterScale, DrawState state,
                     bool shapeOnly);
    void DrawImage(const engine::Image& image, const engine::Matrix4& toScreen, DrawState state, bool shapeOnly);
    void DrawText(engine::Text& text, const engine::Matrix4& toScreen, float rasterScale, DrawState state,
                  bool shapeOnly);
    const TextEntry* PrepareText(engine::Text& text, float rasterScale);
    void StoreTextPicture(TextEntry& entry);
    // The picture of the image asset at `path`; nothing when it is missing (logged once).
    std::optional<Picture> SpritePicture(const std::string& path);
    Picture AtlasPicture(const AtlasSlot& slot, bool opaque) const;
    static Picture OwnPicture(const GlTexture& texture, bool opaque);
    // In UiRenderer_Covers.cpp. Whether the picture's texels under `uv` (picture coordinates), and those its
    // filtering reads at `texelsPerPixel`, are all at full alpha.
    static bool OpaqueUnder(const Picture& picture, const UvRect& uv, float texelsPerPixel);
    // Notes the largest quad of the points just emitted from `first` that covers what lies under it.
    void NoteCover(const Picture& picture, const engine::Color& color, const engine::Matrix4& toScreen, GLint first,
                   const DrawState& state);
    // Makes room after a large plain rectangle emitted at `first` for the bands it is cut into when covered.
    void NoteUnderlay(const engine::Matrix4& toScreen, GLint first);
    void CutCoveredUnderlays();
    // In UiRenderer_Particles.cpp.
    void DrawParticles(const engine::ParticleSystem& system, const engine::Matrix4& screenFromWorld, DrawState state);
    // Appends the triangles of `points` (element space) placed by `toScreen`, with rounded-rectangle coverage
    // of `radius` (element units) about `shape`.
    void Emit(const std::vector<UiPoint>& points, const engine::Matrix4& toScreen, const engine::Color& color,
              const Picture& picture, const engine::Rect& shape, float radius, DrawState state);
    void Execute(int width, int height);
    static void ApplyStencil(Stencil stencil, int reference);
    void SweepTexts();

    GlTextureCache& textures;
    TextRasterizer& text;
    // Quads, and rounded rectangles (missing pictures), whose coverage costs every pixel they touch.
    struct InterfaceShader {
        GlProgram program;
        GLint projection = -1;
        GLint texture = -1;
        GLint alphaClip = -1;
    };
    static InterfaceShader MakeShader(std::string_view defines);
    void UseShader(const InterfaceShader& shader, const engine::Matrix4& projection);
    InterfaceShader plainShader;
    InterfaceShader roundedShader;
    GlStreamBuffer buffer;
    UiAtlas atlas;
    Picture white;
    std::map<std::string, PictureEntry, std::less<>> pictures;
    std::int64_t frame = 0;

    std::vector<engine::Canvas*> canvases;
    std::vector<UiPoint> points;
    std::vector<UiVertex> vertices;
    std::vector<Command> commands;
    std::vector<ScreenBox> covers;
    std::vector<ScreenBox> underlays;
    std::vector<engine::ScreenParticle> screenParticles;
    bool stencilCut = false;  // a mask of this frame cuts the stencil
    std::map<const engine::Text*, TextEntry> texts;
    TextBitmap bitmap;
    Stats frameStats;
};

}  // namespace platform
