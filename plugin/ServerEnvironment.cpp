/*
 * Prefers what the environment supplies and falls back to the platform: the record's window before
 * a search by class, and the injected tick before GetTickCount.
 */
#include "plugin/ServerEnvironment.h"

#include "platform/Clock.h"

namespace zorva {

HWND FindPlayerWindow(const ServerEnvironment& env) {
    HWND window = env.record ? env.record->playerWindow : nullptr;
    if (!window && env.findWindow)
        window = env.findWindow(PLAYER_WINDOW_CLASS);
    return window;
}

std::uint32_t Tick(const ServerEnvironment& env) {
    return env.tick ? env.tick() : GetTickCount();
}

void Tell(const ServerEnvironment& env, const std::string& text, PromptIcon icon) {
    // With no prompter, nothing is shown and nothing fails.
    if (env.prompter)
        env.prompter->Ask(text, MESSAGE_CAPTION, PromptButtons::Ok, icon);
}

}  // namespace zorva
