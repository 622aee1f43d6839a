#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Whether the components of one C++ type are a T, for each T asked about: worked out with dynamic_cast the
// first time and kept, since every component of one type gives the same answer. A search by type
// (GetComponent and its kin, the physics' callbacks) then passes over a component that is not a T with a table
// look-up instead of a cast that compares type names along the class tree. Like the world, it is used from one
// thread.
class TypeTests {
public:
    // `component` as a T, or nullptr.
    template <class T, class C>
    T* Cast(C& component) const {
        const std::size_t slot = SlotOf<T>();
        if (slot < answers.size() && answers[slot] == Answer::No) return nullptr;
        T* cast = dynamic_cast<T*>(&component);
        if (slot >= answers.size()) answers.resize(slot + 1, Answer::Unknown);
        answers[slot] = cast ? Answer::Yes : Answer::No;
        return cast;
    }

private:
    enum class Answer : unsigned char { Unknown, No, Yes };

    // Each type asked about gets the next slot, the first time it is asked about.
    static std::size_t NextSlot();
    template <class T>
    static std::size_t SlotOf() {
        static const std::size_t slot = NextSlot();
        return slot;
    }

    mutable std::vector<Answer> answers;  // by slot
};

}  // namespace engine
