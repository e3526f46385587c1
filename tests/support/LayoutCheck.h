#pragma once
// Whether a window shows every text whole: labels and buttons as large as
// their text needs, inside the window, and no two controls on top of each
// other. For widget tests; user-interface thread only.

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

namespace zorva::test {

inline QRect InWindow(const QWidget& window, const QWidget& control) {
    return QRect(control.mapTo(&window, QPoint(0, 0)), control.size());
}

inline QString Name(const QWidget& control) {
    const auto* label = qobject_cast<const QLabel*>(&control);
    const auto* button = qobject_cast<const QAbstractButton*>(&control);
    const QString text = label ? label->text() : button ? button->text() : QString();
    return control.objectName() + QLatin1Char('"') + text.left(30) + QLatin1Char('"');
}

// Descriptions of what is cut off, outside the window or overlapping; empty
// when all is well. The window must be shown.
inline QStringList LayoutFaults(QWidget& window) {
    QApplication::processEvents();
    QList<QWidget*> controls;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        const auto* label = qobject_cast<QLabel*>(child);
        const bool isText = (label && label->pixmap().isNull()) ||
                            qobject_cast<QAbstractButton*>(child) ||
                            qobject_cast<QLineEdit*>(child);
        if (isText && child->isVisibleTo(&window))
            controls << child;
    }
    QStringList faults;
    for (QWidget* control : controls) {
        const auto* label = qobject_cast<QLabel*>(control);
        const int needed = label && label->wordWrap() ? label->heightForWidth(label->width())
                                                      : control->minimumSizeHint().height();
        if (control->width() < control->minimumSizeHint().width() || control->height() < needed)
            faults << QStringLiteral("cut: %1 %2x%3 of %4x%5")
                          .arg(Name(*control))
                          .arg(control->width())
                          .arg(control->height())
                          .arg(control->minimumSizeHint().width())
                          .arg(needed);
        if (!window.rect().contains(InWindow(window, *control)))
            faults << QStringLiteral("outside: %1").arg(Name(*control));
    }
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            if (InWindow(window, *controls[i]).intersects(InWindow(window, *controls[j])))
                faults
                    << QStringLiteral("overlap: %1 %2").arg(Name(*controls[i]), Name(*controls[j]));
    return faults;
}

// The application font at `scale` times its size while it lives, as a
// desktop's text scaling gives it.
class ScaledFont {
public:
    explicit ScaledFont(qreal scale) : original_(QApplication::font()) {
        QFont font = original_;
        font.setPointSizeF(original_.pointSizeF() * scale);
        QApplication::setFont(font);
    }
    ~ScaledFont() { QApplication::setFont(original_); }
    ScaledFont(const ScaledFont&) = delete;
    ScaledFont& operator=(const ScaledFont&) = delete;

private:
    const QFont original_;
};

}  // namespace zorva::test
