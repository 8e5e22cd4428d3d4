/*
 * A hand-painted button that pops up its own menu below itself. The constructor and setLabel both
 * reduce the text to one line before keeping it, and that kept text serves the width, the painting
 * and the accessible name alike. A mouse click and the action given to Pressable both arrive at
 * openMenu through the clicked signal. Choosing an item runs only its callback, so a caller that
 * wants the label to follow the choice must call setLabel.
 */
#include "notch/darkmenulabel.h"

#include "core/textutil.h"
#include "theme/contextmenu.h"
#include "theme/ds.h"
#include "theme/outsidetext.h"
#include "theme/pressable.h"
#include "theme/shapes.h"
#include "theme/symbols.h"
#include "theme/themefont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
// --- style
constexpr qreal kFontSize = 11.5;
constexpr qreal kChevron = 8;
constexpr qreal kGap = 4;
constexpr qreal kHorizontalPadding = 9;
constexpr int kHeight = 24;
constexpr qreal kRadius = 7;
constexpr qreal kFill = 0.08;
const QString kChevronSymbol = QStringLiteral("chevron.down");

QFont labelFont() { return ThemeFont::system(kFontSize); }
}

DarkMenuLabel::DarkMenuLabel(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_text(OutsideText::oneLine(text))
    , m_menu(new ContextMenu(ContextMenu::Look::dark))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Reached with the Tab key, while a mouse click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(TextUtil::withoutIsolates(m_text));
    connect(this, &QAbstractButton::clicked, this, &DarkMenuLabel::openMenu);
    // Screen readers hear a button that opens a menu.
    Pressable::attach(this, QAccessible::ButtonMenu, [this] { click(); }, {.ringRadius = kRadius});
}

DarkMenuLabel::~DarkMenuLabel() = default;

void DarkMenuLabel::setLabel(const QString &text)
{
    // Reduced before the comparison because m_text holds the reduced form; comparing the raw text
    // could report a change where none shows.
    const QString line = OutsideText::oneLine(text);
    if (line == m_text)
        return;
    m_text = line;
    setAccessibleName(TextUtil::withoutIsolates(m_text));
    // The width depends on the text and the size policy is fixed, so the layout has to ask for the
    // size hint again. The repaint is needed even when the new text is exactly as wide.
    updateGeometry();
    update();
}

QAction *DarkMenuLabel::addItem(const QString &text, std::function<void()> chosen)
{
    QAction *action = m_menu->addAction(OutsideText::menuText(text));
    // The label is the context object, so the callback is dropped along with it. An empty callback
    // is allowed and makes an item that does nothing.
    connect(action, &QAction::triggered, this, [chosen = std::move(chosen)] {
        if (chosen)
            chosen();
    });
    return action;
}

void DarkMenuLabel::openMenu()
{
    if (!m_menu || m_menu->isEmpty())
        return;
    // A pop-up, not a nested loop: the panel counts it as held open while it shows.
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

QSize DarkMenuLabel::sizeHint() const
{
    // Measured in the font paintEvent draws with, or the text would not fit its space. A text 50
    // wide gives 9 * 2 + 50 + 4 + 8 = 80.
    const qreal text = QFontMetricsF(labelFont()).horizontalAdvance(m_text);
    return QSize(int(std::ceil(kHorizontalPadding * 2 + text + kGap + kChevron)), kHeight);
}

QSize DarkMenuLabel::minimumSizeHint() const
{
    // The text is painted without eliding, so any narrower width would cut it off.
    return sizeHint();
}

void DarkMenuLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    painter.fillPath(Shapes::roundedRect(box, kRadius), DS::withOpacity(Qt::white, kFill));
    const QRectF inner = box.adjusted(kHorizontalPadding, 0, -kHorizontalPadding, 0);
    // Placed from the right edge, with the text getting what is left. In a label 80 wide the
    // chevron spans 63 to 71 and the text 9 to 59, the 50 that sizeHint counted for it.
    const QRectF chevron(inner.right() - kChevron, box.center().y() - kChevron / 2, kChevron, kChevron);
    painter.setFont(labelFont());
    painter.setPen(DS::notchText());
    painter.drawText(QRectF(inner.left(), 0, chevron.left() - kGap - inner.left(), box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
    Symbols::paint(painter, kChevronSymbol, chevron, DS::notchText(), QFont::Bold);
}
