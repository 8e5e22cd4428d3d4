#include "dashboard/settings/hookscard.h"
#include "support/storefixture.h"
#include "theme/titledcard.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {
constexpr qreal kLifted = 1.015;

// A hooks card in a window of its own, lifted as under a resting pointer.
struct HostedCard
{
    QWidget window;
    HooksCard *card;

    explicit HostedCard(AppStore &store) : card(new HooksCard(store))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(30, 30, 30, 30);
        layout->addWidget(card);
        layout->addStretch(1);
        window.setFixedSize(760, 420);
        card->refresh();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
        QApplication::sendEvent(card, &enter);
        QTRY_VERIFY(qAbs(card->hoverScale() - kLifted) < 1e-9);
    }

    // The picture the window shows now, as last painted: not drawn afresh.
    QImage onScreen() const { return window.screen()->grabWindow(window.winId()).toImage(); }
};

// Pixels that differ visibly between two pictures of one size.
int differing(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 8 || qAbs(qGreen(p) - qGreen(q)) > 8 || qAbs(qBlue(p) - qBlue(q)) > 8)
                ++count;
        }
    }
    return count;
}
} // namespace

// A lifted card whose content changes shows the change at once, as a card
// built in that state shows it: never a stale picture of itself.
class HoveredCardTest : public QObject
{
    Q_OBJECT
private slots:
    void hoveredHooksCardShowsEachNewState()
    {
        StoreFixture f;
        AppStore store(f.environment());
        store.setHooksInstalled(true);
        HostedCard hovered(store);
        if (QTest::currentTestFailed())
            return;

        struct Step
        {
            const char *name;
            bool installed;
            std::optional<QString> error;
        };
        const Step steps[] = {
            {"after Disconnect", false, std::nullopt},
            {"after Connect", true, std::nullopt},
            {"with an error", true, QStringLiteral("settings.json could not be read: file to open is a directory")},
            {"after Disconnect with the error", false, QStringLiteral("settings.json could not be read")},
            {"error gone", false, std::nullopt},
        };
        for (const Step &step : steps) {
            store.setHooksInstalled(step.installed);
            hovered.card->setError(step.error);
            hovered.card->refresh();

            HostedCard fresh(store);
            if (QTest::currentTestFailed())
                return;
            fresh.card->setError(step.error);
            QTRY_COMPARE(differing(fresh.onScreen(), fresh.window.grab().toImage()), 0);
            const QImage expected = fresh.onScreen();
            // Generous: only the change showing matters, not how soon.
            QTRY_VERIFY2_WITH_TIMEOUT(differing(hovered.onScreen(), expected) == 0,
                                      qPrintable(QStringLiteral("%1: %2 pixels differ")
                                                     .arg(step.name)
                                                     .arg(differing(hovered.onScreen(), expected))),
                                      10000);
        }
    }
};

QTEST_MAIN(HoveredCardTest)
#include "tst_hoveredcard.moc"
