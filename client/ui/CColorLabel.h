#pragma once
// A static text painted on ACCENT_COLOR, centred on one line. User-interface
// thread only.

#include <QWidget>

namespace zorva {

class CColorLabel : public QWidget {
    Q_OBJECT
public:
    explicit CColorLabel(const QString& text, QWidget* parent = nullptr);
    QString Text() const { return text_; }
    void SetText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

}  // namespace zorva
