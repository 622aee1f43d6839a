/*
 * Turns the rows of the level table into levels and finds the level, mode and scene that belong to
 * a row number. Awake fills levelDatas, and the lookups go through GetLevel, which checks the
 * index. The current row comes from the player's profile, the random one from the latest
 * RandomLevelIndex call. Bad cells become defaults and unknown names get a fallback, so a faulty
 * row can still be played; the log tells of it once. The hit point formulas at the end stand apart
 * and use no table.
 */
#include "levels/LevelDataConfig.h"

#include "engine/core/Debug.h"
#include "engine/scene/World.h"
#include "foundation/CSVReader.h"
#include "foundation/WholePart.h"
#include "levels/SceneData.h"
#include "player/User_Ctrl.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kMenuScene = "outDoor";

// Rows count from 1 and levels from 0: index 4 reads "level table row 5 (gameLevel 4)".
std::string RowName(int index) { return fmt::format("level table row {} (gameLevel {})", index + 1, index); }

// A cell as a log line shows it: quoted, control characters written out (a carriage return as \r), and cut short
// so that a runaway cell cannot flood the log.
std::string Quote(std::string_view cell) {
    // Counts bytes of the cell, not of the output: 40 control characters written as \x01 take up
    // 160.
    constexpr std::size_t kShown = 40;
    std::string shown = "\"";
    for (char c : cell.substr(0, kShown)) {
        // The casts below matter where char is signed: bytes from 0x80 on, as in UTF-8 text, would
        // be negative and pass for control characters.
        if (c == '\r') shown += "\\r";
        else if (c == '\t') shown += "\\t";
        else if (static_cast<unsigned char>(c) < 0x20) shown += fmt::format("\\x{:02X}", static_cast<unsigned char>(c));
        else shown += c;
    }
    shown += "\"";
    if (cell.size() > kShown) shown += fmt::format("... ({} bytes)", cell.size());
    return shown;
}

bool IsBlank(std::string_view cell) {
    // The range from \t to \r takes in line feed, vertical tab and form feed. An empty cell is
    // blank too.
    return std::all_of(cell.begin(), cell.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// Keeps the first problem of a row and how many followed, so a broken row costs one log line however long it is.
class RowProblems {
public:
    template <class... Args>
    void Add(fmt::format_string<Args...> format, Args&&... args) {
        // Only the first problem is formatted; later ones just raise the count.
        if (count++ == 0) first = fmt::format(format, std::forward<Args>(args)...);
    }

    void Report(int index) const {
        if (count == 0) return;
        if (count == 1) engine::Debug::LogWarning("{}: {}", RowName(index), first);
        else engine::Debug::LogWarning("{}: {} (and {} more in this row)", RowName(index), first, count - 1);
    }

private:
    std::string first;
    int count = 0;
};

LevelData ReadRow(const std::vector<std::string>& row, RowProblems& problems) {
    static const std::string kEmpty;
    // Returns a reference, so the stand-by for an absent cell has to be a static string that
    // outlives the call.
    const auto cell = [&row](std::size_t i) -> const std::string& { return i < row.size() ? row[i] : kEmpty; };

    LevelData level;
    if (row.size() < 3) problems.Add("it has only {} of the 3 level cells; the missing ones read as empty", row.size());
    level.modeName = cell(0);
    // The mark is only reported; it stays part of modeName.
    if (level.modeName.starts_with(kByteOrderMark)) {
        problems.Add("the mode name starts with a byte-order mark; save the table without one");
    }
    const std::string& stage = cell(1);
    // An empty stage is no problem and silently stays 0.
    if (!stage.empty()) {
        if (std::optional<float> parsed = ParseFloatCell(stage)) level.levelStage = *parsed;
        else problems.Add("stage {} is not a number in range; it reads as 0", Quote(stage));
    }
    level.sceneName = cell(2);

    // Rounds: a name cell then a count cell, until the first empty cell.
    std::size_t end = row.size();
    // With cells 3 to 6 holding "a", "2", "" and "x", the first step makes round "a" with 2
    // plates, the next stops at cell 5 and sets end to 6, and cell 6 is then reported as ignored.
    for (std::size_t i = 3; i < row.size(); i += 2) {
        if (row[i].empty()) {
            end = i + 1;
            break;
        }
        // Added before its count is looked at, which is why a round without a usable count still
        // exists with 0 plates. It also makes roundCount() in the messages number this round from
        // 1.
        RoundData& round = level.roundPacks.emplace_back();
        round.name = row[i];
        if (i + 1 >= row.size()) {
            problems.Add("round {} ({}) has no count cell; it gets 0 plates", level.roundCount(), Quote(round.name));
            break;
        }
        const std::string& count = row[i + 1];
        if (count.empty()) {
            end = i + 2;
            break;
        }
        if (std::optional<int> parsed = ParseIntCell(count)) round.count = *parsed;
        else
            problems.Add("count {} of round {} is not a whole number in range; it reads as 0", Quote(count),
                         level.roundCount());
    }
    // Cells after the one that ended the row are never read: rounds written there are lost.
    const auto ignored = std::find_if(row.begin() + static_cast<std::ptrdiff_t>(std::min(end, row.size())), row.end(),
                                      [](const std::string& c) { return !IsBlank(c); });
    // Blank cells after the end are passed over, so a row padded with empty cells logs nothing.
    if (ignored != row.end()) {
        problems.Add("an empty cell ends the row before cell {} ({}); the cells after it are ignored",
                     ignored - row.begin(), Quote(*ignored));
    }
    return level;
}

}  // namespace

void LevelDataConfig::Awake() {
    instance = this;
    levelDatas = ReadLevelTable(CSVReader::LoadCSVData(kTablePath, 0));
}

void LevelDataConfig::OnDestroy() {
    // Leaves instance alone if another component has taken it over since.
    if (instance == this) instance = nullptr;
}

std::vector<LevelData> LevelDataConfig::ReadLevelTable(const std::vector<std::vector<std::string>>& rows) {
    std::vector<LevelData> levels;
    levels.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        RowProblems problems;
        // One level is added per row, however broken, because the index in levelDatas is the level
        // number.
        levels.push_back(ReadRow(rows[r], problems));
        problems.Report(static_cast<int>(r));
    }
    return levels;
}

// Without a User_Ctrl the player counts as being at level 0.
int LevelDataConfig::GameLevel() const { return User_Ctrl::instance ? User_Ctrl::instance->userData.gameLevel : 0; }

// The list grows on demand: index 4 on an empty list makes 5 entries. The index must not be
// negative, since the cast would turn it into a huge size; callers make sure of that by calling
// GetLevel first.
bool LevelDataConfig::FirstReport(std::vector<bool>& reported, int index) {
    const auto at = static_cast<std::size_t>(index);
    if (reported.size() <= at) reported.resize(at + 1, false);
    if (reported[at]) return false;
    reported[at] = true;
    return true;
}

bool LevelDataConfig::isOutOfLevelRange() const { return GameLevel() >= static_cast<int>(levelDatas.size()); }

const LevelData* LevelDataConfig::GetLevel(int index) const {
    if (index < 0 || index >= static_cast<int>(levelDatas.size())) return nullptr;
    // Points into levelDatas, so the result holds only as long as that vector is not refilled or
    // resized.
    return &levelDatas[static_cast<std::size_t>(index)];
}

const LevelData* LevelDataConfig::currenLevel() const { return GetLevel(GameLevel()); }

engine::Component* LevelDataConfig::currentMode() const { return ModeOfRow(GameLevel()); }

void LevelDataConfig::RandomLevelIndex() {
    const int count = static_cast<int>(levelDatas.size());
    if (count == 0) {
        if (!emptyReported) {
            engine::Debug::LogError("the level table \"{}\" has no rows: there is no level to play", kTablePath);
            emptyReported = true;
        }
        // Leaves before the draw, so an empty table does not advance the shared generator.
        return;
    }
    // The upper end of Range is excluded, so this draws up to count - 1.
    randomLeveIndex = world()->random().Range(std::max(0, count - kReplayedRows), count);
}

const LevelData* LevelDataConfig::randomLevel() const { return GetLevel(randomLeveIndex); }

engine::Component* LevelDataConfig::randomMode() const { return ModeOfRow(randomLeveIndex); }

engine::Component* LevelDataConfig::ModeOfRow(int index) const {
    const LevelData* level = GetLevel(index);
    if (!level) return nullptr;
    if (engine::Component* mode = modeGroup.Get(level->modeName)) return mode;

    // Skips packs whose mode is null, so the fallback is one that can play.
    const auto played = std::find_if(modeGroup.modePacks.begin(), modeGroup.modePacks.end(),
                                     [](const ModePack& pack) { return pack.mode != nullptr; });
    // Only the message is limited to the first time; the fallback itself is returned on each call.
    if (FirstReport(modeReported, index)) {
        if (played == modeGroup.modePacks.end()) {
            engine::Debug::LogError("{}: mode {} is not in the mode table, which holds no mode at all", RowName(index),
                                    Quote(level->modeName));
        } else {
            engine::Debug::LogError("{}: mode {} is not in the mode table; \"{}\" plays the level instead",
                                    RowName(index), Quote(level->modeName), played->name);
        }
    }
    return played == modeGroup.modePacks.end() ? nullptr : played->mode;
}

const SceneData* LevelDataConfig::SceneOfRow(int index, const SceneDataGroup& scenes) const {
    const LevelData* level = GetLevel(index);
    if (!level) return nullptr;
    if (const SceneData* scene = scenes.Get(level->sceneName)) return scene;

    const SceneData* fallback = scenes.Get(kMenuScene);
    if (!fallback && !scenes.sceneDatas.empty()) fallback = &scenes.sceneDatas.front();
    // Kept in a list apart from the modes, so a row with both a bad mode and a bad scene gets both
    // messages.
    if (FirstReport(sceneReported, index)) {
        if (fallback) {
            engine::Debug::LogError("{}: scene {} is not among the scene records; \"{}\" is used instead",
                                    RowName(index), Quote(level->sceneName), fallback->name);
        } else {
            engine::Debug::LogError("{}: scene {} is not among the scene records, which are empty", RowName(index),
                                    Quote(level->sceneName));
        }
    }
    return fallback;
}

// Level 7 gives x = 2.24, 5.0176, 250.88, 501.76 and 551.76, so base is 551; the divisor is 0.7 +
// 1 + 3 = 4.7 and the score 117. Levels below 1 keep 50 / 3, which gives 16.
int LevelDataConfig::UserLevelScore(int level) {
    int base = 50;
    float divisor = 3;
    if (level >= 1) {
        // One statement per step: each result is rounded to single precision before the next, as written.
        const auto l = static_cast<float>(level);
        float x = 0.32f * l;
        x = x * x;
        x = x * 50.0f;
        x = x + x;
        x = x + 50.0f;
        base = WholePart(x);
        // Integer division, so the divisor rises by 1 at each fifth level, while its tenths stop
        // growing at level 40.
        const int wholeFifths = level / 5;
        divisor = std::clamp(0.1f * l, 0.0f, 4.0f) + static_cast<float>(wholeFifths) + 3.0f;
    }
    return WholePart(static_cast<float>(base) / divisor);
}

int LevelDataConfig::GetLevelHp(int gameLevel, int userlevel) {
    // By gameLevel - userlevel clamped to -2..4.
    static constexpr std::array<float, 7> kFactors = {0.5f, 1.2f, 1.3f, 1.5f, 2.0f, 2.5f, 3.0f};
    // Subtracted in 64 bits, since two ints far apart could overflow before the clamp.
    const std::int64_t difference = std::clamp<std::int64_t>(std::int64_t{gameLevel} - userlevel, -2, 4);
    // Adding 2 maps -2..4 to the indices 0..6. For gameLevel 7, user level 5 gives factor 2.0 and
    // 234 hit points; user level 9 gives 0.5 and 58.
    const float factor = kFactors[static_cast<std::size_t>(difference + 2)];
    return WholePart(static_cast<float>(UserLevelScore(gameLevel)) * factor);
}
