/*
 * Packs pictures into shared mipmapped textures: pages are cut into shelves, and shelves into
 * slots. Store works out the padded block a picture needs, keeps or replaces its slot, and has
 * Upload build the block's levels in memory and write them. Reserve goes through the pages in
 * order, trying freed slots, then existing shelves, then a new shelf, and opens a page only when
 * all of them refuse. Page, slot and block sides are multiples of kPadding, so sizes and positions
 * halve exactly down to the smallest level.
 */
#include "platform/gl/UiAtlas.h"

#include <algorithm>
#include <cstddef>

namespace platform {

namespace {

constexpr int RoundUp(int value, int step) { return (value + step - 1) / step * step; }

// A picture's block across one side: the picture, its edge texels repeated outwards to the padding, rounded up
// to whole texels of the smallest mip level.
constexpr int PaddedBlock(int texels) { return RoundUp(texels, UiAtlas::kPadding) + 2 * UiAtlas::kPadding; }

// Slots are a little wider than their first picture, so that a counter's text can grow by a digit in place.
constexpr int kSlotWidthStep = 4 * UiAtlas::kPadding;
constexpr int kSlotHeightStep = 2 * UiAtlas::kPadding;

// Each texel of level k + 1 is the mean of the 2 x 2 texels of level k below it, rounded to nearest.
void Halve(const std::vector<std::uint8_t>& from, int width, int height, std::vector<std::uint8_t>& to) {
    // Both sides are even at each level halved here, since blocks are multiples of kPadding, so no
    // row or column is lost.
    const int w = width / 2;
    const int h = height / 2;
    to.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    const auto at = [width](int x, int y) { return (static_cast<std::size_t>(y) * width + x) * 4; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t a = at(2 * x, 2 * y);
            const std::size_t b = at(2 * x + 1, 2 * y);
            const std::size_t c = at(2 * x, 2 * y + 1);
            const std::size_t d = at(2 * x + 1, 2 * y + 1);
            const std::size_t out = (static_cast<std::size_t>(y) * w + x) * 4;
            for (int channel = 0; channel < 4; ++channel) {
                const int sum = from[a + channel] + from[b + channel] + from[c + channel] + from[d + channel];
                // Adding 2 before dividing by 4 rounds to nearest: a sum of 2 gives 1, a sum of 1
                // gives 0.
                to[out + static_cast<std::size_t>(channel)] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
}

}  // namespace

// The side is rounded up to a multiple of kPadding and is at least 32 texels, enough for the
// 24-texel block of a one-texel picture.
UiAtlas::UiAtlas(int pageSize) : size(std::max(RoundUp(pageSize, kPadding), 4 * kPadding)) {}

UiAtlas::~UiAtlas() {
    for (Page& page : pages) glDeleteTextures(1, &page.texture);
}

bool UiAtlas::Store(AtlasSlot& slot, const std::uint8_t* rgba, int width, int height) {
    const int blockWidth = PaddedBlock(width);
    const int blockHeight = PaddedBlock(height);
    if (width <= 0 || height <= 0 || blockWidth > size || blockHeight > size) {
        Release(slot);
        return false;
    }
    // A 20 x 14 picture needs a 40 x 32 block and gets a 64 x 32 slot, so its text can widen to 48
    // texels (48 + 16 = 64) before it has to move. Capping the slot at the page side still leaves
    // room for the block, which was checked against that side above.
    if (slot.page < 0 || blockWidth > slot.slotWidth || blockHeight > slot.slotHeight) {
        Release(slot);
        slot = Reserve(std::min(RoundUp(blockWidth, kSlotWidthStep), size),
                       std::min(RoundUp(blockHeight, kSlotHeightStep), size));
    }
    slot.x = slot.slotX + kPadding;
    slot.y = slot.slotY + kPadding;
    slot.width = width;
    slot.height = height;
    Upload(slot, rgba, width, height);
    return true;
}

void UiAtlas::Release(AtlasSlot& slot) {
    // The freed entry keeps its page and slot rectangle for reuse; the picture's own rectangle in
    // it is stale until Store sets it again. Resetting the caller's slot to page -1 keeps a second
    // Release from listing the same texels twice.
    if (slot.page >= 0) pages[static_cast<std::size_t>(slot.page)].freeSlots.push_back(slot);
    slot = AtlasSlot{};
}

AtlasSlot UiAtlas::Reserve(int width, int height) {
    AtlasSlot slot;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (ReserveIn(pages[i], size, width, height, slot)) {
            slot.page = static_cast<int>(i);
            return slot;
        }
    }
    OpenPage();
    // This cannot fail: the page is empty, and Store has limited both sides to the page side.
    ReserveIn(pages.back(), size, width, height, slot);
    slot.page = static_cast<int>(pages.size()) - 1;
    return slot;
}

bool UiAtlas::ReserveIn(Page& page, int pageSize, int width, int height, AtlasSlot& out) {
    // A freed slot that fits and wastes no more than the picture takes.
    for (auto it = page.freeSlots.begin(); it != page.freeSlots.end(); ++it) {
        // For a request of 64 x 32 (2048 texels) a freed 128 x 32 slot (4096) is just accepted,
        // and a 160 x 32 one is left for a wider picture.
        if (it->slotWidth >= width && it->slotHeight >= height &&
            it->slotWidth * it->slotHeight <= 2 * width * height) {
            out = *it;
            page.freeSlots.erase(it);
            return true;
        }
    }
    auto take = [&out, width](Shelf& shelf) {
        out.slotX = shelf.nextX;
        out.slotY = shelf.y;
        out.slotWidth = width;
        // The slot takes the shelf's full height rather than the height asked for, so the strip
        // above a lower picture stays usable when the slot is refilled or freed.
        out.slotHeight = shelf.height;
        shelf.nextX += width;
    };
    // A shelf at most half as tall again as the picture, with room left on it.
    for (Shelf& shelf : page.shelves) {
        // A request 32 high may use shelves from 32 to 48 high; a taller shelf would waste too
        // much.
        if (shelf.height >= height && 2 * shelf.height <= 3 * height && shelf.nextX + width <= pageSize) {
            take(shelf);
            return true;
        }
    }
    if (page.nextShelfY + height > pageSize) return false;
    page.shelves.push_back({page.nextShelfY, height, 0});
    page.nextShelfY += height;
    take(page.shelves.back());
    return true;
}

void UiAtlas::OpenPage() {
    Page& page = pages.emplace_back();
    glGenTextures(1, &page.texture);
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Only these levels get storage. Under GL's default maximum level the mipmap chain would be
    // incomplete and the texture could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kMipLevels - 1);
    for (int level = 0; level < kMipLevels; ++level) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size >> level, size >> level, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    }
}

void UiAtlas::Upload(const AtlasSlot& slot, const std::uint8_t* rgba, int width, int height) {
    const int blockWidth = PaddedBlock(width);
    const int blockHeight = PaddedBlock(height);
    std::vector<std::uint8_t>& base = levels[0];
    base.resize(static_cast<std::size_t>(blockWidth) * static_cast<std::size_t>(blockHeight) * 4);
    for (int y = 0; y < blockHeight; ++y) {
        // Clamping repeats the edges. For a picture 14 high in a block of 32, rows 0 to 7 copy row
        // 0, rows 8 to 21 the picture, and rows 22 to 31 row 13.
        const int row = std::clamp(y - kPadding, 0, height - 1);
        const std::uint8_t* from = rgba + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 4;
        std::uint8_t* to = base.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(blockWidth) * 4;
        for (int x = 0; x < blockWidth; ++x) {
            const std::size_t column = static_cast<std::size_t>(std::clamp(x - kPadding, 0, width - 1));
            std::copy_n(from + column * 4, 4, to + static_cast<std::size_t>(x) * 4);
        }
    }
    for (int level = 1; level < kMipLevels; ++level)
        Halve(levels[level - 1], blockWidth >> (level - 1), blockHeight >> (level - 1), levels[level]);

    glBindTexture(GL_TEXTURE_2D, texture(slot.page));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int level = 0; level < kMipLevels; ++level) {
        // The shifts are exact because slots start at multiples of kPadding. The 8-texel frame is
        // still one texel wide at level 3, which covers the neighbour that linear filtering reads.
        glTexSubImage2D(GL_TEXTURE_2D, level, slot.slotX >> level, slot.slotY >> level, blockWidth >> level,
                        blockHeight >> level, GL_RGBA, GL_UNSIGNED_BYTE, levels[level].data());
    }
}

}  // namespace platform
