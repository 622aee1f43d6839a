#include "modes/Mode_2.h"

#include "actors/Camera_Ctrl.h"
#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "audio/AudioManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/render/Light.h"
#include "engine/scene/Node.h"
#include "flow/GameManager.h"
#include "foundation/DataPacks.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "levels/Game_Data.h"
#include "levels/LevelData.h"
#include "modes/Mode_0.h"
#include "player/Formula_Data.h"
#include "ui/UiManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

// The strikes of the drag force mode: their planning, the fighter's events and the judgement of each blow.

namespace {

constexpr std::string_view kGood = "good";
constexpr std::string_view kPerfect = "perfect";
constexpr std::string_view kBroken = "broken";
// The empty blow an overshooting strike ends with.
constexpr std::string_view kOvershoot = "fail";
constexpr std::string_view kCurrentAttack = "currentAttack";
constexpr std::string_view kLastAttack = "lastAttack";
// The camera stand of this mode: the fight seen from the left.
constexpr std::string_view kStand = "GamingLeft";

constexpr int kHighChop = 1;
constexpr int kLowChop = 0;
constexpr int kHeadButt = 2;

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

int ValueAt(const std::vector<std::string>& values, std::size_t index) {
    if (index >= values.size()) return 0;
    return ParseIntCell(values[index]).value_or(0);
}

engine::Vector3 PointOr(const engine::Node* point, const engine::Vector3& fallback) {
    return point ? point->position() : fallback;
}

float WorldY(const engine::Node* point) { return point ? point->position().y : 0.0f; }
float LocalY(const engine::Node* point) { return point ? point->localPosition().y : 0.0f; }

// How far down the swing the hand stops for a plate top at height `A`; a frame without height gives 0.
float Depth(float A, float lift, float bottom, float top, float factor) {
    const float span = top - bottom;
    return span != 0 ? (A - (lift + bottom)) / span * factor : 0.0f;
}

// 10^d - 1 for the number of decimal digits d of `value`: always above `value`.
int AllNines(int value) {
    std::int64_t nines = 9;
    for (std::int64_t v = std::abs(static_cast<std::int64_t>(value)); v >= 10; v /= 10) nines = nines * 10 + 9;
    return SaturateToInt(nines);
}

GameManager* Game() { return GameManager::instance; }
UiManager* Ui() { return UiManager::instance; }
Public_Ctrl* Tasks() { return Public_Ctrl::Instance; }

engine::Color Colour(std::string_view name) { return Ui() ? Ui()->Colour(name) : engine::Color::White(); }

engine::Node* GameObject(std::string_view item) {
    return Game() ? Game()->sundries.objectTeam.Get("Game", item) : nullptr;
}

void PlayVoice(std::string_view channel, float lock, const engine::AudioClipRef& clip, float volume, float pitch) {
    if (AudioManager::instance) AudioManager::instance->PlayVoice(channel, lock, true, clip, volume, pitch);
}

}  // namespace

void Mode_2::BindStrike(Unit_Ctrl& fighter, const StrikeRef& strike) {
    fighter.attackFallEvent = [this] {
        const VoiceGroup* group = Game() ? Game()->sundries.voiceTeam.GetObjectGroup("commonAttack") : nullptr;
        if (!group || group->voicePacks.empty()) return;
        const int pick = Draws().Range(0, static_cast<int>(group->voicePacks.size()));
        const engine::AudioClipRef& clip = group->voicePacks[static_cast<std::size_t>(pick)].voice;
        if (!clip) return;
        PlayVoice(std::to_string(clip->instanceId) + "attackFull", 0.32f, clip, 1, 1);
    };
    fighter.attackBottomEvent = [this, strike](const std::string& name, const std::vector<std::string>& values) {
        OnAttackBottom(*strike, name, values);
    };
    fighter.attackFinishEvent = [this, strike] { OnAttackFinish(*strike); };
}

// The three strikes.

bool Mode_2::PlanGoodStrike(const StrikeRef& strike) {
    Unit_Ctrl& fighter = *Fighter();
    RoundData& round = *CurrentRound();
    const std::vector<Plate_Ctrl*>& plates = StrikePlates(*strike);
    ++successTimes;
    fighter.damage = currentValue;

    // The strike overshoots when it would deal more than the round has left by over the allowed share of it.
    const int A = round.aliveHpCount();
    const int I = strike->invariant;
    const int F = round.hpCount();
    const float left = F > 0 ? static_cast<float>(A - I) / static_cast<float>(F) : 0.0f;
    isOverRoundHpALot = left < -scuccessOverRate;
    engine::Debug::Log("Overshoot: ({} - {}) / {} = {:.3f} < {:.3f}: {}", A, I, F, left, -scuccessOverRate,
                       isOverRoundHpALot);
    const int n = std::clamp(round.JudgeAttackCount(currentValue), 1, static_cast<int>(plates.size()));

    const Plate_Ctrl* box = Game()->sundries.objectTeam.Get<Plate_Ctrl>("Prefab", "Box");
    const float S = box && box->place && box->bottom ? box->place->position().y - box->bottom->position().y : 0.0f;
    const Game_Data* anchors = Game_Data::instance;
    std::vector<int> blows(static_cast<std::size_t>(n));
    for (int& count : blows) count = n < 3 ? Draws().Range(2, 4) : 1;

    std::vector<StringFloatPack> targets;
    for (int i = 0; i < n; ++i) {
        const Plate_Ctrl& plate = *plates[static_cast<std::size_t>(i)];
        const int hp = plate.hp;
        const float height = PointOr(plate.GetTopByHp(hp), plate.node()->position()).y;
        const float base = S * static_cast<float>(Game()->GetStepCountByAltitude(height));
        const bool high = height > base + LocalY(anchors->Height_BottomPoint);
        const engine::Node* bottom = high ? anchors->Height_BottomPoint : anchors->Low_BottomPoint;
        const float depth = Depth(height, base, LocalY(bottom), LocalY(anchors->TopPoint), high ? 0.08f : 0.32f);
        const int variant = high ? kHighChop : kLowChop;
        for (int b = 1; b < blows[static_cast<std::size_t>(i)]; ++b)
            targets.emplace_back("", depth, std::vector<int>{variant, hp});
        targets.emplace_back(std::string(kBroken), depth - 0.01f, std::vector<int>{variant, hp});
    }
    if (isOverRoundHpALot) targets.emplace_back(std::string(kOvershoot), 0.1f, std::vector<int>{kLowChop, I - A});
    fighter.ContinuityAttack(1, 0.064f, 0.08f, std::move(targets));
    return false;
}

bool Mode_2::PlanPerfectStrike(const StrikeRef& strike) {
    Unit_Ctrl& fighter = *Fighter();
    RoundData& round = *CurrentRound();
    const std::vector<Plate_Ctrl*>& plates = StrikePlates(*strike);
    BindPerfectHandlers(fighter);
    ++successTimes;
    fighter.damage = AllNines(round.roundHp);

    const int n = std::clamp(round.JudgeAttackCount(currentValue), 0, static_cast<int>(plates.size()) - 1);
    const Plate_Ctrl& aim = *plates[static_cast<std::size_t>(n)];
    const Game_Data* anchors = Game_Data::instance;
    const float A = PointOr(aim.top(), aim.node()->position()).y;
    const bool high = A > WorldY(anchors->Height_BottomPoint);
    const engine::Node* bottom = high ? anchors->Height_BottomPoint : anchors->Low_BottomPoint;
    const float depth = Depth(A, 0, WorldY(bottom), WorldY(anchors->TopPoint), high ? 0.08f : 0.2f) - 0.01f;
    fighter.CommonAttack(1, 3, 0.2f, 0.1f, {StringFloatPack(std::string(kBroken), depth, {kHeadButt})});
    return true;
}

bool Mode_2::PlanFailedStrike(const StrikeRef& strike) {
    Unit_Ctrl& fighter = *Fighter();
    fighter.attackFinishEvent = [this, strike] { OnAttackLost(*strike); };
    fighter.attackBottomEvent.Add([this, strike](const std::string&, const std::vector<std::string>&) {
        Plate_Ctrl* top = StrikeTopPlate(*strike);
        if (top && Game()) Game()->CreateCoins(1, PointOr(top->top(), top->node()->position()), 1);
    });
    const Plate_Ctrl& top = *StrikePlates(*strike).front();
    const Game_Data* anchors = Game_Data::instance;
    const float A = PointOr(top.top(), top.node()->position()).y;
    const bool high = A > WorldY(anchors->Height_BottomPoint);
    const engine::Node* bottom = high ? anchors->Height_BottomPoint : anchors->Low_BottomPoint;
    const float depth = Depth(A, 0, WorldY(bottom), WorldY(anchors->TopPoint), high ? 0.08f : 0.2f);
    fighter.ContinuityAttack(1, 0.04f, 0.1f, {StringFloatPack("", depth, {high ? kHighChop : kLowChop})});
    return false;
}

// The fighter's events.

void Mode_2::OnAttackBottom(const Strike& strike, const std::string& name, const std::vector<std::string>& values) {
    Unit_Ctrl* fighter = Fighter();
    GameManager* game = Game();
    if (!fighter || !game) return;
    Plate_Ctrl* knocked = StrikeTopPlate(strike);
    if (name == kBroken) {
        Plate_Ctrl::PlayKnockVoice(knocked);
        const int damage = values.size() >= 2 ? ValueAt(values, 1) : fighter->damage;
        const bool broke = AttackJudeg(damage, strike.state, std::string(kLastAttack), 0);
        DrainForce(damage, strike);
        game->MachineShake(0, strike.state == kPerfect ? 2 : (broke ? 1 : 0));
        ReturnCamera();
        if (Camera_Ctrl::instance) Camera_Ctrl::instance->Shake(0.16f, 0.05f, 8);
        return;
    }
    if (name == kOvershoot) {
        FlashBadBox(strike);
        Plate_Ctrl::PlayKnockVoice(knocked);
        return;
    }
    if (values.size() >= 2) {
        const int damage = std::min(ValueAt(values, 1), fighter->damage);
        DrainForce(damage, strike);
        if (AttackJudeg(damage, strike.state, std::string(kCurrentAttack), ValueAt(values, 2)))
            game->MachineShake(0, 1);
    }
    Plate_Ctrl::PlayKnockVoice(knocked);
}

void Mode_2::DrainForce(int damage, const Strike& strike) {
    force -= static_cast<float>(damage) / static_cast<float>(std::max(1, strike.invariant));
    if (UiManager* ui = Ui()) ui->ChargeForceProgress(force, UserForce(), false);
}

void Mode_2::SetBadBoxColour(const engine::Color& colour) const {
    if (badBoxMaterial) badBoxMaterial->color = colour;
}

void Mode_2::FlashBadBox(const Strike& strike) {
    SetBadBoxColour(engine::Color::White());
    const RoundData* round = Game() ? Game()->currentLevelData.GetRound(strike.round) : nullptr;
    if (!Tasks() || !round || !round->plateform) return;
    engine::MaterialRef material = badBoxMaterial;
    const engine::Color red = Colour("red");
    Tasks()->KeepTimeDoing(kBadBoxFlash, 0, std::to_string(round->plateform->InstanceId()) + "BadBoxColor",
                           [material, red](float r) {
                               if (!material) return;
                               material->color = engine::Lerp(red, engine::Color::White(), r / kBadBoxFlash);
                           });
}

void Mode_2::OnAttackFinish(const Strike&) {
    GameManager* game = Game();
    if (!game) return;
    const LevelData& level = game->currentLevelData;
    const float alive =
        level.hpCount > 0 ? static_cast<float>(level.plateAliveHpCount()) / static_cast<float>(level.hpCount) : 0.0f;
    if (UiManager* ui = Ui()) ui->ChangeRoundLevelProgressPerformance(1 - alive);
    if (game->gameState == GameState::Gaming) NextTime();
}

void Mode_2::OnAttackLost(const Strike&) {
    GameFinish(false);
    if (Unit_Ctrl* fighter = Fighter()) fighter->ChangeAnime("HandFail");
    PlayFailVoice();
}

void Mode_2::ReturnCamera() {
    Camera_Ctrl* camera = Camera_Ctrl::instance;
    Unit_Ctrl* fighter = Fighter();
    if (!camera || !fighter || !Tasks()) return;
    const engine::Vector3 start = camera->pos;
    const engine::Vector3 target = fighter->node()->position() + camera->cameraStands[kStand];
    Tasks()->KeepTimeDoing(Mode_0::kCameraReturn, 2, "CameraMove", [start, target](float r) {
        Camera_Ctrl* glide = Camera_Ctrl::instance;
        if (!glide) return;
        const float x = 1 - r / Mode_0::kCameraReturn;
        const engine::AnimationCurve* curve = Game() ? Game()->curveGroup.Get("CameraMove") : nullptr;
        const float eased = curve ? curve->Evaluate(x) : x;
        glide->pos = start + (target - start) * std::clamp(eased, 0.0f, 1.0f);
    });
}

// The charged head-butt, reached only through the developer overrides. t is the time the hand holds at the top.

void Mode_2::BindPerfectHandlers(Unit_Ctrl& fighter) {
    fighter.attackReadyEvent = [this](float t) { BuildUp(t); };
    fighter.attackTopEvent = [this](float t) { Focus(t); };
    fighter.attackFallEvent = [] {
        if (Game()) PlayVoice("attackFull", 0.1f, Game()->sundries.voiceTeam.Get("fullAttack", ""), 0.6f, 1.2f);
    };
    fighter.attackBottomEvent.Add([this](const std::string&, const std::vector<std::string>&) { Burst(); });
    fighter.attackFinishEvent.Add([] {
        Unit_Ctrl* unit = Fighter();
        if (unit && unit->figure_An) unit->figure_An->node()->SetLocalPosition(engine::Vector3(0, 0, 0));
    });
}

void Mode_2::BuildUp(float t) {
    Unit_Ctrl* fighter = Fighter();
    if (!fighter || !Tasks()) return;
    const float time = t * 0.5f;
    Tasks()->KeepTimeDoing(time, 0, "Lignt", [time](float r) {
        if (Game() && Game()->mainLight) Game()->mainLight->intensity = Lerp(0.3f, 1, time > 0 ? r / time : 0);
    });
    fighter->attackReadyEvent.Clear();
    if (fighter->figure_An) fighter->figure_An->node()->SetLocalPosition(engine::Vector3(-0.16f, 0, 0));
}

void Mode_2::Focus(float t) {
    Unit_Ctrl* fighter = Fighter();
    Public_Ctrl* tasks = Tasks();
    if (!fighter || !tasks) return;
    if (Camera_Ctrl::instance) Camera_Ctrl::instance->Shake(t, 0.032f, 3.2f);
    engine::Node* energy = GameObject("FocusEnergy");
    if (energy) {
        energy->SetActive(true);
        energy->SetPosition(PointOr(fighter->forehead(), fighter->node()->position()) + engine::Vector3(0, 0, -1));
    }
    const VoiceGroup* focus = Game()->sundries.voiceTeam.GetObjectGroup("focus");
    if (focus && !focus->voicePacks.empty()) {
        const int pick = Draws().Range(0, static_cast<int>(focus->voicePacks.size()));
        PlayVoice("FocusEnergy", 0, focus->voicePacks[static_cast<std::size_t>(pick)].voice, 0.8f, 1);
    }
    // The effect grows in over the last fifth of the half hold; the light brightens back as the hand falls.
    const float grow = t * 0.2f;
    const float brighten = t * 0.2f;
    tasks->KeepTimeDoing(
        t * 0.5f, 0, "superStarSize",
        [energy, grow](float r) {
            if (energy) energy->SetLocalScale(engine::Vector3(1, 1, 1) * Lerp(1, 0, grow > 0 ? r / grow : 0));
        },
        [t, brighten] {
            Public_Ctrl::Instance->WaitTimeToDo(t * 0.3f, 0, "", [brighten] {
                Public_Ctrl::Instance->KeepTimeDoing(brighten, 0, "Lignt", [](float r) {
                    if (Game() && Game()->mainLight) Game()->mainLight->intensity = Lerp(1, 0.3f, r / 0.6f);
                });
            });
        });
    tasks->WaitTimeToDo(t, 0, "superStar", [energy] {
        if (energy) energy->SetActive(false);
    });
    fighter->attackTopEvent.Clear();
}

void Mode_2::Burst() {
    Unit_Ctrl* fighter = Fighter();
    if (Camera_Ctrl::instance) Camera_Ctrl::instance->Shake(0.8f, 0.2f, 8);
    engine::Node* energy = GameObject("ReleaseEnergy");
    if (!energy || !fighter || !Tasks()) return;
    energy->SetActive(true);
    energy->SetPosition(PointOr(fighter->forehead(), fighter->node()->position()) + engine::Vector3(0, 0, -1));
    Tasks()->WaitTimeToDo(1, 0, "", [energy] { energy->SetActive(false); });
}

// Judging a blow.

void Mode_2::DropDiamonds(const Plate_Ctrl& plate) const {
    GameManager* game = Game();
    const int plates = game ? game->currentLevelData.plateCount() : 0;
    if (plates <= 0) return;
    const float share = std::clamp(static_cast<float>(Formula_Data::GetDiamondByGameLevel_1()) * 0.1f, 1.0f, 40.0f);
    game->CreateDiamonds(CeilWholePart(share / static_cast<float>(plates)),
                         PointOr(plate.top(), plate.node()->position()), 1, true);
}

bool Mode_2::AttackJudeg(int damage, const std::string& state, const std::string& type, int count) {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    RoundData* round = CurrentRound();
    if (!game || !fighter) return false;
    bool result = false;
    float lowPoint = 0;
    if (round && round->topAlivePlate()) {
        const Plate_Ctrl& top = *round->topAlivePlate();
        lowPoint = WorldY(top.GetTop(top.stateIndex));
    }
    const auto breakReaction = [&] {
        game->BrokenBoxStepByAltitude(lowPoint);
        if (Camera_Ctrl::instance) Camera_Ctrl::instance->Shake(0.08f, 0.02f, 8);
        result = true;
    };
    if (!round || round->plate_Ctrls.empty()) return false;
    const std::vector<Plate_Ctrl*> list = round->SortByY(false);
    const int roundIndex = game->levelGameData.currentRoundIndex;

    if (state == kGood) {
        if (list.empty() || damage <= 0 || list.front()->hp <= 0) return false;
        Plate_Ctrl& P = *list.front();
        const Plate_Ctrl* N = list.size() > 1 ? list[1] : nullptr;
        const auto lowPointAfter = [&] {
            if (P.hp >= 1) return WorldY(P.GetTop(P.stateIndex));
            if (N) return WorldY(N->top());
            return WorldY(P.bottom);
        };
        game->CreateCoins(WholePart(std::clamp(static_cast<float>(P.hp) * 0.01f, 1.0f, 5.0f)),
                          PointOr(P.top(), P.node()->position()), 1);
        const float rate = list.size() < 3 ? 1.0f : 0.32f;
        engine::Vector3 pos(0, 0, 0);
        if (type == kCurrentAttack) {
            if (damage < P.hp) {
                if (fighter->damage < 2) return false;
            } else {
                // An intermediate blow never finishes a plate: it takes a share of it instead.
                damage = count > 0 ? std::max(1, WholePart(static_cast<float>(P.hp) / static_cast<float>(count))) : 1;
                if (fighter->damage < 1 || P.hp - damage < 1) return false;
            }
            pos = PointOr(P.GetTopByHp(P.hp), P.node()->position());
            if (P.JudgeAttack(damage, 4, rate, P.node(), 1)) {
                P.PlayBrokenVoice();
                lowPoint = lowPointAfter();
                breakReaction();
            }
            fighter->damage -= damage;
        } else if (type == kLastAttack) {
            // The last blow on a plate spends all the damage the fighter still carries and passes on the rest.
            damage = P.hp;
            pos = PointOr(P.GetTopByHp(P.hp), P.node()->position());
            const int D = fighter->damage;
            if (D > 0 && P.JudgeAttack(D, 4, rate, P.node(), 1)) {
                P.PlayBrokenVoice();
                if (P.hp <= 0) DropDiamonds(P);
                lowPoint = lowPointAfter();
                breakReaction();
            }
            if (damage < 1) {
                damage = D;
                fighter->damage = 0;
            } else if (damage < D) {
                fighter->damage = D - damage;
            } else {
                fighter->damage = 0;
                damage = D;
            }
        } else {
            return false;
        }
        if (UiManager* ui = Ui())
            ui->SetRoundHpProgresses(roundIndex, round->roundHp, std::max(0, round->aliveHpCount()),
                                     engine::Vector2(pos.x, pos.y), damage, kGood);
    } else if (state == kPerfect) {
        int d = damage;
        engine::Vector3 pos(0, 0, 0);
        bool broke = false;
        Plate_Ctrl* lastVisited = nullptr;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Plate_Ctrl& P = *list[i];
            if (i + 1 == list.size()) pos = PointOr(P.GetTopByHp(P.hp), P.node()->position());
            if (d < 1) break;
            lastVisited = &P;
            if (P.hp <= 0) continue;
            const int h = P.hp;
            game->CreateCoins(4, PointOr(P.top(), P.node()->position()), 1);
            DropDiamonds(P);
            if (P.JudgeAttack(d, 4, i < 3 ? 1.0f : 0.32f, P.node(), 10)) {
                lowPoint = std::min(lowPoint, P.hp <= 0 ? WorldY(P.bottom) : WorldY(P.GetTop(P.stateIndex)));
                broke = true;
            }
            d = h < d ? d - h : 0;
        }
        if (UiManager* ui = Ui())
            ui->SetRoundHpProgresses(roundIndex, round->roundHp, std::max(0, round->aliveHpCount()),
                                     engine::Vector2(pos.x, pos.y), damage, kPerfect);
        if (broke && lastVisited) lastVisited->PlayBrokenVoice();
        breakReaction();
    } else {
        return false;
    }
    return result;
}
