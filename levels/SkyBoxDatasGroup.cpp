/*
 * Finds the sky and its blend for a height by adding up the entries' spans in order.
 */
#include "levels/SkyBoxDatasGroup.h"

engine::MaterialRef SkyBoxDatasGroup::GetSkyBox(float value) const {
    if (skyBoxDatas.empty()) return nullptr;
    float end = 0;
    for (const SkyBoxData& sky : skyBoxDatas) {
        end += sky.maxValue + sky.nextValue;
        if (value < end) return sky.skyBox;
    }
    return skyBoxDatas.back().skyBox;
}

float SkyBoxDatasGroup::GetBlend(float value) const {
    if (skyBoxDatas.empty()) return 0;
    float start = 0;
    for (const SkyBoxData& sky : skyBoxDatas) {
        const float end = start + sky.maxValue + sky.nextValue;
        if (start <= value && value < end) {
            if (sky.nextValue == 0) return 0;
            // With maxValue 10 and nextValue 4 in entry 0, height 13 gives 0.75 and height 5 gives
            // -1.25.
            return (value - (start + sky.maxValue)) / sky.nextValue;
        }
        start = end;
    }
    return 1;
}
