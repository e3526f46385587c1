#pragma once
// Prompter double: answers from a script, records every prompt. Thread-safe.
//
// Programs use it instead of real message boxes when ZORVA_PROMPT_LOG or
// ZORVA_PROMPT_ANSWERS is set (see FromEnvironment), so end-to-end tests can
// script the real programs:
//   ZORVA_PROMPT_ANSWERS  comma-separated answers taken in order: ok, yes,
//                         no, cancel; once used up, each box gets its
//                         default answer
//   ZORVA_PROMPT_LOG      file to which each prompt is appended as one line:
//                         answer<TAB>icon<TAB>buttons<TAB>caption<TAB>text
//                         (caption and text escaped as desktop entry
//                         strings: "\n", "\t", "\r", "\\")

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/ThreadSafety.h"
#include "platform/Prompter.h"

namespace zorva {

class ScriptedPrompter : public Prompter {
public:
    struct Prompt {
        std::string text;
        std::string caption;
        PromptButtons buttons = PromptButtons::Ok;
        PromptIcon icon = PromptIcon::None;
        PromptAnswer answer = PromptAnswer::Ok;
    };

    explicit ScriptedPrompter(std::vector<PromptAnswer> answers = {}, std::string logFile = {});

    // Nullptr unless one of the two variables is set.
    static std::unique_ptr<ScriptedPrompter> FromEnvironment();

    PromptAnswer Ask(std::string_view text, std::string_view caption, PromptButtons buttons,
                     PromptIcon icon) override EXCLUDES(mutex_);

    void AddAnswer(PromptAnswer answer) EXCLUDES(mutex_);
    std::vector<Prompt> Prompts() const EXCLUDES(mutex_);
    std::vector<std::string> Texts() const EXCLUDES(mutex_);

    // Parses one log line back; false when it is not one.
    static bool ParseLogLine(const std::string& line, Prompt& prompt);

private:
    // Also keeps two prompts' log lines apart.
    mutable Mutex mutex_;
    std::deque<PromptAnswer> answers_ GUARDED_BY(mutex_);
    std::vector<Prompt> prompts_ GUARDED_BY(mutex_);
    const std::string logFile_;
};

const char* PromptAnswerName(PromptAnswer answer);
const char* PromptIconName(PromptIcon icon);
const char* PromptButtonsName(PromptButtons buttons);

}  // namespace zorva
