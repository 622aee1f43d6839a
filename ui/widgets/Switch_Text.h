#pragma once

#include "engine/ui/Text.h"
#include "foundation/DataPacks.h"
#include "ui/widgets/Switch_Base.h"

// Gives a text the words and colour of its on or its off look. An empty pack text keeps the words, a pack colour
// of transparent black (0, 0, 0, 0) keeps the colour.
class Switch_Text : public Switch_Base {
public:
    // The text to switch; the text of its own object when not set.
    engine::Text* _Text = nullptr;
    SwitchTextDataPack onTextData;
    SwitchTextDataPack offTextData;

    void Switch(bool onOff) override;

    template <class V>
    void Fields(V& v) {
        v("_Text", _Text);
        v("onTextData", onTextData);
        v("offTextData", offTextData);
    }

private:
    engine::Text* Target();
};
