/*
 * Builds one row of the pinned list, entirely in the constructor, from a widget spec and an
 * optional session title. Both are kept as const copies, so a row that has to show something else
 * is replaced, not updated. The remove button only emits removeRequested with the spec's id and
 * leaves the removal to the listener.
 */
#include "dashboard/widgets/pinnedwidgetrow.h"

#include "core/textutil.h"
#include "store/widgetcontent.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/outsidetext.h"
#include "theme/plainlabel.h"
#include "theme/styledbutton.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
// --- style
constexpr int kPaddingV = 8;
constexpr int kSpacing = 8;
constexpr qreal kSymbolSize = 15;
constexpr qreal kTitleSize = 14.5;
const QString kSessionPrefix = QStringLiteral("· ");
}

PinnedWidgetRow::PinnedWidgetRow(const WidgetSpec &spec, const std::optional<QString> &sessionTitle,
                                 QWidget *parent)
    : QWidget(parent)
    , m_spec(spec)
    , m_sessionTitle(sessionTitle)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    // The divider takes the last pixel below the padded row.
    row->setContentsMargins(0, kPaddingV, 0, kPaddingV + 1);
    row->setSpacing(kSpacing);

    row->addWidget(new SymbolView(WidgetContent::symbol(spec.kind), kSymbolSize, DS::text()), 0, Qt::AlignVCenter);
    QLabel *title = plainLabel(WidgetKinds::rawValue(spec.kind), ThemeFont::system(kTitleSize), DS::text());
    title->setObjectName("kind");
    row->addWidget(title);

    // The session label and the stretch both have factor 1, so whichever is present takes the
    // spare width and keeps the button at the right edge.
    if (sessionTitle) {
        auto *session = new ElidedLabel(kSessionPrefix + *sessionTitle);
        session->setObjectName("session");
        session->setFont(ThemeFont::system(kTitleSize));
        session->setColor(DS::muted());
        row->addWidget(session, 1);
    } else {
        row->addStretch(1);
    }

    auto *remove = new StyledButton(SoftButtonStyle(), tr("Remove"));
    remove->setObjectName("remove");
    // Every row has one: each names the widget it removes ("Remove Session
    // tasks widget, Fix the parser").
    QString removed = tr("Remove") + u' ' + WidgetKinds::rawValue(spec.kind) + QStringLiteral(" widget");
    if (sessionTitle)
        removed += QStringLiteral(", ") + TextUtil::withoutIsolates(OutsideText::oneLine(*sessionTitle));
    remove->setAccessibleName(removed);
    // The id is read from the member, because the constructor's spec reference may be gone by the
    // time of the click.
    connect(remove, &QAbstractButton::clicked, this, [this] { emit removeRequested(m_spec.id); });
    row->addWidget(remove, 0, Qt::AlignVCenter);
}

void PinnedWidgetRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // In a row 40 px high this fills y = 39, which the bottom margin of 9 (8 of padding and 1 for
    // the line) keeps free of children.
    painter.fillRect(QRect(0, height() - 1, width(), 1), DS::hairline());
}
