/*
 * Installs Qt's German translations into the running application. It then checks that the standard
 * message-box buttons and QLineEdit's built-in context menu show German texts and no longer the
 * English ones. The test fails with a hint when the translation package is absent.
 */
#include "platform/qt/QtTranslations.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

namespace zorva {
namespace {

TEST(GermanQtTexts, StandardButtonsAndTheLineEditMenuSpeakGerman) {
    ASSERT_TRUE(InstallGermanQtTexts(*qApp)) << "qt6-translations-l10n is missing";

    QMessageBox box(QMessageBox::Question, "Zorva", "Frage",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } buttons[] = {{QMessageBox::Yes, "&Ja"},
                   {QMessageBox::No, "&Nein"},
                   {QMessageBox::Ok, "OK"},
                   {QMessageBox::Cancel, "Abbrechen"}};
    // The & in each expected text marks the accelerator letter, as Qt keeps it in button texts.
    for (const auto& b : buttons)
        EXPECT_EQ(box.button(b.button)->text().toStdString(), b.text);

    QLineEdit edit;
    // The caller owns the menu createStandardContextMenu returns, and the unique_ptr deletes it.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);  // without the shortcut
    EXPECT_TRUE(texts.contains(QString::fromUtf8("&Rückgängig"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Einf&ügen"))) << texts.join('|').toStdString();
    // The English text must be gone, not just sitting next to the German one.
    EXPECT_FALSE(texts.contains(QStringLiteral("&Paste")));
}

}  // namespace
}  // namespace zorva
