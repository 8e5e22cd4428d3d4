#include "dashboard/chat/longtext.h"

#include "core/textutil.h"
#include "dashboard/chat/chattext.h"
#include "theme/styledbutton.h"

#include <QTimer>

#include <utility>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kSpacing = 6;
} // namespace

LongText::LongText(const QString &text, qsizetype pieceChars, std::function<ChatText *(const QString &)> makeText,
                   std::function<QString(const QString &)> pieceHtml, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_pieceChars(qMax<qsizetype>(2, pieceChars))
    , m_makeText(std::move(makeText))
    , m_pieceHtml(std::move(pieceHtml))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kSpacing);
    m_more = new StyledButton(SoftButtonStyle(), QString());
    m_column->addWidget(m_more, 0, Qt::AlignLeft);
    connect(m_more, &QAbstractButton::clicked, this, &LongText::showMore);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toAdd = 1;
    addPiece();
}

qsizetype LongText::pieceEnd(const QString &text, qsizetype from, qsizetype chars)
{
    const qsizetype end = qMin(text.size(), from + chars);
    if (end == text.size())
        return end;
    const qsizetype half = from + chars / 2;
    const QLatin1StringView blankLine("\n\n");
    // Inline Markdown is read piece by piece: a paragraph's end is where no span is open.
    const qsizetype paragraph = text.lastIndexOf(blankLine, end - blankLine.size());
    if (paragraph >= half)
        return paragraph + blankLine.size();
    const qsizetype nextParagraph = text.indexOf(blankLine, end - blankLine.size() + 1);
    if (nextParagraph >= 0 && nextParagraph + blankLine.size() <= end + chars)
        return nextParagraph + blankLine.size();
    const qsizetype lineFeed = text.lastIndexOf(u'\n', end - 1);
    if (lineFeed >= half)
        return lineFeed + 1;
    // Within a paragraph: after a sentence, else between two words, so that
    // the piece never ends inside a word where the text has spaces.
    qsizetype sentence = -1;
    for (const QLatin1StringView stop : {QLatin1StringView(". "), QLatin1StringView("! "), QLatin1StringView("? ")})
        sentence = qMax(sentence, text.lastIndexOf(stop, end - stop.size()));
    if (sentence >= half)
        return sentence + 2;
    const qsizetype space = text.lastIndexOf(u' ', end - 1);
    if (space >= from)
        return space + 1;
    return TextUtil::wholeEnd(text, end);
}

void LongText::showMore()
{
    const bool waiting = m_toAdd > 0;
    m_toAdd = kPiecesPerPress;
    if (!waiting)
        addPiece();
}

void LongText::addPiece()
{
    const qsizetype end = pieceEnd(m_text, m_shown, m_pieceChars);
    if (end > m_shown) {
        // Rich text drops a paragraph's last line feed: those a piece ends
        // with start the next piece instead.
        qsizetype body = end;
        while (body > m_shown && m_text.at(body - 1) == u'\n')
            --body;
        const QString piece = m_text.mid(m_shown, body - m_shown);
        const int lineBreaks = std::exchange(m_lineBreaks, int(end - body));
        if (!m_shownText) {
            m_shownText = m_makeText(piece);
            m_column->insertWidget(0, m_shownText);
        } else {
            m_shownText->appendHtml(m_pieceHtml(piece), lineBreaks);
        }
        m_shown = end;
    }
    m_toAdd = m_shown < m_text.size() ? m_toAdd - 1 : 0;
    if (m_toAdd > 0)
        QTimer::singleShot(0, this, &LongText::addPiece);
    updateButton();
}

void LongText::updateButton()
{
    const qsizetype left = m_text.size() - m_shown;
    // The keyboard stays in the answer: on the button while it waits, on the text once all is shown.
    if (left == 0 && m_more->hasFocus())
        m_shownText->setFocus(Qt::OtherFocusReason);
    m_more->setVisible(left > 0);
    m_more->setEnabled(m_toAdd == 0 || m_more->hasFocus());
    const QString label = QStringLiteral("Show more (%1 of %2 characters left)").arg(left).arg(m_text.size());
    m_more->setText(label);
    m_more->setAccessibleName(label);
}
