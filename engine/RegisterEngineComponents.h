#pragma once

namespace engine {

// Makes every engine component known by name to scene files. Safe to call more than once.
void RegisterEngineComponents();

}  // namespace engine
