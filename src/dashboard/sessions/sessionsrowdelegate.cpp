/*
 * Paints a sessions table row cell by cell straight onto the view's painter, picking the drawing
 * by column from the session behind the index. Texts that take work to make are kept per session
 * id, and status pills are kept as pixmaps per status and scale, so repeated paints mostly look
 * things up. These caches are mutable because paint is const. Fonts and line layout come from the
 * small helpers at the top, which draw through the shared elided text cache.
 */
#include "dashboard/sessions/sessionsrowdelegate.h"

#include "core/textutil.h"
#include "core/format.h"
#include "dashboard/sessions/sessionstablemodel.h"
#include "store/appstore.h"
#include "store/sessiontexts.h"
#include "theme/checkbox.h"
#include "theme/ds.h"
#include "theme/elidedtextcache.h"
#include "theme/monogram.h"
#include "theme/statuslook.h"
#include "theme/statuspill.h"
#include "theme/symbols.h"
#include "theme/themefont.h"

#include <QPainter>

namespace {
// --- style
constexpr qreal kMonogram = 32;
constexpr qreal kMonogramGap = 10;
constexpr qreal kLineGap = 2;
constexpr qreal kMenuSide = 30;
constexpr qreal kMenuSymbol = 14;
constexpr qreal kPrimarySize = 14.5;
constexpr qreal kSecondSize = 12;
constexpr qreal kCellSize = 14;
constexpr qreal kIdSize = 13.5;
constexpr qreal kTitleEndGap = 8;
constexpr qreal kModelEndGap = 6;
// Rows whose texts are kept; past this the cache starts afresh.
constexpr qsizetype kKeptRows = 4096;

QFont primaryFont() { return ThemeFont::system(kPrimarySize); }
QFont titleFont() { return ThemeFont::system(kPrimarySize, QFont::Medium); }
QFont secondFont() { return ThemeFont::system(kSecondSize); }
QFont cellFont() { return ThemeFont::system(kCellSize); }
QFont spendFont() { return ThemeFont::system(kCellSize, QFont::Medium); }
QFont idFont() { return ThemeFont::mono(kIdSize); }

// Two lines, 2 px apart, centred as a block in rect.
void paintTwoLines(ElidedTextCache &texts, QPainter &p, const QRectF &rect, const QString &first,
                   const QFont &firstFont, const QColor &firstColor, const QString &second, const QFont &secondFont,
                   const QColor &secondColor)
{
    // The block's height is both line heights plus the gap, and half of what is left goes above
    // it. In a 60 px cell with lines of 18 and 15 px, the block is 35 px high and starts 12.5 px
    // down.
    const QFontMetricsF m1(firstFont), m2(secondFont);
    const qreal height = m1.height() + kLineGap + m2.height();
    const qreal top = rect.top() + (rect.height() - height) / 2;
    p.setPen(firstColor);
    texts.draw(p, QRectF(rect.left(), top, rect.width(), m1.height()), first, firstFont, Qt::AlignLeft);
    p.setPen(secondColor);
    texts.draw(p, QRectF(rect.left(), top + m1.height() + kLineGap, rect.width(), m2.height()), second, secondFont,
               Qt::AlignLeft);
}

void paintOneLine(ElidedTextCache &texts, QPainter &p, const QRectF &rect, const QString &text, const QFont &font,
                  const QColor &color, Qt::Alignment alignment)
{
    p.setPen(color);
    texts.draw(p, rect, text, font, alignment);
}
} // namespace

SessionsRowDelegate::SessionsRowDelegate(AppStore &store, QObject *parent)
    : QStyledItemDelegate(parent), m_store(store)
{
}

QPixmap SessionsRowDelegate::pill(SessionStatus status, qreal scale) const
{
    // The scale goes into the key as whole hundredths, so 1.25 becomes 125 and tiny floating-point
    // differences do not make a second pixmap.
    const QPair<int, int> key(int(status), qRound(scale * 100));
    if (const auto it = m_pills.constFind(key); it != m_pills.constEnd())
        return *it;
    const StatusLook look = StatusLook::of(status);
    StatusPill widget(look.word, look.color, look.soft);
    widget.resize(widget.sizeHint());
    // The pixmap is sized in device pixels and then told its ratio, so it stays sharp and still
    // paints at its logical size: an 80 x 24 pill at scale 2 holds 160 x 48 pixels and covers 80 x
    // 24.
    QPixmap pixmap(widget.size() * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    // The widget is never shown, just rendered. Leaving out DrawWindowBackground keeps the area
    // around the pill transparent, so the card shows through.
    widget.render(&pixmap, {}, {}, QWidget::DrawChildren);
    m_pills.insert(key, pixmap);
    return pixmap;
}

// Looks the session up by id and compares the fields its texts are made from; a mismatch rewrites
// the entry in place. The returned reference points into the hash, so use it before the next call,
// which may insert or clear.
const SessionsRowDelegate::RowTexts &SessionsRowDelegate::rowTexts(const AgentSession &session) const
{
    auto found = m_rowTexts.find(session.id);
    if (found != m_rowTexts.end() && found->title == session.title && found->cwd == session.cwd
        && found->agent == session.agent && found->updatedAt == session.updatedAt)
        return *found;
    // The size is checked just before a new entry goes in, so remaking the texts of a known
    // session does not empty a full cache.
    if (found == m_rowTexts.end()) {
        if (m_rowTexts.size() >= kKeptRows)
            m_rowTexts.clear();
        found = m_rowTexts.insert(session.id, {});
    }
    RowTexts &texts = *found;
    texts.title = session.title;
    texts.cwd = session.cwd;
    texts.agent = session.agent;
    texts.updatedAt = session.updatedAt;
    texts.titleLine = TextUtil::oneLineOfAnyBreak(session.title);
    texts.project = session.project();
    // Built from texts.project, which has to be set first.
    texts.detailLine = TextUtil::embedded(texts.project) + QStringLiteral(" · ") + Agents::name(session.agent);
    texts.day = Format::date(session.updatedAt, u"yMMMd", m_store.zone());
    texts.time = Format::date(session.updatedAt, u"jmm", m_store.zone());
    return texts;
}

QSize SessionsRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The width is left at 0 because the table sets the column widths itself; the height matches
    // the fixed section size of the view's rows.
    return {0, kRowHeight};
}

// Does not call the base class or look at the option's state, so the view's selection draws no
// highlight: a checked row shows in its check box alone. A model of another type paints nothing.
void SessionsRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const SessionsTableModel *>(index.model());
    if (!model)
        return;
    const AgentSession &session = model->sessionAt(index.row());
    // Leaves the bottom pixel of the row to the hairline: a 61 px row has 60 px for its content.
    QRectF cell = QRectF(option.rect).adjusted(0, 0, 0, -1);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    switch (index.column()) {
    case SessionsTableModel::Check: {
        // The side margin is taken off before centring, so the box sits in the middle of the rest:
        // in a 46 px column, 10 px of margin leave 36, and the centre falls at 28. The header
        // centres its own box the same way.
        const QRectF box = cell.adjusted(kSideMargin, 0, 0, 0);
        const QPointF topLeft(box.center().x() - CheckBox::kSide / 2.0, box.center().y() - CheckBox::kSide / 2.0);
        CheckBox::paint(*p, QRectF(topLeft, QSizeF(CheckBox::kSide, CheckBox::kSide)),
                        index.data(SessionsTableModel::CheckedRole).toBool());
        break;
    }
    case SessionsTableModel::Date: {
        const RowTexts &texts = rowTexts(session);
        paintTwoLines(m_texts, *p, cell, texts.day, primaryFont(), DS::text(), texts.time, secondFont(), DS::muted());
        break;
    }
    case SessionsTableModel::Session: {
        const RowTexts &texts = rowTexts(session);
        const QRectF mono(cell.left(), cell.center().y() - kMonogram / 2, kMonogram, kMonogram);
        Monogram::paint(*p, mono, texts.project, DS::fromRgb(Agents::color(session.agent)));
        // The text starts after the monogram and its gap, 42 px in, and ends 8 px before the next
        // column.
        const QRectF text = cell.adjusted(kMonogram + kMonogramGap, 0, -kTitleEndGap, 0);
        paintTwoLines(m_texts, *p, text, texts.titleLine, titleFont(), DS::text(), texts.detailLine, secondFont(),
                      DS::muted());
        break;
    }
    case SessionsTableModel::Id:
        paintOneLine(m_texts, *p, cell, SessionsFigures::shortId(session.id), idFont(), DS::faint(), Qt::AlignLeft);
        break;
    case SessionsTableModel::Model:
        paintOneLine(m_texts, *p, cell.adjusted(0, 0, -kModelEndGap, 0), SessionsFigures::modelCell(session), cellFont(),
                     DS::text(), Qt::AlignLeft);
        break;
    case SessionsTableModel::Tokens:
        paintOneLine(m_texts, *p, cell, SessionsFigures::tokensCell(session), cellFont(), DS::text(), Qt::AlignRight);
        break;
    case SessionsTableModel::Spend:
        paintOneLine(m_texts, *p, cell, SessionsFigures::spendCell(session), spendFont(),
                     session.status == SessionStatus::needsYou ? DS::red() : DS::text(), Qt::AlignRight);
        break;
    case SessionsTableModel::Status: {
        // The scale comes from the device being painted, so a window moved to a screen with
        // another ratio gets a pill made for that ratio.
        const QPixmap image = pill(session.status, p->device()->devicePixelRatioF());
        const QSizeF size = image.deviceIndependentSize();
        p->drawPixmap(QPointF(cell.center().x() - size.width() / 2, cell.center().y() - size.height() / 2), image);
        break;
    }
    case SessionsTableModel::Action: {
        const QRectF area = cell.adjusted(0, 0, -kSideMargin, 0);
        const QRectF frame(area.center().x() - kMenuSide / 2, area.center().y() - kMenuSide / 2, kMenuSide, kMenuSide);
        // Moves the origin to the button's centre before turning, so the dots rotate about their
        // own middle and the symbol's rectangle is given around zero.
        p->translate(frame.center());
        p->rotate(90);
        Symbols::paint(*p, QStringLiteral("ellipsis"),
                       QRectF(-kMenuSymbol / 2, -kMenuSymbol / 2, kMenuSymbol, kMenuSymbol), DS::muted());
        break;
    }
    default: break;
    }
    // Undoes the rotation of the Action cell and the antialiasing before the hairline, which is
    // given in the view's own coordinates.
    p->restore();
    // The row's hairline, cell by cell; filled, not stroked, so the cells'
    // pieces meet without a darker dot where they join.
    if (index.row() + 1 < model->rowCount())
        p->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), DS::hairline());
}
