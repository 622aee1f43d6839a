#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace engine {
class Node;
}

// One row of the city scenes table, in build order: the diamond price of the next scene and the number of won
// levels over which that price is meant to be earned back, then how the city looks while this level is current.
// The city computes the prices itself when it is created; the other values are authored.
struct CityScenesData {
    int nextCityNeedValue = 0;
    int nextCityNeedSuccessCount = 0;
    // The diorama of this level (a template; the city shows pooled copies of it).
    engine::Node* scene = nullptr;
    // Written into the sky material's "_Blend" when the city is built at start-up.
    float _skyBoxBlend = 0;
    // Background of the city camera.
    engine::Color cameraColor = engine::Color::White();
    // Intensity of the main light.
    float lightIntensity = 1;
    // The city root stands at (0, height, 0).
    float height = 0;

    template <class V>
    void Fields(V& v) {
        v("scene", scene);
        v("_skyBoxBlend", _skyBoxBlend);
        v("cameraColor", cameraColor);
        v("lightIntensity", lightIntensity);
        v("nextCityNeedValue", nextCityNeedValue);
        v("nextCityNeedSuccessCount", nextCityNeedSuccessCount);
        v("height", height);
    }
};

// The game's economy: hit points, damage, prices and rewards as functions of the player's progress.
// Every result saturates at the int32 range, so a career long enough to push a value past it keeps the largest
// value instead of wrapping; every value that fits is unchanged.
class Formula_Data {
public:
    using CityLevelSource = int (*)();

    // Total hit points of the plates of level `level` (the profile's gameLevel).
    static int GetLevelHp(int level);
    // The fighter's base damage for `level` outfit levels in total.
    static int GetUnitLevelDamage(int level);
    // Price of an outfit upgrade; `level` may have a fraction (gameLevel / 10 + allLevel).
    static int PayMoneyByUserLevel(float level);
    // Money paid for winning the level with index `level`.
    static int GetMoneyByGameLevel(float level);

    // Diamonds paid per won level: the current city row's price divided by its success count (0 for a count of
    // 0). 0 while no city table is set or the table is empty.
    static int GetDiamondByGameLevel_1();
    // Diamond price of the next city scene: the current city row's price. 0 while no city table is set or the
    // table is empty.
    static int PayDiamondByCityLevel_1();

    // The city mode hands over its scenes table when it is created and nullptr when it goes away; the table stays
    // the caller's and must outlive the registration.
    static void SetCityTable(const std::vector<CityScenesData>* rows);
    // Where the current city level (the profile's cityLevel) is read; without a source the city is at level 0.
    static void SetCityLevelSource(CityLevelSource source);

private:
    // The current city row: cityLevel clamped into the table, or nullptr for no or an empty table.
    static const CityScenesData* CurrentCityRow();

    static inline const std::vector<CityScenesData>* cityTable = nullptr;
    static inline CityLevelSource cityLevelSource = nullptr;
};
