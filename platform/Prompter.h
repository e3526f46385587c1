#pragma once
// Message boxes. Every program shows its fixed texts through one Prompter:
// the Qt one in the programs (callable from any thread; it blocks the caller
// until answered, and in a headless run answers with the default button),
// a scripted double in tests.

#include <string>
#include <string_view>

namespace zorva {

enum class PromptButtons { Ok, YesNo };
enum class PromptIcon { None, Error, Question, Information, Stop };
enum class PromptAnswer { Ok, Yes, No, Cancel };

class Prompter {
public:
    virtual ~Prompter() = default;
    // Texts are UTF-8.
    virtual PromptAnswer Ask(std::string_view text, std::string_view caption, PromptButtons buttons,
                             PromptIcon icon) = 0;
};

// What a box without a user answers: OK, or Yes for a question.
PromptAnswer DefaultAnswer(PromptButtons buttons);

}  // namespace zorva
