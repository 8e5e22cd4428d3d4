#pragma once

#include <QColor>
#include <QHash>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <utility>

class QPainter;

// One text of a conversation, painted from a document that is laid out once
// per width: a wrapped label re-lays its text out on every height query, and
// a long conversation asks many. Plain text shows exactly as typed; rich text
// is the inline-Markdown HTML of an answer. The text can be selected with the
// mouse (double click: a word) or Ctrl+A and copied with Ctrl+C or the
// context menu; a click on a link only reports it (linkActivated). Resting
// the pointer on a link shows where it goes, whatever its text says. Screen
// readers read the text as a label whose children are its links (see
// chattextaccessible.h).
class ChatText : public QWidget
{
    Q_OBJECT
public:
    enum class Format { plain, html };
    // The look of a bubble around the text; none by default.
    struct Bubble
    {
        QColor background;
        QColor border;
        int radius = 0;
        QMargins padding;
    };

    ChatText(const QString &text, Format format, QWidget *parent = nullptr);

    void setBubble(const Bubble &bubble);
    // The text colour; the palette's window text when not set.
    void setColor(const QColor &color);
    // The widest the widget asks to be (its text's width when narrower).
    void setMaximumTextWidth(int width);

    // Adds rich text at the end, after that many line breaks, else reading
    // on in the text's last paragraph (the text must have been made as
    // html). Only the paragraphs it touches are laid out again; a selection
    // and the links shown so far stay.
    void appendHtml(const QString &html, int lineBreaks = 0);

    // The speaker screen readers name the text with ("Claude: …"); none by default.
    void setSpeaker(const QString &speaker);

    // What the widget shows, as plain text.
    QString text() const;
    QString selectedText() const;
    bool hasSelectedText() const;
    void selectAll();
    // The link address under a point of the widget, empty when none.
    QString linkAt(const QPoint &point) const;

    // The links the text shows, in reading order: each one's text as shown
    // (its hidden characters as marks, without isolates), where it goes and
    // the characters it covers in the document.
    struct Link
    {
        QString text;
        QString target;
        int start = 0;
        int end = 0;
    };
    const QList<Link> &links() const { return m_links; }
    // The line that holds a character, in this widget's coordinates: as
    // wide as the text on it. Null when there is no such character.
    QRectF lineRect(int position) const;
    // Where a link shows, in this widget's coordinates (the box of its lines).
    QRect linkRect(int index) const;
    // Follows a link as a click on it does (screen readers' press).
    void activateLink(int index);
    // The link that holds the keyboard within the focused text (ringed;
    // Return or Space follows it), or -1 for the text itself.
    int focusedLink() const { return m_focusedLink; }
    // Tab and Shift+Tab within the text: from the text to its first link and
    // on to the next, back to the previous link and from the first to the
    // text. False when the step leaves the text (the last link forwards, the
    // text itself backwards); the text then holds no link.
    bool stepLink(bool forward);
    // Shift+Tab into the text from after it: its last link holds the keyboard.
    void focusLastLink(Qt::FocusReason reason);

    // The text as screen readers read it character by character: offsets
    // into text(), which has no isolates, mapped to and from the document.
    int documentPosition(int offset) const;
    int textOffset(int position) const;
    // The selection (or the caret, an empty one) in text() offsets.
    std::pair<int, int> selectionOffsets() const;
    int caretOffset() const;
    // Selects text() from start to end (the caret at end); equal offsets put the caret there.
    void selectOffsets(int start, int end);
    // Where a character of text() shows, in this widget's coordinates.
    QRect characterRect(int offset) const;
    // The character of text() at a point of the widget, or -1.
    int offsetAt(const QPoint &point) const;
    // The visual line that holds a character of text(): its start and end offsets.
    std::pair<int, int> lineAround(int offset) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

signals:
    void linkActivated(const QString &link);
    // The selection made with Ctrl+C or the context menu's Copy, as plain text.
    void copyRequested(const QString &text);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int widestWidth() const;
    int chromeWidth() const;
    int chromeHeight() const;
    QPoint textOrigin() const;
    // Lays the document out for a text width unless it already is.
    void layOut(qreal textWidth) const;
    int cursorPosition(const QPoint &point) const;
    void copySelection();
    void fontChanged();
    void measureNaturalWidth();
    void forgetHeights();
    // Finds the links from a position of the document on.
    void findLinks(int from = 0);
    void updateName();
    // Tells screen readers where the caret and the selection are now.
    void tellSelection();
    // The document positions of the isolates, which text() leaves out.
    const QList<int> &isolates() const;

    Bubble m_bubble;
    QColor m_color;
    int m_maxTextWidth = QWIDGETSIZE_MAX;
    mutable QTextDocument m_document;
    QList<Link> m_links;
    mutable qreal m_laidOutWidth = -1;
    qreal m_naturalWidth = 0;
    mutable QHash<int, int> m_heights; // heightForWidth by width
    mutable int m_lastHeight = -1;
    QTextCursor m_selection;
    QString m_pressedLink;
    QPoint m_pressedAt;
    bool m_selecting = false;
    int m_focusedLink = -1;
    QString m_speaker;
    mutable QList<int> m_isolates;
    mutable bool m_isolatesKnown = false;

    void setFocusedLink(int index);
    void paintFocusedLink(QPainter &painter) const;
};
