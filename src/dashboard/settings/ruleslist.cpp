#include "dashboard/settings/ruleslist.h"

#include "store/appstore.h"
#include "store/commandpreview.h"
#include "theme/plaindescriptions.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/outsidetext.h"
#include "theme/plainlabel.h"
#include "theme/previewlabel.h"
#include "theme/slimscrollbar.h"
#include "theme/symbols.h"
#include "theme/themefont.h"
#include "theme/windowedrows.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// --- style
constexpr qreal kHeadingSize = 13;
constexpr qreal kRuleSize = 12;
constexpr qreal kNoteSize = 11;
constexpr int kDividerMargin = 10;
constexpr int kRuleIcon = 11;
constexpr int kRowSpacing = 8;
// The list's box shows at most this much; more rules scroll inside it.
constexpr int kListHeight = 360;

// Rules are keyed by their text: the same rule keeps its row.
const QUuid kRuleSpace = QUuid::fromString(u"{6b3f0f8e-2f4a-4c55-9a57-1d0c3e7a9b21}");

// One rule and the button that removes it.
class RuleRow : public QWidget
{
public:
    RuleRow(const QString &rule, const QString &display, QWidget *parent) : QWidget(parent), m_rule(rule)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(kRowSpacing);
        auto *text = new PreviewLabel(display, 1, Qt::Horizontal, this);
        text->setFonts(ThemeFont::mono(kRuleSize), ThemeFont::system(kNoteSize));
        text->setColors(DS::text(), DS::muted());
        // More of the rule's short form, where the row cuts it, in its
        // tooltip and a reader's description alike.
        const QString excerpt = CommandPreview::excerpt(display);
        text->textLabel()->setToolTip(PreviewLabel::toolTipOfExcerpt(excerpt));
        PlainDescriptions::setOwn(text->textLabel(), excerpt);
        m_remove = new QToolButton(this);
        m_remove->setIcon(
            QIcon(QPixmap::fromImage(Symbols::image(QStringLiteral("xmark"), 2 * kRuleIcon, DS::muted()))));
        m_remove->setIconSize(QSize(kRuleIcon, kRuleIcon));
        m_remove->setAutoRaise(true);
        // Every row has one: each names the rule it removes, marked and
        // folded as the row shows it.
        m_remove->setAccessibleName(QStringLiteral("Remove rule ") + OutsideText::oneLine(excerpt));
        layout->addWidget(text, 1);
        layout->addWidget(m_remove);
    }
    const QString &rule() const { return m_rule; }
    QToolButton *removeButton() const { return m_remove; }

private:
    QString m_rule;
    QToolButton *m_remove;
};

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(DS::hairline().name(QColor::HexArgb)));
    return line;
}
} // namespace

RulesList::RulesList(AppStore &store, std::function<QString(const QString &)> display, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_display(std::move(display))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(kDividerMargin);
    column->addWidget(divider());
    column->addSpacing(kDividerMargin);
    QLabel *heading = plainLabel(QStringLiteral("Always-allow rules"), ThemeFont::system(kHeadingSize, QFont::Medium),
                                 DS::text());
    heading->setAccessibleName(heading->text());
    column->addWidget(heading);
    m_rows = new WindowedRows({[this] { return m_rules.size(); }, [this](qsizetype i) { return key(i); },
                               [this](qsizetype i, QWidget *parent) { return makeRow(i, parent); },
                               [this](QWidget *row, qsizetype i) {
                                   return static_cast<RuleRow *>(row)->rule() == m_rules.at(i);
                               }});
    // A long list scrolls in a box of its own: the card stays as tall as a
    // screenful, whatever the number of rules.
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    makeSlim(m_scroll->verticalScrollBar());
    m_scroll->setWidget(m_rows);
    // The box shows the card through it (a scroll area fills its widget).
    m_rows->setAutoFillBackground(false);
    column->addWidget(m_scroll);
    hide();
}

void RulesList::refresh()
{
    QStringList rules = m_store.settings().alwaysAllowRules;
    rules.removeDuplicates();
    if (rules == m_rules)
        return;
    m_rules = std::move(rules);
    m_keys.assign(size_t(m_rules.size()), QUuid());
    m_rows->refresh();
    m_scroll->setFixedHeight(std::min(m_rows->height(), kListHeight));
    setVisible(!m_rules.isEmpty());
}

QUuid RulesList::key(qsizetype i)
{
    QUuid &key = m_keys[size_t(i)];
    if (key.isNull())
        key = QUuid::createUuidV5(kRuleSpace, m_rules.at(i));
    return key;
}

QWidget *RulesList::makeRow(qsizetype i, QWidget *parent)
{
    const QString rule = m_rules.at(i);
    auto *row = new RuleRow(rule, m_display(rule), parent);
    // The row's button is the sender: the row goes later (retired), never
    // inside this click.
    connect(row->removeButton(), &QToolButton::clicked, this, [this, rule] {
        m_store.updateSettings([&](AppSettings &settings) { settings.alwaysAllowRules.removeAll(rule); });
    });
    return row;
}
