/*
 * Builds one card from its own copy of a workspace and reports clicks as signals that carry only
 * the workspace's id, leaving the store to whoever listens. The labels and icons are made once in
 * the constructor and not updated, so a changed workspace needs a new card.
 */
#include "notch/views/savedworkspacecard.h"

#include "core/textutil.h"
#include "theme/contextmenu.h"
#include "notch/notchiconbutton.h"
#include "theme/agenticon.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/outsidetext.h"
#include "theme/plainlabel.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
// --- style
constexpr int kPadding = 10;
constexpr qreal kRadius = 12;
constexpr int kTextSpacing = 3;
constexpr int kDetailSpacing = 5;
constexpr qreal kNameSize = 13.5;
constexpr qreal kDetailSize = 11.5;
constexpr qreal kDetailIconSize = 12;
const char *const kLayoutSymbol = "rectangle.split.2x1";
const char *const kOpenSymbol = "play.fill";
}

SavedWorkspaceCard::SavedWorkspaceCard(const Workspace &workspace, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    auto *name = new ElidedLabel(workspace.name);
    name->setObjectName("name");
    name->setFont(ThemeFont::system(kNameSize, QFont::DemiBold));
    name->setColor(DS::notchText());
    texts->addWidget(name);

    auto *detail = new QHBoxLayout;
    detail->setSpacing(kDetailSpacing);
    const QFont detailFont = ThemeFont::system(kDetailSize);
    // Returns the label so that the caller can name it; the captures by reference are fine because
    // the lambda is used only inside the constructor.
    auto addText = [&](const QString &text) {
        QLabel *label = plainLabel(text, detailFont, DS::notchMuted());
        detail->addWidget(label);
        return label;
    };
    detail->addWidget(new SymbolView(kLayoutSymbol, kDetailIconSize, DS::notchMuted()));
    addText(ViewLayouts::rawValue(workspace.layout))->setObjectName("layout");
    for (const ViewWindow &window : workspace.windows) {
        detail->addWidget(new AgentIcon(window.agent, kDetailIconSize));
        addText(Agents::name(window.agent))->setObjectName("agent");
    }
    // The stretch takes the spare width, which keeps the icons and words together at the left.
    detail->addStretch(1);
    texts->addLayout(detail);
    row->addLayout(texts, 1);

    auto *open = new NotchIconButton(kOpenSymbol);
    open->setObjectName("open");
    open->setAccessibleName(TextUtil::withoutIsolates(QStringLiteral("Open ") + OutsideText::oneLine(workspace.name)));
    // Reads the id from the member copy, since the constructor's reference may be long gone when
    // the click comes.
    connect(open, &QAbstractButton::clicked, this, [this] { emit openRequested(m_workspace.id); });
    row->addWidget(open);
}

// The widget's own background is translucent, so the rounded card has to be painted here, beneath
// the child widgets.
void SavedWorkspaceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(path, DS::notchCard());
}

void SavedWorkspaceCard::contextMenuEvent(QContextMenuEvent *event)
{
    // A pop-up rather than a nested loop: the panel stays open while it shows.
    ContextMenu *menu = ContextMenu::on(this, ContextMenu::Look::dark);
    // The menu opens without blocking, so the card may be deleted before Delete is chosen. The
    // guarded pointer is then null and nothing is emitted; the id is copied so that the handler
    // does not need the card for it.
    QPointer<SavedWorkspaceCard> self(this);
    menu->addDestructiveItem(tr("Delete"), [self, id = m_workspace.id] {
        if (self)
            emit self->deleteRequested(id);
    });
    menu->open(event->globalPos());
}
