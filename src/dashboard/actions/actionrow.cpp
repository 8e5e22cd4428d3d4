/*
 * Builds one row of the saved actions list and paints the divider under it. The constructor lays
 * out icon, texts and buttons from the action it is given, and the row keeps its own copy. The
 * buttons change nothing themselves: they emit a signal with the action's id, and the owner of the
 * row does the work.
 */
#include "dashboard/actions/actionrow.h"

#include "core/textutil.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/iconchip.h"
#include "theme/outsidetext.h"
#include "theme/styledbutton.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
// --- style
constexpr int kPaddingV = 12;
constexpr int kSpacing = 14;
constexpr int kTextSpacing = 3;
constexpr qreal kTileSize = 34;
constexpr qreal kTileOpacity = 0.12;
constexpr qreal kNameSize = 15;
constexpr qreal kCommandSize = 13;
constexpr qreal kDirectorySize = 12.5;
constexpr int kDirectoryMaxWidth = 280;
const QString kPrompt = QStringLiteral("> ");
}

ActionRow::ActionRow(const SavedAction &action, QWidget *parent)
    : QWidget(parent)
    , m_action(action)
{
    // As wide as the list allows, but no taller than the layout asks for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    // The divider takes the last pixel below the padded row.
    row->setContentsMargins(0, kPaddingV, 0, kPaddingV + 1);
    row->setSpacing(kSpacing);

    row->addWidget(new IconChip("bolt.fill", DS::withOpacity(DS::amber(), kTileOpacity), DS::amber(), kTileSize),
                   0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    auto *name = new ElidedLabel(action.name);
    name->setObjectName("name");
    name->setFont(ThemeFont::system(kNameSize, QFont::Medium));
    name->setColor(DS::text());
    texts->addWidget(name);
    auto *command = new ElidedLabel(kPrompt + action.command);
    command->setObjectName("command");
    command->setFont(ThemeFont::mono(kCommandSize));
    command->setColor(DS::muted());
    texts->addWidget(command);
    // The stretch of 1 gives the name and command the width that the icon, folder and buttons
    // leave over.
    row->addLayout(texts, 1);

    // Without a folder no label is made, so the row has no empty gap of kSpacing there.
    if (!action.directory.isEmpty()) {
        auto *directory = new ElidedLabel(action.directory);
        directory->setObjectName("directory");
        directory->setFont(ThemeFont::system(kDirectorySize));
        directory->setColor(DS::faint());
        directory->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        directory->setMaximumWidth(kDirectoryMaxWidth);
        row->addWidget(directory);
    }

    auto *run = new StyledButton(DarkButtonStyle(), tr("Run"), "play.fill");
    run->setObjectName("run");
    // Every row has these buttons: each names the action it is for ("Run Say hello").
    const QString actionName = TextUtil::withoutIsolates(OutsideText::oneLine(action.name));
    run->setAccessibleName(tr("Run") + QStringLiteral(" ") + actionName);
    // The id is read from the row's own copy at the click, so the constructor's argument need not
    // live that long.
    connect(run, &QAbstractButton::clicked, this, [this] { emit runRequested(m_action.id); });
    row->addWidget(run, 0, Qt::AlignVCenter);
    auto *remove = new StyledButton(SoftButtonStyle(), {}, "trash");
    // ActionsPage::neighbourOf finds the button by this object name to move the keyboard focus;
    // renaming it here alone would send the focus to Add instead.
    remove->setObjectName("delete");
    remove->setAccessibleName(tr("Delete") + QStringLiteral(" ") + actionName);
    connect(remove, &QAbstractButton::clicked, this, [this] { emit deleteRequested(m_action.id); });
    row->addWidget(remove, 0, Qt::AlignVCenter);
}

void ActionRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fills the one pixel that the bottom margin of 12 + 1 leaves free.
    painter.fillRect(QRect(0, height() - 1, width(), 1), DS::hairline());
}
