#pragma once

#include "engine/scene/Component.h"
#include "levels/LevelData.h"
#include "levels/ModeGroup.h"

#include <string>
#include <string_view>
#include <vector>

struct SceneData;
struct SceneDataGroup;

// Owns the level table and picks the level the player plays next. One per scene; reached through `instance`,
// which is set when the component wakes and cleared when it is destroyed.
//
// The table is read once, when the component wakes, from the text resource "LevelData/data_0" (from line 0, no
// header) and never changes afterwards. Each line is one level, index = level number from 0:
//   cell 0 mode name, cell 1 stage (decimal), cell 2 scene name, taken as they are even when empty;
//   then name and count of each round (cells 3, 4, then 5, 6, ...).
// Reading a row stops at the first empty cell from cell 3 on; an empty count cell stops it after its round was
// made, with count 0. A cell past the end of the row reads as empty, and a row that ends on a name cell keeps
// that round with count 0. An empty or unparsable stage or count is 0 (NaN, infinities and out-of-range numbers
// are unparsable). Every line yields a level, even one with no rounds, so the saved gameLevel always points at
// the same line. Problems of a row are logged in one line naming the row; nothing is reported to the player.
//
// Past the last row the player plays a random one of the last 50 rows, drawn afresh at every return to the
// menu: randomLeveIndex is drawn from max(0, count - 50) to count - 1, so a table of fewer than 50 rows draws
// among all of them. With an empty table there is no row to play: the lookups give nullptr and the fault is
// logged once.
//
// Draws come from the world's generator, which the game host seeds so that a simulation replays exactly.
class LevelDataConfig : public engine::Component {
public:
    static inline LevelDataConfig* instance = nullptr;

    static constexpr std::string_view kTablePath = "LevelData/data_0";
    // How many rows at the end of the table are replayed once the player has passed it.
    static constexpr int kReplayedRows = 50;

    // Editor-filled: the mode components by the names that the table uses.
    ModeGroup modeGroup;
    // The level table in file order.
    std::vector<LevelData> levelDatas;
    // The row chosen for play once the player has passed the last row.
    int randomLeveIndex = 0;

    void Awake() override;
    void OnDestroy() override;

    // Builds the levels from the rows of the table, logging one line for each row with problems.
    static std::vector<LevelData> ReadLevelTable(const std::vector<std::vector<std::string>>& rows);

    // The profile's gameLevel is at or beyond the number of rows (always, for an empty table).
    bool isOutOfLevelRange() const;
    // The row at gameLevel; nullptr when gameLevel lies outside the table.
    const LevelData* currenLevel() const;
    // The mode of currenLevel (see ModeOfRow); nullptr when there is no such row.
    engine::Component* currentMode() const;

    // Draws randomLeveIndex among the last rows (see above). Logs once and leaves it unchanged for an empty table.
    void RandomLevelIndex();
    // The row at randomLeveIndex; nullptr for an empty table.
    const LevelData* randomLevel() const;
    // The mode of randomLevel; nullptr when there is no such row.
    engine::Component* randomMode() const;

    // The row at `index`, or nullptr outside the table.
    const LevelData* GetLevel(int index) const;
    // The mode that modeGroup holds under the row's mode name. A name the mode table does not hold is logged once
    // for the row, and the first pack that has a mode plays the level instead. nullptr when there is no such row
    // or no pack has a mode.
    engine::Component* ModeOfRow(int index) const;
    // The scene record of the row's scene name in `scenes` (last match). A name that `scenes` does not hold is
    // logged once for the row, and "outDoor" (else the first record) is used instead. nullptr when there is no such
    // row or `scenes` is empty.
    const SceneData* SceneOfRow(int index, const SceneDataGroup& scenes) const;

    // Hit points of a level for the timed platform modes, in single precision as the formula is written, every
    // whole part saturated to the int range.
    static int UserLevelScore(int level);
    static int GetLevelHp(int gameLevel, int userlevel);

    template <class V>
    void Fields(V& v) {
        v("modeGroup", modeGroup);
    }

private:
    int GameLevel() const;
    // True the first time row `index` is reported in `reported`.
    static bool FirstReport(std::vector<bool>& reported, int index);

    mutable std::vector<bool> modeReported;
    mutable std::vector<bool> sceneReported;
    mutable bool emptyReported = false;
};
