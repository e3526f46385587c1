#pragma once
// A window's message pre-translation for keys: sees every key release (and
// press) meant for the window or anything inside it, once, before the
// window does, and never stops it. Auto-repeat is left out, as a held key
// is released only once. User-interface thread only; needs the
// QApplication.

#include <QObject>

#include <cstdint>
#include <functional>

class QWidget;

namespace zorva {

class KeyReleaseHook : public QObject {
    Q_OBJECT
public:
    // Codes are virtual-key codes, 0 for a key without one.
    using Handler = std::function<void(std::uint32_t code)>;

    KeyReleaseHook(QWidget& window, Handler onRelease, Handler onPress = {});
    ~KeyReleaseHook() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    const Handler onRelease_;
    const Handler onPress_;
};

}  // namespace zorva
