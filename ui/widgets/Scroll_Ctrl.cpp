/*
 * Shows a long list through a small pool by turning the content's anchored position into a first
 * row and giving the entries from there on to pool slots. Sort lays out the whole pool, while
 * FlipOver, bound to the scroll view in Awake, moves only the rows crossed since the one kept in
 * selectFlip. Both record placed entries in activeIndexs. Items that stay in view are refreshed by
 * Sort alone, so new data for them needs a Sort.
 */
#include "ui/widgets/Scroll_Ctrl.h"

#include "engine/core/Require.h"
#include "engine/scene/Node.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "foundation/WholePart.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A remainder in 0..divisor - 1 also for a negative dividend, so that a list scrolled before its start still
// picks a pool slot that exists. `divisor` must be positive.
int PositiveModulo(int value, int divisor) {
    // In C++ the remainder takes the sign of the dividend: -1 % 6 is -1, which becomes slot 5
    // after adding the divisor.
    const int remainder = value % divisor;
    return remainder < 0 ? remainder + divisor : remainder;
}

bool Vertical(Scroll_Ctrl::Type type) {
    return type == Scroll_Ctrl::Type::ScrollDown || type == Scroll_Ctrl::Type::ScrollUp;
}

}  // namespace

void Scroll_Ctrl::Awake() {
    if (scrollRect) scrollRect->onValueChanged.AddListener([this](engine::Vector2 position) { FlipOver(position); });
}

bool Scroll_Ctrl::ContentPosition(engine::Vector2& position) const {
    // On either failure `position` is left untouched, so callers must test the result before using
    // it.
    REQUIRE_OR_RETURN(scrollRect && scrollRect->content && Item, false);
    // Rows of no items, or of no height, cannot be counted.
    if (columnCount < 1 || RowPitch() <= 0) return false;
    position = scrollRect->content->anchoredPosition();
    return true;
}

float Scroll_Ctrl::RowPitch() const {
    const engine::Rect rect = Item->rect();
    return (Vertical(type) ? rect.height() : rect.width()) + specing;
}

// Take ScrollDown with initDistance 20, specing 10 and a pitch of 110. At content.y 235 the plain
// form gives 215 / 110, row 1, while the gap term gives 225 / 110, already row 2. Truncation
// toward zero keeps a content slightly before its start at row 0: at y 0 the plain result is
// -0.18, hence 0.
int Scroll_Ctrl::FirstRow(engine::Vector2 content, bool withSpecing) const {
    const float gap = withSpecing ? specing : 0.0f;
    const float pitch = RowPitch();
    switch (type) {
        case Type::ScrollDown: return WholePart((content.y - initDistance + gap) / pitch);
        case Type::ScrollUp: return WholePart(-(content.y + initDistance - gap) / pitch);
        case Type::ScrollRight: return WholePart((content.x - initDistance + gap) / pitch);
        case Type::ScrollLeft: return WholePart(-(content.x + initDistance - gap) / pitch);
    }
    return 0;
}

// Testing for != 0 rather than == 1 also catches negative odd rows, whose remainder is -1.
float Scroll_Ctrl::RowSign(int row) const { return isLikeSnake && row % 2 != 0 ? -1.0f : 1.0f; }

void Scroll_Ctrl::Place(engine::RectTransform& item, int row, int column, float sign) const {
    const engine::Rect content = scrollRect->content->rect();
    // The row offset uses the item's own size, while FirstRow uses that of the reference Item, so
    // pool items must match Item along the scroll direction or rows drift from the counted
    // position.
    const engine::Rect own = item.rect();
    const float columns = static_cast<float>(columnCount);
    // Columns sit around the middle: for three at -1, 0 and 1 widths, for one at 0.
    const int middle = columnCount / 2;
    // With three columns in a content 600 wide, columns 0, 1 and 2 land at -200, 0 and 200; a sign
    // of -1 swaps the outer two.
    const float across = sign * static_cast<float>(column - middle);
    const float rowIndex = static_cast<float>(row);
    // The anchored position set at the end has only two coordinates, so this first clears any
    // depth left on the item.
    item.node()->SetLocalPosition(engine::Vector3(0, 0, 0));
    engine::Vector2 position(0, 0);
    switch (type) {
        case Type::ScrollDown:
            position = {content.width() / columns * across, -(initDistance + (own.height() + specing) * rowIndex)};
            break;
        case Type::ScrollUp:
            position = {content.width() / columns * across, initDistance + (own.height() + specing) * rowIndex};
            break;
        case Type::ScrollRight:
            position = {-(initDistance + (own.width() + specing) * rowIndex), content.height() / columns * across};
            break;
        case Type::ScrollLeft:
            position = {initDistance + (own.width() + specing) * rowIndex, content.height() / columns * across};
            break;
    }
    item.SetAnchoredPosition(position);
}

bool Scroll_Ctrl::IsActive(int index) const {
    return std::find(activeIndexs.begin(), activeIndexs.end(), index) != activeIndexs.end();
}

void Scroll_Ctrl::RemoveActive(int index) {
    auto it = std::find(activeIndexs.begin(), activeIndexs.end(), index);
    if (it != activeIndexs.end()) activeIndexs.erase(it);
}

void Scroll_Ctrl::Sort() {
    engine::Vector2 content;
    if (!ContentPosition(content) || items.empty()) return;
    const int pool = static_cast<int>(items.size());
    const int first = FirstRow(content, true);
    for (int slot = 0; slot < pool; ++slot) {
        const int index = first * columnCount + slot;
        const int row = index / columnCount;
        // With 2 columns, a pool of 6 and first row 2, entries 4 to 9 take slots 4, 5, 0, 1, 2, 3.
        // An entry's slot depends on its index alone, which is what lets FlipOver find the row to
        // re-use.
        engine::RectTransform* item = items[static_cast<std::size_t>(PositiveModulo(index, pool))];
        if (!IsActive(index)) activeIndexs.push_back(index);
        if (!item) continue;
        if (index >= 0 && index < itemCount) {
            const int column = index % columnCount;
            item->node()->SetActive(true);
            Place(*item, row, column, RowSign(row));
            scrollShowEvent.Invoke(item->node(), row, index, column);
        } else {
            // Entries before the start or past the end are not placed; this also drops an index
            // kept from a time when itemCount was larger.
            RemoveActive(index);
            item->node()->SetActive(false);
        }
    }
    // FlipOver counts the rows crossed from here.
    selectFlip = first;
}

void Scroll_Ctrl::FlipOver(engine::Vector2) {
    engine::Vector2 content;
    if (!ContentPosition(content)) return;
    const int first = FirstRow(content, false);
    // Movement within one row changes nothing, and a content pulled a whole row or more before its
    // start keeps the current placement.
    if (first == selectFlip || first < 0) return;

    const int pool = static_cast<int>(items.size());
    const int window = first * columnCount;
    // Entries that left the placed window are reported once.
    for (int index = 0; index < itemCount; ++index) {
        if (index < window || index > window + pool) {
            if (IsActive(index)) {
                scrollHideEvent.Invoke(nullptr, first, index, index % columnCount);
                RemoveActive(index);
            }
        } else if (!IsActive(index)) {
            activeIndexs.push_back(index);
        }
    }

    // Re-use one pool row per row crossed: forward the first pool row becomes the new last row, back the last
    // pool row becomes the new first row.
    const int poolRows = pool / columnCount;
    // A pool smaller than one row gives 0 pool rows, which could not serve as the divisor below.
    if (poolRows > 0) {
        // The direction is fixed before the loop because selectFlip changes in every step.
        const bool forward = selectFlip < first;
        const int origin = std::max(selectFlip, 0);
        const int crossed = std::abs(origin - first);
        for (int step = 0; step < crossed; ++step) {
            const int newFirst = forward ? origin + step + 1 : origin - step - 1;
            const float sign = RowSign(newFirst);
            // With 2 columns and a pool of 8 there are 4 pool rows. Going from row 1 to 2, pool
            // row 1 (slots 2 and 3) gets entry row 5, entries 10 and 11. Going back from row 3 to
            // 2, pool row (3 + 3) mod 4 = 2 gets entry row 2.
            const int poolRow = PositiveModulo((forward ? 0 : poolRows - 1) + selectFlip, poolRows);
            const int entryRow = forward ? newFirst + poolRows - 1 : newFirst;
            for (int column = 0; column < columnCount; ++column) {
                const int index = columnCount * entryRow + column;
                engine::RectTransform* item = items[static_cast<std::size_t>(poolRow) * columnCount + column];
                if (!item) continue;
                // The last entry row may be only partly filled, so its surplus items are hidden.
                if (index < itemCount) {
                    item->node()->SetActive(true);
                    Place(*item, entryRow, column, sign);
                    scrollShowEvent.Invoke(item->node(), newFirst, index, column);
                } else {
                    item->node()->SetActive(false);
                }
            }
            // The next step works out its pool row from this value, so it must advance with each
            // row.
            selectFlip = newFirst;
        }
    }
    selectFlip = first;
}
