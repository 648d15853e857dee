/*
 * Pins down the prompt that asks for topic names and the parser that reads the reply. The parser
 * turns lines of the form `N: a; b` into a map from item number to topic names, skipping lines
 * that give no valid number or no usable topic. Each parse row compares the whole map, so an
 * unexpected extra item fails as well as a missing one.
 */
#include "engines/TopicFiling.h"

#include <QTest>

using Filing = QMap<qint64, QStringList>;

class TestTopicFiling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prompt()
    {
        // The text is compared character by character, so a change of wording in the prompt has to
        // be made here too.
        const QString paragraph = QStringLiteral(
            "You file a reader's saved explanations under topics so that related ones can find each other. You are "
            "given a numbered list; each item has the text the reader marked and the first line of the explanation "
            "they got. For every item write one line in the form `N: a; b; c` with two to four short topic names: a "
            "concept, a field, a named thing. Use lowercase unless it is a proper noun, and choose names general "
            "enough that another item on the same subject gets the same ones, so reuse a name across items whenever "
            "it fits. Write those lines and nothing else.");
        // With no known topics the prompt ends after this paragraph. Otherwise a second paragraph
        // lists them, joined by "; ", the same separator the reply uses, with their letter case
        // unchanged.
        QCOMPARE(Prompts::topicFilingPrompt({}), paragraph);
        QCOMPARE(Prompts::topicFilingPrompt({"rust", "Borrow checker", "memory safety"}),
                 paragraph
                     + "\n\nThe reader's history already uses these topic names: rust; Borrow checker; memory safety. "
                       "When one of them fits an item, use it exactly as written.");
        QCOMPARE(Prompts::topicFilingPrompt({"one"}),
                 paragraph
                     + "\n\nThe reader's history already uses these topic names: one. When one of them fits an item, "
                       "use it exactly as written.");
    }

    void parse_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<Filing>("expected");

        QTest::newRow("empty reply") << QString() << Filing{};
        QTest::newRow("plain lines") << "1: rust; memory safety\n2: tcp; networking; congestion control"
                                     << Filing{{1, {"rust", "memory safety"}},
                                               {2, {"tcp", "networking", "congestion control"}}};
        // Hyphens, asterisks, backticks and full stops around a number are stripped, so `- **1.**`
        // gives 1. Around a topic, asterisks, backticks and full stops go as well.
        QTest::newRow("Markdown decorations")
            << "- **1.**: rust; `borrow checker`\n* **2**: *tcp*; networking.\n`3`: a; b\n- **3.**: a; b"
            << Filing{{1, {"rust", "borrow checker"}}, {2, {"tcp", "networking"}}, {3, {"a", "b"}}};
        // Unlike in the number part, hyphens are kept in a topic, even at its ends.
        QTest::newRow("hyphens stay inside topics") << "4: well-known; -x-" << Filing{{4, {"well-known", "-x-"}}};
        QTest::newRow("word as number") << "one: rust; go\n2: go" << Filing{{2, {"go"}}};
        QTest::newRow("hash sign") << "#1: rust; go" << Filing{};
        QTest::newRow("number with space inside") << "1 2: rust" << Filing{};
        QTest::newRow("plus sign") << "+7: rust" << Filing{{7, {"rust"}}};
        // The hyphen is stripped before the digits are read, so this files under 7 and not under a
        // negative number.
        QTest::newRow("minus sign is trimmed as a hyphen") << "-7: rust" << Filing{{7, {"rust"}}};
        QTest::newRow("leading zeros") << "007: bond" << Filing{{7, {"bond"}}};
        QTest::newRow("largest integer") << "9223372036854775807: big" << Filing{{9223372036854775807LL, {"big"}}};
        // The first number is one more than a qint64 can hold. Both lines are dropped rather than
        // wrapped or clamped to another item's number.
        QTest::newRow("too large for an integer") << "9223372036854775808: big\n99999999999999999999999: x"
                                                  << Filing{};
        QTest::newRow("full-width digits are not digits") << QString::fromUtf8("\uFF11: rust") << Filing{};
        QTest::newRow("sign alone") << "+: rust" << Filing{};
        // The line is cut at its first colon, and later colons belong to the topics.
        QTest::newRow("colon inside a topic") << "5: c++: templates; std::vector"
                                              << Filing{{5, {"c++: templates", "std::vector"}}};
        // The same cut leaves an empty number part here, so the 5 after it is not taken as the
        // number.
        QTest::newRow("starts with a colon") << ":5: rust" << Filing{};
        QTest::newRow("ends at its only colon") << "5:" << Filing{};
        QTest::newRow("no colon") << "5 rust; go" << Filing{};
        QTest::newRow("decorations only in number part") << "**: rust" << Filing{};
        QTest::newRow("topic of only asterisks and backticks") << "6: **`**; ok" << Filing{{6, {"ok"}}};
        QTest::newRow("every topic trims to nothing") << "6: **; ` `; ..\n7: x" << Filing{{7, {"x"}}};
        QTest::newRow("empty pieces between semicolons") << "8: ;;a;; b;" << Filing{{8, {"a", "b"}}};
        QTest::newRow("six names keep the first four")
            << "9: a; b; c; d; e; f" << Filing{{9, {"a", "b", "c", "d"}}};
        // Length is checked before the limit of four applies: the 49-character name is dropped
        // without using up a place, so d is still kept.
        QTest::newRow("four kept after dropping long ones")
            << "9: " + QString(49, 'x') + "; a; b; c; d; e" << Filing{{9, {"a", "b", "c", "d"}}};
        QTest::newRow("48 characters kept, 49 dropped")
            << "10: " + QString(48, 'y') + "; " + QString(49, 'z') << Filing{{10, {QString(48, 'y')}}};
        // Lengths are characters as the user sees them: 48 emoji take 96 UTF-16 units.
        QTest::newRow("48 emoji kept")
            << "11: " + QString::fromUtf8("\U0001F30D").repeated(48) + "; "
                   + QString::fromUtf8("\U0001F30D").repeated(49)
            << Filing{{11, {QString::fromUtf8("\U0001F30D").repeated(48)}}};
        // Each letter is two code points, e and a combining accent, so 48 of them are 96 code
        // points but 48 visible characters. Counting code points would pass the emoji row above
        // and fail this one.
        QTest::newRow("48 accented letters written with combining marks")
            << "12: " + QString::fromUtf8("e\u0301").repeated(48) << Filing{{12, {QString::fromUtf8("e\u0301").repeated(48)}}};
        QTest::newRow("CJK") << QString::fromUtf8("13: \u7269\u7406\u5B66; \u91CF\u5B50")
                             << Filing{{13, {QString::fromUtf8("\u7269\u7406\u5B66"), QString::fromUtf8("\u91CF\u5B50")}}};
        // A repeated number replaces the earlier list instead of adding to it.
        QTest::newRow("a later line replaces an earlier one") << "1: a; b\n1: c" << Filing{{1, {"c"}}};
        // A line whose topics all trim away is skipped before it is stored, so it cannot erase an
        // earlier answer.
        QTest::newRow("a later empty line does not replace") << "1: a; b\n1: **" << Filing{{1, {"a", "b"}}};
        // The opening sentence does contain a colon, but the text before it is not a number, so it
        // is passed over.
        QTest::newRow("prose around the lines")
            << "Here are the topics:\n\n1: rust\n\nThat is all." << Filing{{1, {"rust"}}};
        // The carriage return does not start a second item: it stays inside the topic, and 2 gets
        // no entry.
        QTest::newRow("only line feeds separate lines") << "1: a\r2: b" << Filing{{1, {"a\r2: b"}}};
    }

    void parse()
    {
        QFETCH(QString, reply);
        QFETCH(Filing, expected);
        QCOMPARE(Prompts::parseTopicFiling(reply), expected);
    }
};

QTEST_GUILESS_MAIN(TestTopicFiling)
#include "tst_topicfiling.moc"
