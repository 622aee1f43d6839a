/*
 * Turns a tap on a star into lit stars, a reported event and then either the thank-you state or
 * the closing that leads to the rating page. Each way of closing goes through NextFunction, and
 * isEnd keeps a second tap from starting another choice.
 */
#include "ui/widgets/RatePanel.h"

#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "flow/ZelkorAds.h"
#include "flow/ZelkorNative.h"

#include <fmt/format.h>

#include <algorithm>

void RatePanel::Awake() {
    for (engine::Image* star : starList) {
        if (!star) continue;
        if (auto* button = star->node()->GetComponent<engine::Button>()) {
            button->onClick.AddListener([this, star] { OnStar(star); });
        }
    }
}

void RatePanel::OnStar(engine::Image* img) {
    if (isEnd) return;
    const auto found = std::find(starList.begin(), starList.end(), img);
    // A tap on the third star gives position 2: stars 0 to 2 light up and "star3" is reported.
    const int position = found == starList.end() ? -1 : static_cast<int>(found - starList.begin());
    for (int i = 0; i <= position; ++i) {
        if (engine::Image* star = starList[static_cast<std::size_t>(i)]) star->sprite = yellowStar;
    }
    ZelkorAds::invokeAds(ZelkorAds::ZA_ADD_UM_EVENT, fmt::format("star{}", position + 1));
    if (isAndroid && position < 4) {
        isEnd = true;
        PlaySwitchAnim(2);
        return;
    }
    NextFunction([this] {
        Hide();
        ZelkorNative::invokeNative(ZelkorNative::ZN_SHOWRATE, "");
    });
}

void RatePanel::OnClose() {
    if (isEnd) return;
    NextFunction([this] { Hide(); });
}

void RatePanel::AfterRate() {
    // The thank-you state left isEnd set, and NextFunction would return at once if it still were.
    isEnd = false;
    NextFunction([this] { Hide(); });
}

void RatePanel::Hide() { node()->SetActive(false); }
