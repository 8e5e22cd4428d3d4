#pragma once

#include <QWidget>

#include <memory>

class CommandPreview;
class ElidedLabel;
class QLabel;
struct PermissionRequest;

// A command (or any text an answer applies to) in its short form, cut to the
// lines that fit, with a note of how much it leaves out ("+3,037 characters
// · 61 lines") under it or beside it, hidden when nothing is left out. The
// preview is made once; a resize only cuts it anew.
class PreviewLabel : public QWidget
{
    Q_OBJECT
public:
    PreviewLabel(const QString &command, int maxLines, Qt::Orientation noteSide, QWidget *parent = nullptr);
    // The text a prompt shows.
    PreviewLabel(const PermissionRequest &request, int maxLines, Qt::Orientation noteSide, QWidget *parent = nullptr);
    ~PreviewLabel() override;

    // The tooltip of a command (or of any text an answer applies to): its
    // excerpt, marked and folded as the preview is, with the note of what it
    // leaves out, laid out left to right as the preview is.
    static QString toolTip(const QString &command);
    // The same of an excerpt already made (CommandPreview::excerpt).
    static QString toolTipOfExcerpt(const QString &excerpt);

    ElidedLabel *textLabel() const { return m_text; }
    QLabel *noteLabel() const { return m_note; }
    void setFonts(const QFont &text, const QFont &note);
    // The marks (folds, code points) keep a colour of their own, a deep
    // orange unless mark is given.
    void setColors(const QColor &text, const QColor &note, const QColor &mark = QColor());

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PreviewLabel(std::unique_ptr<const CommandPreview> preview, int maxLines, Qt::Orientation noteSide,
                 QWidget *parent);
    void cut();

    std::unique_ptr<const CommandPreview> m_preview;
    int m_maxLines;
    ElidedLabel *m_text;
    QLabel *m_note;
};
