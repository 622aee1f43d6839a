/*
 * Serves as the world's haptics while it lives, counting each light impact and passing it to the
 * page as a fixed-length pulse.
 */
#include "platform/web/WebHaptics.h"

#include "engine/scene/World.h"
#include "platform/web/BrowserApi.h"

namespace platform {

WebHaptics::WebHaptics(engine::World& owner) : world(owner) { world.SetService<engine::Haptics>(this); }

WebHaptics::~WebHaptics() {
    if (world.GetService<engine::Haptics>() == this) world.SetService<engine::Haptics>(nullptr);
}

void WebHaptics::LightImpact() {
    ++impacts;
    bs_vibrate(kPulseMilliseconds);
}

}  // namespace platform
