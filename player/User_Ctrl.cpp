/*
 * Keeps the player's profile in memory, loads it from the key-value store and writes it back after
 * changes. Init parses the stored text and settles how the run goes on: with the loaded record,
 * with a new one, or with a new one that is never written. Setters and balance changes end in
 * Save, which leaves a pending flag when a write fails, and Update uses that flag to try again.
 * Init has to come before the first Save, since Save replaces the stored text with whatever record
 * is in memory.
 */
#include "player/User_Ctrl.h"

#include "engine/core/Debug.h"
#include "engine/scene/World.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/WholePart.h"
#include "player/Formula_Data.h"
#include "player/ProfileJson.h"

#include <fmt/format.h>

#include <cstdint>

namespace {

// Existing profiles are found under this key; with another one they would look like a first start.
constexpr std::string_view kProfileKey = "userData";
// Where a stored profile that could not be read completely is kept before it is first replaced.
constexpr std::string_view kUnreadableKey = "userData.unreadable";

}  // namespace

void User_Ctrl::Awake() { instance = this; }

void User_Ctrl::Update() {
    // Frames are counted only while a save is pending. Save sets the count back to 0, so these
    // retries come kSaveRetryFrames updates after the last try.
    if (!savePending || ++framesSinceSaveTry < kSaveRetryFrames) return;
    Save();
}

void User_Ctrl::OnDestroy() {
    // Another User_Ctrl may have taken the pointer in its own Awake; it must stay registered then.
    if (instance == this) instance = nullptr;
}

engine::KeyValueStore* User_Ctrl::Store() const {
    engine::World* scene = world();
    return scene ? scene->GetService<engine::KeyValueStore>() : nullptr;
}

void User_Ctrl::NoteStore(const engine::KeyValueStore* store) {
    // A persistent store leaves the flag unset, so the warning can still come if the store is gone
    // at a later save.
    if (storeNoted || (store && store->IsPersistent())) return;
    storeNoted = true;
    if (!store)
        engine::Debug::LogWarning("No save store is set: the profile lives in memory and progress will not be saved");
    else engine::Debug::LogWarning("The save store is not persistent: progress will not be saved when the game closes");
}

void User_Ctrl::Init() {
    using engine::KeyValueStore;
    KeyValueStore* store = Store();
    NoteStore(store);
    const KeyValueStore::ReadResult stored = store ? store->Read(kProfileKey) : KeyValueStore::ReadResult{};
    const std::string& text = stored.value;

    ProfileJson::ReadResult read = ProfileJson::Read(text);
    unreadableText.reset();
    // A failed read is not the same as an empty one: a good profile may still be stored, so Save
    // writes nothing while this flag is set.
    profileUnread = stored.status == KeyValueStore::ReadStatus::Failed;
    if (profileUnread) {
        userData = UserData{};
        engine::Debug::LogError(
            "The profile \"{}\" could not be read from the save store; playing on a new profile, and nothing is "
            "saved in this run so that the stored profile stays as it is",
            kProfileKey);
    } else if (read.record) {
        userData = *read.record;
        if (!read.problems.empty()) {
            unreadableText = text;
            engine::Debug::LogWarning(
                "Profile \"{}\" loaded with {} damaged field(s), which keep safe values: {}. The original text is "
                "kept under \"{}\" at the next save",
                kProfileKey, read.problems.size(), fmt::join(read.problems, "; "), kUnreadableKey);
        }
    } else {
        // An empty text ends up here too, as Read gives no record for it. That is an ordinary
        // first start, so it brings no warning.
        userData = UserData{};
        isFirstPlay = true;
        if (!text.empty()) {
            unreadableText = text;
            engine::Debug::LogWarning(
                "Profile \"{}\" could not be read ({}, {} bytes); starting a new profile. The original text is kept "
                "under \"{}\" at the next save",
                kProfileKey, read.failure, text.size(), kUnreadableKey);
        }
    }
    userForce = Formula_Data::GetUnitLevelDamage(allLevel());
    engine::Debug::Log("Profile at start-up: {}", ProfileJson::Write(userData));
}

// Needs unreadableText to be set. The text is let go only once a copy is in the store, so after a
// failed write the next Save tries again.
bool User_Ctrl::KeepUnreadable(engine::KeyValueStore& store) {
    // An earlier run may have kept this very text already (it crashed before its first save).
    const std::optional<std::string> kept = store.GetString(kUnreadableKey);
    // With nothing kept yet the comparison is unequal as well, so the text is written; a different
    // text kept earlier is replaced.
    if (kept != unreadableText && !store.SetString(kUnreadableKey, *unreadableText)) return false;
    unreadableText.reset();
    return true;
}

void User_Ctrl::SaveFailed(std::string_view what) {
    // One line when saving starts to fail, not one per change while it keeps failing.
    if (!saveFailing)
        engine::Debug::LogError("{}; progress is not being saved for now, and the game keeps trying", what);
    saveFailing = true;
}

void User_Ctrl::Save() {
    engine::KeyValueStore* store = Store();
    NoteStore(store);
    if (!store || profileUnread) return;
    framesSinceSaveTry = 0;
    // Set before the writes, so that both early returns below leave the save for Update to repeat.
    savePending = true;
    // The damaged text goes aside first: while that fails, "userData" keeps it rather than a newer profile.
    if (unreadableText && !KeepUnreadable(*store)) {
        SaveFailed(fmt::format("The unreadable profile could not be copied to \"{}\"", kUnreadableKey));
        return;
    }
    if (!store->SetString(kProfileKey, ProfileJson::Write(userData))) {
        SaveFailed("The profile could not be saved");
        return;
    }
    savePending = false;
    if (saveFailing) engine::Debug::Log("The profile is being saved again");
    saveFailing = false;
}

// Tells whether progress outlives the game; a store that works only in memory counts as not
// saving.
bool User_Ctrl::IsSaving() const {
    const engine::KeyValueStore* store = Store();
    return store && store->IsPersistent() && !profileUnread && !saveFailing;
}

void User_Ctrl::haveVoice(bool value) {
    userData.haveVoice = value;
    Save();
}

void User_Ctrl::haveShake(bool value) {
    userData.haveShake = value;
    Save();
}

int User_Ctrl::allLevel() const {
    // The first operand makes the whole sum 64-bit, so three large levels saturate instead of
    // overflowing.
    return SaturateToInt(std::int64_t{userData.gloveLevel} + userData.userLevel + userData.helmetLevel);
}

// For level 2 this gives initExperience + 3 × experienceAdditive + the whole part of 4 ×
// experiencePowerAdditive, held to the int range.
int User_Ctrl::LevelExperienceLimit(int Level) const {
    const float square =
        static_cast<float>(Level) * static_cast<float>(Level) * static_cast<float>(experiencePowerAdditive);
    const std::int64_t limit =
        std::int64_t{initExperience} + std::int64_t{experienceAdditive} * (std::int64_t{Level} + 1) + WholePart(square);
    return SaturateToInt(limit);
}

bool User_Ctrl::JudgeUpLevel() const {
    const int limit = currentExperienceLimit();
    // A limit of 0 would be met without any experience, so it never counts as a level-up.
    return limit > 0 && userData.experience >= limit;
}

// Gains one level per call and keeps the surplus: 130 experience at a limit of 100 leaves 30. The
// limit is subtracted while the level is unchanged, so it is the one just tested. Nothing is saved
// here.
bool User_Ctrl::JudgeUpLevelAndUp() {
    if (!JudgeUpLevel()) return false;
    userData.experience -= currentExperienceLimit();
    userData.userLevel = SaturatingAdd(userData.userLevel, 1);
    return true;
}

void User_Ctrl::ChangeExp(int value) {
    userData.experience = value;
    Save();
}

bool User_Ctrl::AddMoney(int value, const VoidEvent& changeEvent, bool isPerformance, const std::string& type) {
    return AddAmount(userData.money, value, changeEvent, isPerformance, type, changedMoneyEvent, unchangedMoneyEvent);
}

bool User_Ctrl::AddDiamond(int value, const VoidEvent& changeEvent, bool isPerformance, const std::string& type) {
    return AddAmount(userData.diamond, value, changeEvent, isPerformance, type, changedDiamondEvent,
                     unchangedDiamondEvent);
}

bool User_Ctrl::AddAmount(int& amount, int value, const VoidEvent& changeEvent, bool isPerformance,
                          const std::string& type, const BoolEvent& changed, const StringsEvent& unchanged) {
    // In 64 bits, so that a large reward on a large balance cannot wrap into a refusal.
    const std::int64_t total = std::int64_t{amount} + value;
    // Spending is a negative value: 50 with -80 gives -30 and is refused, with the balance
    // untouched and no save.
    if (total < 0) {
        unchanged(type, {});
        return false;
    }
    // A gain past the cap still succeeds: 99,999,990 plus 20 stops at 99,999,999. The balance is
    // stored before the events are raised, so listeners can read the new one.
    amount = static_cast<int>(total > UserData::kMaxAmount ? UserData::kMaxAmount : total);
    changeEvent();
    changed(isPerformance);
    Save();
    return true;
}
