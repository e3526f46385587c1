#pragma once
// A one-line label that never asks for more width than it gets: a text too
// long for it ends in "…", and the whole text shows as its tool tip.
// text() stays the whole text. User-interface thread only.

#include <QLabel>

namespace zorva {

class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the text is cut at the label's present width.
    bool Elided() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString Shown() const;
};

}  // namespace zorva
