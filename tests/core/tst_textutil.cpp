/*
 * Checks the TextUtil helpers that shorten, clean and quote text: cuts by visible characters or by
 * UTF-16 units, folding to one line, bidi isolates, path display and shell quoting. Nearly all
 * tests are tables, where a _data slot adds rows and Qt Test runs the slot of the same name once
 * for each. The last test instead passes quoted text through /bin/sh and compares what comes out.
 */
#include "core/textutil.h"

#include <QtTest>

class TextUtilTest : public QObject
{
    Q_OBJECT
private slots:
    // The limit counts characters as a reader sees them, and the ellipsis takes one of them:
    // "abcdef" with limit 5 keeps four letters and adds the mark. Text that fits exactly is left
    // alone.
    void truncated_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("expected");
        QTest::newRow("shorter") << "abc" << 5 << "abc";
        QTest::newRow("exactly the limit") << "abcde" << 5 << "abcde";
        QTest::newRow("one over") << "abcdef" << 5 << "abcd…";
        QTest::newRow("empty") << "" << 3 << "";
        QTest::newRow("limit one") << "ab" << 1 << "…";
        // The mark appears even when there is no room for it, so for limit 0 the result is one
        // character long.
        QTest::newRow("limit zero") << "ab" << 0 << "…";
        // "e" + combining acute is one character, as is a flag and a family emoji.
        QTest::newRow("combining marks at the limit") << "e\u0301e\u0301e\u0301" << 3 << "e\u0301e\u0301e\u0301";
        // Four characters against a limit of 3, so two accented letters stay, each with its mark,
        // followed by the ellipsis.
        QTest::newRow("combining marks over") << "e\u0301e\u0301e\u0301x" << 3 << "e\u0301e\u0301…";
        // A flag is two code points of two UTF-16 units each, so these two flags are 8 units but
        // count as 2.
        QTest::newRow("flags count once") << "🇩🇪🇫🇷" << 2 << "🇩🇪🇫🇷";
        QTest::newRow("flags cut whole") << "🇩🇪🇫🇷🇮🇹" << 2 << "🇩🇪…";
        // The family is four emoji tied by three joiners, 11 units in all, and counts as one; with
        // "a" and "b" that makes three characters against a limit of 2.
        QTest::newRow("zwj family") << "👩‍👩‍👧‍👦ab" << 2 << "👩‍👩‍👧‍👦…";
        QTest::newRow("surrogate pairs") << "😀😀😀😀" << 3 << "😀😀…";
        // This row and the next hold 1 << 20 = 1048576 units each, the flags being 4 * (1 << 18).
        // Only a few characters at the front decide the result.
        QTest::newRow("megabytes") << QString(1 << 20, u'x') << 5 << "xxxx…";
        QTest::newRow("megabytes of flags") << QString("🇩🇪").repeated(1 << 18) << 3 << "🇩🇪🇩🇪…";
        // One character of endless combining marks is cut off, not measured.
        QTest::newRow("endless combining marks") << "ab" + QString(100000, QChar(0x0301)) << 5 << "a…";
        // Here the marks hang on "f", beyond the limit, so the result is the same as for plain
        // "abcdef".
        QTest::newRow("endless marks after the kept part") << "abcdef" + QString(100000, QChar(0x0301)) << 5
                                                           << "abcd…";
    }
    void truncated()
    {
        QFETCH(QString, text);
        QFETCH(int, maxChars);
        QFETCH(QString, expected);
        QCOMPARE(TextUtil::truncated(text, maxChars), expected);
    }

    // The same cut without the mark: what a name shows when it may not grow.
    void firstCharacters_data()
    {
        // No ellipsis is added, so the full count goes to the text: "abcdef" with 5 keeps five
        // letters where truncated keeps four.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("shorter") << "abc" << 5 << "abc";
        QTest::newRow("exactly the count") << "abcde" << 5 << "abcde";
        QTest::newRow("one over") << "abcdef" << 5 << "abcde";
        QTest::newRow("empty") << "" << 3 << "";
        // Zero and negative counts give empty text, whereas truncated still returns its mark at
        // zero.
        QTest::newRow("count zero") << "ab" << 0 << "";
        QTest::newRow("negative count") << "ab" << -2 << "";
        QTest::newRow("combining marks at the count") << "e\u0301e\u0301e\u0301" << 3 << "e\u0301e\u0301e\u0301";
        // Two characters here are four UTF-16 units; a cut after two units would keep only the
        // first accented letter.
        QTest::newRow("combining mark kept with its letter") << "e\u0301e\u0301x" << 2 << "e\u0301e\u0301";
        QTest::newRow("flags cut whole") << "🇩🇪🇫🇷🇮🇹" << 2 << "🇩🇪🇫🇷";
        QTest::newRow("zwj family") << "👩‍👩‍👧‍👦ab" << 1 << "👩‍👩‍👧‍👦";
        QTest::newRow("surrogate pairs") << "😀😀😀😀" << 3 << "😀😀😀";
        QTest::newRow("megabytes") << QString(1 << 20, u'x') << 4 << "xxxx";
    }
    void firstCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(TextUtil::firstCharacters(text, count), expected);
    }

    // A cut by UTF-16 units never keeps half of a surrogate pair; combining
    // marks are the caller's to mind (they stay valid text on their own).
    void wholeEnd_data()
    {
        // Both end and expected are positions in UTF-16 units, not characters. The explicit
        // qsizetype matches the column type, which Qt Test checks when a value is added.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("end");
        QTest::addColumn<qsizetype>("expected");
        QTest::newRow("inside ascii") << "abcdef" << qsizetype(3) << qsizetype(3);
        // An end outside the text is brought back into it: 10 becomes the length 3, and further
        // down -4 becomes 0.
        QTest::newRow("past the end") << "abc" << qsizetype(10) << qsizetype(3);
        QTest::newRow("at the end after a pair") << "a😀" << qsizetype(3) << qsizetype(3);
        QTest::newRow("before a pair") << "a😀b" << qsizetype(1) << qsizetype(1);
        // The emoji takes units 1 and 2, so position 2 lies between its halves and moves back to
        // 1. Positions 1 and 3 lie on its edges and stay.
        QTest::newRow("inside a pair") << "a😀b" << qsizetype(2) << qsizetype(1);
        QTest::newRow("after a pair") << "a😀b" << qsizetype(3) << qsizetype(3);
        // Moving back can leave nothing: position 1 splits the very first pair, so the result is
        // 0.
        QTest::newRow("inside the first pair") << "😀😀" << qsizetype(1) << qsizetype(0);
        QTest::newRow("between marks") << "e\u0301\u0301x" << qsizetype(2) << qsizetype(2);
        QTest::newRow("zero") << "abc" << qsizetype(0) << qsizetype(0);
        QTest::newRow("negative") << "abc" << qsizetype(-4) << qsizetype(0);
        QTest::newRow("empty") << "" << qsizetype(5) << qsizetype(0);
    }
    void wholeEnd()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, end);
        QFETCH(qsizetype, expected);
        QCOMPARE(TextUtil::wholeEnd(text, end), expected);
    }

    // Line breaks become spaces one for one, without collapsing: the two feeds before "bug" leave
    // two spaces.
    void oneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "fix the bug" << "fix the bug";
        QTest::newRow("line feeds") << "fix\nthe\n\nbug" << "fix the  bug";
        // A CR followed by LF is one break and gives one space; replacing the two separately would
        // give "a  b c".
        QTest::newRow("crlf and cr") << "a\r\nb\rc" << "a b c";
        // Spaces, tabs and breaks go at both ends, while a tab inside the text stays, as the next
        // row shows.
        QTest::newRow("ends trimmed") << "\n  hello \t\n" << "hello";
        QTest::newRow("inner tabs kept") << "a\tb" << "a\tb";
        QTest::newRow("only breaks") << "\n\n" << "";
    }
    void oneLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TextUtil::oneLine(text), expected);
    }

    void withoutIsolates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        // Ties the two helpers together: whatever embedded adds around a text, withoutIsolates has
        // to take off again.
        QTest::newRow("joined outside texts") << TextUtil::embedded("atlas") + " \u00b7 " + TextUtil::embedded("Refactor")
                                             << "atlas \u00b7 Refactor";
        QTest::newRow("every isolate control") << "a\u2066b\u2067c\u2068d\u2069e" << "abcde";
        // Only isolates are removed; the right-to-left mark, the override and its closing control
        // stay in place.
        QTest::newRow("other bidi marks stay") << "\u200fx\u202ey\u202c" << "\u200fx\u202ey\u202c";
        QTest::newRow("empty") << "" << "";
    }
    void withoutIsolates()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(TextUtil::withoutIsolates(text), plain);
    }

    // Each run of right-to-left letters is isolated: laid out left to
    // right, nothing around a run moves.
    void rightToLeftIsolated_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("isolated");
        // The control that opens a right-to-left isolate and the one that closes it.
        const QString rli(QChar(0x2067)), pdi(QChar(0x2069));
        QTest::newRow("none") << "ls -la" << "ls -la";
        // Digits and spaces between two Hebrew letters stay outside, giving two isolates. In a
        // single isolate the numbers would take part in right-to-left ordering.
        QTest::newRow("digits between letters") << QString::fromUtf8("echo א 10 20 ב; kill")
                                                << QString::fromUtf8("echo ") + rli + QString::fromUtf8("א") + pdi + " 10 20 "
                                                       + rli + QString::fromUtf8("ב") + pdi + "; kill";
        // A space between two right-to-left words belongs to the run, but the spaces on either
        // side of the run stay outside.
        QTest::newRow("words and the spaces between them") << QString::fromUtf8("x שלום עולם y")
                                                           << "x " + rli + QString::fromUtf8("שלום עולם") + pdi + " y";
        // Vowel points are combining marks and stay in the isolate with their letter; the hyphen
        // and digit after it do not.
        QTest::newRow("points on a letter") << QString::fromUtf8("בְּ-1")
                                            << rli + QString::fromUtf8("בְּ") + pdi + "-1";
        QTest::newRow("Arabic") << QString::fromUtf8("rm ملف.txt") << "rm " + rli + QString::fromUtf8("ملف") + pdi + ".txt";
    }
    void rightToLeftIsolated()
    {
        QFETCH(QString, line);
        QFETCH(QString, isolated);
        // Maps each position in line to its position in isolated, with one more entry for the end.
        // In "rm ملف.txt" the letters at 3 to 5 move to 4 to 6 after the opening control, and the
        // dot goes from 6 to 8; the final entry is 12, the new length.
        QList<qsizetype> moved;
        QCOMPARE(TextUtil::rightToLeftIsolated(line, &moved), isolated);
        // Every character is found where it was moved to.
        QCOMPARE(moved.size(), line.size() + 1);
        // The size check above comes first because QCOMPARE leaves the test on failure, so the
        // loop doesn't index past the end of moved.
        for (qsizetype i = 0; i < line.size(); ++i)
            QCOMPARE(isolated.at(moved.at(i)), line.at(i));
        QCOMPARE(moved.last(), isolated.size());
    }

    // Slashes at the end are ignored, yet a path made only of slashes gives "/" rather than empty
    // text.
    void lastPathComponent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file") << "/home/al/src/app" << "app";
        QTest::newRow("trailing slash") << "/home/al/src/app/" << "app";
        QTest::newRow("trailing slashes") << "/home/al//" << "al";
        QTest::newRow("root") << "/" << "/";
        QTest::newRow("double root") << "//" << "/";
        QTest::newRow("relative") << "app" << "app";
        QTest::newRow("empty") << "" << "";
    }
    void lastPathComponent()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(TextUtil::lastPathComponent(path), expected);
    }

    // Home is replaced only as whole leading components: "/home/al" matches "/home/al/src" but not
    // "/home/alice/src". A slash at the end of home makes no difference, and an empty home
    // replaces nothing.
    void tildePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("home itself") << "/home/al" << "/home/al" << "~";
        QTest::newRow("below home") << "/home/al/src/app" << "/home/al" << "~/src/app";
        QTest::newRow("home with trailing slash") << "/home/al/src" << "/home/al/" << "~/src";
        QTest::newRow("shared prefix only") << "/home/alice/src" << "/home/al" << "/home/alice/src";
        QTest::newRow("elsewhere") << "/tmp/x" << "/home/al" << "/tmp/x";
        QTest::newRow("no home") << "/tmp/x" << "" << "/tmp/x";
        QTest::newRow("home not at start") << "/srv/home/al/x" << "/home/al" << "/srv/home/al/x";
    }
    void tildePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        QCOMPARE(TextUtil::tildePath(path, home), expected);
    }

    void shellQuoted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "abc" << "'abc'";
        // Empty text still needs its quotes, or the shell would see no argument at all.
        QTest::newRow("empty") << "" << "''";
        // Nothing can be escaped inside single quotes, so each apostrophe closes the quotes, adds
        // an escaped one and opens them again: it's becomes 'it'\''s'.
        QTest::newRow("apostrophe") << "it's" << R"('it'\''s')";
        QTest::newRow("shell syntax stays text") << "$(rm -rf ~); `x` \"q\" \\" << "'$(rm -rf ~); `x` \"q\" \\'";
    }
    void shellQuoted()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TextUtil::shellQuoted(text), expected);
    }

    // The quoted text must come back unchanged through a real shell.
    void shellQuotedSurvivesTheShell()
    {
        // Mixes what a shell would act on: apostrophes, a variable, a command substitution, double
        // quotes, a backslash followed by n, and a real line break before a second command.
        const QString text = QStringLiteral("it's $HOME `id` \"a\" \\n ''\n; echo pwned");
        QProcess sh;
        // printf %s prints its argument as it stands, without reading escapes or adding a line
        // break, so the output can be compared exactly. An unquoted part would be expanded, split
        // or run, and the output would differ.
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + TextUtil::shellQuoted(text)});
        // False when the shell did not start or is still running after ten seconds, so the test
        // fails here instead of hanging.
        QVERIFY(sh.waitForFinished(10'000));
        QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), text);
    }
};

// These helpers need no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TextUtilTest)
#include "tst_textutil.moc"
