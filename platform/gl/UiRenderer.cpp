/*
 * Turns the interface of a world into triangles and draw commands on the CPU, then plays them to
 * OpenGL. Render gathers the root canvases and walks each tree; the Draw methods shape elements in
 * `points`, and Emit places these in screen pixels and joins them to the last command where the
 * state agrees. Execute comes last: it uploads `vertices` in one go and changes GL state only
 * where commands differ. Masks travel down the walk as a stencil level and a scissor box. Sprite
 * and text pictures outlive the frame, and texts long undrawn are swept out.
 */
#include "platform/gl/UiRenderer.h"

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "platform/gl/GlShaders.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace platform {

namespace {

using engine::Color;
using engine::Matrix4;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// Canvas units per sprite pixel at a sprite's pixels per unit, as sliced and tiled images measure borders.
constexpr float kReferencePixelsPerUnit = 100;
// Transparent texels of a mask's picture do not cut the stencil.
constexpr float kMaskAlphaClip = 0.01f;
// Upper bound of the pixel size a text is rasterised at, whatever its font size and canvas scale
// multiply to.
constexpr int kMaxTextPixels = 512;
// Both the age at which an undrawn text is dropped and the interval between sweeps, so a text goes
// 300 to 599 frames after its last use.
constexpr std::int64_t kTextKeepFrames = 300;
// Missing pictures draw as rounded rectangles with corners of this share of the shorter side.
constexpr float kMissingCornerShare = 0.2f;

// A template because UiRenderer::Picture is private and cannot be named here; deduction gets round
// that. The result is in picture coordinates, not atlas ones: a sprite at offset (32, 0) of size
// (32, 64) in a 128 x 64 picture gives (0.25, 0) to (0.5, 1). Emit maps it into the page later.
template <class Picture>
UvRect SpriteUv(const engine::Sprite& sprite, const Picture& picture) {
    // A sprite or picture without size yields the default 0..1 range, which also keeps the
    // divisions below from dividing by zero.
    if (!(sprite.size.x > 0 && sprite.size.y > 0) || picture.width <= 0 || picture.height <= 0) return {};
    const Vector2 size(static_cast<float>(picture.width), static_cast<float>(picture.height));
    return {sprite.offset / size, (sprite.offset + sprite.size) / size};
}

// Texels short of full alpha below and left of each corner, for OpaqueUnder's look-ups; empty when there are none.
std::vector<std::uint32_t> CountClearTexels(const DecodedImage& image) {
    // A summed-area table with an extra row and column of zeros, so a box touching the left or
    // bottom edge needs no special case. The count in [x0, x1) x [y0, y1) is S(x1, y1) - S(x0, y1)
    // - S(x1, y0) + S(x0, y0).
    const auto w = static_cast<std::size_t>(image.width);
    const auto h = static_cast<std::size_t>(image.height);
    std::vector<std::uint32_t> sums((w + 1) * (h + 1), 0);
    for (std::size_t y = 0; y < h; ++y) {
        std::uint32_t row = 0;
        for (std::size_t x = 0; x < w; ++x) {
            row += image.rgba[(y * w + x) * 4 + 3] != 255 ? 1 : 0;
            // The total below plus this row so far. In a 2 x 2 picture whose only clear texel is
            // at (1, 0), the entries at (2, 1) and (2, 2) become 1 and the others stay 0.
            sums[(y + 1) * (w + 1) + x + 1] = sums[y * (w + 1) + x + 1] + row;
        }
    }
    // The last entry counts the whole picture. SpritePicture reads an empty table as opaque, so a
    // table of zeros must not be returned.
    if (sums.back() == 0) sums.clear();
    return sums;
}

// Length of the element's x axis on the screen, so a turn does not change it: an axis mapped to
// (0, 2) still gives 2. The y axis is not measured, and Emit uses this one factor for both
// directions.
float PixelsPerUnit(const Matrix4& toScreen) { return glm::length(Vector2(toScreen[0])); }

}  // namespace

// The attribute list must follow the layout of UiVertex, as its offsets are taken from there. The
// shaders are built before the atlas only because members initialise in their declared order.
UiRenderer::UiRenderer(GlTextureCache& textureCache, TextRasterizer& textRasterizer, int atlasPageSize)
    : textures(textureCache),
      text(textRasterizer),
      plainShader(MakeShader("")),
      roundedShader(MakeShader(shaders::kRoundedDefine)),
      buffer(sizeof(UiVertex), {{attribute::kPosition, 2, offsetof(UiVertex, x)},
                                {attribute::kUv, 2, offsetof(UiVertex, u)},
                                {attribute::kColor, 4, offsetof(UiVertex, r)},
                                {attribute::kShape, 4, offsetof(UiVertex, localX)},
                                {attribute::kRadius, 1, offsetof(UiVertex, radius)}}),
      atlas(atlasPageSize) {
    // Plain colours read the middle of a white texel that has the atlas page of the pictures around it.
    const std::uint8_t texel[4] = {255, 255, 255, 255};
    AtlasSlot slot;
    atlas.Store(slot, texel, 1, 1);
    white = AtlasPicture(slot, true);
    // The origin moves to the texel's centre while `scale` still holds its size; only then is the
    // scale zeroed. With no scale, whatever uv a quad carries lands on that one point.
    white.origin += white.scale * 0.5f;
    white.scale = Vector2(0);
}

// Builds one variant of the interface program by putting `defines` before the fragment source; the
// vertex stage is the same for both. Uniform locations are looked up once here and reused in each
// frame.
UiRenderer::InterfaceShader UiRenderer::MakeShader(std::string_view defines) {
    InterfaceShader shader;
    shader.program = GlProgram(shaders::kInterface.name, shaders::kInterface.vertex,
                               std::string(defines) + std::string(shaders::kInterface.fragment));
    shader.projection = shader.program.Uniform("uProjection");
    shader.texture = shader.program.Uniform("uTexture");
    shader.alphaClip = shader.program.Uniform("uAlphaClip");
    return shader;
}

void UiRenderer::UseShader(const InterfaceShader& shader, const Matrix4& projection) {
    // glUniform calls act on the program in use, so it has to be bound before they are made.
    // Sampler 0 matches the GL_TEXTURE0 unit that Execute makes active.
    shader.program.Use();
    glUniformMatrix4fv(shader.projection, 1, GL_FALSE, glm::value_ptr(projection));
    glUniform1i(shader.texture, 0);
}

UiRenderer::~UiRenderer() {
    // Only the textures that texts own are released here. The `own` pointers of sprite entries
    // come from the texture cache and are not this class's to free.
    for (auto& [owner, entry] : texts) ReleaseTexture(entry.texture);
}

// Converts a slot from page pixels to texture coordinates: on a 2048 page, a slot at (512, 0) of
// 256 x 128 gives origin (0.25, 0) and scale (0.125, 0.0625).
UiRenderer::Picture UiRenderer::AtlasPicture(const AtlasSlot& slot, bool opaque) const {
    const float page = static_cast<float>(atlas.pageSize());
    Picture picture;
    picture.texture = atlas.texture(slot.page);
    picture.origin = Vector2(static_cast<float>(slot.x), static_cast<float>(slot.y)) / page;
    picture.scale = Vector2(static_cast<float>(slot.width), static_cast<float>(slot.height)) / page;
    picture.width = slot.width;
    picture.height = slot.height;
    picture.opaque = opaque;
    return picture;
}

// Origin and scale keep their defaults of 0 and 1, since the picture fills its texture and picture
// coordinates are already texture coordinates.
UiRenderer::Picture UiRenderer::OwnPicture(const GlTexture& texture, bool opaque) {
    Picture picture;
    picture.texture = texture.id;
    picture.width = texture.width;
    picture.height = texture.height;
    picture.opaque = opaque;
    return picture;
}

std::optional<UiRenderer::Picture> UiRenderer::SpritePicture(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // The entry is made before loading and stays even when loading fails, so a missing file is
    // tried once and not in each frame.
    const auto [it, added] = pictures.try_emplace(path);
    PictureEntry& entry = it->second;
    if (added) {
        if (const std::optional<DecodedImage> image = LoadImageAsset(path)) {
            entry.clearTexels = CountClearTexels(*image);
            entry.opaque = entry.clearTexels.empty();
            // Bigger than a page: the texture cache's own texture of it.
            if (!atlas.Store(entry.slot, image->rgba.data(), image->width, image->height))
                entry.own = textures.Get(path);
        }
    }
    // Neither a slot nor a texture means the picture is missing; DrawImage then falls back to a
    // rounded rectangle.
    if (entry.slot.page < 0 && !entry.own) return std::nullopt;
    Picture picture =
        entry.slot.page >= 0 ? AtlasPicture(entry.slot, entry.opaque) : OwnPicture(*entry.own, entry.opaque);
    // Points into the map's entry. Map nodes do not move when others are added, so the pointer
    // holds as long as the entry is kept.
    picture.clearTexels = &entry.clearTexels;
    return picture;
}

void UiRenderer::Render(engine::World& world, int width, int height) {
    // The frame number is the clock for `lastUsed` of the texts and for the sweep, so it has to
    // advance before any text is prepared.
    ++frame;
    frameStats = Stats{};
    canvases.clear();
    vertices.clear();
    commands.clear();
    covers.clear();
    underlays.clear();
    // Set again by DrawTree at the first stencil mask; while it is false, Execute leaves the
    // stencil buffer alone.
    stencilCut = false;
    CollectCanvases(*world.root());
    for (engine::Canvas* canvas : canvases) {
        engine::Node& node = *canvas->node();
        // World space to the canvas's own space, then its layout to screen pixels.
        const Vector2 origin = canvas->LocalToScreen(Vector3(0));
        // The matrix maps a canvas point p to origin + factor * p: with origin (960, 540) and
        // factor 2, (10, -5) lands on (980, 530). The same factor goes down the tree as the raster
        // scale, so texts are rasterised at the size they are shown.
        const float factor = canvas->scaleFactor();
        const Matrix4 screenFromCanvas =
            glm::scale(glm::translate(Matrix4(1.0f), Vector3(origin, 0)), Vector3(factor, factor, 1));
        DrawTree(node, screenFromCanvas * node.worldToLocalMatrix(), factor, 0, ScissorBox{});
        ++frameStats.canvases;
    }
    Execute(width, height);
    frameStats.atlasPages = atlas.pageCount();
    if (frame % kTextKeepFrames == 0) SweepTexts();
}

// Reuses the frame's lists, so it has to run after Render has finished and not during it. The
// statistics are not reset: its draws add to those of the last Render.
void UiRenderer::DrawScreenBorder(int width, int height, const Color& color, float thickness) {
    vertices.clear();
    commands.clear();
    covers.clear();
    underlays.clear();
    stencilCut = false;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // At most half the surface, so that opposite edges meet but never overlap.
    const float t = std::min({thickness, w * 0.5f, h * 0.5f});
    // The bottom and top strips take the full width and the side strips fit between them, so a
    // translucent colour is not blended twice in the corners. At 100 x 50 with thickness 10, the
    // sides start at y 10 and are 30 high.
    const Rect edges[4] = {
        {{0, 0}, {w, t}}, {{0, h - t}, {w, t}}, {{0, t}, {t, h - 2 * t}}, {{w - t, t}, {t, h - 2 * t}}};
    for (const Rect& edge : edges) {
        points.clear();
        ui_geometry::Quad(edge, {}, points);
        Emit(points, Matrix4(1.0f), color, white, edge, 0, DrawState{});
    }
    Execute(width, height);
}

void UiRenderer::CollectCanvases(engine::Node& node) {
    if (!node.activeInHierarchy()) return;
    if (engine::Canvas* canvas = node.GetComponent<engine::Canvas>()) {
        if (canvas->isActiveAndEnabled() && canvas->isRootCanvas()) {
            // In sorting order; equal orders keep scene order, so the later canvas draws on top.
            auto at = std::upper_bound(
                canvases.begin(), canvases.end(), canvas,
                [](const engine::Canvas* a, const engine::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
            canvases.insert(at, canvas);
            // Canvases inside a root are not gathered; DrawTree reaches them as part of this one's
            // tree, so going deeper would risk drawing them twice.
            return;
        }
    }
    for (int i = 0; i < node.childCount(); ++i) CollectCanvases(*node.GetChild(i));
}

void UiRenderer::DrawTree(engine::Node& node, const Matrix4& screenFromWorld, float rasterScale, int level,
                          const ScissorBox& clip) {
    if (!node.activeInHierarchy()) return;
    // A switched-off canvas inside another hides its elements.
    if (const engine::Canvas* nested = node.GetComponent<engine::Canvas>(); nested && !nested->enabled()) return;

    engine::Graphic* graphic = node.GetComponent<engine::Graphic>();
    // A switched-off graphic counts as none, so a mask on the same node then cuts by the node's
    // rectangle instead.
    if (graphic && !graphic->isActiveAndEnabled()) graphic = nullptr;
    engine::Mask* mask = node.GetComponent<engine::Mask>();
    // The code below reads the rectangle of a masking node without checking for it, so a mask
    // without a RectTransform is dropped here.
    if (mask && (!mask->isActiveAndEnabled() || !node.GetComponent<engine::RectTransform>())) mask = nullptr;
    const Matrix4 toScreen = screenFromWorld * node.localToWorldMatrix();

    // Even at level 0 the stencil is tested: under a reverse mask the hole stands above the level drawn at.
    DrawState normal;
    normal.stencil = Stencil::Test;
    normal.reference = level;
    normal.clip = clip;
    // The mask's own graphic is an ordinary picture at the outer level, drawn before the stencil
    // is raised. Its shape goes out separately with colour writes off.
    if (graphic && (!mask || mask->showMaskGraphic)) DrawGraphic(*graphic, toScreen, rasterScale, normal, false);
    if (const auto* system = node.GetComponent<engine::ParticleSystem>(); system && system->isActiveAndEnabled())
        DrawParticles(*system, screenFromWorld, normal);

    int childLevel = level;
    ScissorBox childClip = clip;
    if (mask) {
        if (std::optional<ScissorBox> box = RectangleCut(node, graphic, *mask, toScreen, clip)) {
            childClip = *box;
            ++frameStats.masks;
            ++frameStats.scissorMasks;
            // The scissor box does the whole job. Clearing the pointer skips both the raising and
            // the lowering of the stencil, and the children stay at the same level.
            mask = nullptr;
        }
    }
    if (mask) {
        // The mask's shape raises the stencil inside it by one, within the masks above it.
        DrawState cut{Stencil::Increment, level, false, kMaskAlphaClip, clip};
        // Without this Execute would neither clear the stencil nor test it, and the cut would have
        // no effect.
        stencilCut = true;
        if (graphic) {
            DrawGraphic(*graphic, toScreen, rasterScale, cut, true);
        } else {
            points.clear();
            const Rect area = node.GetComponent<engine::RectTransform>()->rect();
            ui_geometry::Quad(area, {}, points);
            Emit(points, toScreen, Color::White(), white, area, 0, cut);
        }
        ++frameStats.masks;
        // A reverse mask's children draw where the stencil kept the outer level: everywhere but the hole.
        childLevel = dynamic_cast<engine::ReverseMask*>(mask) ? level : level + 1;
    }

    for (int i = 0; i < node.childCount(); ++i) {
        engine::Node& child = *node.GetChild(i);
        if (child.activeInHierarchy()) DrawTree(child, screenFromWorld, rasterScale, childLevel, childClip);
    }

    if (mask) {
        // Lower the stencil again, so that later siblings see only the masks above them.
        DrawState restore{Stencil::Decrement, level + 1, false, kMaskAlphaClip, clip};
        if (graphic) {
            DrawGraphic(*graphic, toScreen, rasterScale, restore, true);
        } else {
            points.clear();
            const Rect area = node.GetComponent<engine::RectTransform>()->rect();
            ui_geometry::Quad(area, {}, points);
            Emit(points, toScreen, Color::White(), white, area, 0, restore);
        }
    }
}

std::optional<UiRenderer::ScissorBox> UiRenderer::RectangleCut(const engine::Node& node, const engine::Graphic* graphic,
                                                               const engine::Mask& mask, const Matrix4& toScreen,
                                                               const ScissorBox& clip) {
    // A scissor box can only keep what is inside it, while a reverse mask keeps the outside.
    if (dynamic_cast<const engine::ReverseMask*>(&mask)) return std::nullopt;
    // Turned or slanted, the rectangle is no box on the screen.
    if (toScreen[0][1] != 0 || toScreen[1][0] != 0) return std::nullopt;
    Rect area = node.GetComponent<engine::RectTransform>()->rect();
    if (const auto* image = dynamic_cast<const engine::Image*>(graphic)) {
        // A picture cuts by its texels' coverage, a fill by its amount.
        if (image->sprite || image->type == engine::ImageType::Filled) return std::nullopt;
        area = image->DrawnRect();
    } else if (graphic && !dynamic_cast<const engine::Text*>(graphic)) {
        // For other kinds of graphic the shape is not known to be a rectangle, so the stencil
        // route is taken.
        return std::nullopt;
    }
    const Vector4 a = toScreen * Vector4(area.min, 0.0f, 1.0f);
    const Vector4 b = toScreen * Vector4(area.max(), 0.0f, 1.0f);
    // The pixels whose centres lie inside, as the rasteriser fills the rectangle's two triangles.
    auto first = [](float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); };
    // A negative scale swaps the corners on the screen, hence the minimum and maximum of each
    // pair.
    ScissorBox box{true, first(std::min(a.x, b.x)), first(std::min(a.y, b.y)), first(std::max(a.x, b.x)),
                   first(std::max(a.y, b.y))};
    if (clip.on) {
        box.x0 = std::max(box.x0, clip.x0);
        box.y0 = std::max(box.y0, clip.y0);
        box.x1 = std::min(box.x1, clip.x1);
        box.y1 = std::min(box.y1, clip.y1);
    }
    // Boxes that do not meet would end before they start, and glScissor rejects negative sizes. A
    // box from 50 to 60 in a clip from 0 to 40 becomes 50 to 50, which lets nothing through.
    box.x1 = std::max(box.x1, box.x0);
    box.y1 = std::max(box.y1, box.y0);
    return box;
}

void UiRenderer::DrawGraphic(engine::Graphic& graphic, const Matrix4& toScreen, float rasterScale, DrawState state,
                             bool shapeOnly) {
    if (auto* image = dynamic_cast<engine::Image*>(&graphic)) {
        // `state` is a copy, so leaving the masks affects this image alone. A mask's shape keeps
        // its state even when its image is not maskable, because raising and lowering depend on
        // the reference level.
        if (!image->maskable && !shapeOnly) {
            state.stencil = Stencil::Ignore;
            state.clip = ScissorBox{};
        }
        DrawImage(*image, toScreen, state, shapeOnly);
    } else if (auto* label = dynamic_cast<engine::Text*>(&graphic)) {
        DrawText(*label, toScreen, rasterScale, state, shapeOnly);
    }
}

void UiRenderer::DrawImage(const engine::Image& image, const Matrix4& toScreen, DrawState state, bool shapeOnly) {
    const engine::RectTransform* shape = image.rectTransform();
    if (!shape) return;
    Color color = image.color;
    // Stencil shapes follow the picture's coverage, not the tint's transparency.
    if (shapeOnly) color.a = 1;
    // Comes after the alpha override, so a fully transparent image still works as a mask.
    if (color.a <= 0) return;

    const engine::Sprite* sprite = image.sprite.get();
    const std::optional<Picture> texture = sprite ? SpritePicture(sprite->texture) : std::nullopt;
    const bool missing = sprite && !texture;
    const UvRect uv = texture ? SpriteUv(*sprite, *texture) : UvRect{};
    const Rect area = image.DrawnRect();
    if (area.size.x <= 0 || area.size.y <= 0) return;

    points.clear();
    // At 100 pixels per unit a border of 20 pixels is 20 units wide; at 200 it is 10. Without a
    // usable value one pixel is one unit.
    const float unitsPerPixel =
        sprite && sprite->pixelsPerUnit > 0 ? kReferencePixelsPerUnit / sprite->pixelsPerUnit : 1;
    switch (image.type) {
        case engine::ImageType::Filled:
            ui_geometry::Filled(area, uv, image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount(),
                                points);
            break;
        case engine::ImageType::Sliced:
            // Slicing needs the picture's size to express the border in texture coordinates;
            // without a picture or a border a single quad does.
            if (texture && sprite->border != Vector4(0)) {
                const Vector2 size(static_cast<float>(texture->width), static_cast<float>(texture->height));
                const Vector4 uvBorder(sprite->border.x / size.x, sprite->border.y / size.y, sprite->border.z / size.x,
                                       sprite->border.w / size.y);
                ui_geometry::Sliced(area, uv, sprite->border * unitsPerPixel, uvBorder, image.fillCenter, points);
            } else {
                ui_geometry::Quad(area, uv, points);
            }
            break;
        case engine::ImageType::Tiled:
            if (texture) ui_geometry::Tiled(area, uv, sprite->size * unitsPerPixel, points);
            else ui_geometry::Quad(area, uv, points);
            break;
        case engine::ImageType::Simple: ui_geometry::Quad(area, uv, points); break;
    }
    // With nothing to draw, a mask's shape leaves the stencil as it was, so children testing for
    // the level above find no pixels.
    if (points.empty()) return;
    const float radius = missing ? kMissingCornerShare * std::min(area.size.x, area.size.y) : 0.0f;
    // Index of the quad's first vertex, taken before Emit appends, so that the notes below can
    // find it again.
    const auto first = static_cast<GLint>(vertices.size());
    Emit(points, toScreen, color, texture ? *texture : white, area, radius, state);
    if (shapeOnly) return;
    ++frameStats.images;
    // Rounded corners and partial fills leave some of the rectangle open, so they cannot stand as
    // a cover for what lies beneath.
    if (missing || image.type == engine::ImageType::Filled) return;
    NoteCover(texture ? *texture : white, color, toScreen, first, state);
    if (!sprite) NoteUnderlay(toScreen, first);
}

// Returns the label's kept picture, rasterising again only when an input has changed. Entries are
// keyed by the label's address, and comparing the inputs also catches a different label that later
// sits at the same address.
const UiRenderer::TextEntry* UiRenderer::PrepareText(engine::Text& label, float rasterScale) {
    engine::Font& font = label.GetFont();
    // A font size of 24 on a canvas scaled by 1.5 is rasterised at 36 pixels. The lower bound of 1
    // keeps tiny scales from rounding to nothing.
    const int pixelSize =
        std::clamp(static_cast<int>(std::lround(static_cast<float>(label.fontSize) * rasterScale)), 1, kMaxTextPixels);
    // With colour tags the colours are part of the bitmap, so a change of the label's colour needs
    // a new one. Without them the colour is applied as a tint when drawing, and fading a text
    // costs no rasterising.
    const bool baked = TextRasterizer::HasColorTags(label.text, label.supportRichText);
    TextEntry& entry = texts[&label];
    entry.lastUsed = frame;
    const bool same = entry.rasterised && entry.content == label.text && entry.font == &font &&
                      entry.pixelSize == pixelSize && entry.style == static_cast<int>(label.fontStyle) &&
                      entry.lineSpacing == label.lineSpacing && entry.alignment == static_cast<int>(label.alignment) &&
                      entry.richText == label.supportRichText && entry.baked == baked &&
                      (!baked || entry.bakedColor == label.color);
    if (same) return &entry;

    TextLayout layout;
    layout.content = label.text;
    layout.richText = label.supportRichText;
    layout.pixelSize = pixelSize;
    layout.style = label.fontStyle;
    layout.lineSpacing = label.lineSpacing;
    layout.alignment = label.alignment;
    layout.baseColor = label.color;
    // `bitmap` is shared by all texts and overwritten at the next call, so StoreTextPicture has to
    // copy it out before this method returns.
    text.Rasterize(layout, font, bitmap);

    entry.content = label.text;
    entry.font = &font;
    entry.pixelSize = pixelSize;
    entry.style = static_cast<int>(label.fontStyle);
    entry.lineSpacing = label.lineSpacing;
    entry.alignment = static_cast<int>(label.alignment);
    entry.richText = label.supportRichText;
    entry.baked = baked;
    entry.bakedColor = label.color;
    entry.rasterised = true;
    entry.width = bitmap.width;
    entry.height = bitmap.height;
    StoreTextPicture(entry);
    return &entry;
}

// Keeps a text's picture in one place: an atlas slot if it fits, else a texture of its own. Moving
// into the atlas frees the texture, and an empty bitmap frees both.
void UiRenderer::StoreTextPicture(TextEntry& entry) {
    if (entry.width <= 0 || entry.height <= 0) {
        atlas.Release(entry.slot);
        ReleaseTexture(entry.texture);
    } else if (atlas.Store(entry.slot, bitmap.rgba.data(), entry.width, entry.height)) {
        ReleaseTexture(entry.texture);
    } else {
        UploadTexture(entry.texture, bitmap.rgba.data(), entry.width, entry.height, false);
    }
}

void UiRenderer::DrawText(engine::Text& label, const Matrix4& toScreen, float rasterScale, DrawState state,
                          bool shapeOnly) {
    const engine::RectTransform* shape = label.rectTransform();
    if (!shape) return;
    const Rect area = shape->rect();
    // As a mask, a text cuts by its whole rectangle and not by its letters, which agrees with the
    // box RectangleCut makes for it.
    if (shapeOnly) {
        points.clear();
        ui_geometry::Quad(area, {}, points);
        Emit(points, toScreen, Color::White(), white, area, 0, state);
        return;
    }
    // Tested before PrepareText, so unseen texts are neither rasterised nor kept alive, and the
    // division by `rasterScale` below is never by zero.
    if (label.color.a <= 0 || label.text.empty() || rasterScale <= 0) return;
    const TextEntry* entry = PrepareText(label, rasterScale);
    if (!entry || entry->width <= 0 || entry->height <= 0) return;

    // The picture is drawn at the canvas's scale; in element units it is that much smaller.
    const Vector2 size(static_cast<float>(entry->width) / rasterScale, static_cast<float>(entry->height) / rasterScale);
    // The alignment counts row by row from the upper left: 5 is column 2, row 1, the middle of the
    // right edge. As y points up, row 0 hangs from the area's maximum. A picture larger than the
    // area sticks out on the side away from its anchor, or on both when centred.
    const int column = static_cast<int>(label.alignment) % 3;
    const int row = static_cast<int>(label.alignment) / 3;
    const float x = column == 0 ? area.min.x : column == 1 ? area.center().x - size.x / 2 : area.max().x - size.x;
    const float y = row == 0 ? area.max().y - size.y : row == 1 ? area.center().y - size.y / 2 : area.min.y;
    const Rect placed{{x, y}, size};
    points.clear();
    ui_geometry::Quad(placed, {}, points);
    // Baked colours must not be tinted a second time, so only the label's alpha is passed on.
    const Color tint = entry->baked ? Color{1, 1, 1, label.color.a} : label.color;
    const Picture picture =
        entry->slot.page >= 0 ? AtlasPicture(entry->slot, false) : OwnPicture(entry->texture, false);
    Emit(points, toScreen, tint, picture, placed, 0, state);
    ++frameStats.texts;
}

void UiRenderer::Emit(const std::vector<UiPoint>& corners, const Matrix4& toScreen, const Color& color,
                      const Picture& picture, const Rect& shape, float radius, DrawState state) {
    if (corners.empty()) return;
    // Each vertex carries its distance from the shape's centre in pixels, along with the half size
    // and radius for the rounded coverage. A 100 x 40 area at scale 2 with radius 8 gets halves of
    // 100 and 40 and a radius of 16, capped at the smaller half.
    const float scale = PixelsPerUnit(toScreen);
    const Vector2 center = shape.center();
    const Vector2 half = shape.size * 0.5f * scale;
    const float radiusPixels = std::min({radius * scale, half.x, half.y});
    const auto first = static_cast<GLint>(vertices.size());
    for (const UiPoint& p : corners) {
        const Vector4 screen = toScreen * Vector4(p.position, 0.0f, 1.0f);
        const Vector2 local = (p.position - center) * scale;
        const Vector2 uv = picture.origin + p.uv * picture.scale;
        vertices.push_back({screen.x, screen.y, uv.x, uv.y, color.r, color.g, color.b, color.a, local.x, local.y,
                            half.x, half.y, radiusPixels});
    }
    const auto count = static_cast<GLsizei>(corners.size());
    const bool rounded = radiusPixels > 0;
    // At full alpha over an opaque picture, blending would give the quad's own colour: the scene under it is
    // not read.
    const bool blend = !(picture.opaque && color.a >= 1 && !rounded);
    const GLuint texture = picture.texture;
    if (!commands.empty()) {
        Command& last = commands.back();
        // Only the last command is a candidate, as joining an earlier one would change the drawing
        // order. The vertices must also follow on directly, because a command is a single range.
        if (last.texture == texture && last.stencil == state.stencil && last.reference == state.reference &&
            last.colorWrite == state.colorWrite && last.rounded == rounded && last.alphaClip == state.alphaClip &&
            last.clip == state.clip && last.first + last.count == first) {
            last.count += count;
            // One blending quad makes the whole call blend. The opaque quads in it still look the
            // same, since blending at full alpha gives their own colour.
            last.blend = last.blend || blend;
            return;
        }
    }
    commands.push_back({first, count, texture, blend, state.stencil, state.reference, state.colorWrite, rounded,
                        state.alphaClip, state.clip});
}

void UiRenderer::Execute(int width, int height) {
    if (commands.empty() || !plainShader.program.valid() || !roundedShader.program.valid()) return;
    // Has to come before the upload, because it may rewrite vertices and commands already in the
    // lists.
    CutCoveredUnderlays();
    buffer.Upload(vertices.data(), vertices.size() * sizeof(UiVertex));
    // One unit is one pixel with the origin in the lower-left corner, matching the coordinates
    // Emit wrote and those of glScissor.
    const Matrix4 projection =
        glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    const InterfaceShader* bound = nullptr;
    // What each program's alpha clip and the texture unit hold: a uniform set, even to the value it has, makes
    // the driver copy the program's constants again for the next draw.
    float plainClip = -1;
    // Alpha clips in the commands are never negative, so -1 forces the first upload for each
    // program.
    float roundedClip = -1;
    GLuint boundTexture = 0;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Colour blends over the scene; the surface's alpha stays opaque for screenshots.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    bool blending = false;
    glDisable(GL_BLEND);
    if (stencilCut) {
        glEnable(GL_STENCIL_TEST);
        // A stencil clear obeys the write mask and the scissor test, so the mask is opened here
        // and the scissor was switched off above.
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    glActiveTexture(GL_TEXTURE0);
    ScissorBox applied;
    // Nothing is applied before the first command.
    bool fresh = true;
    Stencil appliedStencil = Stencil::Ignore;
    int appliedReference = 0;
    bool appliedWrite = true;
    for (const Command& c : commands) {
        if (c.clip != applied) {
            if (c.clip.on) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(c.clip.x0, c.clip.y0, c.clip.x1 - c.clip.x0, c.clip.y1 - c.clip.y0);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            applied = c.clip;
        }
        // Without a stencil mask in the frame, commands that ask for a test are drawn without one.
        const Stencil stencil = stencilCut ? c.stencil : Stencil::Ignore;
        if (fresh || stencil != appliedStencil || c.reference != appliedReference) {
            ApplyStencil(stencil, c.reference);
            appliedStencil = stencil;
            appliedReference = c.reference;
        }
        // Draws that only cut the stencil write no colour, so blending would be wasted on them.
        const bool blend = c.blend && c.colorWrite;
        if (blend != blending) {
            if (blend) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
            blending = blend;
        }
        if (blend) ++frameStats.blendedDraws;
        if (fresh || c.colorWrite != appliedWrite) {
            const GLboolean write = c.colorWrite ? GL_TRUE : GL_FALSE;
            glColorMask(write, write, write, write);
            appliedWrite = c.colorWrite;
        }
        fresh = false;
        const InterfaceShader& shader = c.rounded ? roundedShader : plainShader;
        if (&shader != bound) {
            UseShader(shader, projection);
            bound = &shader;
        }
        // Uniforms belong to their program, so the last value is remembered for each one; the
        // reference picks the right one to compare and update.
        float& clip = c.rounded ? roundedClip : plainClip;
        if (clip != c.alphaClip) {
            glUniform1f(shader.alphaClip, c.alphaClip);
            clip = c.alphaClip;
        }
        if (c.texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, c.texture);
            boundTexture = c.texture;
        }
        glDrawArrays(GL_TRIANGLES, c.first, c.count);
        ++frameStats.draws;
    }
    // The last command may have been a stencil cut with colour writes off, which would also block
    // a later colour clear. The depth test and face culling are left off.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Sets which pixels pass and what happens to those that do; the third operation applies to pixels
// that pass. As raising and lowering test for equality, overlapping triangles of one shape count
// once: after the first raise from 0 to 1, a second finds 1 instead of 0 and fails.
void UiRenderer::ApplyStencil(Stencil stencil, int reference) {
    switch (stencil) {
        case Stencil::Ignore:
            glStencilFunc(GL_ALWAYS, 0, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            break;
        case Stencil::Test:
            glStencilFunc(GL_EQUAL, reference, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            break;
        case Stencil::Increment:
            glStencilFunc(GL_EQUAL, reference, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
            break;
        case Stencil::Decrement:
            glStencilFunc(GL_EQUAL, reference, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
            break;
    }
}

void UiRenderer::SweepTexts() {
    for (auto it = texts.begin(); it != texts.end();) {
        // A text last drawn in frame 301 is 299 frames old at the sweep in frame 600 and stays; it
        // goes in frame 900. Its slot and texture are released before the entry that holds them is
        // erased.
        if (frame - it->second.lastUsed >= kTextKeepFrames) {
            atlas.Release(it->second.slot);
            ReleaseTexture(it->second.texture);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
