#pragma once

#include "store/dashpage.h"
#include "store/searchresults.h"
#include "theme/visiblerefresh.h"

#include <QWidget>

#include <optional>

class AppStore;
class PageHeader;
class PageScroll;
class QVBoxLayout;
class SearchResultStatus;

// The frame every dashboard page is built in: a zero-margin column holding
// the page header (title, subtitle and search prompt from DashPages) and the
// page's sections, and one VisibleRefresh that runs refresh() for the
// signals the page watches, only while the page is visible. A page with no
// header (the chat) lays itself out and takes only the refresh.
class PageFrame : public QWidget
{
    Q_OBJECT
public:
    // None for a page with no header.
    PageHeader *header() const { return m_header; }
    VisibleRefresh *refresher() const { return m_refresh; }
    // The page's first useful place, where the focus goes when an act opens
    // the page (its title unless the page names another).
    virtual QWidget *firstFocus() const;
    // Runs a waiting refresh now (tests and benchmarks).
    virtual void flush() { m_refresh->flush(); }
    // What a screen reader is told of the search's results; none for a page with no header.
    SearchResultStatus *searchStatus() const { return m_searchStatus; }

protected:
    enum class Body {
        scroll, // the header and the sections scroll together in a PageScroll
        fill,   // the header stays on top; the sections share the remaining height
    };

    PageFrame(DashPage page, AppStore &store, QWidget *parent, Body body = Body::scroll);
    // A page with no header that sets its own layout; it adds no sections.
    explicit PageFrame(QWidget *parent);

    // Appends a section below the last one. In a scrolling body, no alignment
    // takes the column's full width and Qt::AlignLeft keeps the section's own.
    void addSection(QWidget *section, Qt::Alignment alignment = {});
    // The widget sections are parented to.
    QWidget *content() const;
    // A scrolling body keeps its scroll bar's room when it does not scroll:
    // for pages whose rows must not move when the page grows or shrinks.
    void keepScrollBarRoom();
    // Schedules refresh() on every emission of the signal.
    template<typename Sender, typename Signal>
    void watch(const Sender *sender, Signal signal)
    {
        m_refresh->watch(sender, signal);
    }

    // Brings the page in line with what it watches. The frame calls it
    // coalesced and only while visible.
    virtual void refresh() {}
    // How many of what the page lists under the search (told in words, "3
    // sessions found"); none for a page whose search narrows nothing.
    virtual std::optional<SearchResults::Count> searchResults() const { return std::nullopt; }

private:
    PageScroll *m_scroll = nullptr;
    QVBoxLayout *m_fill = nullptr;
    PageHeader *m_header = nullptr;
    SearchResultStatus *m_searchStatus = nullptr;
    VisibleRefresh *m_refresh;
};
