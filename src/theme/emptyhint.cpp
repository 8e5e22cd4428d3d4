/*
 * Builds a column of symbol, title and detail, and lets setTexts swap their contents in place. The
 * palette is chosen once, in the constructor, so a hint cannot change between light and dark
 * later. The texts live in the child widgets alone, and the getters read them back from there.
 */
#include "theme/emptyhint.h"

#include "theme/ds.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"
#include "theme/plainlabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kVerticalMargin = 22;
constexpr int kSpacing = 6;
constexpr qreal kSymbolSize = 20;
constexpr qreal kTitleSize = 13;
constexpr qreal kDetailSize = 12;

// Starts empty; the constructor sets the text afterwards, through the same setText call that
// setTexts uses.
QLabel *makeLabel(const QFont &font, const QColor &color, QWidget *parent)
{
    QLabel *label = plainLabel(QString(), font, color, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}
} // namespace

EmptyHint::EmptyHint(const QString &symbol, const QString &title, const QString &detail, bool dark, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, kVerticalMargin, 0, kVerticalMargin);
    column->setSpacing(kSpacing);
    // Every child has this widget as its parent, which deletes them with it.
    m_symbol = new SymbolView(symbol, kSymbolSize, dark ? DS::notchFaint() : DS::faint(), this);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    m_title = makeLabel(ThemeFont::system(kTitleSize, QFont::Medium), dark ? DS::notchText() : DS::text(), this);
    m_title->setText(title);
    column->addWidget(m_title);
    m_detail = makeLabel(ThemeFont::system(kDetailSize), dark ? DS::notchMuted() : DS::muted(), this);
    // Only the detail is made to wrap here.
    m_detail->setWordWrap(true);
    m_detail->setText(detail);
    column->addWidget(m_detail);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void EmptyHint::setTexts(const QString &symbol, const QString &title, const QString &detail)
{
    m_symbol->setSymbol(symbol);
    m_title->setText(title);
    m_detail->setText(detail);
}

QString EmptyHint::title() const { return m_title->text(); }

QString EmptyHint::detail() const { return m_detail->text(); }
