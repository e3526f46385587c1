#pragma once
// A self-drawn push button: optional icon left of (or instead of) its text,
// six colour slots, a flat look that shows a frame only while hovered or
// pressed, and a toggle mode for buttons that stand for a check box.
// User-interface thread only.

#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

namespace zorva {

class CImageButton : public QPushButton {
    Q_OBJECT
public:
    enum ColorSlot : std::uint8_t {
        BackgroundActive = 0,
        TextActive = 1,
        BackgroundNormal = 2,
        TextNormal = 3,
        BackgroundFocus = 4,
        TextFocus = 5,
    };
    static constexpr int COLOR_SLOT_COUNT = 6;
    static constexpr int SETCOLOR_BAD_SLOT = 3;
    static constexpr std::chrono::milliseconds HOVER_CHECK{50};

    // `isCheckBox`: the button toggles on every click instead of springing
    // back (the template's automatic check box).
    explicit CImageButton(const QString& text, QWidget* parent = nullptr, bool isCheckBox = false);
    ~CImageButton() override;

    int SetFlat(bool flat, bool repaint);
    // 0, or SETCOLOR_BAD_SLOT (and nothing changed) for a slot above 5.
    int SetColor(std::uint8_t slot, const QColor& color, bool repaint);
    // Loads icon `id`; width and height place it, it is drawn at its own size.
    int SetIcons(int id, int width, int height);
    int GetCheck() const { return checkState_; }

    bool IsFlat() const { return flat_; }
    bool IsHovering() const { return hover_; }
    bool IsCheckBox() const { return isCheckBox_; }
    QColor Color(std::uint8_t slot) const;
    const QPixmap& Icon() const { return icon_; }

    // Where the pointer is, in screen coordinates, for the leave check.
    void SetCursorSource(std::function<QPoint()> source);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

    virtual void FillBackground(QPainter& painter, const QRect& rect);
    virtual void DrawFrame(QPainter& painter, const QRect& rect);

private:
    void CancelHover();
    void CheckPointerLeft();
    void DrawCaption(QPainter& painter, const QRect& itemRect);

    bool flat_ = true;
    bool hover_ = false;
    bool pressed_ = false;
    bool focused_ = false;
    bool disabled_ = false;
    bool isCheckBox_ = false;
    std::array<QColor, COLOR_SLOT_COUNT> colors_;
    QColor shadow_;
    QColor highlight_;
    QPixmap icon_;
    int iconWidth_ = 0;
    int iconHeight_ = 0;
    int checkState_ = 0;
    QTimer hoverTimer_;
    std::function<QPoint()> cursorSource_;
};

}  // namespace zorva
