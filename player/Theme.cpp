/*
 * Sets the application's style to Fusion, installs a palette built from a few base colours, and
 * adds a style sheet for widgets identified by object name. The palette covers ordinary widgets,
 * while the style sheet styles the now-playing panel, the toggle buttons, the playlist and the
 * header. Both use the same colour values, so a colour changed in one place has to be changed in
 * the other.
 */
#include "player/Theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace zorva {

void ApplyTheme(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QColor window(0x23, 0x26, 0x2b);
    const QColor base(0x1b, 0x1d, 0x21);
    const QColor alternate(0x21, 0x24, 0x29);
    const QColor text(0xe6, 0xe6, 0xe6);
    const QColor dim(0x8c, 0x92, 0x9a);
    const QColor accent(255, 187, 45);  // Zorva's colour

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, alternate);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x2e, 0x32, 0x38));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dim);
    palette.setColor(QPalette::Highlight, accent);
    // Selected text uses the base colour, so it shows dark on the accent highlight.
    palette.setColor(QPalette::HighlightedText, QColor(0x1b, 0x1d, 0x21));
    palette.setColor(QPalette::Link, accent);
    // In the Disabled group, text falls back to the dim colour instead of the normal text colour.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, dim);
    palette.setColor(QPalette::Disabled, QPalette::Text, dim);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, dim);
    app.setPalette(palette);

    // The hex values repeat the palette: #ffbb2d is the accent (255, 187, 45), #e6e6e6 is text,
    // #8c929a is dim and #1b1d21 is base. Only widgets given these object names are affected.
    app.setStyleSheet(QStringLiteral(R"(
        #nowPlaying { background: #2b2f35; border-radius: 8px; }
        #nowPlaying QLabel { background: transparent; }
        #title { color: #ffbb2d; font-size: 17pt; font-weight: 600; }
        #artist { color: #e6e6e6; font-size: 11pt; }
        #format, #time { color: #8c929a; }
        QToolButton#toggle { padding: 3px 9px; border: 1px solid #3a3f46; border-radius: 4px; }
        QToolButton#toggle:checked { background: #ffbb2d; color: #1b1d21; border-color: #ffbb2d; }
        QTreeWidget#playlist { border: 1px solid #30343a; border-radius: 4px; }
        QTreeWidget#playlist::item { padding: 3px 0px; }
        QHeaderView::section { background: #2b2f35; color: #8c929a; border: none;
                               padding: 4px 6px; }
    )"));
}

}  // namespace zorva
