/*
 * Checks the preset type end to end: the table of built-in modes, the summary line, strict
 * decoding from JSON, the way back to JSON, matching by id, translation and equality. The built-in
 * table is the common starting point: tests copy a mode out of it and change the copy, never the
 * table itself. One sample of a user's own mode, kept as JSON text, serves the decoding, round
 * trip and translation tests. The _data slots supply the rows, and the slot of the same name
 * checks one row at a time. The translation test installs a translator for the whole application
 * and must remove it again, because the other tests expect English texts.
 */
#include "menubar/Preset.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTest>
#include <QTranslator>

namespace {

// Translates a few English keys, standing in for a shipped translation.
class FakeTranslator : public QTranslator
{
public:
    // Qt calls this for each lookup while the translator is installed. A null string means that it
    // has no translation, and Qt then falls back to the source text.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // Keys count only under this context. A lookup made under another one would come back in
        // English and fail the test.
        if (qstrcmp(context, "Brindlark") != 0)
            return {};
        const QString key = QString::fromUtf8(source);
        if (key == u"Balloon")
            return QStringLiteral("Ballon");
        if (key == u"Everyday reading. The answer opens beside what you select.")
            return QStringLiteral("Lecture de tous les jours.");
        if (key == u"Your own mode.")
            return QStringLiteral("Votre mode.");
        return {};
    }
    // The base class reports empty when no translation file was loaded, and installTranslator()
    // returns false for an empty translator. Without this override the QVERIFY around that call
    // would fail.
    bool isEmpty() const override { return false; }
};

// Malformed text or a top level that is not an object gives an empty object and no error, so a
// typing mistake in a sample shows up only as a failed comparison.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

const char *fullMode = R"({"id":"D6A0B7F4-3C51-4E9A-9F0B-1D2E3F405162","name":"Night reading","symbol":"slider.horizontal.3","blurb":"",
  "values":{"balloon":true,"menuBarIcon":false,"sendTrigger":"confirm","chatPerSelection":false,"style":"brief",
            "action":"summarize","depth":"deep","motion":false,"memory":true}})";

} // namespace

class TestPreset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtInTable_data();
    void builtInTable();
    void builtInIsMadeOnce();
    void summary_data();
    void summary();
    void decode_data();
    void decode();
    void roundTrip();
    void builtInById_data();
    void builtInById();
    void localizedTexts();
    void equality();
};

void TestPreset::builtInTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("blurb");
    QTest::addColumn<QString>("values");

    // The values are compared as parsed objects, so the order of the keys in this text does not
    // matter, but a missing or additional key does.
    QTest::newRow("balloon") << 0 << "balloon" << "Balloon" << "text.bubble"
                             << "Everyday reading. The answer opens beside what you select."
                             << R"({"balloon":true,"menuBarIcon":true,"sendTrigger":"immediately","chatPerSelection":true,"style":"standard","action":"auto","depth":"quick","motion":true,"memory":true})";
    // Balloon and menu bar icon are both off, and chatPerSelection is false, which is the "one
    // running chat" of the blurb.
    QTest::newRow("silent") << 1 << "silent" << "Silent" << "moon"
                            << "Nothing shows on this computer. Answers go to your iPhone or iPad, in one running chat."
                            << R"({"balloon":false,"menuBarIcon":false,"sendTrigger":"immediately","chatPerSelection":false,"style":"adhd","action":"auto","depth":"quick","motion":true,"memory":true})";
    QTest::newRow("study") << 2 << "study" << "Study" << "graduationcap"
                           << "Working through one subject. Answers build on each other and end with a question to "
                              "check yourself."
                           << R"({"balloon":true,"menuBarIcon":true,"sendTrigger":"immediately","chatPerSelection":false,"style":"tutor","action":"explain","depth":"balanced","motion":true,"memory":true})";
    QTest::newRow("ondemand") << 3 << "ondemand" << "On demand" << "hand.tap"
                              << "For contracts and private documents. Nothing is read until you press the send key."
                              << R"({"balloon":true,"menuBarIcon":true,"sendTrigger":"key","chatPerSelection":true,"style":"standard","action":"auto","depth":"quick","motion":true,"memory":true})";
    QTest::newRow("presenting") << 4 << "presenting" << "Presenting" << "rectangle.on.rectangle.slash"
                                << "For sharing your screen. Nothing shows on this computer and nothing is read until you "
                                   "press the send key."
                                << R"({"balloon":false,"menuBarIcon":false,"sendTrigger":"key","chatPerSelection":true,"style":"standard","action":"auto","depth":"quick","motion":true,"memory":true})";
}

void TestPreset::builtInTable()
{
    QFETCH(int, index);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, symbol);
    QFETCH(QString, blurb);
    QFETCH(QString, values);

    // Checked before at() is used, because at() requires a valid index. It also catches a sixth
    // mode, which no row would otherwise look at.
    QCOMPARE(Preset::builtIn().size(), 5);
    // The position is part of what is tested: the table's order is fixed, and other tests pick
    // modes by index.
    const Preset &mode = Preset::builtIn().at(index);
    QCOMPARE(mode.id, id);
    QCOMPARE(mode.name, name);
    QCOMPARE(mode.symbol, symbol);
    QCOMPARE(mode.blurb, blurb);
    QCOMPARE(mode.values.toJson(), parse(values.toUtf8().constData()));
    QVERIFY(mode.isBuiltIn());
    // builtInVersion() returns an optional, and an empty one never equals a mode, so this also
    // proves that a version was found.
    QCOMPARE(mode.builtInVersion(), mode);
}

void TestPreset::builtInIsMadeOnce()
{
    // Compares addresses, not contents: both calls must return the same list. That lets callers
    // keep references into it, as builtInTable() and summary_data() do.
    QCOMPARE(&Preset::builtIn(), &Preset::builtIn());
}

void TestPreset::summary_data()
{
    QTest::addColumn<Preset::Values>("values");
    QTest::addColumn<QString>("expected");

    const QList<Preset> &modes = Preset::builtIn();
    // Only four phrases appear. The automatic action, quick depth, motion on, memory on and a
    // visible icon are the quiet values, which add nothing to the line.
    QTest::newRow("balloon") << modes[0].values
                             << QString::fromUtf8("Balloon on this computer · sends right away · new chat each time · Standard style");
    // The hidden icon adds a phrase at the very end, after the style, although the field stands
    // second in the values.
    QTest::newRow("silent") << modes[1].values
                            << QString::fromUtf8("iPhone or iPad only · sends right away · one running chat · "
                                                 "ADHD-friendly style · tray icon hidden");
    // Explain and balanced are not quiet values, so each adds a phrase after the style, the action
    // before the depth.
    QTest::newRow("study") << modes[2].values
                           << QString::fromUtf8("Balloon on this computer · sends right away · one running chat · Tutor "
                                                "style · Explain · Balanced depth");
    QTest::newRow("ondemand") << modes[3].values
                              << QString::fromUtf8("Balloon on this computer · sends only on the key · new chat each time · "
                                                   "Standard style");
    QTest::newRow("presenting") << modes[4].values
                                << QString::fromUtf8("iPhone or iPad only · sends only on the key · new chat each time · "
                                                     "Standard style · tray icon hidden");

    // The values are given by position, in the same order as the keys in the JSON samples. Each
    // one is chosen so that its phrase appears, which makes this the row that fixes the order of
    // all nine.
    const Preset::Values allOff{false, false, SendTrigger::Confirm, false, AnswerStyle::Brief, BrindMode::Summarize,
                                QStringLiteral("deep"), false, false};
    QTest::newRow("all nine phrases")
        << allOff
        << QString::fromUtf8("iPhone or iPad only · sends after you confirm · one running chat · Brief style · "
                             "Summarize · Deep depth · no animations · memory off · tray icon hidden");

    Preset::Values oddDepth = modes[0].values;
    // The built-in value is "quick" and the known one is "deep". With a capital letter it matches
    // neither, and the summary leaves the depth out instead of printing the unknown text.
    oddDepth.depth = QStringLiteral("Deep");
    QTest::newRow("depth compared exactly") << oddDepth
                                            << QString::fromUtf8("Balloon on this computer · sends right away · new chat "
                                                                 "each time · Standard style");
    Preset::Values memoryOnly = modes[0].values;
    // Memory is turned off with motion and the icon left on, so its phrase must not depend on its
    // neighbours.
    memoryOnly.memory = false;
    memoryOnly.style = AnswerStyle::Steps;
    QTest::newRow("memory off only") << memoryOnly
                                     << QString::fromUtf8("Balloon on this computer · sends right away · new chat each "
                                                          "time · Step by step style · memory off");
}

void TestPreset::summary()
{
    QFETCH(Preset::Values, values);
    QFETCH(QString, expected);
    QCOMPARE(values.summary(), expected);
}

void TestPreset::decode_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("decodes");

    const QString full = QString::fromUtf8(fullMode);
    // Works on a copy of the complete text, so the rows do not affect each other. The return type
    // is deduced as a plain QString, so the result of replace() is copied out and no reference to
    // the local text escapes.
    auto edited = [&](const char *from, const char *to) {
        QString text = full;
        // An edit that matches nothing would leave the text complete, and a row that expects
        // success would then pass without testing anything. Q_ASSERT does its check only in builds
        // that have assertions enabled.
        Q_ASSERT(text.contains(QString::fromUtf8(from)));
        return text.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    };

    QTest::newRow("complete") << full << true;
    QTest::newRow("unknown keys ignored") << edited(R"("blurb":"",)", R"("blurb":"","extra":[1],)") << true;
    // Depth is the one choice kept as free text: an unknown word decodes, while an unknown style,
    // trigger or action is refused below. It must still be a string, as the row with a number
    // shows.
    QTest::newRow("unknown depth text") << edited(R"("depth":"deep")", R"("depth":"glacial")") << true;
    // The comma in front goes too, so the text stays valid JSON. Otherwise the test would stop at
    // its check of the document and never reach the decoder.
    QTest::newRow("values without memory") << edited(R"(,"memory":true)", "") << false;
    QTest::newRow("unknown style") << edited(R"("style":"brief")", R"("style":"terse")") << false;
    QTest::newRow("style in wrong case") << edited(R"("style":"brief")", R"("style":"Brief")") << false;
    QTest::newRow("unknown trigger") << edited(R"("sendTrigger":"confirm")", R"("sendTrigger":"later")") << false;
    QTest::newRow("unknown action") << edited(R"("action":"summarize")", R"("action":"shout")") << false;
    // Numbers, texts and null are not converted to a Boolean: each such row must be refused as a
    // whole, not filled in with a default.
    QTest::newRow("Boolean as number") << edited(R"("balloon":true)", R"("balloon":1)") << false;
    QTest::newRow("Boolean as text") << edited(R"("motion":false)", R"("motion":"false")") << false;
    QTest::newRow("null Boolean") << edited(R"("menuBarIcon":false)", R"("menuBarIcon":null)") << false;
    QTest::newRow("depth as number") << edited(R"("depth":"deep")", R"("depth":2)") << false;
    // An empty blurb is accepted in the complete row, so what is refused here is the absence of
    // the key, not the lack of text.
    QTest::newRow("missing blurb") << edited(R"("blurb":"",)", "") << false;
    QTest::newRow("null name") << edited(R"("name":"Night reading")", R"("name":null)") << false;
    QTest::newRow("values not an object") << QString::fromUtf8(R"({"id":"a","name":"b","symbol":"c","blurb":"","values":[]})")
                                          << false;
    QTest::newRow("not an object") << QStringLiteral("[]") << false;
}

void TestPreset::decode()
{
    QFETCH(QString, json);
    QFETCH(bool, decodes);

    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    // Makes sure that the text parsed as JSON, so a refusal further on comes from
    // Preset::fromJson() and not from a broken sample.
    QVERIFY(!document.isNull());
    // A document's top level is either an object or an array. The last row is an array and has to
    // reach the decoder as such, since object() would turn it into an empty object.
    const QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    StrictJson::Error error;
    const std::optional<Preset> preset = Preset::fromJson(value, &error);
    // The decoder's own error text is printed on a mismatch, which tells why a row that should
    // decode did not.
    QVERIFY2(preset.has_value() == decodes, qPrintable(error.text()));
    // None of the rows that decode edits the name, so the sample's name must come through in each
    // of them.
    if (decodes)
        QCOMPARE(preset->name, QStringLiteral("Night reading"));
}

void TestPreset::roundTrip()
{
    const std::optional<Preset> mode = Preset::fromJson(parse(fullMode));
    QVERIFY(mode);
    QCOMPARE(mode->values, (Preset::Values{true, false, SendTrigger::Confirm, false, AnswerStyle::Brief,
                                           BrindMode::Summarize, QStringLiteral("deep"), false, true}));
    // Encoding must give back the whole sample, including the capitals in the id and the empty
    // blurb, which may not be dropped.
    QCOMPARE(mode->toJson(), parse(fullMode));
    for (const Preset &builtIn : Preset::builtIn())
        QCOMPARE(Preset::fromJson(builtIn.toJson()), builtIn);
}

void TestPreset::builtInById_data()
{
    QTest::addColumn<Preset>("mode");
    QTest::addColumn<bool>("builtIn");
    QTest::addColumn<bool>("equalsBuiltInVersion");

    // A copy of Study, whose depth is "balanced", so "deep" makes it differ from the built-in in
    // exactly one value.
    Preset changed = Preset::builtIn().at(2);
    changed.values.depth = QStringLiteral("deep");
    Preset renamed = Preset::builtIn().at(3);
    renamed.name = QStringLiteral("Private");
    Preset capital = Preset::builtIn().at(0);
    // Only the first letter changes. Name, symbol and values are still those of the built-in, so
    // the row fails if anything but the exact id decides.
    capital.id = QStringLiteral("Balloon");
    const Preset own{QStringLiteral("D6A0B7F4-3C51-4E9A-9F0B-1D2E3F405162"), QStringLiteral("Mine"),
                     QStringLiteral("slider.horizontal.3"), QString(), Preset::builtIn().at(0).values};

    QTest::newRow("as built in") << Preset::builtIn().at(4) << true << true;
    QTest::newRow("stored copy with other values") << changed << true << false;
    QTest::newRow("stored copy renamed") << renamed << true << false;
    QTest::newRow("id differs in case") << capital << false << false;
    // The values equal Balloon's, but the id is the user's own, and matching values do not make a
    // mode built in.
    QTest::newRow("user's own with built-in values") << own << false << false;
}

void TestPreset::builtInById()
{
    QFETCH(Preset, mode);
    QFETCH(bool, builtIn);
    QFETCH(bool, equalsBuiltInVersion);

    QCOMPARE(mode.isBuiltIn(), builtIn);
    const std::optional<Preset> version = mode.builtInVersion();
    // The two methods must agree: a version exists exactly when isBuiltIn() is true.
    QCOMPARE(version.has_value(), builtIn);
    if (version) {
        QCOMPARE(version->id, mode.id);
        // For the changed and renamed copies this proves that the result is the table's entry and
        // not the stored copy handed back.
        QVERIFY(Preset::builtIn().contains(*version));
    }
    // An empty optional is unequal to any mode, so the rows without a built-in version expect
    // false.
    QCOMPARE(version == mode, equalsBuiltInVersion);
}

void TestPreset::localizedTexts()
{
    Preset own = *Preset::fromJson(parse(fullMode));
    Preset ownWithBlurb = own;
    // The user's text is shown as typed even when it happens to be a translated key.
    ownWithBlurb.blurb = QStringLiteral("Everyday reading. The answer opens beside what you select.");
    // The id is still the user's own, so a name that the translator knows must stay in English.
    ownWithBlurb.name = QStringLiteral("Balloon");
    Preset storedBalloon = Preset::builtIn().at(0);
    // No longer equal to the built-in Balloon, but with the same id. Its name is still expected
    // translated below, so the id decides that and not equality.
    storedBalloon.values.motion = false;

    // Untranslated: the English texts.
    QCOMPARE(Preset::builtIn().at(0).displayName(), QStringLiteral("Balloon"));
    // The sample's blurb is empty, and a general text stands in for it. Unlike a blurb that the
    // user typed, this text is translated, as the French result further down shows.
    QCOMPARE(own.displayBlurb(), QStringLiteral("Your own mode."));

    FakeTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // A failed QCOMPARE returns from the function early, and the guard removes the translator on
    // that path too. It is declared after the translator, so it runs before the translator is
    // destroyed.
    const auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

    QCOMPARE(Preset::builtIn().at(0).displayName(), QStringLiteral("Ballon"));
    QCOMPARE(Preset::builtIn().at(0).displayBlurb(), QStringLiteral("Lecture de tous les jours."));
    QCOMPARE(storedBalloon.displayName(), QStringLiteral("Ballon"));
    QCOMPARE(own.displayName(), QStringLiteral("Night reading"));
    QCOMPARE(own.displayBlurb(), QStringLiteral("Votre mode."));
    QCOMPARE(ownWithBlurb.displayName(), QStringLiteral("Balloon"));
    QCOMPARE(ownWithBlurb.displayBlurb(), QStringLiteral("Everyday reading. The answer opens beside what you select."));
    // A built-in name without a translation stays as it is.
    QCOMPARE(Preset::builtIn().at(1).displayName(), QStringLiteral("Silent"));
}

void TestPreset::equality()
{
    const Preset base = Preset::builtIn().at(0);
    QCOMPARE(base, Preset::builtIn().at(0));
    // Makes one change to a fresh copy of Balloon and tells whether equality notices it. Each
    // change must really alter the value, or the check would fail for the wrong reason.
    auto differs = [&](auto change) {
        Preset other = base;
        change(other);
        return !(other == base);
    };
    QVERIFY(differs([](Preset &p) { p.id = QStringLiteral("other"); }));
    QVERIFY(differs([](Preset &p) { p.name = QStringLiteral("other"); }));
    QVERIFY(differs([](Preset &p) { p.symbol = QStringLiteral("moon"); }));
    QVERIFY(differs([](Preset &p) { p.blurb.clear(); }));
    // Differs from "quick" only in the capital letter, so texts are compared with regard to case.
    QVERIFY(differs([](Preset &p) { p.values.depth = QStringLiteral("Quick"); }));
    QVERIFY(differs([](Preset &p) { p.values.menuBarIcon = false; }));
    QVERIFY(differs([](Preset &p) { p.values.action = BrindMode::Answer; }));
}

// Runs with a QCoreApplication and no GUI. The application object is needed for installing the
// translator, and nothing here opens a window.
QTEST_GUILESS_MAIN(TestPreset)
#include "tst_preset.moc"
