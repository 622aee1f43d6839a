/*
 * Applies one of two looks to a text that is looked up on the node at first use and then kept in
 * _Text.
 */
#include "ui/widgets/Switch_Text.h"

#include "engine/core/Require.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"

engine::Text* Switch_Text::Target() {
    if (!_Text) _Text = node()->GetComponent<engine::Text>();
    return _Text;
}

void Switch_Text::Switch(bool onOff) {
    const SwitchTextDataPack& pack = onOff ? onTextData : offTextData;
    engine::Text* text = Target();
    REQUIRE_OR_RETURN(text);
    // Words and colour are tested separately, so a look may change just one of them.
    if (!pack.text.empty()) text->text = pack.text;
    if (!(pack.color == engine::Color::Clear())) text->color = pack.color;
}
