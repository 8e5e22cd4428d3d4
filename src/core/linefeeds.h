#pragma once

#include <QList>
#include <QStringView>

// Where the line feeds of a text are: how many it has and where the first of
// them are. Read once where a text of megabytes arrives, so that a view that
// shows only its head never reads the rest of it.
struct LineFeeds
{
    static constexpr qsizetype kListed = 256;

    static LineFeeds of(QStringView text);

    // The first line feed of text at or after from, or -1 when there is none.
    // Past the listed ones the text itself is searched.
    qsizetype next(QStringView text, qsizetype from) const;

    qsizetype count = 0;
    QList<qsizetype> first; // the positions of the first kListed line feeds
};
