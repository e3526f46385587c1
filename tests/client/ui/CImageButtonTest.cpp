/*
 * Tests how CImageButton draws itself and reacts to input. Each test builds a button, sets its
 * size, flat style, colour slots and icon, and renders it with grab(). It then samples pixels at
 * the corners or finds the bounding box of pixels of a given colour. The bevel colours come from
 * the application palette. Focus tests put buttons in a real window, because focus needs an active
 * window. Hover tests can replace the cursor lookup with SetCursorSource.
 */
#include "client/ui/CImageButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

#include "client/ui/ClientUiConstants.h"

namespace zorva {
namespace {

// The main window's transport button: 18 x 15 dialog units.
const QSize kTransportSize(31, 26);
// The same 98 x 24 size the main dialog gives its text buttons.
const QSize kTextSize(98, 24);

// Compared as plain RGB: the palette keeps more precision than a pixel.
struct SystemColours {
    // Read from the palette when the struct is built, so it must be created inside a test, once
    // the QApplication exists.
    QColor face = QApplication::palette().color(QPalette::Button).rgb();
    QColor text = QApplication::palette().color(QPalette::ButtonText).rgb();
    QColor shadow = QApplication::palette().color(QPalette::Dark).rgb();
    QColor highlight = QApplication::palette().color(QPalette::Light).rgb();
};

// grab() paints the widget into a pixmap without it being on screen, so hidden buttons can be
// tested too.
QImage Render(CImageButton& button) {
    return button.grab().toImage();
}

// pixel() gives an opaque RGB value, so the result compares equal to the .rgb() colours in
// SystemColours.
QColor At(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

// All three background slots get the same colour, so the face looks the same at rest, hovered and
// focused. Any frame then stands out against it.
void MakeTransportButton(CImageButton& button) {
    button.resize(kTransportSize);
    button.SetFlat(true, true);
    for (std::uint8_t slot : {CImageButton::BackgroundActive, CImageButton::BackgroundNormal,
                              CImageButton::BackgroundFocus}) {
        button.SetColor(slot, ACCENT_COLOR, true);
    }
    button.SetIcons(IDI_PLAY, 24, 24);
}

// Sends the move straight to the button with no mouse button held. A move with a button held does
// not start hovering.
void MoveMouseInto(CImageButton& button) {
    const QPointF inside(button.width() / 2.0, button.height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, inside, button.mapToGlobal(inside), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &move);
}

// Bounding box of pixels that `match` accepts, inside the frame.
template <typename Match>
QRect InkBox(const QImage& image, Match match) {
    // A null QRect united with the first 1 x 1 match starts the box. If nothing matches, the
    // result stays empty.
    QRect box;
    // Starting at 1 and stopping one pixel short of each edge keeps the frame lines out of the
    // box.
    for (int y = 1; y < image.height() - 1; ++y) {
        for (int x = 1; x < image.width() - 1; ++x) {
            if (match(image.pixelColor(x, y))) {
                box = box.united(QRect(x, y, 1, 1));
            }
        }
    }
    return box;
}

// Pixels low in both red and blue. The pure blue text used in a later test fails this check, so
// icon and text can be told apart.
bool IsIconInk(const QColor& c) {
    return c.red() < 120 && c.blue() < 120;
}

TEST(CImageButton, FlatButtonFrameAtRestHoveredAndPressed) {
    const SystemColours sys;
    CImageButton button{QString()};
    MakeTransportButton(button);
    const int right = kTransportSize.width() - 1;
    const int bottom = kTransportSize.height() - 1;

    // At rest a flat button has no frame: the corners and the top middle show the face colour.
    const QImage rest = Render(button);
    for (const QPoint& edge : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom),
                               QPoint(right, bottom), QPoint(right / 2, 0)}) {
        EXPECT_EQ(At(rest, edge.x(), edge.y()), ACCENT_COLOR) << "no frame at rest";
    }

    MoveMouseInto(button);
    ASSERT_TRUE(button.IsHovering());
    const QImage hovered = Render(button);
    // Hovered means a raised bevel: highlight at the top left and shadow at the bottom right.
    EXPECT_EQ(At(hovered, 0, 0), sys.highlight);
    EXPECT_EQ(At(hovered, right / 2, 0), sys.highlight);
    EXPECT_EQ(At(hovered, right, bottom), sys.shadow);
    EXPECT_EQ(At(hovered, 0, bottom), sys.shadow);
    EXPECT_EQ(At(hovered, 5, 5), ACCENT_COLOR) << "hovered face is BackgroundActive";

    button.setDown(true);
    const QImage pressed = Render(button);
    // Pressed swaps the two colours, so the frame looks sunken.
    EXPECT_EQ(At(pressed, 0, 0), sys.shadow);
    EXPECT_EQ(At(pressed, right, bottom), sys.highlight);

    // The icon moves one pixel to the bottom right while pressed.
    const QRect restIcon = InkBox(rest, IsIconInk);
    const QRect pressedIcon = InkBox(pressed, IsIconInk);
    ASSERT_FALSE(restIcon.isEmpty());
    EXPECT_EQ(pressedIcon.topLeft(), restIcon.topLeft() + QPoint(1, 1));
    EXPECT_EQ(pressedIcon.size(), restIcon.size());
}

TEST(CImageButton, IconCentredWithoutTextAndThreePixelsInWithText) {
    // The icon's own box uses alpha above 128. This lets the expected positions allow for the
    // transparent margin inside the 24 x 24 image.
    const QImage icon = QPixmap(IconResource(IDI_PLAY)).toImage();
    ASSERT_EQ(icon.size(), QSize(24, 24));
    QRect glyph;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            if (qAlpha(icon.pixel(x, y)) > 128) {
                glyph = glyph.united(QRect(x, y, 1, 1));
            }
        }
    }

    CImageButton alone{QString()};
    MakeTransportButton(alone);
    const QRect centred = InkBox(Render(alone), IsIconInk);
    // Worked example: (31 - 24) / 2 = 3 across and (26 - 24) / 2 = 1 down, each plus the margin,
    // within one pixel.
    EXPECT_NEAR(centred.left(), (kTransportSize.width() - 24) / 2 + glyph.left(), 1);
    EXPECT_NEAR(centred.top(), (kTransportSize.height() - 24) / 2 + glyph.top(), 1);

    CImageButton withText(QStringLiteral("Play"));
    MakeTransportButton(withText);
    withText.resize(80, 26);
    // Pure blue text can be found by the lambda below and is never counted as icon ink.
    withText.SetColor(CImageButton::TextNormal, QColor(0, 0, 255), true);
    const QImage image = Render(withText);
    const QRect left = InkBox(image, IsIconInk);
    EXPECT_NEAR(left.left(), 3 + glyph.left(), 1);
    const QRect text =
        InkBox(image, [](const QColor& c) { return c.blue() > 200 && c.red() < 80; });
    ASSERT_FALSE(text.isEmpty());
    // Worked example: 3 pixels of margin, 24 of icon and 3 of gap, so the text starts at x = 30 or
    // further right.
    EXPECT_GE(text.left(), 3 + 24 + 3) << "text starts right of the icon";
}

TEST(CImageButton, CheckBoxTogglesAndStaysSunkenWithoutShiftingItsText) {
    const SystemColours sys;
    // The third constructor argument makes the button a check box.
    CImageButton mute(QStringLiteral("Stumm"), nullptr, true);
    mute.resize(kTextSize);
    mute.SetFlat(false, true);
    ASSERT_TRUE(mute.IsCheckBox());
    auto isText = [&](const QColor& c) { return c.lightness() < 90; };
    const QRect restText = InkBox(Render(mute), isText);

    int seenInHandler = -1;
    // The handler reads GetCheck while clicked is emitted. Getting 1 there shows the state changes
    // before the signal goes out.
    QObject::connect(&mute, &QAbstractButton::clicked, [&] { seenInHandler = mute.GetCheck(); });
    QTest::mouseClick(&mute, Qt::LeftButton);
    EXPECT_EQ(mute.GetCheck(), 1);
    EXPECT_EQ(seenInHandler, 1) << "the owner's handler sees the new state";

    const QImage checked = Render(mute);
    // While checked, the button keeps the sunken colours even though no mouse button is down.
    EXPECT_EQ(At(checked, 0, 0), sys.shadow) << "drawn sunken while checked";
    EXPECT_EQ(At(checked, kTextSize.width() - 1, kTextSize.height() - 1), sys.highlight);
    EXPECT_EQ(InkBox(checked, isText), restText) << "a check box's text does not move";

    QTest::mouseClick(&mute, Qt::LeftButton);
    EXPECT_EQ(mute.GetCheck(), 0);
    EXPECT_EQ(At(Render(mute), 0, 0), sys.highlight) << "raised again";

    // A plain push button's text does move while pressed.
    CImageButton plain(QStringLiteral("Stumm"));
    plain.resize(kTextSize);
    plain.SetFlat(false, true);
    QTest::mouseClick(&plain, Qt::LeftButton);
    // A plain button's check stays 0 after a click.
    EXPECT_EQ(plain.GetCheck(), 0);
    // setDown gives the pressed look without a click, which shows the text moving by (1, 1).
    plain.setDown(true);
    EXPECT_EQ(InkBox(Render(plain), isText).topLeft(), restText.topLeft() + QPoint(1, 1));
}

TEST(CImageButton, FocusedThreeDimensionalButtonHasBlackFrameAndFocusRectangle) {
    const SystemColours sys;
    QWidget window;
    auto* button = new CImageButton(QStringLiteral("Einstellungen"), &window);
    button->setGeometry(QRect(QPoint(5, 5), kTextSize));
    button->SetFlat(false, true);
    window.show();
    window.activateWindow();
    // Focus is given only to a widget in an active window, so the test waits for activation before
    // setFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());

    const QImage image = Render(*button);
    EXPECT_EQ(At(image, 0, 0), QColor(Qt::black));
    EXPECT_EQ(At(image, kTextSize.width() - 1, kTextSize.height() - 1), QColor(Qt::black));
    // The outer pixel line is black, and the highlight bevel starts one pixel inside it.
    EXPECT_EQ(At(image, 1, 1), sys.highlight) << "the bevel sits inside the black frame";
    // The focus rectangle: every other pixel of the line 4 pixels in.
    int dots = 0;
    for (int x = 4; x < kTextSize.width() - 4; ++x) {
        dots += image.pixelColor(x, 4) == QColor(Qt::black) ? 1 : 0;
    }
    // Worked example: the line runs from x = 4 to 93, 90 pixels, and dotted every other pixel that
    // is 45 black pixels. Two either way are allowed.
    EXPECT_NEAR(dots, (kTextSize.width() - 8) / 2, 2);

    // A flat button never shows focus.
    button->SetFlat(true, true);
    // After switching to flat, the corner is no longer black.
    EXPECT_NE(At(Render(*button), 0, 0), QColor(Qt::black));
}

TEST(CImageButton, DisabledButtonEmbossesItsTextAndGivesTheFocusAway) {
    const SystemColours sys;
    QWidget window;
    auto* first = new CImageButton(QStringLiteral("Erweitert..."), &window);
    auto* second = new CImageButton(QStringLiteral("Einstellungen"), &window);
    first->setGeometry(QRect(QPoint(5, 5), kTextSize));
    second->setGeometry(QRect(QPoint(5, 40), kTextSize));
    first->SetFlat(false, true);
    second->SetFlat(false, true);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());

    // Disabling the focused button must pass focus on, here to the second button in the same
    // window.
    first->setEnabled(false);
    EXPECT_FALSE(first->hasFocus());
    EXPECT_TRUE(second->hasFocus());

    // Embossed: a highlight copy of the text one pixel below and right of
    // the shadow copy, and nothing in the normal text colour.
    const QImage image = Render(*first);
    const int face = sys.face.lightness();
    // Embossed text is grey: darker than the face by more than 25, but lighter by more than 25
    // than the normal text colour.
    const QRect shadowText = InkBox(image, [&](const QColor& c) {
        return c.lightness() < face - 25 && c.lightness() > sys.text.lightness() + 25;
    });
    const QRect highlightText =
        InkBox(image, [&](const QColor& c) { return c.lightness() > face + 5; });
    ASSERT_FALSE(shadowText.isEmpty());
    ASSERT_FALSE(highlightText.isEmpty());
    // The highlight copy is drawn one pixel down and right of the shadow copy.
    EXPECT_EQ(highlightText.bottomRight(), shadowText.bottomRight() + QPoint(1, 1));
    EXPECT_TRUE(InkBox(image, [&](const QColor& c) { return c == sys.text; }).isEmpty());
}

TEST(CImageButton, SetColorRejectsSlotsAboveFive) {
    CImageButton button{QString()};
    const QColor before = button.Color(CImageButton::TextFocus);
    // Slots 6 and 255 are refused with the return value 3, whatever the third argument. A valid
    // slot returns 0.
    EXPECT_EQ(button.SetColor(6, Qt::red, true), 3);
    EXPECT_EQ(button.SetColor(255, Qt::red, false), 3);
    // None of the valid slots may have picked up the red from the refused calls.
    for (std::uint8_t slot = 0; slot < CImageButton::COLOR_SLOT_COUNT; ++slot) {
        EXPECT_NE(button.Color(slot), QColor(Qt::red)) << int(slot);
    }
    EXPECT_EQ(button.SetColor(CImageButton::TextFocus, Qt::red, false), 0);
    EXPECT_EQ(button.Color(CImageButton::TextFocus), QColor(Qt::red));
    EXPECT_NE(before, QColor(Qt::red));
}

TEST(CImageButton, HoverEndsWhenThePointerHasLeft) {
    CImageButton button{QString()};
    MakeTransportButton(button);
    button.move(0, 0);
    QPoint pointer = button.mapToGlobal(QPoint(10, 10));
    // Hover checks then use `pointer` instead of the real cursor, so the test can move the pointer
    // out without a real mouse.
    button.SetCursorSource([&] { return pointer; });

    MoveMouseInto(button);
    ASSERT_TRUE(button.IsHovering());
    // Waiting four check periods with the pointer still inside shows that the periodic check keeps
    // hovering while the pointer stays over the button.
    QTest::qWait(static_cast<int>((4 * CImageButton::HOVER_CHECK).count()));
    EXPECT_TRUE(button.IsHovering()) << "still over the button";

    // (200, 200) is outside the 31 x 26 button, so the next check must end hovering.
    pointer = button.mapToGlobal(QPoint(200, 200));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button.IsHovering(); }, 10000));

    // Non-flat buttons do not track hovering at all.
    button.SetFlat(false, false);
    pointer = button.mapToGlobal(QPoint(10, 10));
    MoveMouseInto(button);
    EXPECT_FALSE(button.IsHovering());
}

TEST(CImageButton, PressedPenOverAButtonDoesNotStartHover) {
    CImageButton button{QString()};
    MakeTransportButton(button);
    const QPointF inside(5, 5);
    // The buttons argument is LeftButton: the pen entered while pressed, as in a drag, and this
    // must not count as hovering.
    QMouseEvent drag(QEvent::MouseMove, inside, button.mapToGlobal(inside), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &drag);
    EXPECT_FALSE(button.IsHovering());
}

}  // namespace
}  // namespace zorva
