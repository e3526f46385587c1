#pragma once
// HotKeys on Linux, without any system-wide grab: a window that holds hot
// keys gets them, and the media keys with them, whenever it has the focus,
// even where a control inside it or a shortcut would take them first. Keys
// match by code alone, since a handheld's buttons come without the Windows
// modifier; the modifier still counts for who holds what. The system has no
// "UnregisterFunc1" here. User-interface thread only; needs the
// QApplication.

#include <QObject>

#include <cstdint>
#include <vector>

#include "platform/HotKeys.h"

namespace zorva {

class FocusHotKeys : public QObject, public HotKeys {
    Q_OBJECT
public:
    // Watches the whole application's key events from now on.
    explicit FocusHotKeys(QObject* parent = nullptr);
    ~FocusHotKeys() override;

    UnregisterFunction FindUnregisterFunc1() override { return {}; }
    bool RegisterHotKey(WindowHandle window, int id, std::uint32_t modifiers,
                        std::uint32_t key) override;
    bool UnregisterHotKey(WindowHandle window, int id) override;

    // Whether `window` takes `key` (a virtual-key code) while it has the
    // focus.
    bool Takes(WindowHandle window, std::uint32_t key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Registration {
        WindowHandle window;
        int id;
        std::uint32_t modifiers;
        std::uint32_t key;
    };
    std::vector<Registration> registrations_;
};

}  // namespace zorva
