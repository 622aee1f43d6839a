#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiEvent.h"

#include <vector>

// Placement of a list entry: the pooled item that shows it (none when an entry leaves the window), the row it
// is reported with, the entry's index and its column.
using ScrollEvent = engine::UiEvent<engine::Node*, int, int, int>;

// A scrolling list that shows `itemCount` entries with a small pool of item objects. Entry i lies in row
// i / columnCount and column i mod columnCount and is always shown by pool slot i mod (pool size). Each time an
// item is placed for an entry `scrollShowEvent` runs, so its handler must set every visible property of the
// item: the item showed another entry before.
//
// Sort re-places the whole pool for the current scroll position; FlipOver, called on every movement of the scroll
// view, re-uses only the rows that scrolled out of view. A list without a scroll view, content, reference item or
// pool, with fewer than one column, or whose rows have no height ignores both.
class Scroll_Ctrl : public engine::Component {
public:
    enum class Type { ScrollDown = 0, ScrollUp = 1, ScrollRight = 2, ScrollLeft = 3 };

    Type type = Type::ScrollDown;
    engine::ScrollRect* scrollRect = nullptr;
    // Distance of the first row from the content's start edge.
    float initDistance = 0;
    // The row currently first in view.
    int selectFlip = 0;
    // Items per row, across the scroll direction.
    int columnCount = 1;
    // Its rectangle gives the row pitch.
    engine::RectTransform* Item = nullptr;
    // Gap between rows.
    float specing = 0;
    float flipDiffer = 0;
    // Mirrors every odd row across the scroll direction.
    bool isLikeSnake = false;
    int itemCount = 0;
    // The pool; its size should be a multiple of columnCount.
    std::vector<engine::RectTransform*> items;
    // Entry indices currently placed.
    std::vector<int> activeIndexs;
    ScrollEvent scrollShowEvent;
    ScrollEvent scrollHideEvent;

    // Listens to the scroll view's movements; the scroll view must not outlive the list (both sit in one
    // prefab).
    void Awake() override;

    void Sort();
    // `vector2` (the scroll view's normalized position) is not used: the content's position decides.
    void FlipOver(engine::Vector2 vector2);

    template <class V>
    void Fields(V& v) {
        v("type", type);
        v("scrollRect", scrollRect);
        v("initDistance", initDistance);
        v("selectFlip", selectFlip);
        v("columnCount", columnCount);
        v("Item", Item);
        v("specing", specing);
        v("flipDiffer", flipDiffer);
        v("isLikeSnake", isLikeSnake);
        v("itemCount", itemCount);
        v("items", items);
        v("scrollShowEvent", scrollShowEvent);
        v("scrollHideEvent", scrollHideEvent);
    }

private:
    // The content's anchored position; false when the list cannot be laid out.
    bool ContentPosition(engine::Vector2& position) const;
    // The item's size along the scroll direction plus the gap.
    float RowPitch() const;
    // The first row in view; `withSpecing` adds the gap term that only Sort uses.
    int FirstRow(engine::Vector2 content, bool withSpecing) const;
    void Place(engine::RectTransform& item, int row, int column, float sign) const;
    // -1 when isLikeSnake and the row is odd.
    float RowSign(int row) const;
    bool IsActive(int index) const;
    void RemoveActive(int index);
};
