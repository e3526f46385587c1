/*
 * Builds the main window's popup menu and its two submenus. Each item stores its command number
 * both as the action's data and, as decimal text, in its object name. CommandId reads that number
 * back from a chosen action. PopupRightAligned places the menu so that its right edge meets an
 * anchor point.
 */
#include "client/ui/MainMenu.h"

namespace zorva {
namespace {

// ID_ABOUT, 32791, gets the data 32791 and the object name "32791".
void AddCommand(QMenu& menu, const QString& text, int id) {
    QAction* action = menu.addAction(text);
    action->setData(id);
    action->setObjectName(QString::number(id));
}

}  // namespace

QMenu* BuildMainMenu(QWidget* parent) {
    // The parent owns the menu through Qt's object tree; the submenus belong to the menu.
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("132"));
    AddCommand(*menu, QStringLiteral("Über Zorva..."), ID_ABOUT);
    menu->addSeparator();
    QMenu* windows = menu->addMenu(QStringLiteral("Windows"));
    AddCommand(*windows, QStringLiteral("Computer einschalten"), ID_WAKE_PC);
    windows->addSeparator();
    AddCommand(*windows, QStringLiteral("Windows neustarten"), ID_RESTART_PC);
    AddCommand(*windows, QStringLiteral("Windows runterfahren"), ID_SHUTDOWN_PC);
    menu->addSeparator();
    AddCommand(*menu, QStringLiteral("Zorva ausblenden"), ID_HIDE);
    AddCommand(*menu, QStringLiteral("Display ausschalten"), ID_DISPLAY_OFF);
    menu->addSeparator();
    QMenu* player = menu->addMenu(QStringLiteral("Winamp"));
    AddCommand(*player, QStringLiteral("Verbindung aufbauen"), ID_CONNECT);
    AddCommand(*player, QStringLiteral("Verbindung beenden"), ID_DISCONNECT);
    player->addSeparator();
    AddCommand(*player, QStringLiteral("Winamp starten"), ID_START_PLAYER);
    AddCommand(*player, QStringLiteral("Winamp neustarten"), ID_RESTART_PLAYER);
    AddCommand(*player, QStringLiteral("Winamp beenden"), ID_CLOSE_PLAYER);
    player->addSeparator();
    AddCommand(*player, QStringLiteral("Information"), ID_CONNECTION_INFORMATION);
    menu->addSeparator();
    AddCommand(*menu, QStringLiteral("Shuffle"), ID_TOGGLE_SHUFFLE);
    AddCommand(*menu, QStringLiteral("Wiederholung"), ID_TOGGLE_REPEAT);
    menu->addSeparator();
    AddCommand(*menu, QStringLiteral("Datei-Informationen"), ID_FILE_INFORMATION);
    AddCommand(*menu, QStringLiteral("Zu Datei springen..."), ID_JUMP_TO_FILE);
    return menu;
}

int CommandId(const QAction* action) {
    bool ok = false;
    // A null action gives 0. So does an action whose data does not convert to an int, such as a
    // separator or a submenu's action; 0 is no command number.
    const int id = action != nullptr ? action->data().toInt(&ok) : 0;
    return ok ? id : 0;
}

void PopupRightAligned(QMenu& menu, QPoint anchor) {
    // Polishing first applies the style, so sizeHint gives the width the menu will really have.
    menu.ensurePolished();
    const int width = menu.sizeHint().width();
    // A menu 180 wide with its anchor at x 230 opens with its left edge at 50.
    menu.popup(QPoint(anchor.x() - width, anchor.y()));
}

}  // namespace zorva
