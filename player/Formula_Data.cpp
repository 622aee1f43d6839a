#include "player/Formula_Data.h"

#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"

#include <algorithm>
#include <cstdint>

namespace {

// a × (x² truncated): the economy's one curve, a parabola through the origin.
float Q(float x, float a) { return Public_Ctrl::QuadraticFunction(x, a, 0.0f, 0.0f); }

}  // namespace

int Formula_Data::GetLevelHp(int level) {
    const float scaled = Q(static_cast<float>(level), 0.25f) * 30.0f;
    return SaturatingAdd(CeilWholePart(scaled), 100);
}

int Formula_Data::GetUnitLevelDamage(int level) {
    // Past 30 outfit levels the damage is multiplied again, in steps of 20 levels from 40 on.
    int multiplier = 1;
    if (level > 30) {
        const float scaled = static_cast<float>(level) * 1.5f;
        multiplier = WholePart(scaled / 30.0f);
    }
    // Even at the largest level (multiplier about 1.1e8, base about 7.7e10) the product fits in 64 bits.
    const std::int64_t base = std::int64_t{CeilWholePart(Q(static_cast<float>(level), 0.7f))} * 36 + 40;
    return SaturateToInt(multiplier * base);
}

int Formula_Data::PayMoneyByUserLevel(float level) {
    const float next = level + 1.0f;
    return SaturateToInt(std::int64_t{CeilWholePart(Q(next, 0.6f))} * 60 + 20);
}

int Formula_Data::GetMoneyByGameLevel(float level) {
    const float next = level + 1.0f;
    return SaturateToInt(std::int64_t{CeilWholePart(Q(next, 0.2f))} * 15 + 90);
}

int Formula_Data::GetDiamondByGameLevel_1() {
    const CityScenesData* row = CurrentCityRow();
    if (row == nullptr || row->nextCityNeedSuccessCount == 0) return 0;
    // In 64 bits, so that even a price of INT32_MIN over -1 levels stays defined.
    return SaturateToInt(std::int64_t{row->nextCityNeedValue} / row->nextCityNeedSuccessCount);
}

int Formula_Data::PayDiamondByCityLevel_1() {
    const CityScenesData* row = CurrentCityRow();
    return row == nullptr ? 0 : row->nextCityNeedValue;
}

void Formula_Data::SetCityTable(const std::vector<CityScenesData>* rows) { cityTable = rows; }

void Formula_Data::SetCityLevelSource(CityLevelSource source) { cityLevelSource = source; }

const CityScenesData* Formula_Data::CurrentCityRow() {
    if (cityTable == nullptr || cityTable->empty()) return nullptr;
    // Past the last scene the last row keeps answering.
    const int last = static_cast<int>(std::min<std::size_t>(cityTable->size() - 1, INT32_MAX));
    const int level = cityLevelSource != nullptr ? cityLevelSource() : 0;
    return &(*cityTable)[static_cast<std::size_t>(std::clamp(level, 0, last))];
}
