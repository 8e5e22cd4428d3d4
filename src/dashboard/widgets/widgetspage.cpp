/*
 * Shows a pin card for each widget kind above the list of pinned widgets, and takes what it shows
 * from the store. A click goes through pin() or remove(), which only call the store; the page
 * itself follows the two store signals watched in the constructor. refresh() then retitles the pin
 * buttons and syncs the rows by widget id, so it needs the buttons and the row layout that the
 * constructor made.
 */
#include "dashboard/widgets/widgetspage.h"

#include "dashboard/widgets/pinnedwidgetrow.h"
#include "store/appstore.h"
#include "store/widgetcontent.h"
#include "theme/ds.h"
#include "theme/keyedrows.h"
#include "theme/plainlabel.h"
#include "theme/saveproblemline.h"
#include "theme/sectionlabel.h"
#include "theme/styledbutton.h"
#include "theme/themefont.h"
#include "theme/titledcard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kCardSpacing = 18;
constexpr qreal kDescriptionSize = 13.5;
constexpr int kDescriptionHeight = 54;
constexpr int kSectionSpacing = 6;
}

WidgetsPage::WidgetsPage(AppStore &store, DesktopActions &, QWidget *parent)
    : PageFrame(DashPage::widgets, store, parent)
    , m_store(store)
{

    auto *cards = new QWidget;
    auto *cardRow = new QHBoxLayout(cards);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(kCardSpacing);
    // Equal stretch shares the width evenly among the cards, and the top alignment leaves each at
    // its own height.
    for (WidgetKind kind : WidgetKinds::allCases())
        cardRow->addWidget(kindCard(kind), 1, Qt::AlignTop);
    addSection(new SaveProblemLine(store, AppStore::SavedFile::widgets));
    addSection(cards);

    // Heading and rows share one box, so that refresh() can hide both together when nothing is
    // pinned.
    m_pinnedBox = new QWidget;
    auto *pinned = new QVBoxLayout(m_pinnedBox);
    pinned->setContentsMargins(0, 0, 0, 0);
    pinned->setSpacing(kSectionSpacing);
    pinned->addWidget(new SectionLabel(QStringLiteral("Pinned")));
    m_pinnedRows = new QVBoxLayout;
    m_pinnedRows->setSpacing(0);
    pinned->addLayout(m_pinnedRows);
    addSection(m_pinnedBox);

    watch(&m_store, &AppStore::widgetsChanged);
    // Rows show session titles, so a renamed or vanished session has to reach them even when the
    // pinned widgets stay the same.
    watch(&m_store, &AppStore::sessionsChanged);
}

namespace {
// Every card has a pin button: each names its widget ("Usage: Pin to desktop").
QString pinName(WidgetKind kind, const QString &title)
{
    return WidgetKinds::rawValue(kind) + QStringLiteral(": ") + title;
}
} // namespace

// Besides building the card, this enters its button in m_pinButtons, the map through which
// refresh() retitles it later.
QWidget *WidgetsPage::kindCard(WidgetKind kind)
{
    auto *card = new TitledCard(WidgetKinds::rawValue(kind), std::nullopt, WidgetContent::symbol(kind));
    QLabel *text = plainLabel(WidgetContent::description(kind), ThemeFont::system(kDescriptionSize), DS::muted());
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setFixedHeight(kDescriptionHeight);
    // Expanding, so the card's top-left aligned body gives the text its full width.
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    card->addContent(text);

    auto *button = new StyledButton(DarkButtonStyle(), WidgetContent::pinTitle(kind, m_store.widgets()));
    button->setObjectName("pin");
    button->setAccessibleName(pinName(kind, button->text()));
    connect(button, &QAbstractButton::clicked, this, [this, kind] { pin(kind); });
    card->addContent(button);
    m_pinButtons.insert(kind, button);
    return card;
}

void WidgetsPage::pin(WidgetKind kind)
{
    // The session is chosen at the moment of the click, not when the card was built.
    m_store.pinWidget(kind, WidgetContent::sessionForPin(kind, m_store));
}

void WidgetsPage::remove(const QUuid &widget)
{
    m_store.unpinWidget(widget);
}

void WidgetsPage::refresh()
{
    const QList<WidgetSpec> &widgets = m_store.widgets();
    for (auto it = m_pinButtons.cbegin(); it != m_pinButtons.cend(); ++it)
    {
        it.value()->setText(WidgetContent::pinTitle(it.key(), widgets));
        // The accessible name is made from the button's text, so it has to follow setText(); the
        // other way round it would carry the previous title.
        it.value()->setAccessibleName(pinName(it.key(), it.value()->text()));
    }

    // Looks the title up in the store on each call; a session the store does not find gives
    // nullopt, and the row then has no session part.
    auto sessionTitle = [this](const WidgetSpec &spec) -> std::optional<QString> {
        if (const auto session = m_store.session(spec.sessionId))
            return session->title;
        return std::nullopt;
    };
    const auto keyOf = [](const WidgetSpec &spec) { return spec.id; };
    KeyedRows::sync(m_pinnedRows, m_rows, widgets, keyOf, [&](const WidgetSpec &spec) {
        auto *row = new PinnedWidgetRow(spec, sessionTitle(spec), m_pinnedBox);
        connect(row, &PinnedWidgetRow::removeRequested, this, &WidgetsPage::remove);
        return row;
    }, [&](const PinnedWidgetRow &row, const WidgetSpec &spec) {
        // Tells whether a row still shows the truth. After a session is renamed from "A" to "B"
        // the spec is equal but the title is not, and since a row cannot change its title, it no
        // longer fits.
        return row.spec() == spec && row.sessionTitle() == sessionTitle(spec);
    });
    m_pinnedBox->setVisible(!widgets.isEmpty());
}
