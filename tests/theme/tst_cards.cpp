#include "theme/capsulelabel.h"
#include "theme/cardtitle.h"
#include "theme/cozyshadoweffect.h"
#include "theme/ds.h"
#include "theme/environment.h"
#include "theme/iconchip.h"
#include "theme/panelcard.h"
#include "theme/shapes.h"
#include "theme/symbolview.h"
#include "theme/titledcard.h"

#include "rendering.h"
#include "support/pixels.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {
bool visibleChild(const QWidget &parent, auto predicate)
{
    for (QWidget *child : parent.findChildren<QWidget *>())
        if (!child->isHidden() && predicate(child))
            return true;
    return false;
}

// A host window with the card inside it, a margin around it for the shadow.
struct CardHost
{
    QWidget host;
    explicit CardHost(QWidget *card, QSize cardSize, int margin = 30)
    {
        card->setParent(&host);
        card->setGeometry(QRect(QPoint(margin, margin), cardSize));
        host.resize(cardSize + QSize(2 * margin, 2 * margin));
        host.show();
    }
    QImage render(qreal ratio) { return Pixels::rendered(host, ratio); }
};

// A red block, found in a picture by its colour.
class Block : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::red); }
};

// A black bar on white, the sharpest content a card can hold.
class Bars : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        for (int x = 0; x + 3 <= width(); x += 6)
            painter.fillRect(QRect(x, 0, 3, height()), Qt::black);
    }
};
}

class CardsTest : public QObject
{
    Q_OBJECT
private slots:
    // Corners of rounded shapes: the corner pixel stays clear, a point 0.6 r
    // in from both edges is inside, one 0.15 r in is outside.
    void cornerRadii_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("radius");
        QTest::newRow("panel card") << "panel" << 200 << 22.0;
        QTest::newRow("icon chip 26") << "chip" << 26 << 7.8;
        QTest::newRow("icon chip 40") << "chip" << 40 << 12.0;
    }
    void cornerRadii()
    {
        QFETCH(QString, kind);
        QFETCH(int, side);
        QFETCH(qreal, radius);
        QImage image;
        if (kind == "panel") {
            PanelCard card(20);
            image = Rendering::widget(card, QSize(side, side));
        } else {
            IconChip chip(QStringLiteral("bolt"), DS::ink(), Qt::white, side);
            image = Rendering::widget(chip, QSize(side, side));
        }
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(side - 1, side - 1)), 0);
        const int outside = int(0.15 * radius);
        QVERIFY(qAlpha(image.pixel(outside, outside)) < 40);
        const int inside = int(std::ceil(0.6 * radius));
        QCOMPARE(qAlpha(image.pixel(inside, inside)), 255);
        QCOMPARE(qAlpha(image.pixel(side / 2, side - 1)), 255);
    }

    void continuousCornersDifferFromCircularOnes()
    {
        const QPainterPath path = Shapes::roundedRect(QRectF(0, 0, 100, 100), 20);
        QPainterPath circular;
        circular.addRoundedRect(QRectF(0, 0, 100, 100), 20, 20);
        // The eased corner starts further along the edge and cuts deeper.
        for (const QPointF point : {QPointF(17, 0.4), QPointF(20.1, 0.12)}) {
            QVERIFY(!path.contains(point));
            QVERIFY(circular.contains(point));
        }
        QVERIFY(path.contains(QPointF(50, 0.5)));
        // Too large a radius falls back to a circular corner that still fits.
        QCOMPARE(Shapes::roundedRect(QRectF(0, 0, 40, 40), 20).boundingRect(), QRectF(0, 0, 40, 40));
    }

    void surfaceHasFillAndBorder()
    {
        PanelCard card(20);
        const QImage image = Rendering::widget(card, QSize(240, 120));
        QCOMPARE_COLOR(image.pixelColor(120, 60), DS::card());
        // The 1 px outline: black at 7 % over white at the top edge.
        const QColor edge = image.pixelColor(120, 0);
        QVERIFY2(edge.red() < 245 && edge.red() > 225, qPrintable(Rendering::describe(edge)));
        QVERIFY(qobject_cast<CozyShadowEffect *>(card.graphicsEffect()));
    }

    void kpiCardTitleRowParts()
    {
        TitledCard plain(QStringLiteral("Tokens"));
        QVERIFY(!visibleChild(plain, [](QWidget *w) { return qobject_cast<IconChip *>(w); }));
        QVERIFY(!visibleChild(plain, [](QWidget *w) { return qobject_cast<CapsuleLabel *>(w); }));
        QVERIFY(!visibleChild(plain, [](QWidget *w) { return qobject_cast<SymbolView *>(w); }));
        QCOMPARE(plain.title(), QStringLiteral("Tokens"));

        // An empty but given trailing text still shows its (empty) capsule.
        TitledCard empty(QStringLiteral("Tokens"), QString());
        auto *capsule = empty.findChild<CapsuleLabel *>();
        QVERIFY(capsule && !capsule->isHidden());
        QCOMPARE(capsule->sizeHint().width(), 16);

        TitledCard full(QStringLiteral("Sessions"), QStringLiteral("Month"), QStringLiteral("calendar"),
                     QStringLiteral("bubble.left.and.bubble.right.fill"));
        QVERIFY(visibleChild(full, [](QWidget *w) { return qobject_cast<IconChip *>(w); }));
        QVERIFY(visibleChild(full, [](QWidget *w) {
            auto *s = qobject_cast<SymbolView *>(w);
            return s && s->symbol() == QLatin1String("calendar");
        }));
        // Titles show outside text literally.
        auto *title = full.findChild<QLabel *>();
        QVERIFY(title);
        QCOMPARE(title->textFormat(), Qt::PlainText);
    }

    void longTitleKeepsWidthLongTrailingIsCut()
    {
        const QString longTitle = QStringLiteral("A very long card title that does not fit");
        TitledCard card(longTitle, QStringLiteral("a trailing capsule text that is long as well"));
        auto *title = card.findChild<QLabel *>();
        // The narrowest the card gets still holds the whole title.
        QVERIFY(card.minimumSizeHint().width() >= title->sizeHint().width() + 36);
        Rendering::widget(card, QSize(card.minimumSizeHint().width(), 140));
        QVERIFY(title->width() >= title->sizeHint().width());
        auto *capsule = card.findChild<CapsuleLabel *>();
        QVERIFY(capsule->width() < capsule->sizeHint().width());
    }

    // A card whose capsule may wrap is as narrow before the capsule wraps as
    // after: a row that gives it its minimum lets it wrap.
    void wrappingCapsuleSetsNoWiderMinimum()
    {
        auto *card = new TitledCard(QStringLiteral("Claude 5h"), QStringLiteral("Low = good"), std::nullopt,
                                 QStringLiteral("timer"));
        card->setTrailingWraps(true);
        auto *capsule = card->findChild<CapsuleLabel *>();
        CardHost host(card, QSize(600, 140));
        QTRY_VERIFY(capsule->isVisible());
        const int titleRow = capsule->geometry().bottom();
        const int unwrapped = card->minimumSizeHint().width();
        card->resize(unwrapped, 160);
        QTRY_VERIFY2(capsule->y() > titleRow, qPrintable(QString::number(capsule->y()))); // on a line of its own
        QCOMPARE(capsule->width(), capsule->sizeHint().width());
        QCOMPARE(card->minimumSizeHint().width(), unwrapped);
    }

    // Wrapped text in the body gets the height it needs at the width it
    // gets, however much less its size hint guessed; the body stays at the
    // top of a taller card.
    void bodyTextGetsItsHeightForItsWidth()
    {
        TitledCard card(QStringLiteral("Hooks"));
        auto *text = new QLabel(QString("Some words that wrap onto many lines at a narrow width. ").repeated(4));
        text->setWordWrap(true);
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *narrow = new QLabel(QString("An error line beside a button, narrower than its hint. ").repeated(2));
        narrow->setWordWrap(true);
        rowLayout->addWidget(narrow, 1);
        auto *button = new QWidget;
        button->setFixedSize(120, 20);
        rowLayout->addWidget(button);
        card.addContent(text);
        card.addContent(row);
        const int width = 320;
        Rendering::widget(card, QSize(width, card.heightForWidth(width) + 80));
        for (QLabel *label : {text, narrow})
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(QStringLiteral("%1 of %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
        QCOMPARE(text->mapTo(&card, QPoint()).y(), card.body()->mapTo(&card, QPoint()).y());
        QCOMPARE(text->y(), 0);
        QCOMPARE(row->y(), text->height());
    }

    // Content taller than a layout can measure (a table of ten thousand
    // rows) still starts at the top of the body, not part-way down it.
    void tallContentStartsAtTheTop()
    {
        TitledCard card(QStringLiteral("All sessions"));
        auto *caption = new QWidget;
        caption->setFixedHeight(40);
        auto *rows = new QWidget;
        rows->setFixedHeight(610000);
        card.addContent(caption);
        card.addContent(rows);
        card.resize(400, card.sizeHint().height());
        card.setFixedHeight(610107);
        card.layout()->activate();
        card.body()->layout()->activate();
        QCOMPARE(caption->y(), 0);
        QCOMPARE(rows->y(), 40);
    }

    void heroCardIsDarkWithOutline()
    {
        TitledCard hero(QStringLiteral("Spend"), QStringLiteral("Budget"), std::nullopt, QStringLiteral("creditcard"), true);
        const QImage image = Rendering::widget(hero, QSize(320, 160));
        // No white fill anywhere inside: the gradient (with the faint glow) is dark.
        for (int x = 30; x < 300; x += 20) {
            const QColor c = image.pixelColor(x, 130);
            QVERIFY2(c.alpha() == 255 && c.red() < 0x40, qPrintable(Rendering::describe(c)));
        }
        // Lighter top-left than bottom-right.
        QVERIFY(image.pixelColor(4, 60).red() > image.pixelColor(316, 150).red());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QVERIFY(qobject_cast<CozyShadowEffect *>(hero.graphicsEffect()));
    }

    void onHeroReachesOnlyTheBody()
    {
        TitledCard hero(QStringLiteral("Spend"), std::nullopt, std::nullopt, std::nullopt, true);
        auto *inner = new QWidget;
        auto *nested = new QLabel(inner);
        hero.addContent(inner);
        QVERIFY(Environment::onHero(inner));
        QVERIFY(Environment::onHero(nested));
        QVERIFY(!Environment::onHero(hero.findChild<QLabel *>()));
        QVERIFY(!Environment::onHero(&hero));

        TitledCard plain(QStringLiteral("Tokens"));
        auto *content = new QWidget;
        plain.addContent(content);
        QVERIFY(!Environment::onHero(content));
        QWidget loose;
        QVERIFY(!Environment::onHero(&loose));
    }

    void hoverLiftsTitledCardOnly()
    {
        TitledCard card(QStringLiteral("Tokens"));
        card.resize(300, 150);
        card.show();
        QCOMPARE(card.hoverScale(), 1.0);
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(&card, &enter);
        QTRY_VERIFY(qAbs(card.hoverScale() - 1.015) < 0.0005);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&card, &leave);
        QTRY_VERIFY(qAbs(card.hoverScale() - 1.0) < 0.0005);

        PanelCard panel(20);
        panel.show();
        QApplication::sendEvent(&panel, &enter);
        QTest::qWait(50);
        QCOMPARE(static_cast<CozyShadowEffect *>(panel.graphicsEffect())->scale(), 1.0);
    }

    // Under the pointer a card draws what it holds now, at the screen's
    // resolution: a removed child leaves nothing behind, edges stay sharp.
    void hoveredCardDrawsItsCurrentContent()
    {
        auto *card = new TitledCard(QStringLiteral("Tokens"));
        auto *bars = new Bars;
        bars->setFixedSize(120, 40);
        card->addContent(bars);
        CardHost host(card, QSize(300, 150));
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(card, &enter);
        QTRY_VERIFY(qAbs(card->hoverScale() - 1.015) < 0.0005);

        const QImage before = host.render(1);
        const QRect device(QRect(bars->mapTo(&host.host, QPoint()), bars->size()).adjusted(4, 4, -4, -4));
        // Crisp: as sharp as the same card drawn unscaled (a stretched bitmap
        // of the card smears every edge over two pixels).
        const double scaled = Pixels::sharpness(before, device);
        QVERIFY2(scaled > 0, "the bars are not drawn");
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(card, &leave);
        QTRY_VERIFY(qAbs(card->hoverScale() - 1.0) < 0.0005);
        const double flat = Pixels::sharpness(host.render(1), device);
        QVERIFY2(scaled > 0.8 * flat, qPrintable(QStringLiteral("%1 against %2").arg(scaled).arg(flat)));

        QApplication::sendEvent(card, &enter);
        QTRY_VERIFY(qAbs(card->hoverScale() - 1.015) < 0.0005);
        bars->hide();
        const QImage after = host.render(1);
        for (int y = device.top(); y <= device.bottom(); y += 3)
            for (int x = device.left(); x <= device.right(); x += 3)
                QVERIFY2(qGray(after.pixel(x, y)) > 200, qPrintable(QStringLiteral("dark at %1,%2").arg(x).arg(y)));
    }

    // A card inside a parent, resting or lifted under the pointer, lands
    // where it lies, beside its shadow, as the screen shows it (grab(), at the
    // widget's own device pixel ratio: the suite runs this at 1 and at 2). A
    // lifted card, drawn through its scaled painter, lands there too when the
    // parent is rendered into a picture of ratio 1 or 2.
    // A lifted card scrolled partly out of view draws its visible part where
    // it lies, on the screen's own picture: nothing of it moves up by the part
    // that is scrolled away.
    void liftedCardScrolledPartlyOutLandsWhereItLies()
    {
        QScrollArea area;
        area.setFrameShape(QFrame::NoFrame);
        area.resize(420, 260);
        auto *page = new QWidget;
        page->setFixedSize(400, 700);
        auto *card = new TitledCard(QStringLiteral("Tokens"));
        card->setParent(page);
        card->setGeometry(30, 30, 340, 400);
        auto *block = new Block(card);
        block->setGeometry(60, 300, 120, 40);
        area.setWidget(page);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        area.verticalScrollBar()->setValue(150);
        QEnterEvent enter(QPointF(10, 200), QPointF(10, 200), QPointF(10, 200));
        QApplication::sendEvent(card, &enter);
        QTRY_VERIFY(qAbs(card->hoverScale() - 1.015) < 0.0005);

        const QRect laid(block->mapTo(&area, QPoint()), block->size());
        const auto redBox = [&] {
            const QImage image = area.screen()->grabWindow(area.winId()).toImage();
            QRect box;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (const QRgb pixel = image.pixel(x, y); qRed(pixel) > 200 && qGreen(pixel) < 80)
                        box |= QRect(x, y, 1, 1);
            return box;
        };
        // The lift moves it a pixel or two about the card's centre.
        QTRY_VERIFY2(qAbs(redBox().top() - laid.top()) <= 3 && qAbs(redBox().left() - laid.left()) <= 3,
                     qPrintable(QStringLiteral("drawn at %1,%2, laid out at %3,%4")
                                    .arg(redBox().left()).arg(redBox().top()).arg(laid.left()).arg(laid.top())));
    }

    void cardLandsWhereItLies_data()
    {
        QTest::addColumn<bool>("hovered");
        QTest::newRow("resting") << false;
        QTest::newRow("lifted") << true;
    }
    void cardLandsWhereItLies()
    {
        QFETCH(bool, hovered);
        auto *card = new TitledCard(QStringLiteral("Tokens"));
        auto *block = new Block;
        block->setFixedSize(120, 40);
        card->addContent(block);
        CardHost host(card, QSize(300, 150), 60);
        if (hovered) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QApplication::sendEvent(card, &enter);
            QTRY_VERIFY(qAbs(card->hoverScale() - 1.015) < 0.0005);
        }
        // The bounding box of the block's red pixels, in logical pixels.
        const auto redBox = [](const QImage &image) {
            QRect box;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (const QRgb pixel = image.pixel(x, y); qRed(pixel) > 200 && qGreen(pixel) < 80)
                        box |= QRect(x, y, 1, 1);
            const qreal ratio = image.devicePixelRatio();
            return QRectF(box.left() / ratio, box.top() / ratio, box.width() / ratio, box.height() / ratio);
        };
        // The lift grows the block by 1.5 % about the card's centre: a pixel or two.
        const QRectF laid(block->mapTo(&host.host, QPoint()), block->size());
        QList<std::pair<QString, QImage>> pictures{
            {QStringLiteral("grabbed at ratio %1").arg(host.host.devicePixelRatioF()), host.host.grab().toImage()}};
        if (hovered)
            pictures << std::pair{QStringLiteral("rendered at ratio 1"), host.render(1)}
                     << std::pair{QStringLiteral("rendered at ratio 2"), host.render(2)};
        for (const auto &[how, picture] : pictures) {
            const QRectF drawn = redBox(picture);
            QVERIFY2(qAbs(drawn.left() - laid.left()) <= 3 && qAbs(drawn.top() - laid.top()) <= 3
                         && qAbs(drawn.width() - laid.width()) <= 3,
                     qPrintable(QStringLiteral("%1: the block spans %2,%3 %4 wide, laid out at %5,%6 %7 wide")
                                    .arg(how)
                                    .arg(drawn.left()).arg(drawn.top()).arg(drawn.width())
                                    .arg(laid.left()).arg(laid.top()).arg(laid.width())));
        }
    }

    // The shadow images are shared between cards of one size; at a device
    // pixel ratio of 2 a card gets the one painted at that ratio, never one
    // painted earlier at 1 and stretched.
    void cachedShadowAtDoubleDensity()
    {
        constexpr QSizeF card(200, 120);
        constexpr qreal radius = 22;
        const QImage once = CozyShadowEffect::shadowImage(card, radius, 1);
        const QImage shadow = CozyShadowEffect::shadowImage(card, radius, 2);
        QCOMPARE(shadow.devicePixelRatio(), 2.0);
        QCOMPARE(shadow.size(), once.size() * 2);

        // The same shadow painted straight onto a surface of ratio 2.
        QImage expected(shadow.size(), QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(2);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            paintSoftShadow(painter, QRectF(-CozyShadowEffect::shadowOffset(), card), radius, 12, 4, 0.04);
        }
        int differing = 0;
        for (int y = 0; y < shadow.height(); ++y)
            for (int x = 0; x < shadow.width(); ++x)
                differing += std::abs(qAlpha(shadow.pixel(x, y)) - qAlpha(expected.pixel(x, y))) > 1;
        QCOMPARE(differing, 0);
    }

    void cardTitleChip()
    {
        CardTitle withIcon(QStringLiteral("Token mix"), QStringLiteral("chart.pie.fill"));
        auto *chip = withIcon.findChild<IconChip *>();
        QVERIFY(chip);
        QCOMPARE(chip->size(), QSize(26, 26));
        const QImage image = Rendering::widget(*chip, QSize(26, 26));
        // Tile DS.track at the tile's edge, glyph DS.ink in its middle.
        QCOMPARE_COLOR(image.pixelColor(13, 1), DS::track());
        CardTitle bare(QStringLiteral("Top projects"));
        QVERIFY(!bare.findChild<IconChip *>());
        QCOMPARE(bare.text(), QStringLiteral("Top projects"));
    }
};

QTEST_MAIN(CardsTest)
#include "tst_cards.moc"
