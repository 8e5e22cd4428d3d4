/*
 * Makes a small, faint caption. The constructor passes its text through setSectionText(), so first
 * and later texts are upper-cased alike.
 */
#include "theme/sectionlabel.h"

#include "theme/ds.h"
#include "theme/themefont.h"

namespace {
// --- style
constexpr qreal kTextSize = 11.5;
constexpr qreal kTracking = 0.3;
} // namespace

SectionLabel::SectionLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    QFont font = ThemeFont::system(kTextSize, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kTracking);
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, DS::faint());
    setPalette(p);
    setSectionText(text);
}

// The capitals are stored, so text() returns them and not the string passed in.
void SectionLabel::setSectionText(const QString &text) { setText(text.toUpper()); }
