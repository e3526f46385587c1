#pragma once
// Pieces the client's full-screen dialogs share. User-interface thread only.

#include <QString>

class QBoxLayout;
class QCheckBox;
class QDialog;
class QPushButton;
class QWidget;

namespace zorva {

// Like the handheld's full-screen dialogs: the screen below the title bar.
void MakeFullScreen(QDialog& dialog);

// A check box whose text wraps over several lines; a tap on the text ticks
// it as a tap on the box does. The box carries `id` as its object name.
QCheckBox* AddWrappingCheckBox(QBoxLayout& layout, int id, const QString& text);

// A push button with its resource number as object name.
QPushButton* MakeButton(const QString& text, int id, QWidget* parent);

}  // namespace zorva
