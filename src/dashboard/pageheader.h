#pragma once

#include "core/date.h"
#include "store/timerange.h"

#include <QLocale>
#include <QTimeZone>
#include <QWidget>

#include <optional>

class AppStore;
class QAbstractButton;
class BellButton;
class ClockFollow;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class SearchField;
class Segmented;
class DatePill;

// The header row of a dashboard page: title with today's date and a subtitle,
// the dashboard's one search field (the store's search text; Ctrl+K focuses
// it), a bell that leads to the sessions page, an optional range switch and a
// trailing widget the page supplies. It has no outer margin of its own.
class PageHeader : public QWidget
{
    Q_OBJECT
public:
    PageHeader(AppStore &store, const QString &title, const QString &subtitle, const QString &searchPrompt,
               QWidget *parent = nullptr);

    // Shows the range switch over ranges (in order) with current selected;
    // the page hears the user's choice through rangeChanged.
    void setRange(TimeRange current, const QList<TimeRange> &ranges = defaultRanges());
    std::optional<TimeRange> range() const;
    static QList<TimeRange> defaultRanges();

    // The widget at the end of the row (an export button, a menu); the header
    // takes ownership. A second call replaces the first widget.
    void setTrailing(QWidget *trailing);

    QLineEdit *searchEdit() const;
    // The page's title, where the focus lands when an act opens the page.
    QWidget *title() const { return m_title; }
    Segmented *rangeSwitch() const { return m_range; }
    QString dateText() const;
    // The date as the pill shows it at its width: a shorter form where the full one does not fit.
    QString shownDateText() const;
    bool showsBellDot() const;
    QAbstractButton *bell() const;

signals:
    void rangeChanged(TimeRange range);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showDate();
    void orderTabStops();

    AppStore &m_store;
    ClockFollow *m_clock;
    QWidget *m_title;
    DatePill *m_datePill;
    SearchField *m_search;
    BellButton *m_bell;
    Segmented *m_range = nullptr;
    QWidget *m_trailing = nullptr;
    QHBoxLayout *m_row;
};
