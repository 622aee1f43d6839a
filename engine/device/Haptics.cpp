#include "engine/device/Haptics.h"

namespace engine {

Haptics::~Haptics() = default;

}  // namespace engine
