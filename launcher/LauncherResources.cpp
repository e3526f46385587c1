/*
 * Maps resource numbers to images in the Qt resource system and builds the tray menu in code.
 * SubMenu then picks a pop-up out of that menu by position.
 */
#include "launcher/LauncherResources.h"

#include <QFile>
#include <QMenu>

#include "launcher/LauncherIds.h"

// The resources are linked into a static library; this pulls them in.
static void InitLauncherResources() {
    Q_INIT_RESOURCE(launcher);
}

namespace zorva {
namespace {

QString ResourcePath(const char* kind, int id) {
    // Every lookup registers the resources first, so no loader depends on another having run.
    InitLauncherResources();
    // For example, kind "icon" and id 130 give ":/launcher/icon130.png".
    return QStringLiteral(":/launcher/%1%2.png").arg(QLatin1String(kind)).arg(id);
}

}  // namespace

QIcon LoadIconResource(int id) {
    const QString path = ResourcePath("icon", id);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QPixmap LoadBitmapResource(int id) {
    const QString path = ResourcePath("bitmap", id);
    return QFile::exists(path) ? QPixmap(path) : QPixmap();
}

std::unique_ptr<QMenu> LoadMenuResource(int id, QWidget* parent) {
    // IDR_TRAY_MENU is the only menu built here; every other id yields nullptr.
    if (id != IDR_TRAY_MENU)
        return nullptr;
    auto menu = std::make_unique<QMenu>(parent);
    // This untitled submenu is pop-up 0, the one that SubMenu(menu, 0) returns.
    QMenu* popup = menu->addMenu(QString());
    popup->setObjectName(QString::number(id));
    auto addCommand = [popup](int command, const QString& text) {
        QAction* action = popup->addAction(text);
        action->setObjectName(QString::number(command));
        action->setData(command);
    };
    addCommand(ID_TRAY_ABOUT, QStringLiteral("Über &Zorva..."));
    popup->addSeparator();
    addCommand(ID_TRAY_EXIT, QStringLiteral("&Beenden"));
    return menu;
}

QMenu* SubMenu(const QMenu& menu, int position) {
    const auto actions = menu.actions();
    // Out-of-range positions and entries that are not submenus both give nullptr.
    if (position < 0 || position >= actions.size())
        return nullptr;
    return actions[position]->menu();
}

}  // namespace zorva
