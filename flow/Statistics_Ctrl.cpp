#include "flow/Statistics_Ctrl.h"

#include "engine/core/Require.h"
#include "flow/GameManager.h"
#include "flow/GameScreens.h"
#include "flow/ZelkorAds.h"
#include "foundation/WholePart.h"
#include "player/User_Ctrl.h"

#include <fmt/format.h>

#include <cstdint>

void Statistics_Ctrl::Awake() { instance = this; }

void Statistics_Ctrl::OnDestroy() {
    if (instance == this) instance = nullptr;
}

std::string Statistics_Ctrl::LevelName() {
    REQUIRE_OR_RETURN(User_Ctrl::instance, {});
    // Widened so that the last representable level still gets its own number.
    return fmt::format("level{}", static_cast<std::int64_t>(User_Ctrl::instance->userData.gameLevel) + 1);
}

void Statistics_Ctrl::StartGameRecord() {
    if (!User_Ctrl::isFirstPlay) return;
    REQUIRE_OR_RETURN(User_Ctrl::instance);
    ZelkorAds::invokeAds(ZelkorAds::ZA_START_UM_LEVEL, LevelName());
}

void Statistics_Ctrl::FinishGameRecord(bool state) {
    if (state && User_Ctrl::continuePlayCount < UserData::kMaxCount) ++User_Ctrl::continuePlayCount;
    if (!User_Ctrl::isFirstPlay) return;
    REQUIRE_OR_RETURN(User_Ctrl::instance);
    ZelkorAds::invokeAds(state ? ZelkorAds::ZA_END_UM_LEVEL : ZelkorAds::ZA_FAIL_UM_LEVEL, LevelName());
}

void Statistics_Ctrl::TripleMoney() {
    // One payout per card: without this, every further press would pay the result three times again.
    if (!tripleMoneyOffered) return;
    tripleMoneyOffered = false;
    if (GameScreens* screens = GameScreens::Of(world())) screens->HideMultipleMoneyButton();

    ZelkorAds::invokeAds(ZelkorAds::ZA_ADD_UM_EVENT, "av_gold");
    GameManager* game = GameManager::instance;
    REQUIRE_OR_RETURN(game);
    game->ShowAds(
        [game] {
            // Rains from the sky and is credited at once; the pickups then fly to their counters.
            game->GetSkyMoney(SaturatingMultiply(game->getMoney, 3));
            game->GetSkyDiamond(SaturatingMultiply(game->getDiamond, 3));
        },
        {});
}
