/*
 * Looks up catalogue entries and works out prices from list positions and the player's profile.
 * Init fills the shop list through RefreshGoodsData, which takes each price from GoodsPrice, while
 * AllPrice is computed afresh on each call and so follows the current levels. Lookups return
 * pointers into the vectors, which resizing those vectors can invalidate.
 */
#include "flow/Shop_Ctrl.h"

#include "engine/core/Require.h"
#include "foundation/WholePart.h"
#include "player/Formula_Data.h"
#include "player/User_Ctrl.h"

#include <cmath>
#include <utility>

const GoodsObjectData* GoodsObjectDataGroup::operator[](int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &goodsObjectDatas[static_cast<std::size_t>(index)];
}

const GoodsObjectData* GoodsObjectDataGroup::operator[](std::string_view name) const {
    for (const GoodsObjectData& entry : goodsObjectDatas) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

GoodsData::GoodsData(const GoodsData& other)
    : name(other.name),
      price(other.price),
      value(other.value),
      level(other.level),
      hp(other.hp),
      sprites(other.sprites),
      modelID(other.modelID) {}

GoodsData& GoodsData::operator=(const GoodsData& other) {
    if (this == &other) return *this;
    // The copy constructor drops `type`, so the target's own `type` is emptied too; the move below
    // then selects the defaulted move assignment and does not recurse.
    GoodsData copy(other);
    *this = std::move(copy);
    return *this;
}

GoodsData* GoodsGroup::Get(std::string_view name) {
    for (GoodsData& entry : goodsDatas) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

void Shop_Ctrl::Awake() { instance = this; }

void Shop_Ctrl::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Shop_Ctrl::Init() { RefreshGoodsData(); }

int Shop_Ctrl::GoodsPrice(int index) const {
    // Without this case index 0 would cost 0 + 50 = 50; index 3 gives 270 + 400 = 670.
    if (index <= 0) return 30;
    // Each term is made whole before the sum; 2^index is infinite past 127 and then saturates.
    const float i = static_cast<float>(index);
    const int square = WholePart(30.0f * std::pow(i, 2.0f));
    const int power = WholePart(50.0f * std::pow(2.0f, i));
    return SaturatingAdd(square, power);
}

int Shop_Ctrl::AllPrice() const {
    const User_Ctrl* user = User_Ctrl::instance;
    REQUIRE_OR_RETURN(user, 0);
    // G / 10 and G / 20 are real divisions: a level between two tens already costs more.
    const float allLevel = static_cast<float>(user->allLevel());
    // With game level 5 and allLevel 3, the base is taken at 3.5 and multiplied by 0.9 + 1 + 0.25
    // = 2.15.
    const float gameLevel = static_cast<float>(user->userData.gameLevel);
    const int base = Formula_Data::PayMoneyByUserLevel(gameLevel / 10.0f + allLevel);
    return WholePart((allLevel * 0.3f + 1.0f + gameLevel / 20.0f) * static_cast<float>(base));
}

void Shop_Ctrl::RefreshGoodsData() {
    const User_Ctrl* user = User_Ctrl::instance;
    for (std::size_t i = 0; i < goodsGroup.goodsDatas.size(); ++i) {
        GoodsData& goods = goodsGroup.goodsDatas[i];
        const int index = static_cast<int>(i);
        goods.level = index;
        goods.price = GoodsPrice(index);
        const int limit = user ? user->LevelExperienceLimit(index) : 0;
        int v = SaturatingAdd(WholePart(static_cast<float>(limit) * 0.01f), 10);
        // A limit of 14050 gives 140 + 10 = 150, then loses 5 x 2 and ends at 140; without a
        // profile the value is 10.
        if (v >= 100) v -= 5 * CeilWholePart(static_cast<float>(v) * 0.01f);
        goods.value = v;
    }
}
