#pragma once

// Small records that travel with the named tables: sound variants of a plate, int lists, the target values of a
// chained attack, string pairs, reusable sound players and the data of the on/off widgets.

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

#include <cassert>
#include <string>
#include <utility>
#include <vector>

// One sound variant: the clip name in the sound table, and how loud and how high it plays.
struct VoiceDataPack {
    std::string name;
    float volume = 1;
    float pitch = 1;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("volume", volume);
        v("pitch", pitch);
    }
};

// Candidate sounds, picked by index. An index outside 0..Count() - 1 is a programming error.
struct VoiceDataGroup {
    std::vector<VoiceDataPack> voiceDataPacks;

    int Count() const { return static_cast<int>(voiceDataPacks.size()); }
    const VoiceDataPack& operator[](int index) const {
        assert(index >= 0 && index < Count());
        return voiceDataPacks[static_cast<std::size_t>(index)];
    }

    template <class V>
    void Fields(V& v) {
        v("voiceDataPacks", voiceDataPacks);
    }
};

// A list of ints. An index outside 0..Count() - 1 is a programming error.
struct ListIntPack {
    std::vector<int> values;

    ListIntPack() = default;
    // Copies the array; later changes to either side do not reach the other.
    explicit ListIntPack(const std::vector<int>& array) : values(array) {}

    int Count() const { return static_cast<int>(values.size()); }
    int operator[](int index) const {
        assert(index >= 0 && index < Count());
        return values[static_cast<std::size_t>(index)];
    }

    template <class V>
    void Fields(V& v) {
        v("values", values);
    }
};

// One target of a chained attack: a label ("broken" for the last blow on a plate), the depth of the blow and
// the blow's integer states (animation variant first, then, where present, the plate's hit points).
struct StringFloatPack {
    std::string name;
    float value = 0;
    ListIntPack states;

    StringFloatPack() = default;
    StringFloatPack(std::string packName, float packValue, const std::vector<int>& packStates)
        : name(std::move(packName)), value(packValue), states(packStates) {}
};

struct StringStringPack {
    std::string name;
    std::string value;

    StringStringPack() = default;
    StringStringPack(std::string packName, std::string packValue)
        : name(std::move(packName)), value(std::move(packValue)) {}

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("value", value);
    }
};

// A set of reusable objects (the sound players of one channel) and whether the set accepts new work now.
struct BoolObjectList {
    bool OnOff = true;
    std::vector<engine::Node*> gameObjects;

    // The first object, in list order, that is not active itself, as its component of kind T; nullptr when every
    // object is active, the list is empty, or that object lacks the component.
    template <class T>
    T* GetUnacticeObject() const {
        for (engine::Node* object : gameObjects) {
            if (object && !object->activeSelf()) return object->GetComponent<T>();
        }
        return nullptr;
    }
};

// The look an on/off widget takes in one of its two states.
struct SwitchDataPack {
    engine::Color color;

    template <class V>
    void Fields(V& v) {
        v("color", color);
    }
};

struct SwitchImageDataPack : SwitchDataPack {
    engine::SpriteRef sprite;

    template <class V>
    void Fields(V& v) {
        SwitchDataPack::Fields(v);
        v("sprite", sprite);
    }
};

struct SwitchTextDataPack : SwitchDataPack {
    std::string text;

    template <class V>
    void Fields(V& v) {
        SwitchDataPack::Fields(v);
        v("text", text);
    }
};
