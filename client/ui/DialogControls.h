#pragma once
// Pieces the client's full-screen dialogs share. User-interface thread only.

#include <QString>

class QBoxLayout;
class QCheckBox;
class QDialog;
class QPushButton;
class QWidget;

namespace zorva {

// Like the handheld's full-screen dialogs: the screen below the title bar,
// shown exactly over the window it belongs to (see PlaceWhenShown).
void MakeFullScreen(QDialog& dialog);

// Each time the dialog shows, its inside is centred on the inside of the
// window its parents lead to (the main window), or on the screen while that
// window is not shown (the settings dialog at the first start comes before
// the main window). A full-screen dialog thus covers the main window
// exactly; the platform's own placement is off by the window manager's
// frame.
void PlaceWhenShown(QDialog& dialog);

// A check box whose text wraps over several lines; a tap on the text ticks
// it as a tap on the box does. The box carries `id` as its object name.
QCheckBox* AddWrappingCheckBox(QBoxLayout& layout, int id, const QString& text);

// A push button with its resource number as object name.
QPushButton* MakeButton(const QString& text, int id, QWidget* parent);

}  // namespace zorva
