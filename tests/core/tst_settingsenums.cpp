/*
 * Holds the settings enumerations to their raw texts, their wording and the rule by which
 * MinimumSelection accepts a text. Raw texts are checked in both directions, so renaming one or
 * moving a case in the declaration fails here. The accepts rows each test one text against every
 * case of MinimumSelection at once, which shows where neighbouring cases part.
 */
#include "core/SettingsEnums.h"

#include <QTest>

using namespace AppSettings;


class TestSettingsEnums : public QObject
{
    Q_OBJECT

private:
    // Every case's raw text reads back as the same case, in declaration order.
    template<typename Enum>
    void roundTrip(const QStringList &raws)
    {
        const QList<Enum> all = Enum::allCases();
        // The size check comes first so that raws[i] stays in range and a case added to the
        // enumeration without its text here is noticed. A failed check returns from this helper
        // only; rawTexts then goes on with the next enumeration.
        QCOMPARE(all.size(), raws.size());
        for (qsizetype i = 0; i < all.size(); ++i) {
            QCOMPARE(all[i].rawValue(), raws[i]);
            QCOMPARE(all[i].id(), raws[i]);
            const std::optional<Enum> back = Enum::fromRawValue(raws[i]);
            QVERIFY(back.has_value());
            QVERIFY(*back == all[i]);
        }
    }

private Q_SLOTS:
    void rawTexts()
    {
        roundTrip<Depth>({"quick", "balanced", "deep"});
        roundTrip<ClickElsewhere>({"fade", "bar", "close"});
        roundTrip<ScrollKeys>({"controlOption", "controlCommand", "controlOptionShift", "off"});
        roundTrip<SendKey>({"hotkey", "doubleOption", "doubleCommand", "doubleControl"});
        roundTrip<MinimumSelection>({"anything", "word", "twoWords", "fiveWords"});
        roundTrip<AppRule>({"allExcept", "only"});
        // For EngineKind the place in this list must also equal the enumerator's number:
        // "brindlark" is 0 and "chatGPTPlan" is 3. The loop does not go through allCases, so it
        // covers just the texts listed here.
        const QStringList kinds = {"brindlark", "apiKey", "openAIKey", "chatGPTPlan"};
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            const auto kind = EngineKind::fromRawValue(kinds[i]);
            QVERIFY(kind.has_value());
            QCOMPARE(int(EngineKind::Value(*kind)), int(i));
            QCOMPARE(kind->rawValue(), kinds[i]);
        }
    }

    void unknownRawTexts_data()
    {
        QTest::addColumn<QString>("raw");
        // Reading is exact: "deep" is a case of Depth, but neither "Deep" nor " deep" is folded or
        // trimmed into it.
        QTest::newRow("capitalised") << QStringLiteral("Deep");
        QTest::newRow("empty") << QString();
        QTest::newRow("padded") << QStringLiteral(" deep");
        QTest::newRow("title instead of raw text") << QStringLiteral("Quick");
    }
    void unknownRawTexts()
    {
        QFETCH(QString, raw);
        // One text is tried on three enumerations, so a new row must be unknown to all of them.
        QVERIFY(!Depth::fromRawValue(raw).has_value());
        QVERIFY(!EngineKind::fromRawValue(raw).has_value());
        QVERIFY(!MinimumSelection::fromRawValue(raw).has_value());
    }

    void texts()
    {
        QCOMPARE(EngineKind(EngineKind::ApiKey).title(), QStringLiteral("My Anthropic API key"));
        // This title only has to exist; its wording is left free, unlike the texts compared around
        // it.
        QVERIFY(!EngineKind(EngineKind::Brindlark).title().isEmpty());
        QCOMPARE(EngineKind(EngineKind::ApiKey).shortLabel(), QStringLiteral("API key"));
        QCOMPARE(EngineKind(EngineKind::OpenAIKey).shortLabel(), QStringLiteral("API key"));
        QCOMPARE(EngineKind(EngineKind::ChatGPTPlan).shortLabel(), QStringLiteral("ChatGPT plan"));
        QCOMPARE(EngineKind(EngineKind::Brindlark).shortLabel(), QStringLiteral("Brindlark"));
        QCOMPARE(Depth(Depth::Deep).title(), QStringLiteral("Deep"));
        QCOMPARE(ScrollKeys(ScrollKeys::ControlOptionShift).title(), QStringLiteral("⌃⌥⇧ and the arrow keys"));
        QCOMPARE(SendKey(SendKey::Hotkey).title(), QStringLiteral("⌃⌥G"));
        QCOMPARE(SendKey(SendKey::DoubleCommand).title(), QStringLiteral("⌃⌥G or double-tap ⌘"));
        QCOMPARE(SendKey(SendKey::Hotkey).shortLabel(), QStringLiteral("press ⌃⌥G"));
        QCOMPARE(MinimumSelection(MinimumSelection::TwoWords).title(), QStringLiteral("2 words or more"));
        QCOMPARE(AppRule(AppRule::Only).title(), QStringLiteral("Only apps I choose"));
        QCOMPARE(ClickElsewhere(ClickElsewhere::Close).explanation(),
                 QStringLiteral("The balloon closes. ⌃⌥B opens it again."));
    }

    void openAIKinds()
    {
        QVERIFY(!EngineKind(EngineKind::Brindlark).isOpenAIKind());
        QVERIFY(!EngineKind(EngineKind::ApiKey).isOpenAIKind());
        QVERIFY(EngineKind(EngineKind::OpenAIKey).isOpenAIKind());
        QVERIFY(EngineKind(EngineKind::ChatGPTPlan).isOpenAIKind());
    }

    void accepts_data()
    {
        // The rows fit two counts: letters, where "anything" needs two and "word" three, and
        // words, where the last two cases need two and five.
        QTest::addColumn<QString>("text");
        // Expected answers for anything, word, twoWords, fiveWords.
        QTest::addColumn<QString>("expected");

        QTest::newRow("one letter") << QStringLiteral("a") << QStringLiteral("----");
        QTest::newRow("punctuation only") << QStringLiteral("?!…—") << QStringLiteral("----");
        QTest::newRow("empty") << QString() << QStringLiteral("----");
        QTest::newRow("two-letter word") << QStringLiteral("ok") << QStringLiteral("y---");
        QTest::newRow("three-letter word") << QStringLiteral("cat") << QStringLiteral("yy--");
        // The stops are not counted, which leaves two letters, one short of "word".
        QTest::newRow("abbreviation with full stops") << QStringLiteral("e.g.") << QStringLiteral("y---");
        // Three code points but two letters, since the accent belongs to the e. Counting code
        // points would let "word" accept it.
        QTest::newRow("letter with combining accent counts once") << QStringLiteral("e\u0301x") << QStringLiteral("y---");
        QTest::newRow("two words") << QStringLiteral("hello world") << QStringLiteral("yyy-");
        QTest::newRow("two words in runs of white space")
            << QStringLiteral("  hello \t\n  world\u00A0 ") << QStringLiteral("yyy-");
        QTest::newRow("five words") << QStringLiteral("one two three four five") << QStringLiteral("yyyy");
        // Han text has no spaces between words, so each character counts as a word: five reach
        // "fiveWords", four do not.
        QTest::newRow("five Han characters") << QStringLiteral("\u4E2D\u6587\u5B57\u7B26\u4E32") << QStringLiteral("yyyy");
        QTest::newRow("four Han characters") << QStringLiteral("\u4E2D\u6587\u5B57\u7B26") << QStringLiteral("yyy-");
        // Eight code points make four kana. Counting the voicing marks would wrongly reach five;
        // the next row adds a fifth kana and does reach it.
        QTest::newRow("kana with voicing marks count once each")
            << QStringLiteral("\u304B\u3099\u304D\u3099\u304F\u3099\u3051\u3099") << QStringLiteral("yyy-");
        QTest::newRow("five voiced kana") << QStringLiteral("\u304B\u3099\u304D\u3099\u304F\u3099\u3051\u3099\u3053")
                                          << QStringLiteral("yyyy");
        QTest::newRow("combining marks alone after one letter") << QStringLiteral("a\u0301\u0302\u0303\u0304")
                                                                << QStringLiteral("----");
        // The 5000 hyphens are one word and "ab" the second, so "twoWords" accepts while "word"
        // refuses two letters. A count that gave up early would miss the end.
        QTest::newRow("letters found only at the end of a long text")
            << QString(5000, u'-') + QStringLiteral(" ab") << QStringLiteral("y-y-");
        QTest::newRow("long text") << QStringLiteral("word ").repeated(100000) << QStringLiteral("yyyy");
        QTest::newRow("words made of digits") << QStringLiteral("12 34 56 78 90") << QStringLiteral("yyyy");
        QTest::newRow("single letters count as words") << QStringLiteral("a b c d e") << QStringLiteral("yyyy");
        // Five words but two letters: "word" refuses what "fiveWords" accepts, so the cases are
        // not steps of one scale.
        QTest::newRow("punctuation words count") << QStringLiteral("ab - - - -") << QStringLiteral("y-yy");
    }
    void accepts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QList<MinimumSelection> all = MinimumSelection::allCases();
        // Character i of expected answers for case i of allCases, so "y-y-" means anything and
        // twoWords accept. Every expected text needs one character per case, or at(i) runs out of
        // range. The message names the case that failed.
        for (qsizetype i = 0; i < all.size(); ++i)
            QVERIFY2(all[i].accepts(text) == (expected.at(i) == u'y'), qPrintable(all[i].rawValue()));
    }
};

QTEST_GUILESS_MAIN(TestSettingsEnums)
#include "tst_settingsenums.moc"
