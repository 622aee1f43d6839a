#pragma once

#include "engine/scene/Component.h"
#include "foundation/Events.h"
#include "player/UserData.h"

#include <optional>
#include <string>

namespace engine {
class KeyValueStore;
}

// Owns the player's profile: loads it once at start-up, stores it after every change made through here, and holds
// the experience curve, the fighter's base damage and the money and diamond notifications.
//
// The store is the world's KeyValueStore service. Without one the profile lives in memory for the run; with a
// store that is not persistent, saves reach it but die with the process. Both are logged once, and IsSaving()
// tells the interface that progress is not being kept.
//
// A save that the store refuses (another program holds the file, the disk is full) never holds up the game: the
// store does not wait, and the newest profile is tried again every few frames until it lands.
//
// When the store cannot read the profile at start-up (a locked or failing save file), the run plays on a new
// profile and stores nothing at all, even once the store works again: the stored profile stays exactly as it
// was for the next start. Taking it up later in the run would change the player's money and levels under them,
// so the progress of this one run is what is given up. One error says so; IsSaving() is false for the run.
class User_Ctrl : public engine::Component {
public:
    // Set when the component wakes, cleared when it is destroyed.
    static inline User_Ctrl* instance = nullptr;
    // True when this run started without a profile: nothing was stored, or the stored text was not a record
    // at all. A record with damaged fields is the player's profile and does not count, nor does a profile the
    // store could not read, which may well exist. Never cleared in a run.
    static inline bool isFirstPlay = false;
    // Levels won since the program started; raised by the level analytics, never saved.
    static inline int continuePlayCount = 0;

    // Defaults until Init replaces it with the stored record.
    UserData userData;
    // The fighter's base damage for allLevel; set by Init and again by the outfit upgrades.
    int userForce = 0;
    // Experience curve, set in the editor.
    int initExperience = 50;
    int experienceAdditive = 50;
    int experiencePowerAdditive = 50;
    // Experience shown during a level, including what was earned and not yet banked.
    int viceExperience = 0;

    // Single handlers the interface sets; each may be absent.
    BoolEvent changedMoneyEvent;
    StringsEvent unchangedMoneyEvent;
    BoolEvent changedDiamondEvent;
    StringsEvent unchangedDiamondEvent;

    template <class V>
    void Fields(V& v) {
        v("initExperience", initExperience);
        v("experienceAdditive", experienceAdditive);
        v("experiencePowerAdditive", experiencePowerAdditive);
    }

    void Awake() override;
    // Tries a failed save again every few frames, so the newest profile lands as soon as the store takes it.
    void Update() override;
    void OnDestroy() override;

    // Loads the stored profile (defaults when there is none, it is not a record or it could not be read) and
    // computes userForce. Stores nothing: a damaged text stays in place until the first Save, which first
    // copies it aside.
    void Init();
    // Stores the profile under "userData", unless Init could not read the stored one. A failure is logged and
    // leaves the previous text in place.
    void Save();
    // True while saves reach a persistent store and the last one succeeded.
    bool IsSaving() const;
    // The newest profile has not reached the store yet: the last save failed (a locked or failing file) and is
    // tried again on later frames. The game asks this at exit, where it waits a bounded time for the store.
    bool SavePending() const { return savePending; }

    // Frames between tries of a failed save.
    static constexpr int kSaveRetryFrames = 15;

    // The sound and vibration switches; setting one stores the profile.
    bool haveVoice() const { return userData.haveVoice; }
    void haveVoice(bool value);
    bool haveShake() const { return userData.haveShake; }
    void haveShake(bool value);

    // gloveLevel + userLevel + helmetLevel, saturated at the int range.
    int allLevel() const;
    int currentExperienceLimit() const { return LevelExperienceLimit(userData.userLevel); }
    // Experience needed to pass `Level`, saturated at the int range; 0 or less only for zero or negative tuning.
    int LevelExperienceLimit(int Level) const;
    // Whether the experience suffices for a level-up; never with a limit of 0 or less, which nothing can pass.
    bool JudgeUpLevel() const;
    // Levels up once when the experience suffices: subtracts the limit, raises userLevel by one. Does not save.
    // Each success lowers the experience by at least 1, so repeating it until it returns false always ends.
    bool JudgeUpLevelAndUp();
    // Sets the experience and saves.
    void ChangeExp(int value);

    // Add a signed amount. A change that would go below 0 is refused whole: unchanged event with `type` and an
    // empty list, false, nothing stored. Otherwise the amount is clamped to 0..99,999,999, `changeEvent` runs,
    // the changed event gets `isPerformance` (true: the caller rolls the display itself), the profile is saved,
    // and the result is true.
    bool AddMoney(int value, const VoidEvent& changeEvent, bool isPerformance, const std::string& type);
    bool AddDiamond(int value, const VoidEvent& changeEvent, bool isPerformance, const std::string& type);

private:
    bool AddAmount(int& amount, int value, const VoidEvent& changeEvent, bool isPerformance, const std::string& type,
                   const BoolEvent& changed, const StringsEvent& unchanged);
    engine::KeyValueStore* Store() const;
    // Logs once per component when progress cannot outlive the run.
    void NoteStore(const engine::KeyValueStore* store);
    // Copies the damaged text read by Init aside, unless that copy is there already. False when it failed.
    bool KeepUnreadable(engine::KeyValueStore& store);
    void SaveFailed(std::string_view what);

    // The stored text that Init could not read completely, until a Save has copied it aside.
    std::optional<std::string> unreadableText;
    // Init's read of the profile failed: nothing is stored for the rest of the run.
    bool profileUnread = false;
    bool storeNoted = false;
    bool saveFailing = false;
    bool savePending = false;
    int framesSinceSaveTry = 0;
};
