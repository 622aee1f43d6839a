#pragma once

#include "engine/scene/Component.h"

// One part of an on/off look (a picture, a text) that a Switch_Ctrl switches with the others of its object.
class Switch_Base : public engine::Component {
public:
    virtual void Switch(bool onOff) = 0;

protected:
    Switch_Base() = default;
    Switch_Base(const Switch_Base&) = default;
};
