#pragma once

// The editor-filled lookup tables through which the game reaches its scene objects, pictures, sounds, curves,
// colours and fixed positions by name. A Team holds named Groups, a Group holds named Packs, a Pack pairs a name
// with one value. Names match exactly (case-sensitive, whole string).
//
// Lookups return nullptr ("none") for a missing group or pack and never report anything: a missing name is a
// fault of the scene data. Every table takes the first match, except VectorGroup, which takes the last match so
// that positions appended at run time override authored ones. A missing colour is white, a missing vector zero.
// Pointers returned by a lookup stay valid while the table is not resized.

#include "engine/anim/AnimationCurve.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"
#include "foundation/NameLookup.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---- Scene objects ----

struct ObjectPack {
    std::string Name;
    engine::Node* gameObject = nullptr;  // may be absent

    ObjectPack() = default;
    ObjectPack(std::string name, engine::Node* object) : Name(std::move(name)), gameObject(object) {}

    template <class V>
    void Fields(V& v) {
        v("Name", Name);
        v("gameObject", gameObject);
    }
};

struct ObjectGroup {
    std::string Name;
    std::vector<ObjectPack> objectPacks;

    const ObjectPack* GetObjectPack(std::string_view name) const {
        return named_tables::FirstNamed(objectPacks, &ObjectPack::Name, name);
    }
    // The pack object's component of kind T; nullptr when the pack, its object or the component is missing.
    template <class T>
    T* Get(std::string_view name) const {
        const ObjectPack* pack = GetObjectPack(name);
        return pack && pack->gameObject ? pack->gameObject->GetComponent<T>() : nullptr;
    }

    template <class V>
    void Fields(V& v) {
        v("Name", Name);
        v("objectPacks", objectPacks);
    }
};

struct ObjectTeam {
    std::vector<ObjectGroup> objectGroups;

    const ObjectGroup* GetObjectGroup(std::string_view ClassName) const {
        return named_tables::FirstNamed(objectGroups, &ObjectGroup::Name, ClassName);
    }
    const ObjectPack* GetObjectPack(std::string_view ClassName, std::string_view Name) const {
        const ObjectGroup* group = GetObjectGroup(ClassName);
        return group ? group->GetObjectPack(Name) : nullptr;
    }
    // The pack's object; nullptr when the group or the pack is missing or the pack holds no object.
    engine::Node* Get(std::string_view ClassName, std::string_view Name) const {
        const ObjectPack* pack = GetObjectPack(ClassName, Name);
        return pack ? pack->gameObject : nullptr;
    }
    // The pack object's component of kind T; nullptr as above or when the object lacks the component.
    template <class T>
    T* Get(std::string_view ClassName, std::string_view Name) const {
        engine::Node* object = Get(ClassName, Name);
        return object ? object->GetComponent<T>() : nullptr;
    }

    template <class V>
    void Fields(V& v) {
        v("objectGroups", objectGroups);
    }
};

// ---- Interface pictures ----

struct SpritePack {
    std::string Name;
    engine::SpriteRef sprite;

    template <class V>
    void Fields(V& v) {
        v("Name", Name);
        v("sprite", sprite);
    }
};

struct SpriteGroup {
    std::string Name;
    std::vector<SpritePack> spritePacks;

    const SpritePack* GetSpritePack(std::string_view name) const {
        return named_tables::FirstNamed(spritePacks, &SpritePack::Name, name);
    }

    template <class V>
    void Fields(V& v) {
        v("Name", Name);
        v("spritePacks", spritePacks);
    }
};

struct SpriteTeam {
    std::vector<SpriteGroup> spriteGroups;

    const SpriteGroup* GetSpriteGroup(std::string_view ClassName) const {
        return named_tables::FirstNamed(spriteGroups, &SpriteGroup::Name, ClassName);
    }
    const SpritePack* GetObjectPack(std::string_view ClassName, std::string_view Name) const {
        const SpriteGroup* group = GetSpriteGroup(ClassName);
        return group ? group->GetSpritePack(Name) : nullptr;
    }
    engine::SpriteRef Get(std::string_view ClassName, std::string_view Name) const {
        const SpritePack* pack = GetObjectPack(ClassName, Name);
        return pack ? pack->sprite : nullptr;
    }

    template <class V>
    void Fields(V& v) {
        v("spriteGroups", spriteGroups);
    }
};

// ---- Sounds ----

struct VoicePack {
    std::string Name;
    engine::AudioClipRef voice;

    template <class V>
    void Fields(V& v) {
        v("Name", Name);
        v("voice", voice);
    }
};

struct VoiceGroup {
    std::string Name;
    std::vector<VoicePack> voicePacks;

    const VoicePack* GetVoicePack(std::string_view name) const {
        return named_tables::FirstNamed(voicePacks, &VoicePack::Name, name);
    }
    // nullptr also when the pack holds no clip.
    engine::AudioClipRef Get(std::string_view name) const {
        const VoicePack* pack = GetVoicePack(name);
        return pack ? pack->voice : nullptr;
    }

    template <class V>
    void Fields(V& v) {
        v("Name", Name);
        v("voicePacks", voicePacks);
    }
};

// The sound table holds its groups in a list named `voicePacks`, as the scene data does.
struct VoiceTeam {
    std::string Name;
    std::vector<VoiceGroup> voicePacks;

    const VoiceGroup* GetObjectGroup(std::string_view ClassName) const {
        return named_tables::FirstNamed(voicePacks, &VoiceGroup::Name, ClassName);
    }
    const VoicePack* GetObjectPack(std::string_view ClassName, std::string_view PackName) const {
        const VoiceGroup* group = GetObjectGroup(ClassName);
        return group ? group->GetVoicePack(PackName) : nullptr;
    }
    // nullptr also when the pack holds no clip.
    engine::AudioClipRef Get(std::string_view ClassName, std::string_view PackName) const {
        const VoicePack* pack = GetObjectPack(ClassName, PackName);
        return pack ? pack->voice : nullptr;
    }

    template <class V>
    void Fields(V& v) {
        v("Name", Name);
        v("voicePacks", voicePacks);
    }
};

// ---- Easing curves ----

struct CurvePack {
    std::string Name;
    engine::AnimationCurve curve;

    template <class V>
    void Fields(V& v) {
        v("Name", Name);
        v("curve", curve);
    }
};

struct CurveGroup {
    std::vector<CurvePack> curvePacks;

    const CurvePack* GetCurvePack(std::string_view Name) const {
        return named_tables::FirstNamed(curvePacks, &CurvePack::Name, Name);
    }
    const engine::AnimationCurve* Get(std::string_view Name) const {
        const CurvePack* pack = GetCurvePack(Name);
        return pack ? &pack->curve : nullptr;
    }

    template <class V>
    void Fields(V& v) {
        v("curvePacks", curvePacks);
    }
};

// ---- Colours (plain values, copied) ----

struct ColorPack {
    std::string name;
    engine::Color color;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("color", color);
    }
};

struct ColorGroup {
    std::vector<ColorPack> colorPacks;

    // White for a name the group does not hold.
    engine::Color Get(std::string_view name) const {
        const ColorPack* pack = named_tables::FirstNamed(colorPacks, &ColorPack::name, name);
        return pack ? pack->color : engine::Color::White();
    }

    template <class V>
    void Fields(V& v) {
        v("colorPacks", colorPacks);
    }
};

// ---- Fixed positions: camera stands, button rest positions, the city's position cache ----

struct VectorPack {
    std::string name;
    engine::Vector3 vector{0, 0, 0};

    VectorPack() = default;
    VectorPack(std::string packName, const engine::Vector3& value) : name(std::move(packName)), vector(value) {}

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("vector", vector);
    }
};

struct VectorGroup {
    std::string name;
    std::vector<VectorPack> vectorPacks;

    VectorGroup() = default;
    // One pack per vector, in order, each with an empty name.
    VectorGroup(std::string groupName, const std::vector<engine::Vector3>& values);

    // The LAST pack of that name, so that packs appended at run time win; the zero vector when there is none.
    engine::Vector3 operator[](std::string_view packName) const;
    // Requires 0 <= index < number of packs.
    engine::Vector3 operator[](int index) const;
    // A new list of every pack's vector, in order.
    std::vector<engine::Vector3> vectors() const;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("vectorPacks", vectorPacks);
    }
};

struct VectorTeam {
    std::vector<VectorGroup> vectorGroups;

    // The first group of that name, or nullptr.
    const VectorGroup* GetVectorGroup(std::string_view name) const {
        return named_tables::FirstNamed(vectorGroups, &VectorGroup::name, name);
    }
    // Always appends a new group, also when one of that name exists (the lookup keeps finding the first). Earlier
    // group pointers may be invalidated.
    VectorGroup& Add(std::string name, const std::vector<engine::Vector3>& values) {
        return vectorGroups.emplace_back(std::move(name), values);
    }

    template <class V>
    void Fields(V& v) {
        v("vectorGroups", vectorGroups);
    }
};

// ---- The bundle a manager holds ----

struct Sundries {
    ObjectTeam objectTeam;
    SpriteTeam spriteTeam;
    VoiceTeam voiceTeam;
    ColorGroup colorGroup;

    template <class V>
    void Fields(V& v) {
        v("objectTeam", objectTeam);
        v("spriteTeam", spriteTeam);
        v("voiceTeam", voiceTeam);
        v("colorGroup", colorGroup);
    }
};
