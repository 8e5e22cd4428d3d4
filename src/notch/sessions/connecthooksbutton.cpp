/*
 * Lays out a symbol, an explanation and an action word as child widgets in one row, and paints
 * only the box behind them. The children let the mouse through, so hover and clicks belong to the
 * button as a whole. setConnecting() changes the action word and keeps a flag that the next paint
 * reads to hold back the hover look.
 */
#include "notch/sessions/connecthooksbutton.h"

#include "store/pagetexts.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/shapes.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
// --- style
constexpr qreal kFont = 11.5;
constexpr int kPadding = 10;
constexpr int kSpacing = 6;
constexpr qreal kRadius = 10;
constexpr qreal kFillWhite = 0.04, kHoverWhite = 0.08;
}

ConnectHooksButton::ConnectHooksButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setAccessibleName(PageTexts::connectHooksExplanation());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Qt repaints the button when the pointer enters or leaves only with this attribute, and
    // paintEvent() reads underMouse() afresh each time.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(kSpacing);
    auto *symbol = new SymbolView(QStringLiteral("link.badge.plus"), kFont, DS::notchMuted(), this);
    auto *text = new ElidedLabel(PageTexts::connectHooksExplanation(), this);
    text->setFont(ThemeFont::system(kFont));
    text->setColor(DS::notchMuted());
    auto *action = m_action = new ElidedLabel(QStringLiteral("Connect"), this);
    action->setFont(ThemeFont::system(kFont, QFont::DemiBold));
    action->setColor(DS::notchMuted());
    // Without this a press on the text would land on a label. The casts give the list one common
    // element type.
    for (QWidget *child : {static_cast<QWidget *>(symbol), static_cast<QWidget *>(text),
                           static_cast<QWidget *>(action)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(symbol);
    row->addWidget(text, 1);
    row->addWidget(action);
}

void ConnectHooksButton::setConnecting(bool connecting)
{
    m_action->setText(connecting ? QStringLiteral("Connecting\u2026") : QStringLiteral("Connect"));
    m_connecting = connecting;
    setCursor(connecting ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void ConnectHooksButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The button stays enabled while connecting, so the flag has to be tested as well: under the
    // pointer the box then keeps the 0.04 fill and does not rise to 0.08.
    const bool lit = isEnabled() && !m_connecting && (underMouse() || isDown());
    painter.fillPath(Shapes::roundedRect(QRectF(rect()), kRadius),
                     DS::withOpacity(Qt::white, lit ? kHoverWhite : kFillWhite));
}
