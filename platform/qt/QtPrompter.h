#pragma once
// Message boxes with Qt. Any thread may call Ask: the box runs on the GUI
// thread and the caller blocks until it is answered. In a headless run the
// box becomes the line "caption: text" on standard error and gets its
// default answer, so nothing ever waits for a user who is not there.
//
// Once the program is on its way out (CloseCrossThreadBoxes), a box asked
// from another thread gets its default answer at once, and callers still
// waiting are released with it: the GUI thread may be joining them and
// will never run their boxes.

#include <memory>

#include "platform/Prompter.h"

namespace zorva {

class QtPrompter : public Prompter {
public:
    enum class Presentation {
        Automatic,  // boxes, or standard error when IsHeadless()
        Boxes,      // always boxes (tests drive them on the offscreen platform)
    };
    // maxBoxWidth > 0 keeps every box at most that many pixels wide (the
    // handheld's screen); its text wraps instead.
    explicit QtPrompter(Presentation presentation = Presentation::Automatic, int maxBoxWidth = 0);

    PromptAnswer Ask(std::string_view text, std::string_view caption, PromptButtons buttons,
                     PromptIcon icon) override;

    // Any thread: true when the event loop has ended for good, or while the
    // GUI thread waits for workers that may be waiting for a box. On the
    // GUI thread, true also closes the boxes shown for other threads.
    // The state is the process's, shared by the host and its plug-ins.
    static void CloseCrossThreadBoxes(bool closed);
    static bool CrossThreadBoxesClosed();

private:
    const Presentation presentation_;
    const int maxBoxWidth_;
};

// The scripted double when ZORVA_PROMPT_ANSWERS or ZORVA_PROMPT_LOG is set,
// else a QtPrompter with boxes at most maxBoxWidth pixels wide (0: any).
std::unique_ptr<Prompter> MakePrompter(int maxBoxWidth = 0);

}  // namespace zorva
