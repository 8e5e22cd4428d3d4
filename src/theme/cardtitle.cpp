/*
 * Lays out an optional icon chip and a label in one row; the label itself holds the text that
 * text() and setText() pass on.
 */
#include "theme/cardtitle.h"

#include "theme/ds.h"
#include "theme/iconchip.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
// --- style
constexpr int kChipGap = 9;
constexpr qreal kChip = 26;
constexpr qreal kTitleSize = 15;
} // namespace

CardTitle::CardTitle(const QString &text, std::optional<QString> icon, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(text, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kChipGap);
    // An icon given as an empty string still makes a chip; only nullopt leaves it out.
    if (icon)
        row->addWidget(new IconChip(*icon, DS::track(), DS::ink(), kChip, this));
    // Markup characters in a title are shown as they are, not interpreted.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(ThemeFont::system(kTitleSize, QFont::Medium));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, DS::text());
    m_label->setPalette(palette);
    row->addWidget(m_label);
    // The stretch takes the spare width, so chip and label stay together at the row's start.
    row->addStretch(1);
}

QString CardTitle::text() const { return m_label->text(); }

void CardTitle::setText(const QString &text) { m_label->setText(text); }
