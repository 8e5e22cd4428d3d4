/*
 * Waits for the search text to settle, then asks the m_results callback for the count, sets it as
 * the accessible name and has it announced. flush() takes the same path without the rest of the
 * wait.
 */
#include "dashboard/searchresultstatus.h"

#include "store/appstore.h"
#include "theme/announcement.h"

#include <QTimer>

SearchResultStatus::SearchResultStatus(AppStore &store, std::function<QString()> results, QWidget *parent)
    : QWidget(parent), m_results(std::move(results)), m_settle(new QTimer(this))
{
    setObjectName(QStringLiteral("searchResults"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    hide();
    Announcement::mark(this, Announcement::Kind::status);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &QTimer::timeout, this, &SearchResultStatus::tell);
    // Starting a running timer begins its wait anew: changes at 0, 300 and 600 ms lead to one
    // tell(), at 1300 ms.
    connect(&store, &AppStore::searchChanged, m_settle, qOverload<>(&QTimer::start));
}

void SearchResultStatus::flush()
{
    if (m_settle->isActive()) {
        m_settle->stop();
        tell();
    }
}

void SearchResultStatus::tell()
{
    const QString results = m_results();
    // Checked when the timer fires, so a page hidden during the wait tells nothing.
    if (results.isEmpty() || !parentWidget() || !parentWidget()->isVisible())
        return;
    // The same count after another change is told again: the user asked anew.
    setAccessibleName(results);
    if (isHidden())
        show(); // appearing tells it
    else
        Announcement::announce(this);
    emit told(results);
}
