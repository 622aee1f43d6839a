#pragma once

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "foundation/DataPacks.h"

#include <string>
#include <string_view>
#include <vector>

// One model of a catalogue: its name, its template and a list of ints (for a plate, entry 0 is the index of its
// platform in the platform catalogue).
struct GoodsObjectData {
    std::string name;
    engine::Node* goodsObject = nullptr;  // a template; may be absent
    ListIntPack intValues;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("goodsObject", goodsObject);
        v("intValues", intValues);
    }
};

// A catalogue addressed by index or by name. Lookups return nullptr ("none") for an index outside the list or a
// name it does not hold.
struct GoodsObjectDataGroup {
    std::vector<GoodsObjectData> goodsObjectDatas;

    int Count() const { return static_cast<int>(goodsObjectDatas.size()); }
    const GoodsObjectData* operator[](int index) const;
    // The first entry with that name.
    const GoodsObjectData* operator[](std::string_view name) const;

    template <class V>
    void Fields(V& v) {
        v("goodsObjectDatas", goodsObjectDatas);
    }
};

// One entry of the shop list. `level`, `price` and `value` are computed when the shop starts.
struct GoodsData {
    std::string name;
    std::string type;
    int price = 0;
    int value = 0;
    int level = 0;
    int hp = 0;
    std::vector<engine::SpriteRef> sprites;
    int modelID = 0;

    GoodsData() = default;
    // A copy takes every field but `type`, which it leaves empty, and its own list of sprites.
    GoodsData(const GoodsData& other);
    GoodsData& operator=(const GoodsData& other);
    // Moving keeps everything, so a growing list keeps its entries whole.
    GoodsData(GoodsData&&) noexcept = default;
    GoodsData& operator=(GoodsData&&) noexcept = default;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("type", type);
        v("price", price);
        v("value", value);
        v("level", level);
        v("hp", hp);
        v("sprites", sprites);
        v("modelID", modelID);
    }
};

struct GoodsGroup {
    std::vector<GoodsData> goodsDatas;

    // The first entry with that name, or nullptr.
    GoodsData* Get(std::string_view name);

    template <class V>
    void Fields(V& v) {
        v("goodsDatas", goodsDatas);
    }
};

// The catalogue of models the game builds from, and the prices. Holds the platform and plate templates of the
// modes, the fighter's bodies, helmets and gloves in level order, and the shop list shown by the interface.
// One per scene; reached through `instance`, which Awake sets and OnDestroy clears. Every catalogue is scene
// data and is only read.
//
// Prices depend on the profile of User_Ctrl::instance; without one they are 0. Every price saturates at the
// int32 range instead of wrapping.
class Shop_Ctrl : public engine::Component {
public:
    static inline Shop_Ctrl* instance = nullptr;

    GoodsObjectDataGroup platformGoodsDatas;
    // By the round names of the level table.
    GoodsObjectDataGroup plateGoodsDatas;
    // Index = userLevel, helmetLevel, gloveLevel.
    std::vector<GoodsObjectData> figures;
    std::vector<GoodsObjectData> helmets;
    std::vector<GoodsObjectData> gloves;
    GoodsGroup goodsGroup;

    void Awake() override;
    void OnDestroy() override;

    // Computes the shop list; called once by the game manager at start.
    void Init();
    // Price of shop entry `index`: 30 up to index 0, else 30 x index² + 50 x 2^index.
    int GoodsPrice(int index) const;
    // The price of the next outfit upgrade, the same for body, helmet and glove.
    int AllPrice() const;
    int UserLevelPrice() const { return AllPrice(); }
    int OtherLevelPrice() const { return AllPrice(); }
    // Sets `level`, `price` and `value` of every shop entry from its index.
    void RefreshGoodsData();

    template <class V>
    void Fields(V& v) {
        v("platformGoodsDatas", platformGoodsDatas);
        v("plateGoodsDatas", plateGoodsDatas);
        v("figures", figures);
        v("helmets", helmets);
        v("gloves", gloves);
        v("goodsGroup", goodsGroup);
    }
};
