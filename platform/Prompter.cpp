/*
 * Picks the answer a box gives when no user answers it.
 */
#include "platform/Prompter.h"

namespace zorva {

PromptAnswer DefaultAnswer(PromptButtons buttons) {
    return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
}

}  // namespace zorva
