#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

#include <string>

// Puts the localized text of `id` into a text element: `_text`, or the text on its own node when that is not set
// (looked up once). It registers with Localization_Ctrl::instance when it wakes and fills its element then;
// when the id has no text in the current language the element keeps its authored text.
class Localization_Text : public engine::Component {
public:
    std::string id;
    engine::Text* _text = nullptr;

    void Init();

    void Awake() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("_text", _text);
    }
};
