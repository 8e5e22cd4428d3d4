/*
 * Styles a line edit through one style sheet built from the DS colours, and on each resize offers
 * FittingPlaceholder the forms of the placeholder that may be shown in the new width.
 */
#include "theme/textfield.h"

#include "theme/ds.h"
#include "theme/fittingplaceholder.h"
#include "theme/focusring.h"

namespace {
// --- style
constexpr int kRadius = 7;
constexpr qreal kFocusOpacity = 0.6;
}

TextField::TextField(const QFont &font, const QString &placeholder, QMargins padding, QWidget *parent)
    : QLineEdit(parent)
    , m_placeholder(placeholder)
    , m_padding(padding)
{
    setFont(font);
    FocusRing::markDrawsOwn(this); // the border turns blue with the focus
    setPlaceholderText(placeholder);
    // Named by what it asks for, until its owner names it otherwise.
    setAccessibleName(placeholder);
    // The paddings go in as top, right, bottom, left, the order CSS reads them. HexArgb keeps the
    // alpha of the border colours, which a plain name() would drop.
    setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: %2px; padding: %3px %4px %5px %6px;"
                                 " background: %7; color: %8; }"
                                 " QLineEdit:focus { border-color: %9; }")
                      .arg(DS::border().name(QColor::HexArgb))
                      .arg(kRadius)
                      .arg(padding.top())
                      .arg(padding.right())
                      .arg(padding.bottom())
                      .arg(padding.left())
                      .arg(DS::card().name(), DS::text().name(),
                           DS::withOpacity(DS::blue(), kFocusOpacity).name(QColor::HexArgb)));
}

void TextField::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    showFittingPlaceholder();
}

void TextField::showFittingPlaceholder()
{
    // The border, the padding and the line edit's own margin of 2 px a side.
    constexpr int kChrome = 2 * 1 + 2 * 2;
    // With the default padding, a field 200 px wide leaves 200 - 9 - 9 - 6 = 176.
    const qreal room = width() - m_padding.left() - m_padding.right() - kChrome;
    QStringList forms{m_placeholder};
    // "Command (e.g. pnpm dev)" has its bracket at 7, so "Command" becomes the second form. An
    // index of 0 would leave an empty form and is refused.
    const qsizetype example = m_placeholder.indexOf(QStringLiteral(" ("));
    if (example > 0 && m_placeholder.endsWith(u')'))
        forms.append(m_placeholder.left(example));
    FittingPlaceholder::show(*this, forms, room);
}
