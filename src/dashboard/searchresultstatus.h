#pragma once

#include <QWidget>

#include <functional>

class AppStore;
class QTimer;

// The status a screen reader tells after the search text changed, once the
// results have settled: the page's count of what it lists ("3 sessions
// found"), one announcement however fast the text was typed. It draws
// nothing; it shows, and so is told, from the first search on. The search
// field's description is left alone: the bridge to the screen readers sends
// a change of it without the new text, which they tell as an empty notice.
class SearchResultStatus : public QWidget
{
    Q_OBJECT
public:
    // results gives the page's count in words, empty when the page has none to tell.
    SearchResultStatus(AppStore &store, std::function<QString()> results, QWidget *parent);

    // How long the search text stays unchanged before the count is told.
    static constexpr int kSettleMs = 700;
    // Tells the count now, if a change of the search waits to be told (tests).
    void flush();

signals:
    // Each time the count is told.
    void told(const QString &results);

private:
    void tell();

    std::function<QString()> m_results;
    QTimer *m_settle;
};
