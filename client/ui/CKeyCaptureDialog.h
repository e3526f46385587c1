#pragma once
// "Bitte Taste drücken...": captures the next key released while it is
// open, any key, and holds the application buttons meanwhile so that they
// reach it. A small window, not full screen. User-interface thread only.

#include <QDialog>

#include <cstdint>
#include <set>

namespace zorva {

class HardwareKeys;
class KeyReleaseHook;

inline constexpr int IDD_KEY_CAPTURE = 147;

class CKeyCaptureDialog : public QDialog {
    Q_OBJECT
public:
    // Takes the application buttons at once.
    explicit CKeyCaptureDialog(HardwareKeys& keys, QWidget* parent = nullptr);

    // "Abbrechen": nothing captured.
    void reject() override;

    // The captured virtual-key code; 0 until a key is captured or after
    // "Abbrechen".
    std::uint32_t capturedKey = 0;

protected:
    // Keys only ever end up as the captured code: Escape, Return and Space
    // must not close the dialog or press its button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnKeyPressed(std::uint32_t code);
    void OnKeyReleased(std::uint32_t code);

    HardwareKeys& keys_;
    KeyReleaseHook* hook_ = nullptr;
    // Keys that went down while the dialog was open: the release of the key
    // that opened it is not a capture.
    std::set<std::uint32_t> pressed_;
};

}  // namespace zorva
