#include "dashboard/servers/servercard.h"

#include "store/serversfigures.h"
#include "theme/accessiblerole.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/styledbutton.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"
#include "theme/plainlabel.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
// --- style
constexpr qreal kPortSize = 30;
constexpr qreal kProcessSize = 13;
constexpr qreal kFolderSize = 13;
constexpr int kPortSpacing = 8;
constexpr int kFolderIconSpacing = 5;
constexpr int kFolderGap = 10; // above and below the folder line
constexpr int kButtonSpacing = 8;

QLabel *namedLabel(const char *name, const QFont &font, const QColor &color)
{
    QLabel *label = plainLabel(QString(), font, color);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return label;
}
} // namespace

ServerCard::ServerCard(const DevServer &server, const QString &home, QWidget *parent)
    : TitledCard(server.framework, server.uptime, std::nullopt, std::nullopt, false, parent)
    , m_home(home)
    , m_port(namedLabel("port", ThemeFont::mono(kPortSize, QFont::Medium), DS::text()))
    , m_process(new ElidedLabel)
    , m_folder(new ElidedLabel)
{
    // Port and process stand on one baseline: both sit at the bottom, the
    // smaller text raised by the difference of the descents.
    auto *portRow = new QWidget;
    auto *portLayout = new QHBoxLayout(portRow);
    portLayout->setContentsMargins(0, 0, 0, 0);
    portLayout->setSpacing(kPortSpacing);
    // A long command is cut at the end: it never widens the card.
    m_process->setObjectName("process");
    m_process->setFont(ThemeFont::system(kProcessSize));
    m_process->setColor(DS::muted());
    m_process->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    const int lift = QFontMetrics(m_port->font()).descent() - QFontMetrics(m_process->font()).descent();
    m_process->setContentsMargins(0, 0, 0, std::max(0, lift));
    portLayout->addWidget(m_port, 0, Qt::AlignBottom);
    portLayout->addWidget(m_process, 1, Qt::AlignBottom);
    addContent(portRow);

    auto *folderRow = new QWidget;
    auto *folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, kFolderGap, 0, kFolderGap);
    folderLayout->setSpacing(kFolderIconSpacing);
    folderLayout->addWidget(new SymbolView(QStringLiteral("folder"), kFolderSize, DS::muted()));
    m_folder->setObjectName("folder");
    m_folder->setFont(ThemeFont::system(kFolderSize));
    m_folder->setColor(DS::muted());
    folderLayout->addWidget(m_folder, 1);
    addContent(folderRow);

    auto *buttons = new QWidget;
    auto *buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(kButtonSpacing);
    // A group named for its server, whose buttons each name it too.
    AccessibleRole::set(this, QAccessible::Grouping);
    auto *open = new StyledButton(SoftButtonStyle(), QStringLiteral("Open"), QStringLiteral("safari"));
    m_open = open;
    open->setObjectName("open");
    connect(open, &QAbstractButton::clicked, this, [this] { emit openRequested(m_server); });
    buttonLayout->addWidget(open);
    auto *reveal = new StyledButton(SoftButtonStyle(), QStringLiteral("Folder"), QStringLiteral("folder"));
    m_reveal = reveal;
    reveal->setObjectName("reveal");
    connect(reveal, &QAbstractButton::clicked, this, [this] { emit revealRequested(m_server); });
    buttonLayout->addWidget(reveal);
    buttonLayout->addStretch(1);
    auto *stop = new StyledButton(SoftButtonStyle(), QStringLiteral("Stop"), QStringLiteral("stop.fill"));
    m_stop = stop;
    stop->setObjectName("stop");
    stop->setForeground(DS::red());
    connect(stop, &QAbstractButton::clicked, this, [this] { emit stopRequested(m_server); });
    buttonLayout->addWidget(stop);
    addContent(buttons);
    // Every row takes the card's width (the Stop button stands at the right
    // edge) and the height it needs there: the body keeps its content at the
    // top by itself, and a top alignment of the layout would hold the rows to
    // their size hint.
    bodyLayout()->setAlignment(Qt::Alignment());

    setServer(server);
}

void ServerCard::setServer(const DevServer &server)
{
    m_server = server;
    setTitle(server.framework);
    setTrailing(server.uptime);
    m_port->setText(ServersFigures::portText(server.port));
    m_process->setText(server.process);
    m_folder->setText(ServersFigures::folderText(server, m_home));
    setAccessibleName(ServersFigures::groupName(server, m_home));
    m_open->setAccessibleName(ServersFigures::openName(server));
    m_reveal->setAccessibleName(ServersFigures::revealName(server));
    m_stop->setAccessibleName(ServersFigures::stopName(server));
}
