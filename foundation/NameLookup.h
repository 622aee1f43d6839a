#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace named_tables {

// The first item whose `field` equals `name` exactly, or nullptr.
template <class Item>
const Item* FirstNamed(const std::vector<Item>& items, std::string Item::*field, std::string_view name) {
    for (const Item& item : items) {
        if (item.*field == name) return &item;
    }
    return nullptr;
}

template <class Item>
Item* FirstNamed(std::vector<Item>& items, std::string Item::*field, std::string_view name) {
    return const_cast<Item*>(FirstNamed(std::as_const(items), field, name));
}

// The last item whose `field` equals `name` exactly, or nullptr.
template <class Item>
const Item* LastNamed(const std::vector<Item>& items, std::string Item::*field, std::string_view name) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if ((*it).*field == name) return &*it;
    }
    return nullptr;
}

}  // namespace named_tables
