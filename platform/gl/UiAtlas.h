#pragma once

#include "platform/gl/GlApi.h"

#include <cstdint>
#include <vector>

namespace platform {

// Where a picture lies in an atlas page: `page` (-1 for none) and its texels [x, x + width) x [y, y + height)
// inside a slot of `slotWidth` x `slotHeight` texels at (slotX, slotY).
struct AtlasSlot {
    int page = -1;
    int x = 0, y = 0, width = 0, height = 0;
    int slotX = 0, slotY = 0, slotWidth = 0, slotHeight = 0;
};

// Square textures that hold many interface pictures (the sprites' pictures and the texts' pictures), so that
// the interface draws in a few calls instead of one per picture.
//
// Each picture is stored with a frame of kPadding texels that repeat its edge texels, and with its first
// kMipLevels mipmap levels worked out from that block alone, at a place aligned to kPadding texels. So linear
// filtering, and the mipmaps of a picture drawn smaller, read only the picture's own texels and its edges, as a
// picture of its own with clamped edges would: neighbours never bleed in. A picture that changes (a counter's
// text) is written again into its slot when it still fits; a page that is full opens another. Needs a current GL
// context for its whole life; staging storage is kept between stores.
class UiAtlas {
public:
    static constexpr int kMipLevels = 4;
    static constexpr int kPadding = 1 << (kMipLevels - 1);

    explicit UiAtlas(int pageSize);
    ~UiAtlas();
    UiAtlas(const UiAtlas&) = delete;
    UiAtlas& operator=(const UiAtlas&) = delete;

    // Stores `rgba` (`width` x `height`, rows from the bottom up) in `slot`, in place when it fits the slot it
    // already has, else in a new one (the old slot is freed). False, with `slot` freed, when the picture is
    // empty or bigger than a page.
    bool Store(AtlasSlot& slot, const std::uint8_t* rgba, int width, int height);
    // Gives the slot's texels back to its page for later pictures.
    void Release(AtlasSlot& slot);

    GLuint texture(int page) const { return pages[static_cast<std::size_t>(page)].texture; }
    int pageCount() const { return static_cast<int>(pages.size()); }
    int pageSize() const { return size; }

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int nextX = 0;
    };
    struct Page {
        GLuint texture = 0;
        std::vector<Shelf> shelves;
        std::vector<AtlasSlot> freeSlots;
        int nextShelfY = 0;
    };

    // A free place of `width` x `height` texels (multiples of kPadding) in some page, opening a page if need be.
    AtlasSlot Reserve(int width, int height);
    static bool ReserveIn(Page& page, int pageSize, int width, int height, AtlasSlot& out);
    void OpenPage();
    // Fills the staging levels with the padded picture and its smaller levels, then writes them at the slot.
    void Upload(const AtlasSlot& slot, const std::uint8_t* rgba, int width, int height);

    int size;
    std::vector<Page> pages;
    std::vector<std::uint8_t> levels[kMipLevels];
};

}  // namespace platform
