/*
 * Shows one saved action from a copy taken at construction. The row carries out nothing itself:
 * the button and the context menu only emit signals with the action's id, and whoever listens does
 * the work. The labels are filled once and never updated, so a changed action needs a new row.
 * Layout and painting go together, since the divider is painted in the pixel the bottom margin
 * keeps free.
 */
#include "notch/actions/savedactionrow.h"

#include "core/textutil.h"
#include "theme/contextmenu.h"
#include "notch/notchiconbutton.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/outsidetext.h"
#include "theme/themefont.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

namespace {
// --- style
constexpr int kPaddingV = 6;
constexpr int kPaddingH = 4;
constexpr int kTextSpacing = 3;
constexpr qreal kNameSize = 13.5;
constexpr qreal kCommandSize = 11.5;
constexpr qreal kDividerOpacity = 0.06;
const QString kPrompt = QStringLiteral(">_ ");
}

SavedActionRow::SavedActionRow(const SavedAction &action, QWidget *parent)
    : QWidget(parent)
    , m_action(action)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The row takes whatever width it is offered but keeps to the height its contents ask for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    // The divider takes the last pixel below the padded row.
    row->setContentsMargins(kPaddingH, kPaddingV, kPaddingH, kPaddingV + 1);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    auto *name = new ElidedLabel(action.name);
    name->setObjectName("name");
    name->setFont(ThemeFont::system(kNameSize, QFont::DemiBold));
    name->setColor(DS::notchText());
    texts->addWidget(name);
    auto *command = new ElidedLabel(kPrompt + action.command);
    command->setObjectName("command");
    command->setFont(ThemeFont::mono(kCommandSize));
    command->setColor(DS::notchMuted());
    texts->addWidget(command);
    // With the stretch factor 1 the texts take all the width the button does not need, which keeps
    // the button at the right edge.
    row->addLayout(texts, 1);

    auto *run = new NotchIconButton("play.fill");
    run->setObjectName("run");
    // The button shows only an icon, so its accessible name has to carry the action's name for a
    // screen reader to tell one row's button from another's.
    run->setAccessibleName(TextUtil::withoutIsolates(QStringLiteral("Run ") + OutsideText::oneLine(action.name)));
    connect(run, &QAbstractButton::clicked, this, [this] { emit runRequested(m_action.id); });
    row->addWidget(run);
}

void SavedActionRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor divider(Qt::white);
    divider.setAlphaF(kDividerOpacity);
    // The last pixel line of the row: at a height of 40 this fills y = 39, one pixel high and
    // across the full width.
    painter.fillRect(QRect(0, height() - 1, width(), 1), divider);
}

void SavedActionRow::contextMenuEvent(QContextMenuEvent *event)
{
    ContextMenu *menu = ContextMenu::on(this, ContextMenu::Look::dark);
    // The row may be replaced while the menu is open: the items act on the
    // action it was opened for, through the row while it is still there.
    QPointer<SavedActionRow> self(this);
    // The QPointer turns null once the row is destroyed, and the choice then does nothing. The id
    // is copied when the menu is made, so it does not depend on the row's own copy later.
    menu->addItem(tr("Run"), [self, id = m_action.id] {
        if (self)
            emit self->runRequested(id);
    });
    menu->addDestructiveItem(tr("Delete"), [self, id = m_action.id] {
        if (self)
            emit self->deleteRequested(id);
    });
    menu->open(event->globalPos());
}
