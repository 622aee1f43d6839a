/*
 * Builds position groups from plain vectors and reads them back by name, with a fallback, or by
 * index, without one.
 */
#include "foundation/NamedTables.h"

#include <cassert>

VectorGroup::VectorGroup(std::string groupName, const std::vector<engine::Vector3>& values)
    : name(std::move(groupName)) {
    vectorPacks.reserve(values.size());
    for (const engine::Vector3& vector : values) vectorPacks.emplace_back(std::string(), vector);
}

engine::Vector3 VectorGroup::operator[](std::string_view packName) const {
    // With packs a = (1, 0, 0) and later a = (2, 0, 0), the name a gives (2, 0, 0).
    const VectorPack* pack = named_tables::LastNamed(vectorPacks, &VectorPack::name, packName);
    // A stored zero vector and a missing name look the same to the caller.
    return pack ? pack->vector : engine::Vector3(0, 0, 0);
}

engine::Vector3 VectorGroup::operator[](int index) const {
    assert(index >= 0 && index < static_cast<int>(vectorPacks.size()));
    return vectorPacks[static_cast<std::size_t>(index)].vector;
}

std::vector<engine::Vector3> VectorGroup::vectors() const {
    std::vector<engine::Vector3> all;
    all.reserve(vectorPacks.size());
    for (const VectorPack& pack : vectorPacks) all.push_back(pack.vector);
    return all;
}
