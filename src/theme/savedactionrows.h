#pragma once

#include "store/appstore.h"
#include "theme/windowedrows.h"

// The saved actions as windowed rows of Row (only the rows in sight exist),
// each row's run and delete requests handed to the owner. Row is a widget
// made from a SavedAction with action(), runRequested and deleteRequested.
template <class Row, class Owner>
WindowedRows *savedActionRows(const AppStore &store, Owner *owner, void (Owner::*run)(const QUuid &),
                              void (Owner::*remove)(const QUuid &))
{
    return new WindowedRows({[&store] { return store.actions().size(); },
                             [&store](qsizetype i) { return store.actions().at(i).id; },
                             [&store, owner, run, remove](qsizetype i, QWidget *parent) {
                                 auto *row = new Row(store.actions().at(i), parent);
                                 QObject::connect(row, &Row::runRequested, owner, run);
                                 QObject::connect(row, &Row::deleteRequested, owner, remove);
                                 return row;
                             },
                             [&store](QWidget *row, qsizetype i) {
                                 return static_cast<Row *>(row)->action() == store.actions().at(i);
                             }});
}
