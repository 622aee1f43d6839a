#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "ui/widgets/BasePanel.h"

#include <vector>

// The five-star rating prompt. A tap on a star lights it and those before it and reports "star" followed by the
// number of stars. On Android one to four stars thank the player (animator state 2) and keep the panel open;
// five stars there, and any number elsewhere, close the panel and open the store's rating page.
class RatePanel : public BasePanel {
public:
    // The built platform: true only in a build for Android phones. Tests may set it.
    bool isAndroid = kBuiltForAndroid;

    engine::SpriteRef yellowStar;
    // The five stars, first to last.
    std::vector<engine::Image*> starList;

    // Binds each star's button to OnStar with that star: interface calls from the assets carry no argument.
    void Awake() override;

    // Ignored while a choice is under way.
    void OnStar(engine::Image* img);
    // Closes the panel, unless a choice is under way.
    void OnClose();
    // The end of the thank-you state: closes the panel.
    void AfterRate();

    template <class V>
    void Fields(V& v) {
        BasePanel::Fields(v);
        v("yellowStar", yellowStar);
        v("starList", starList);
    }

private:
#ifdef __ANDROID__
    static constexpr bool kBuiltForAndroid = true;
#else
    static constexpr bool kBuiltForAndroid = false;
#endif

    void Hide();
};
