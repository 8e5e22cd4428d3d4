#include "theme/sectionlabel.h"

#include "theme/ds.h"
#include "theme/themefont.h"

SectionLabel::SectionLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    QFont font = ThemeFont::system(11.5, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, DS::faint());
    setPalette(p);
    setSectionText(text);
}

void SectionLabel::setSectionText(const QString &text) { setText(text.toUpper()); }
