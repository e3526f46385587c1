#pragma once
// "Hardwaretasten": one button per action showing its bound key; a tap
// captures a new one (cancelling the capture unbinds). OK stores all seven
// bindings, "Abbrechen" forgets the changes. User-interface thread only.

#include <QDialog>

#include <array>
#include <cstdint>

#include "client/ui/HardwareKeyMap.h"

class QPushButton;

namespace zorva {

class HardwareKeys;

inline constexpr int IDD_HARDWARE_KEYS = 146;

class CHardwareKeysDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the stored bindings.
    explicit CHardwareKeysDialog(HardwareKeys& keys, QWidget* parent = nullptr);

    void accept() override;

    // The bindings in table order, as the dialog holds them.
    std::array<std::uint32_t, KEY_ACTION_COUNT> codes{};

private:
    std::uint32_t CaptureKey();
    void OnActionButton(int index);

    HardwareKeys& keys_;
    std::array<QPushButton*, KEY_ACTION_COUNT> buttons_{};
};

}  // namespace zorva
