/*
 * Checks the main menu's layout and actions. Describe flattens the menu into one line per entry,
 * recursing into sub-menus, so the whole structure is compared at once. A second test walks every
 * action to check that it is plain, enabled and named after its command id.
 */
#include "client/ui/MainMenu.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zorva {
namespace {

// One line per entry: "text id", "-" for a separator, "[title]" ... "[end]"
// around a sub-menu.
void Describe(const QMenu& menu, std::vector<std::string>& lines) {
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines.push_back("-");
        } else if (action->menu() != nullptr) {
            lines.push_back("[" + action->text().toStdString() + "]");
            Describe(*action->menu(), lines);
            lines.push_back("[end]");
        } else {
            // A plain entry prints its text and the id that CommandId reads from the action.
            lines.push_back(action->text().toStdString() + " " + std::to_string(CommandId(action)));
        }
    }
}

TEST(MainMenu, ItemsAndCommandsInOrder) {
    // With no parent, the menu belongs only to the unique_ptr, which deletes it at the end of the
    // test.
    const std::unique_ptr<QMenu> menu(BuildMainMenu(nullptr));
    std::vector<std::string> lines;
    Describe(*menu, lines);
    const std::vector<std::string> expected = {
        "Über Zorva... 32791",
        "-",
        "[Windows]",
        "Computer einschalten 32796",
        "-",
        "Windows neustarten 32785",
        "Windows runterfahren 32782",
        "[end]",
        "-",
        "Zorva ausblenden 32792",
        "Display ausschalten 32793",
        "-",
        "[Winamp]",
        "Verbindung aufbauen 32787",
        "Verbindung beenden 32786",
        "-",
        "Winamp starten 32797",
        "Winamp neustarten 32789",
        "Winamp beenden 32790",
        "-",
        "Information 32795",
        "[end]",
        "-",
        "Shuffle 32783",
        "Wiederholung 32784",
        "-",
        "Datei-Informationen 32794",
        "Zu Datei springen... 32788",
    };
    EXPECT_EQ(lines, expected);
}

TEST(MainMenu, NothingIsCheckedOrGreyedAndIdsNameTheActions) {
    const std::unique_ptr<QMenu> menu(BuildMainMenu(nullptr));
    int commands = 0;
    // findChildren searches recursively, so the actions of the sub-menus are counted too, as the
    // total of 16 requires.
    for (const QAction* action : menu->findChildren<QAction*>()) {
        // Separators, sub-menu entries and actions without an id are not commands.
        if (action->isSeparator() || action->menu() != nullptr || CommandId(action) == 0) {
            continue;
        }
        ++commands;
        EXPECT_FALSE(action->isCheckable()) << action->text().toStdString();
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        // The object name is the id in decimal, the same form the fixture's Control<T> uses to
        // look up children.
        EXPECT_EQ(action->objectName(), QString::number(CommandId(action)));
    }
    EXPECT_EQ(commands, 16);
}

}  // namespace
}  // namespace zorva
