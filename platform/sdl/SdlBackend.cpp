/*
 * Runs an SdlApp for one session: a failed opening is returned as its kSdl code, otherwise the
 * app's own run decides the result.
 */
#include "platform/sdl/SdlBackend.h"

#include "platform/sdl/SdlApp.h"

namespace platform {

int RunSdl(engine::World& world, const SdlOptions& options, const std::function<void()>& perFrameHook) {
    SdlApp app(world, options);
    switch (app.Open()) {
        case SdlApp::OpenResult::Ok: break;
        case SdlApp::OpenResult::NoDisplay: return kSdlNoDisplay;
        case SdlApp::OpenResult::Failed: return kSdlFailed;
    }
    return app.Run(perFrameHook);
}

}  // namespace platform
