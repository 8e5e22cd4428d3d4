#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class StyledButton;

class ChatText;

// A text too long to lay out at once, shown a piece at a time: the first
// piece at once, and a few more each time "Show more" is pressed, one each
// turn of the event loop, so no turn lays out more than a piece whatever the
// text's length. The pieces are one text: each is added at the end of the
// text shown so far and reads on in its last line, where the piece before
// ended (after a sentence or between two words, else at a paragraph's end).
class LongText : public QWidget
{
    Q_OBJECT
public:
    // makeText makes the view of the first piece; pieceHtml gives the rich
    // text of each piece, which is added to that view.
    LongText(const QString &text, qsizetype pieceChars, std::function<ChatText *(const QString &piece)> makeText,
             std::function<QString(const QString &piece)> pieceHtml, QWidget *parent = nullptr);

    // The view of the text shown so far.
    ChatText *shownText() const { return m_shownText; }
    qsizetype shownChars() const { return m_shown; }
    StyledButton *moreButton() const { return m_more; }
    // Adds the next pieces, the first now and the others over the next turns.
    void showMore();
    // Whether pieces asked for are still to come.
    bool adding() const { return m_toAdd > 0; }
    static constexpr int kPiecesPerPress = 8;

    // Where the piece from `from` ends: after the last paragraph end (a blank
    // line) in its second half, else after the first one within a second
    // piece's length, else after its last line feed or, failing that, its
    // last sentence end (". ", "! ", "? ") in its second half, else after
    // its last space, else at most `chars` on; never inside a surrogate pair.
    static qsizetype pieceEnd(const QString &text, qsizetype from, qsizetype chars);

private:
    void addPiece();
    void updateButton();

    QString m_text;
    qsizetype m_pieceChars;
    qsizetype m_shown = 0;
    int m_lineBreaks = 0; // the line feeds the last piece ended with
    int m_toAdd = 0;
    std::function<ChatText *(const QString &)> m_makeText;
    std::function<QString(const QString &)> m_pieceHtml;
    QVBoxLayout *m_column;
    ChatText *m_shownText = nullptr;
    StyledButton *m_more;
};
