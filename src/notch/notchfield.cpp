#include "notch/notchfield.h"

#include "theme/ds.h"
#include "theme/shapes.h"
#include "theme/themefont.h"

#include <QPainter>

namespace {
// --- style
constexpr qreal kFontSize = 12.5;
constexpr int kHorizontalPadding = 10;
constexpr int kHeight = 30;
constexpr qreal kRadius = 9;
constexpr qreal kWell = 0.25;
constexpr qreal kBorder = 0.1;
constexpr qreal kBorderWidth = 1;
constexpr qreal kSelection = 0.25;
constexpr int kMinimumWidth = 60;
}

NotchField::NotchField(const QString &placeholder, bool mono, QWidget *parent)
    : QLineEdit(parent)
    , m_mono(mono)
{
    setFrame(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setPlaceholderText(placeholder);
    // Named by what it asks for, until its owner names it otherwise.
    setAccessibleName(placeholder);
    setFont(mono ? ThemeFont::mono(kFontSize) : ThemeFont::system(kFontSize));
    setTextMargins(kHorizontalPadding, 0, kHorizontalPadding, 0);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);

    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, Qt::transparent);
        p.setColor(group, QPalette::Text, DS::notchText());
        p.setColor(group, QPalette::PlaceholderText, DS::notchFaint());
        p.setColor(group, QPalette::Highlight, DS::withOpacity(Qt::white, kSelection));
        p.setColor(group, QPalette::HighlightedText, DS::notchText());
    }
    setPalette(p);
    // The notch panel styles its tooltips with a style sheet, and the style
    // sheet style paints a line edit with no rule of its own on the light
    // application Base: the field's own rule keeps its dark well.
    setStyleSheet(QStringLiteral("NotchField { background: transparent; border: none; }"));
}

QSize NotchField::sizeHint() const
{
    return QSize(QLineEdit::sizeHint().width(), kHeight);
}

QSize NotchField::minimumSizeHint() const
{
    return QSize(kMinimumWidth, kHeight);
}

void NotchField::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        painter.fillPath(Shapes::roundedRect(box, kRadius), DS::withOpacity(Qt::black, kWell));
        const qreal inset = kBorderWidth / 2;
        painter.strokePath(Shapes::roundedRect(box.adjusted(inset, inset, -inset, -inset), kRadius - inset),
                           QPen(DS::withOpacity(Qt::white, kBorder), kBorderWidth));
    }
    QLineEdit::paintEvent(event);
}
