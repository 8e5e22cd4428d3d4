/*
 * Shows a command cut to a number of lines, with a note below or beside it on what was left out.
 * The public constructors each build a CommandPreview and hand it to a common one, which sets up
 * both labels. The preview itself stays as it is: cut() works out text and note from it again when
 * the fonts change or the text label is resized.
 */
#include "theme/previewlabel.h"

#include "core/textutil.h"
#include "store/commandpreview.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/outsidetext.h"
#include "theme/previewcut.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>

namespace {
// --- style
constexpr int kSpacing = 2;
constexpr int kNoteSpacing = 8;
// Each shown line comes from at most this much of a line of the command:
// more than a row's width holds, little enough to lay out at every resize.
constexpr qsizetype kLineCharacters = 256;
} // namespace

// The preview is asked for one line more than is shown, so that PreviewCut can tell whether more
// follows: for 3 shown lines it is built with 4.
PreviewLabel::PreviewLabel(const QString &command, int maxLines, Qt::Orientation noteSide, QWidget *parent)
    : PreviewLabel(std::make_unique<CommandPreview>(command, maxLines + 1, kLineCharacters), maxLines, noteSide, parent)
{
}

PreviewLabel::PreviewLabel(const PermissionRequest &request, int maxLines, Qt::Orientation noteSide, QWidget *parent)
    : PreviewLabel(std::make_unique<CommandPreview>(CommandPreview::ofPrompt(request, maxLines + 1, kLineCharacters)),
                   maxLines, noteSide, parent)
{
}

PreviewLabel::PreviewLabel(std::unique_ptr<const CommandPreview> preview, int maxLines, Qt::Orientation noteSide,
                           QWidget *parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_maxLines(maxLines)
{
    auto *layout = new QBoxLayout(noteSide == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(noteSide == Qt::Vertical ? kSpacing : kNoteSpacing);
    m_text = new ElidedLabel(QString(), this);
    m_text->setMaximumLines(maxLines);
    m_text->setWrap(ElidedLabel::Wrap::command);
    m_text->setMarkColor(DS::brandDeep());
    // The text's own width is ignored, so a long command cannot widen the row; cut() fits the text
    // to the width the layout gives.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_text->installEventFilter(this);
    m_note = new QLabel(this);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setObjectName(QStringLiteral("previewNote"));
    m_note->hide();
    layout->addWidget(m_text, 1);
    layout->addWidget(m_note, 0, noteSide == Qt::Vertical ? Qt::AlignLeft : Qt::AlignVCenter);
    cut();
}

// Defined here, where CommandPreview is a complete type, as the unique_ptr needs that to delete
// it.
PreviewLabel::~PreviewLabel() = default;

QString PreviewLabel::toolTip(const QString &command)
{
    return toolTipOfExcerpt(CommandPreview::excerpt(command));
}

QString PreviewLabel::toolTipOfExcerpt(const QString &excerpt)
{
    // Isolated line by line, since a bidi isolate ends with its paragraph and one around the whole
    // excerpt would not reach past the first line break.
    QStringList lines = excerpt.split(u'\n');
    for (QString &line : lines)
        line = TextUtil::rightToLeftIsolated(line);
    return OutsideText::toolTip(lines.join(u'\n'));
}

void PreviewLabel::setFonts(const QFont &text, const QFont &note)
{
    m_text->setFont(text);
    m_note->setFont(note);
    cut();
}

void PreviewLabel::setColors(const QColor &text, const QColor &note, const QColor &mark)
{
    m_text->setColor(text);
    // An invalid mark colour keeps the one already set, brandDeep() from the constructor at first.
    if (mark.isValid())
        m_text->setMarkColor(mark);
    QPalette palette = m_note->palette();
    palette.setColor(QPalette::WindowText, note);
    m_note->setPalette(palette);
}

bool PreviewLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::Resize)
        cut();
    return QWidget::eventFilter(watched, event);
}

void PreviewLabel::cut()
{
    // Before the first layout the width may be 0, and the whole preview is then set uncut; the
    // resize that follows cuts it.
    const PreviewCut shown =
        PreviewCut::of(*m_preview, m_text->font(), m_text->contentsRect().width(), m_maxLines, m_text->wrap());
    m_text->setText(shown.text, shown.marks);
    const QString note = CommandPreview::note(m_preview->leftOut(shown.shownLength));
    if (m_note->text() != note)
        m_note->setText(note);
    // A note shown at the side takes width from the text, whose resize then runs cut() again for
    // the narrower label.
    m_note->setVisible(!note.isEmpty());
}
