#pragma once

#include "support/storefixture.h"
#include "support/recordingdesktopactions.h"

#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

// What a view test starts from: a store over a fixture home and a desktop
// that records what the view asks of it. A test class derives from it beside
// QObject and calls setUpStore() / tearDownStore() from init() / cleanup().
struct ViewFixture
{
    std::unique_ptr<StoreFixture> f;
    std::unique_ptr<AppStore> store;
    RecordingDesktopActions desktop;

    // adjust, when given, changes the store's environment (clock, zone) first.
    void setUpStore(const std::function<void(AppStoreEnvironment &)> &adjust = {})
    {
        f = std::make_unique<StoreFixture>();
        AppStoreEnvironment environment = f->environment();
        if (adjust)
            adjust(environment);
        store = std::make_unique<AppStore>(environment);
        desktop = RecordingDesktopActions();
    }
    void tearDownStore()
    {
        store.reset();
        f.reset();
    }

    // A file the store keeps in its data folder, as it is on disk now.
    QByteArray dataFile(const QString &name) const
    {
        QFile file(f->env.dataHome() + "/Tarnwick/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The children of type T (of that object name, when given) that are not
    // hidden, top to bottom.
    template<typename T>
    static QList<T *> shownChildren(const QWidget &parent, const QString &name = {})
    {
        QList<T *> shown;
        for (T *child : parent.findChildren<T *>(name))
            if (!child->isHidden())
                shown.append(child);
        std::stable_sort(shown.begin(), shown.end(), [](T *a, T *b) { return a->y() < b->y(); });
        return shown;
    }

    static void click(QWidget *button)
    {
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
};
