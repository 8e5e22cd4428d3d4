/*
 * Lays out one dev server as two lines of text, an uptime and three buttons, and turns button
 * clicks into signals. The constructor builds the widgets once and ends with setServer, the one
 * place that writes server data into them, so a later update takes the same path as the first
 * fill. The row does nothing to the server itself: each button emits the stored m_server for the
 * owner to act on.
 */
#include "notch/servers/serverrow.h"

#include "notch/notchiconbutton.h"
#include "store/serversfigures.h"
#include "theme/accessiblerole.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
// --- style
constexpr int kPaddingV = 6;
constexpr int kPaddingH = 4;
constexpr int kRowSpacing = 10;
constexpr int kTextSpacing = 3;
constexpr int kTitleSpacing = 6;
constexpr int kFolderIconSpacing = 4;
constexpr qreal kPortSize = 14;
constexpr qreal kFrameworkSize = 13;
constexpr qreal kFolderSize = 11.5;
constexpr qreal kUptimeSize = 12;
constexpr qreal kDividerOpacity = 0.06;

// Makes a label with its look and object name but no text and no parent. setServer supplies the
// text, and the layouts give the label its parent.
ElidedLabel *label(const char *name, const QFont &font, const QColor &color)
{
    auto *label = new ElidedLabel;
    label->setObjectName(name);
    label->setFont(font);
    label->setColor(color);
    return label;
}
} // namespace

ServerRow::ServerRow(const DevServer &server, const QString &home, QWidget *parent)
    : QWidget(parent)
    , m_home(home)
    , m_port(label("port", ThemeFont::mono(kPortSize, QFont::DemiBold), DS::notchText()))
    , m_framework(label("framework", ThemeFont::system(kFrameworkSize), DS::notchMuted()))
    , m_folder(label("folder", ThemeFont::mono(kFolderSize), DS::notchMuted()))
    , m_uptime(label("uptime", ThemeFont::mono(kUptimeSize), DS::notchMuted()))
    , m_stop(new NotchIconButton(QStringLiteral("stop.circle.fill")))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The height stays at the size hint, so rows do not grow to fill a tall list.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    // The divider takes the last pixel below the padded row.
    row->setContentsMargins(kPaddingH, kPaddingV, kPaddingH, kPaddingV + 1);
    row->setSpacing(kRowSpacing);

    // The nested layouts belong to no widget yet. Their labels become children of the row once
    // texts is added to the row's layout.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    auto *title = new QHBoxLayout;
    title->setSpacing(kTitleSpacing);
    // The port keeps its natural width, and the framework beside it takes what is left, so the
    // framework is the one to shorten in a narrow row.
    m_port->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    title->addWidget(m_port);
    title->addWidget(m_framework, 1);
    texts->addLayout(title);
    auto *folderLine = new QHBoxLayout;
    folderLine->setSpacing(kFolderIconSpacing);
    folderLine->addWidget(new SymbolView(QStringLiteral("folder"), kFolderSize, DS::notchMuted()));
    folderLine->addWidget(m_folder, 1);
    texts->addLayout(folderLine);
    // The texts give way to the uptime and the buttons, never the reverse.
    row->addLayout(texts, 1);

    m_uptime->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_uptime);

    // A group named for its server, whose buttons each name it too.
    AccessibleRole::set(this, QAccessible::Grouping);
    auto *open = new NotchIconButton(QStringLiteral("safari"));
    open->setObjectName("open");
    open->setTip(QStringLiteral("Open in browser"));
    // The lambda reads m_server at the time of the click. A copy captured here would go stale, as
    // setServer can replace the server while the row lives on.
    connect(open, &QAbstractButton::clicked, this, [this] { emit openRequested(m_server); });
    row->addWidget(open);

    // The open and reveal buttons are kept as members because setServer renames them for each
    // server.
    m_open = open;
    auto *reveal = new NotchIconButton(QStringLiteral("folder"));
    reveal->setObjectName("reveal");
    reveal->setTip(QStringLiteral("Open folder"));
    connect(reveal, &QAbstractButton::clicked, this, [this] { emit revealRequested(m_server); });
    row->addWidget(reveal);
    m_reveal = reveal;

    m_stop->setObjectName("stop");
    m_stop->setSymbolColor(DS::red());
    connect(m_stop, &QAbstractButton::clicked, this, [this] { emit stopRequested(m_server); });
    row->addWidget(m_stop);

    // Must stay last: setServer uses m_open and m_reveal, which are null until assigned above.
    setServer(server);
}

void ServerRow::setServer(const DevServer &server)
{
    m_server = server;
    m_port->setText(ServersFigures::portText(server.port));
    m_framework->setText(server.framework);
    m_folder->setText(ServersFigures::folderText(server, m_home));
    m_uptime->setText(server.uptime);
    // This tip depends on the server, unlike those of the other two buttons, which are set once in
    // the constructor.
    m_stop->setTip(ServersFigures::stopTip(server));
    // The accessible names mention the server, so they must be renewed with it, or a screen reader
    // would announce the previous one.
    setAccessibleName(ServersFigures::groupName(server, m_home));
    m_open->setAccessibleName(ServersFigures::openName(server));
    m_reveal->setAccessibleName(ServersFigures::revealName(server));
    m_stop->setAccessibleName(ServersFigures::stopName(server));
}

void ServerRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // In a row 50 pixels high this fills y 49, the extra pixel that the bottom margin of 6 + 1
    // leaves free.
    painter.fillRect(QRect(0, height() - 1, width(), 1), DS::withOpacity(Qt::white, kDividerOpacity));
}
