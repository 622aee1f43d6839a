#pragma once

#include <limits>

// The player's stored profile: one record under the key "userData" of the key-value store.
// Fields are listed once, in stored order, by Fields(); the JSON writer and reader both walk that list, so the
// order of the text is the order below.
struct UserData {
    // Coins and diamonds never go outside 0..kMaxAmount.
    static constexpr int kMaxAmount = 99'999'999;
    // Levels and the other counters have no upper bound of their own.
    static constexpr int kMaxCount = std::numeric_limits<int>::max();

    int money = 50;
    int diamond = 0;
    // Experience towards the next player level.
    int experience = 0;
    // Player level, which is the level of the body.
    int userLevel = 0;
    int helmetLevel = 0;
    int gloveLevel = 0;
    // A shop list index that the shop reads; nothing in the game changes it.
    int unlockItemIndex = 0;
    // Levels won, which is the index of the next level in the level table.
    int gameLevel = 0;
    // City scenes built.
    int cityLevel = 0;
    bool haveVoice = true;
    bool haveShake = true;
    // The rating prompt has been shown once.
    bool alreadRate = false;
    // The player once left a city that the game had opened by itself without building in it.
    bool isDontBackToCity = false;

    bool operator==(const UserData&) const = default;

    // Calls v(name, intField, largestValue) for each whole-number field and v(name, boolField) for each switch,
    // in stored order. The smallest value of every whole-number field is 0.
    template <class V>
    constexpr void Fields(V& v) {
        FieldsOf(*this, v);
    }
    template <class V>
    constexpr void Fields(V& v) const {
        FieldsOf(*this, v);
    }

private:
    template <class Self, class V>
    static constexpr void FieldsOf(Self& self, V& v) {
        v("money", self.money, kMaxAmount);
        v("diamond", self.diamond, kMaxAmount);
        v("experience", self.experience, kMaxCount);
        v("userLevel", self.userLevel, kMaxCount);
        v("helmetLevel", self.helmetLevel, kMaxCount);
        v("gloveLevel", self.gloveLevel, kMaxCount);
        v("unlockItemIndex", self.unlockItemIndex, kMaxCount);
        v("gameLevel", self.gameLevel, kMaxCount);
        v("cityLevel", self.cityLevel, kMaxCount);
        v("haveVoice", self.haveVoice);
        v("haveShake", self.haveShake);
        v("alreadRate", self.alreadRate);
        v("isDontBackToCity", self.isDontBackToCity);
    }
};
