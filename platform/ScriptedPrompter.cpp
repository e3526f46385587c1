/*
 * Answers prompts from a queue of scripted answers, falling back to each box's default once it is
 * empty, and records every prompt in memory and, optionally, as a tab-separated log line.
 * FromEnvironment fills the queue from the comma-separated answer variable. ParseLogLine reads a
 * line back through the same name tables that Ask writes with, so the two stay in step. One mutex
 * serialises the queue, the records and the log appends.
 */
#include "platform/ScriptedPrompter.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/DesktopEntry.h"

namespace zorva {
namespace {

// Exact match against the four names: "Yes" or " yes" is no answer, and `answer` is then left
// untouched.
bool ParseAnswer(std::string_view word, PromptAnswer& answer) {
    for (auto candidate :
         {PromptAnswer::Ok, PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Cancel}) {
        if (word == PromptAnswerName(candidate)) {
            answer = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace

const char* PromptAnswerName(PromptAnswer answer) {
    switch (answer) {
        case PromptAnswer::Ok:
            return "ok";
        case PromptAnswer::Yes:
            return "yes";
        case PromptAnswer::No:
            return "no";
        case PromptAnswer::Cancel:
            return "cancel";
    }
    return "ok";
}

const char* PromptIconName(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::None:
            return "none";
        case PromptIcon::Error:
            return "error";
        case PromptIcon::Question:
            return "question";
        case PromptIcon::Information:
            return "information";
        case PromptIcon::Stop:
            return "stop";
    }
    return "none";
}

const char* PromptButtonsName(PromptButtons buttons) {
    return buttons == PromptButtons::YesNo ? "yesno" : "ok";
}

ScriptedPrompter::ScriptedPrompter(std::vector<PromptAnswer> answers, std::string logFile)
    : answers_(answers.begin(), answers.end()), logFile_(std::move(logFile)) {}

std::unique_ptr<ScriptedPrompter> ScriptedPrompter::FromEnvironment() {
    const char* answers = std::getenv("ZORVA_PROMPT_ANSWERS");
    const char* log = std::getenv("ZORVA_PROMPT_LOG");
    // Either variable alone is enough: a log without answers gives every box its default.
    if (!answers && !log)
        return nullptr;
    std::vector<PromptAnswer> script;
    std::stringstream words(answers ? answers : "");
    // Unknown words are dropped, not kept as gaps: "yes,maybe,no" scripts yes, then no.
    for (std::string word; std::getline(words, word, ',');) {
        PromptAnswer answer{};
        if (ParseAnswer(word, answer))
            script.push_back(answer);
    }
    return std::make_unique<ScriptedPrompter>(std::move(script), log ? log : "");
}

PromptAnswer ScriptedPrompter::Ask(std::string_view text, std::string_view caption,
                                   PromptButtons buttons, PromptIcon icon) {
    std::lock_guard lock(mutex_);
    // With the script used up, a yes/no box answers Yes and an OK box Ok.
    PromptAnswer answer = DefaultAnswer(buttons);
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    // Recorded with the answer actually given, scripted or default.
    prompts_.push_back({std::string(text), std::string(caption), buttons, icon, answer});
    if (!logFile_.empty()) {
        std::ofstream log(logFile_, std::ios::app);
        log << PromptAnswerName(answer) << '\t' << PromptIconName(icon) << '\t'
            << PromptButtonsName(buttons) << '\t' << EscapeDesktopString(caption) << '\t'
            << EscapeDesktopString(text) << '\n';
    }
    return answer;
}

void ScriptedPrompter::AddAnswer(PromptAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

std::vector<ScriptedPrompter::Prompt> ScriptedPrompter::Prompts() const {
    std::lock_guard lock(mutex_);
    return prompts_;
}

std::vector<std::string> ScriptedPrompter::Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& prompt : prompts_)
        texts.push_back(prompt.text);
    return texts;
}

// Splits on the first four tabs only; the text takes the rest. Escaped fields hold no raw tab, so
// fewer than four tabs rejects the line.
bool ScriptedPrompter::ParseLogLine(const std::string& line, Prompt& prompt) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const auto tab = line.find('\t', start);
        if (tab == std::string::npos)
            return false;
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    if (!ParseAnswer(fields[0], prompt.answer))
        return false;
    // An unknown icon name reads as None instead of failing the line.
    prompt.icon = PromptIcon::None;
    for (auto icon : {PromptIcon::None, PromptIcon::Error, PromptIcon::Question,
                      PromptIcon::Information, PromptIcon::Stop}) {
        if (fields[1] == PromptIconName(icon))
            prompt.icon = icon;
    }
    // Anything but "yesno" reads as Ok buttons.
    prompt.buttons = fields[2] == "yesno" ? PromptButtons::YesNo : PromptButtons::Ok;
    prompt.caption = UnescapeDesktopString(fields[3]);
    prompt.text = UnescapeDesktopString(fields[4]);
    return true;
}

}  // namespace zorva
