#pragma once

// Registers the developer tools' components and the operations their controls call.
void RegisterDevtoolsComponents();
