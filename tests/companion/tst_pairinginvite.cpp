/*
 * Checks how a pairing code is cleaned up, generated, put into a link and turned into a key.
 * normalize() is the base of most of it: the display form, the link and the key all have to come
 * out the same however the code was typed. Generation is tested twice, statistically with the
 * default source and exactly with a scripted source of 64-bit draws. The link tests cover the
 * written text and what a strict parser reads back, and the key tests compare with fixed answers.
 */
#include "companion/PairingInvite.h"

#include <QHash>
#include <QTest>
#include <QUrlQuery>

namespace {

// A draw that lands in the middle of index i's range, far from rejection.
quint64 middleOf(int index)
{
    // Computes (index + ½) × 2^64 / 30, so multiplying the draw by 30 puts index in the high 64
    // bits and about half of 2^64 in the low ones. For index 7 this is 15 × 2^64 / 60 = 2^62, and
    // 2^62 × 30 = 7.5 × 2^64. The 128-bit type is needed because the shift by 64 does not fit in
    // 64 bits; the result fits for 0 to 29.
    return static_cast<quint64>((static_cast<unsigned __int128>(2 * index + 1) << 64) / 60);
}

} // namespace

// QtTest calls each _data slot before the slot of the same name and then runs that slot once per
// row. The pairing is by name alone, so both have to be renamed together.
class TestPairingInvite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalize_data();
    void normalize();
    void displayCode_data();
    void displayCode();
    void sameKeyForEveryFormOfACode_data();
    void sameKeyForEveryFormOfACode();
    void newCodeUsesAlphabetAndLength();
    void newCodeFrequencies();
    void newCodeRejectsBiasedDraws();
    void url_data();
    void url();
    void urlRoundTrip_data();
    void urlRoundTrip();
    void equality();
    void keyKnownAnswers_data();
    void keyKnownAnswers();
};

void TestPairingInvite::normalize_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("as made") << "ABCDEFGHJKMNPQRSTVWX" << "ABCDEFGHJKMNPQRSTVWX";
    QTest::newRow("lower case") << "abcde fghjk" << "ABCDEFGHJK";
    QTest::newRow("display hyphens") << "ABCDE-FGHJK-MNPQR-STVWX" << "ABCDEFGHJKMNPQRSTVWX";
    QTest::newRow("look-alikes dropped") << "AO0B1CIDLEUF" << "ABCDEF";
    QTest::newRow("lower look-alikes dropped") << "aoilu" << "A";
    // Upper-casing has to work on the whole string and come before the filter. It turns one ß into
    // two letters; filtering first would drop the ß and leave only "2".
    QTest::newRow("sharp s becomes two S") << QString::fromUtf8("ß2") << "SS2";
    // Letters that merely look like A, B and C are dropped, not converted, so only the k survives.
    QTest::newRow("other scripts dropped") << QString::fromUtf8("АВС Ωk") << "K";
    // The emoji is two UTF-16 units, and neither half may remain between A and B.
    QTest::newRow("emoji dropped") << QString::fromUtf8("A😀B") << "AB";
    QTest::newRow("punctuation only") << " -_.,!? " << "";
    QTest::newRow("empty") << "" << "";
}

void TestPairingInvite::normalize()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QCOMPARE(PairingInvite::normalize(code), expected);
}

void TestPairingInvite::displayCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("valid") << "abcdefghjkmnpqrstvwx" << "ABCDE-FGHJK-MNPQR-STVWX";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("under five") << "abc" << "ABC";
    QTest::newRow("exactly five") << "ABCDE" << "ABCDE";
    QTest::newRow("seven") << "ABCDEFG" << "ABCDE-FG";
    // Old hyphens are removed before new ones are set. Counting them as characters would shift the
    // groups.
    QTest::newRow("already grouped") << "ABCDE-FGHJK" << "ABCDE-FGHJK";
}

void TestPairingInvite::displayCode()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QCOMPARE(PairingInvite::displayCode(code), expected);
}

void TestPairingInvite::sameKeyForEveryFormOfACode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("lower case") << "abcdefghjkmnpqrstvwx";
    QTest::newRow("spaces") << "ABCDE FGHJK MNPQR STVWX";
    QTest::newRow("display form") << "ABCDE-FGHJK-MNPQR-STVWX";
    QTest::newRow("mixed") << " abCDe-fghjk mnpqr\tstvwx ";
}

void TestPairingInvite::sameKeyForEveryFormOfACode()
{
    QFETCH(QString, typed);
    const QString code = QStringLiteral("ABCDEFGHJKMNPQRSTVWX");
    QVERIFY(PairingInvite::isValid(typed));
    QCOMPARE(PairingInvite::linkParameters(typed), PairingInvite::linkParameters(code));
    // Comparing the keys as well keeps the test independent of what the parameters' own operator==
    // looks at.
    QCOMPARE(PairingInvite::linkParameters(typed).preSharedKey(),
             PairingInvite::linkParameters(code).preSharedKey());
}

void TestPairingInvite::newCodeUsesAlphabetAndLength()
{
    for (int i = 0; i < 200; ++i) {
        const QString code = PairingInvite::newCode();
        QCOMPARE(code.size(), 20);
        for (const QChar c : code)
            QVERIFY2(PairingInvite::alphabet.contains(c), qPrintable(code));
        // A new code is already in normal form, so cleaning it up again cannot change what was
        // shown to the user.
        QCOMPARE(PairingInvite::normalize(code), code);
    }
}

void TestPairingInvite::newCodeFrequencies()
{
    // 100 000 characters: each of the 30 is expected 3 333 times (σ ≈ 57);
    // a 10 % band is almost six σ wide, so only a real bias fails it.
    QHash<QChar, int> counts;
    const int codes = 5000;
    for (int i = 0; i < codes; ++i) {
        for (const QChar c : PairingInvite::newCode())
            ++counts[c];
    }
    // Fails if a character never turns up, which the loop below could not notice because it visits
    // only characters that were drawn.
    QCOMPARE(counts.size(), 30);
    const double expected = codes * 20.0 / 30.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        QVERIFY2(qAbs(it.value() - expected) < expected * 0.1,
                 qPrintable(QStringLiteral("%1 drawn %2 times").arg(it.key()).arg(it.value())));
    }
}

void TestPairingInvite::newCodeRejectsBiasedDraws()
{
    // 0 × 30 leaves 0 in the low half and 0x888888888888889 × 30 leaves 14:
    // both are below 2^64 mod 30 = 16 and must be drawn again. The largest
    // value maps to the last character.
    QList<quint64> script = {0, 0x888888888888889ULL, middleOf(7), ~0ULL};
    // With these the script holds 22 draws: two rejected and 20 accepted. Index 7 gives H, the
    // largest value gives 9, and indexes 0 to 17 give A to V without I, L, O and U.
    for (int i = 0; i < 18; ++i)
        script.append(middleOf(i));
    qsizetype next = 0;
    // Past the end of the script the lambda keeps answering with a draw for A. Generation can then
    // still finish, and one draw too many shows up in the count of next instead of reading out of
    // range.
    const QString code = PairingInvite::newCode([&] { return script.value(next++, middleOf(0)); });
    QCOMPARE(next, script.size());
    QCOMPARE(code, QStringLiteral("H9ABCDEFGHJKMNPQRSTV"));
}

void TestPairingInvite::url_data()
{
    QTest::addColumn<PairingInvite>("invite");
    QTest::addColumn<QString>("expected");

    // The code is given in lower case with hyphens, so this row also shows that url() writes the
    // normalised form.
    QTest::newRow("code only") << PairingInvite{"abcde-fghjk-mnpqr-stvwx", {}, {}, {}}
                               << "brindlark://pair?c=ABCDEFGHJKMNPQRSTVWX";
    QTest::newRow("all fields in order")
        << PairingInvite{"ABCDEFGHJKMNPQRSTVWX", QStringLiteral("Studio"), QStringLiteral("192.168.1.20"), 47611}
        << "brindlark://pair?c=ABCDEFGHJKMNPQRSTVWX&n=Studio&h=192.168.1.20&p=47611";
    QTest::newRow("host without name")
        << PairingInvite{"ABCDEFGHJKMNPQRSTVWX", {}, QStringLiteral("10.0.0.2"), {}}
        << "brindlark://pair?c=ABCDEFGHJKMNPQRSTVWX&h=10.0.0.2";
    // Whether p is written depends on the port being present, not on its value.
    QTest::newRow("port zero is still a port") << PairingInvite{"ABCDEFGHJKMNPQRSTVWX", {}, {}, 0}
                                               << "brindlark://pair?c=ABCDEFGHJKMNPQRSTVWX&p=0";
    // A space has to become %20, not a plus sign, and the apostrophe is escaped too.
    QTest::newRow("name with spaces")
        << PairingInvite{"ABCDEFGHJKMNPQRSTVWX", QStringLiteral("Ada's laptop"), {}, {}}
        << "brindlark://pair?c=ABCDEFGHJKMNPQRSTVWX&n=Ada%27s%20laptop";
}

void TestPairingInvite::url()
{
    QFETCH(PairingInvite, invite);
    QFETCH(QString, expected);
    const QUrl url = invite.url();
    QVERIFY(url.isValid());
    QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
}

void TestPairingInvite::urlRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("spaces") << "My work laptop";
    // Unescaped, the & would start a second n parameter and the # would cut off the rest as a
    // fragment. The plus sign has to come back as a plus, not as a space.
    QTest::newRow("query delimiters") << "a&n=b#c?d+e";
    // The typed text "%20" must survive as three characters, which works only if its percent sign
    // is itself escaped.
    QTest::newRow("percent") << "100% sure %20";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Zoë’s Ümlaut 電腦 😀");
    QTest::newRow("slashes and colons") << "a/b:c@d;e";
    QTest::newRow("empty") << "";
}

void TestPairingInvite::urlRoundTrip()
{
    QFETCH(QString, name);
    const PairingInvite invite{"ABCDEFGHJKMNPQRSTVWX", name, QStringLiteral("192.168.0.7"), 1};
    // Goes through the encoded text and parses it strictly, because tolerant mode would repair bad
    // escapes and hide them.
    const QUrl parsed(invite.url().toString(QUrl::FullyEncoded), QUrl::StrictMode);
    QVERIFY(parsed.isValid());
    QCOMPARE(parsed.scheme(), QStringLiteral("brindlark"));
    QCOMPARE(parsed.host(), QStringLiteral("pair"));
    QVERIFY(parsed.path().isEmpty());

    const QUrlQuery query(parsed);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    // Four items are expected for the empty name as well: a name that is present but empty still
    // writes its n parameter.
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.at(0), qMakePair(QStringLiteral("c"), QStringLiteral("ABCDEFGHJKMNPQRSTVWX")));
    QCOMPARE(items.at(1), qMakePair(QStringLiteral("n"), name));
    QCOMPARE(items.at(2), qMakePair(QStringLiteral("h"), QStringLiteral("192.168.0.7")));
    QCOMPARE(items.at(3), qMakePair(QStringLiteral("p"), QStringLiteral("1")));
}

void TestPairingInvite::equality()
{
    const PairingInvite base{"ABCDEFGHJKMNPQRSTVWX", QStringLiteral("Mac"), {}, 47611};
    PairingInvite withHost = base;
    withHost.host = QStringLiteral("10.0.0.2");
    PairingInvite emptyHost = base;
    emptyHost.host = QString();

    QCOMPARE(base, base);
    QVERIFY(!(base == withHost));
    // An absent host is not an empty one.
    QVERIFY(!(base == emptyHost));
    PairingInvite otherPort = base;
    otherPort.port = 47612;
    QVERIFY(!(base == otherPort));
    // The code is compared as stored, not normalised.
    PairingInvite lower = base;
    lower.code = base.code.toLower();
    QVERIFY(!(base == lower));
}

void TestPairingInvite::keyKnownAnswers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("keyHex");

    // HMAC-SHA256(key = code, message = "brindlark-link-v1"), computed outside Qt.
    QTest::newRow("code 1") << "ABCDEFGHJKMNPQRSTVWX"
                            << QByteArray("879bc1271affa73cab18c4a0a231236b8bccb686599699de9e165cb782f16976");
    QTest::newRow("code 2, typed loosely") << "23456-789ab-cdefg-hjkmn"
                                           << QByteArray("f1e21ab56672c1b422bfb75642ca6367265aa358c320376624a5f270aa0809dc");
    // Normalising leaves nothing of this input. HMAC accepts a key of zero length, so
    // linkParameters() still yields a full key here and does not reject the code.
    QTest::newRow("empty code keys with no bytes")
        << "-- --" << QByteArray("5368f9e1c0008f407444240f2f7ea7a9662a91684c18a62b1d3c08f4dfe62aba");
}

void TestPairingInvite::keyKnownAnswers()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, keyHex);
    const QByteArray key = PairingInvite::linkParameters(code).preSharedKey();
    // 32 bytes is the full SHA-256 output, so the key is not shortened.
    QCOMPARE(key.size(), 32);
    QCOMPARE(key.toHex(), keyHex);
}

QTEST_GUILESS_MAIN(TestPairingInvite)
#include "tst_pairinginvite.moc"
