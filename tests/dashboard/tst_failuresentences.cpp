// The sentences of the failure lines with outside text that is huge and
// hostile (a folder or address of thousands of characters with markup,
// right-to-left letters, emoji, characters that draw nothing, line breaks):
// each stays a short sentence that still says why, in plain marked text, and
// shows whole in a narrow failure line.

#include "commands/desktopfailures.h"
#include "core/hiddencharacters.h"
#include "core/textutil.h"
#include "theme/elidedlabel.h"
#include "theme/errorline.h"

#include <QtTest>

namespace {

// About 5,000 characters of everything a name should not do to a line.
QString hostileName()
{
    const QString unit = QStringLiteral("<b>bold</b> &amp; \u05e9\u05dc\u05d5\u05dd \u0639\u0631\u0628\u064a ")
        + QString::fromUtf8("\xf0\x9f\x9a\x80 ") + QString(8, QChar(0xFFFC)) + u'x' + QString(8, QChar(0x2800))
        + u'y' + QString(8, QChar(0x00A0)) + QStringLiteral("z\nnext line ");
    QString name;
    while (name.size() < 5000)
        name += unit;
    return name.left(5000);
}

// The longest a failure sentence may be: the reason and a cut place.
constexpr qsizetype kLongestSentence = 220;

} // namespace

class TestFailureSentences : public QObject
{
    Q_OBJECT

private slots:
    void hugeHostileTextKeepsTheReason_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("reason");
        const QString home = QDir::tempPath() + "/no-such-home";
        const QString place = "/src/" + hostileName() + "/end";
        QTest::newRow("folder") << DesktopFailures::folder(place, home) << "it no longer exists.";
        QTest::newRow("file") << DesktopFailures::place(place + "/file.txt", home) << "it no longer exists.";
        QTest::newRow("link") << DesktopFailures::link(QUrl("https://example.com/" + hostileName()))
                              << "no browser or other program opened it.";
        TerminalOpening opening;
        opening.problem = TerminalOpening::Problem::notStarted;
        opening.terminal = "/opt/" + hostileName();
        QTest::newRow("terminal") << DesktopFailures::terminal(opening) << "did not start.";
        QTest::newRow("workspace") << DesktopFailures::workspace(hostileName())
                                   << "no terminal emulator was found, or one did not start.";
    }
    void hugeHostileTextKeepsTheReason()
    {
        QFETCH(QString, sentence);
        QFETCH(QString, reason);
        QVERIFY2(sentence.size() <= kLongestSentence, qPrintable(QString::number(sentence.size())));
        QVERIFY2(sentence.endsWith(reason), qPrintable(sentence));
        QVERIFY(sentence.contains(QStringLiteral("…")));
        // No line break and no character that draws nothing or looks like a
        // space: each shows as its mark (the isolates around the text aside).
        const QString plain = TextUtil::withoutIsolates(sentence);
        for (qsizetype i = 0; i < plain.size(); ++i) {
            const char32_t c = HiddenCharacters::codePointAt(plain, i);
            QVERIFY2(!HiddenCharacters::isMarked(c) && c != u'\n',
                     qPrintable(QStringLiteral("U+%1 at %2").arg(uint(c), 4, 16, QChar('0')).arg(i)));
            if (c > 0xFFFF)
                ++i;
        }
        // In a failure line as narrow as the dashboard's at its minimum width,
        // in its largest text, the whole sentence shows, its reason with it.
        constexpr int kNarrowLine = 400;
        ErrorLine line(12.5);
        line.setError(sentence);
        line.resize(kNarrowLine, line.heightForWidth(kNarrowLine));
        auto *text = line.findChild<ElidedLabel *>();
        QVERIFY(text);
        QVERIFY2(!text->isElided(), qPrintable(text->visibleLines().join(" | ")));
    }

    void shortTextShowsWhole()
    {
        const QString sentence = DesktopFailures::folder(QStringLiteral("/src/web"), QDir::tempPath());
        QCOMPARE(TextUtil::withoutIsolates(sentence), QStringLiteral("Could not open the folder /src/web: it no longer exists."));
    }
};

QTEST_MAIN(TestFailureSentences)
#include "tst_failuresentences.moc"
