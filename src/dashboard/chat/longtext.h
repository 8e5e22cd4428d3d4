#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class StyledButton;

// A text too long to lay out at once, shown a piece at a time: the first
// piece at once, and a few more each time "Show more" is pressed, one each
// turn of the event loop, so no turn lays out more than a piece whatever the
// text's length.
class LongText : public QWidget
{
    Q_OBJECT
public:
    // makePiece makes the widget that shows one piece.
    LongText(const QString &text, qsizetype pieceChars, std::function<QWidget *(const QString &piece)> makePiece,
             QWidget *parent = nullptr);

    qsizetype shownChars() const { return m_shown; }
    StyledButton *moreButton() const { return m_more; }
    // Adds the next pieces, the first now and the others over the next turns.
    void showMore();
    // Whether pieces asked for are still to come.
    bool adding() const { return m_toAdd > 0; }
    static constexpr int kPiecesPerPress = 8;

    // Where the piece from `from` ends: at most `chars` on, after the last
    // line feed in its second half when there is one, never inside a
    // surrogate pair.
    static qsizetype pieceEnd(const QString &text, qsizetype from, qsizetype chars);

private:
    void addPiece();
    void updateButton();

    QString m_text;
    qsizetype m_pieceChars;
    qsizetype m_shown = 0;
    int m_toAdd = 0;
    std::function<QWidget *(const QString &)> m_makePiece;
    QVBoxLayout *m_layout;
    StyledButton *m_more;
};
