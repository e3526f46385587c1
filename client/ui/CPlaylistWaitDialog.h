#pragma once
// The window that says the playlist is on its way: the banner above a
// centred text, no caption, no buttons, at its own size centred on the main
// window. Made once, hidden, and shown per request. User-interface thread
// only.

#include <QDialog>

namespace zorva {

inline constexpr int WAIT_WINDOW_WIDTH = 240;
inline constexpr int WAIT_WINDOW_HEIGHT = 160;

class CPlaylistWaitDialog : public QDialog {
    Q_OBJECT
public:
    explicit CPlaylistWaitDialog(QWidget* parent = nullptr);

protected:
    // Without a caption, a thin frame keeps it apart from the window below.
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zorva
