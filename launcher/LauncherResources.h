#pragma once
// The launcher's resources by number: icons 128 and 130, bitmap 129, menu
// 131. Window thread only.

#include <QIcon>
#include <QPixmap>
#include <memory>

class QMenu;
class QWidget;

namespace zorva {

// A null icon or pixmap when there is no such resource.
QIcon LoadIconResource(int id);
QPixmap LoadBitmapResource(int id);

// The menu resource: a menu whose entries are its pop-ups, each a submenu
// (pop-up 0 is the first). Every command's action carries its command id
// as object name and as data. Nullptr when there is no such menu.
std::unique_ptr<QMenu> LoadMenuResource(int id, QWidget* parent = nullptr);

// Pop-up `position` of a loaded menu, or nullptr.
QMenu* SubMenu(const QMenu& menu, int position);

}  // namespace zorva
