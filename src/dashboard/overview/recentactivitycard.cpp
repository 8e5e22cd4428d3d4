/*
 * Shows the first events of a feed as lines with an icon, a title, an age and sometimes a trailing
 * text. setFeed() discards the old lines and builds new ones, keeping each age label with its
 * event's date in m_ages. From these pairs showAges() rewrites the ages without rebuilding a line,
 * and addClockSteps() tells the page's clock which dates to follow. The labels belong to the
 * lines, so m_lines and m_ages must be cleared and filled together.
 */
#include "dashboard/overview/recentactivitycard.h"

#include "core/format.h"
#include "dashboard/overview/topprojectscard.h"
#include "dashboard/overview/overviewparts.h"
#include "store/clocksteps.h"
#include "theme/agenticon.h"
#include "theme/cardtitle.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/emptyhint.h"
#include "theme/panelcard.h"
#include "theme/plainlabel.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// --- style
constexpr qreal kPadding = 20;
constexpr qreal kIcon = 26;
constexpr qreal kIconTop = 3;     // room above the icon, and for the dot past its corner
constexpr qreal kToneDot = 9;
constexpr qreal kToneRing = 2;
constexpr int kTitleGap = 16;
constexpr int kLineSpacing = 16;
constexpr int kShownLines = 6;
constexpr int kRowSpacing = 10;
constexpr int kTextSpacing = 2;
constexpr qreal kTitleSize = 15;
constexpr qreal kAgeSize = 13;
constexpr qreal kTrailingSize = 14;
constexpr int kTrailingTop = 8;

// A neutral event leaves the switch and takes its agent's own colour. With no default case, a
// compiler that checks enum switches can point out a tone added later.
QColor toneColor(const ActivityItem &item)
{
    switch (item.tone) {
    case ActivityItem::Tone::good: return DS::green();
    case ActivityItem::Tone::warn: return DS::orange();
    case ActivityItem::Tone::bad: return DS::red();
    case ActivityItem::Tone::neutral: break;
    }
    return DS::fromRgb(Agents::color(item.agent));
}

// The agent tile with the tone dot over its bottom-trailing corner.
class ToneIcon : public QWidget
{
public:
    ToneIcon(AgentKind agent, const QColor &tone, QWidget *parent) : QWidget(parent), m_agent(agent), m_tone(tone)
    {
        // Comes to 32 by 35: the icon starts at the left edge and kIconTop down, which leaves 6 to
        // its right and below it for the dot.
        setFixedSize(int(kIcon + 2 * kIconTop), int(kIcon + 3 * kIconTop));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF icon(0, kIconTop, kIcon, kIcon);
        AgentIcon::paint(p, icon, m_agent);
        // Puts the dot's edge kIconTop past the icon's corner. The corner is at (26, 29), so the
        // centre is (24.5, 27.5) and the radius of 4.5 reaches 29 and 32; half the ring's pen adds
        // 1, which still fits the widget.
        const QPointF centre = icon.bottomRight() + QPointF(kIconTop - kToneDot / 2, kIconTop - kToneDot / 2);
        // The ring has the card's colour, so it looks like a gap between the dot and the icon. The
        // pen is centred on the edge and covers the outer 1 of the dot, leaving 7 of its 9 in the
        // tone's colour.
        p.setPen(QPen(DS::card(), kToneRing));
        p.setBrush(m_tone);
        p.drawEllipse(centre, kToneDot / 2, kToneDot / 2);
    }

private:
    AgentKind m_agent;
    QColor m_tone;
};
} // namespace

RecentActivityCard::RecentActivityCard(AppStore &store, QWidget *parent) : QWidget(parent)
{
    PanelCard *card = OverviewParts::cardIn(this, kPadding);

    card->addContent(OverviewParts::titleRow(card, new CardTitle("Recent activity", QStringLiteral("bell.fill"), card),
                                             TopProjectsCard::cardLink("See all", store, card)));
    card->contentLayout()->addSpacing(kTitleGap);

    m_empty = new EmptyHint("waveform.path.ecg", "Quiet for now", "Agent events appear as they happen.", false, card);
    card->addContent(m_empty);
    auto *list = new QWidget(card);
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(kLineSpacing);
    card->addContent(list);
    // Keeps the lines at the top when the card is given more height than they need.
    card->contentLayout()->addStretch(1);
}

void RecentActivityCard::setFeed(const QList<ActivityItem> &feed, Date now)
{
    m_empty->setVisible(feed.isEmpty());
    // deleteLater() removes the old lines only once control is back in the event loop, so the
    // pointers to them and to their labels are dropped right away.
    for (QWidget *line : std::as_const(m_lines))
        line->deleteLater();
    m_lines.clear();
    m_ages.clear();
    // A feed of nine events gives six lines, and a shorter one gives a line for each event.
    for (const ActivityItem &item : feed.mid(0, kShownLines)) {
        auto *line = new QWidget(m_list->parentWidget());
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kRowSpacing);
        row->addWidget(new ToneIcon(item.agent, toneColor(item), line), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(kTextSpacing);
        auto *title = new ElidedLabel(item.title, line);
        title->setFont(ThemeFont::system(kTitleSize));
        title->setColor(DS::text());
        auto *age = new ElidedLabel(Format::relativeLong(item.date, now), line);
        age->setFont(ThemeFont::system(kAgeSize));
        age->setColor(DS::muted());
        m_ages.append({age, item.date});
        texts->addWidget(title);
        texts->addWidget(age);
        row->addLayout(texts, 1);
        if (item.trailing) {
            // Colours only good and bad; a warn event has an orange dot but its trailing text
            // stays in the normal text colour.
            QLabel *trailing = plainLabel(*item.trailing, ThemeFont::system(kTrailingSize),
                                          item.tone == ActivityItem::Tone::good ? DS::green()
                                          : item.tone == ActivityItem::Tone::bad ? DS::red()
                                                                                  : DS::text(),
                                          line);
            trailing->setContentsMargins(0, kTrailingTop, 0, 0);
            row->addWidget(trailing, 0, Qt::AlignTop);
        }
        m_list->addWidget(line);
        m_lines.append(line);
    }
}

void RecentActivityCard::showAges(Date now)
{
    for (const auto &[label, date] : std::as_const(m_ages)) {
        const QString age = Format::relativeLong(date, now);
        // Sets a label only when its wording changes, so most wakes of the clock need not disturb
        // the layout.
        if (label->text() != age)
            label->setText(age);
    }
}

void RecentActivityCard::addClockSteps(ClockSteps &steps) const
{
    // Adds the date of each shown line and nothing for an empty card. A date left out here could
    // keep an outdated age until something else wakes the clock.
    for (const auto &[label, date] : m_ages)
        steps.longAge(date);
}
