#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class StyledButton;

// A text too long to lay out at once, shown a piece at a time: the first
// piece at once, and a few more each time "Show more" is pressed, one each
// turn of the event loop, so no turn lays out more than a piece whatever the
// text's length. The pieces stack without a gap and end at a paragraph's end
// where the text has one, so the next piece reads on as the same text.
class LongText : public QWidget
{
    Q_OBJECT
public:
    // makePiece makes the widget that shows one piece; a piece that ends at a
    // line feed shows no empty line for it (the next widget starts the next line).
    LongText(const QString &text, qsizetype pieceChars, std::function<QWidget *(const QString &piece)> makePiece,
             QWidget *parent = nullptr);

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
    int m_toAdd = 0;
    std::function<QWidget *(const QString &)> m_makePiece;
    QVBoxLayout *m_pieces;
    StyledButton *m_more;
};
