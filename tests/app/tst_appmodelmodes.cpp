// Modes in the controller: the stored list merged with the built-in modes, which
// mode the settings match, applying one, stepping through them and editing them.
#include "AppFixture.h"
#include "LogCapture.h"

#include "platform/TextUnits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Hands out a copy, so a test can change it freely. An id that no built-in has gives a
// default-constructed Preset and fails nothing here, so a misspelt id only shows up later as odd
// values.
Preset builtIn(const QString &id)
{
    for (const Preset &preset : Preset::builtIn())
        if (preset.id == id)
            return preset;
    return {};
}

// Starts from balloon so that every value is filled in, then sets the style to Expert, which the
// edits rows rely on when they expect "style=expert" for M1.
Preset userMode(const QString &id, const QString &name)
{
    Preset preset = builtIn(QStringLiteral("balloon"));
    preset.id = id;
    preset.name = name;
    preset.symbol = QStringLiteral("slider.horizontal.3");
    preset.blurb.clear();
    preset.values.style = AnswerStyle::Expert;
    return preset;
}

// These exact bytes matter: load() compares the data set aside with them byte for byte.
QByteArray encode(const QJsonArray &list)
{
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QStringList ids(const QList<Preset> &presets)
{
    QStringList out;
    for (const Preset &preset : presets)
        out << preset.id;
    return out;
}

} // namespace

// Every test function builds its own AppFixture, so settings, broadcasts and panels never carry
// over from one row to the next.
class TestAppModelModes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void load_data();
    void load();
    void matchingAndLast();
    void apply_data();
    void apply();
    void next_data();
    void next();
    void saveCurrent_data();
    void saveCurrent();
    void edits_data();
    void edits();
};

void TestAppModelModes::load_data()
{
    QTest::addColumn<QByteArray>("stored"); // null: nothing stored
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("studyName");
    QTest::addColumn<bool>("setAside");

    // The order counts: the built-ins come first in this order whatever the stored order is, and
    // load() and edits() both reach study by index 2.
    const QStringList five{"balloon", "silent", "study", "ondemand", "presenting"};
    Preset study = builtIn(QStringLiteral("study"));
    study.name = QStringLiteral("My study");
    study.values.depth = QStringLiteral("deep");
    const QJsonObject mine = userMode(QStringLiteral("M1"), QStringLiteral("Mine")).toJson();
    const QJsonObject yours = userMode(QStringLiteral("M2"), QStringLiteral("Yours")).toJson();

    // A null array makes load() skip the write altogether, whereas the "[]" row does store a
    // value.
    QTest::newRow("nothing stored") << QByteArray() << five << "Study" << false;
    // Stored as M1, study, presenting, M2. The merge puts the changed study in its built-in place
    // and appends M1 and M2 in stored order.
    QTest::newRow("a changed built-in and two user modes, in any order")
        << encode({mine, study.toJson(), builtIn(QStringLiteral("presenting")).toJson(), yours})
        << (five + QStringList{"M1", "M2"}) << "My study" << false;
    // The element without values is dropped by itself; M1, study and M2 around it still load, and
    // the flag only says that the raw data was kept as well.
    QTest::newRow("one bad element: the rest kept, the data set aside")
        << encode({mine, QJsonObject{{"id", "broken"}, {"name", "No values"}}, study.toJson(), yours})
        << (five + QStringList{"M1", "M2"}) << "My study" << true;
    QTest::newRow("an element that is no object") << encode({mine, 42, yours}) << (five + QStringList{"M1", "M2"})
                                                  << "Study" << true;
    // Only the action is altered in a copy of M2, so that alone must get the mode rejected. M2 is
    // left out rather than loaded with some default action.
    QTest::newRow("an unknown action in one mode")
        << encode({mine, [&] {
                       QJsonObject bad = yours;
                       QJsonObject values = bad.value(QStringLiteral("values")).toObject();
                       values.insert(QStringLiteral("action"), QStringLiteral("Explain"));
                       bad.insert(QStringLiteral("values"), values);
                       return bad;
                   }()})
        << (five + QStringList{"M1"}) << "Study" << true;
    // Nothing can be rescued from a cut-off document, so the plain built-ins remain and the bytes
    // are set aside.
    QTest::newRow("not JSON") << QByteArray("[{\"id\":") << five << "Study" << true;
    QTest::newRow("not a list") << QByteArray("{\"id\":\"M1\"}") << five << "Study" << true;
    QTest::newRow("an empty list") << QByteArray("[]") << five << "Study" << false;
}

void TestAppModelModes::load()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, ids);
    QFETCH(QString, studyName);
    QFETCH(bool, setAside);

    AppFixture f;
    // The list must be in the defaults before build(), and the log capture must exist by then too,
    // or messages written while loading would be missed.
    if (!stored.isNull())
        f.defaults().setValue(QStringLiteral("presets"), stored);
    LogCapture log;
    AppModel &model = f.build();

    // The leading :: is needed because the fetched variable ids hides the helper function of the
    // same name.
    QCOMPARE(::ids(model.presets()), ids);
    QCOMPARE(model.presets().at(2).name, studyName);
    QCOMPARE(f.defaults().isPersisted(QString::fromLatin1(AppModel::presetsSetAsideKey)), setAside);
    if (setAside) {
        // The whole original data is kept, good elements included, not just the part that could
        // not be read.
        QCOMPARE(f.defaults().dataValue(QString::fromLatin1(AppModel::presetsSetAsideKey)), stored);
        QVERIFY(log.contains(QStringLiteral("set aside")));
    }
    // The next change of the list keeps every mode that was read.
    model.saveCurrentAsPreset(QStringLiteral("New"));
    // Destroys the first controller while the fixture and its defaults live on, so the second one
    // has only the stored list to go by. The reference model must not be used after this.
    f.model.reset();
    AppModel &again = f.build();
    // The new mode has a generated id that cannot be predicted, so the old ids are compared as a
    // prefix and the new one only by count.
    QCOMPARE(::ids(again.presets()).mid(0, ids.size()), ids);
    QCOMPARE(again.presets().size(), ids.size() + 1);
}

// The matching mode follows from the current settings, while the last mode is a remembered id. The
// two part as soon as a setting is changed by hand.
void TestAppModelModes::matchingAndLast()
{
    AppFixture f;
    AppModel &model = f.build();
    QCOMPARE(model.matchingPreset()->id, QStringLiteral("balloon"));
    QVERIFY(!model.lastPreset());

    model.applyPreset(builtIn(QStringLiteral("study")), false);
    QCOMPARE(model.matchingPreset()->id, QStringLiteral("study"));
    model.setDepth(AppModel::Depth::Deep);
    QVERIFY(!model.matchingPreset());
    QCOMPARE(model.lastPreset()->id, QStringLiteral("study"));

    // The first of two equal modes matches.
    QList<Preset> presets = model.presets();
    // The copies take the current settings, study with depth deep, which no built-in matches. C
    // and D then differ in id only, so list order decides.
    Preset copy = userMode(QStringLiteral("C"), QStringLiteral("Copy"));
    copy.values = model.currentPresetValues();
    presets << copy << copy;
    presets.last().id = QStringLiteral("D");
    model.setPresets(presets);
    QCOMPARE(model.matchingPreset()->id, QStringLiteral("C"));

    // "lastPresetID" naming a mode that is gone.
    model.setDepth(AppModel::Depth::Quick);
    // The key is written past the running model, so lastPreset() has to look the id up in the
    // present list and come back empty.
    f.defaults().setValue(QString::fromLatin1(AppModel::lastPresetIDKey), QStringLiteral("gone"));
    QVERIFY(!model.lastPreset());
}

void TestAppModelModes::apply_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("depth"); // the mode's depth text
    QTest::addColumn<bool>("panelAsked");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("panels");
    QTest::addColumn<QString>("depthAfter");

    QTest::newRow("study, from the menu: no panel")
        << "study" << "balanced" << false << "Mode: Study" << QStringList{} << "balanced";
    // A panel is recorded as name, symbol and summary joined by bars. The summary is computed, not
    // spelled out, so the row checks what is passed on and not the wording.
    QTest::newRow("study, from the hot key: the panel")
        << "study" << "balanced" << true << "Mode: Study"
        << QStringList{QStringLiteral("Study|graduationcap|") + builtIn(QStringLiteral("study")).values.summary()}
        << "balanced";
    QTest::newRow("answers not on this computer: no panel, even from the hot key")
        << "silent" << "quick" << true << "Mode: Silent" << QStringList{} << "quick";
    // Depth texts are case sensitive: "Deep" is not "deep", so it falls back to quick instead of
    // being taken as the deep setting.
    QTest::newRow("a depth that is none of the three applies as quick")
        << "balloon" << "Deep" << false << "Mode: Balloon" << QStringList{} << "quick";
    // The expected summary needs the same depth that apply() puts into the mode, hence the rebuilt
    // copy with deep.
    QTest::newRow("a user's mode is named as typed")
        << "M1" << "deep" << true << "Mode: Mine"
        << QStringList{QStringLiteral("Mine|slider.horizontal.3|")
                       + [] {
                             Preset mine = userMode(QStringLiteral("M1"), QStringLiteral("Mine"));
                             mine.values.depth = QStringLiteral("deep");
                             return mine.values.summary();
                         }()}
        << "deep";
}

void TestAppModelModes::apply()
{
    QFETCH(QString, id);
    QFETCH(QString, depth);
    QFETCH(bool, panelAsked);
    QFETCH(QString, notice);
    QFETCH(QStringList, panels);
    QFETCH(QString, depthAfter);

    AppFixture f;
    AppModel &model = f.build();
    model.setChatPerSelection(true);
    // An id starting with a capital M selects a user's mode; the built-in ids are all lower case,
    // so the two cannot be confused.
    Preset preset = id.startsWith(u'M') ? userMode(id, QStringLiteral("Mine")) : builtIn(id);
    preset.values.depth = depth;
    // Drops what building and the setter above sent, so the counts below cover applyPreset()
    // alone.
    f.link.broadcasts.clear();
    LogCapture log;

    model.applyPreset(preset, panelAsked);

    const Preset::Values &values = preset.values;
    QCOMPARE(model.sendTrigger(), values.sendTrigger);
    QCOMPARE(model.chatPerSelection(), values.chatPerSelection);
    QCOMPARE(model.style(), values.style);
    QCOMPARE(model.mode(), values.action);
    // Depth is compared with its own column because an unknown text is replaced on applying; the
    // other settings must equal the mode's values.
    QCOMPARE(model.depth().rawValue(), depthAfter);
    QCOMPARE(model.motion(), values.motion);
    QCOMPARE(model.useMemory(), values.memory);
    QCOMPARE(model.showOnMac(), values.balloon);
    QCOMPARE(model.showMenuBarIcon(), values.menuBarIcon);
    QCOMPARE(f.defaults().stringValue(QString::fromLatin1(AppModel::lastPresetIDKey)), id);
    // Eight settings push the state, the menu-bar icon does not; then one notice.
    QCOMPARE(f.link.stateCount(), 8);
    // The count of eight holds even for balloon, which fresh settings already match, so a setting
    // is pushed whether or not its value changes.
    QCOMPARE(f.link.notices(), QStringList{notice});
    // The notice has to come after the states, so whoever receives it already has the new
    // settings.
    QVERIFY(f.link.broadcasts.last().as<MacMessage::Notice>());
    QCOMPARE(f.modePanel.shown, panels);
    // A mode's name may be text the user typed, so the log must show a placeholder instead of it.
    QVERIFY(log.texts().contains(QStringLiteral("mode: <private>")));
}

void TestAppModelModes::next_data()
{
    QTest::addColumn<QString>("current"); // the mode applied first; empty: settings match none
    QTest::addColumn<QString>("next");

    QTest::newRow("balloon to silent") << "balloon" << "silent";
    // Presenting is at index 4 of five, so the step goes on to index 0.
    QTest::newRow("the last wraps to the first") << "presenting" << "balloon";
    QTest::newRow("ondemand to presenting") << "ondemand" << "presenting";
    QTest::newRow("no mode matches: the first") << QString() << "balloon";
}

void TestAppModelModes::next()
{
    QFETCH(QString, current);
    QFETCH(QString, next);

    AppFixture f;
    AppModel &model = f.build();
    // Fresh settings match balloon; changing just the style to one that no built-in uses leaves no
    // match.
    if (current.isEmpty())
        model.setStyle(AnswerStyle::Dyslexia);
    else
        model.applyPreset(builtIn(current), false);
    f.modePanel.shown.clear();

    model.nextPreset();

    QCOMPARE(model.matchingPreset()->id, next);
    QCOMPARE(f.defaults().stringValue(QString::fromLatin1(AppModel::lastPresetIDKey)), next);
    // showOnMac() is read after the step and so reflects the new mode: stepping to silent expects
    // no panel, stepping to the others expects one.
    QCOMPARE(f.modePanel.shown.size(), model.showOnMac() ? 1 : 0);
}

void TestAppModelModes::saveCurrent_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name"); // empty: nothing saved

    QTest::newRow("trimmed") << "  Night reading \n" << "Night reading";
    QTest::newRow("cut at 24 characters") << "A mode with a rather long name indeed" << "A mode with a rather lon";
    // Three characters repeated ten times make 30, and the cut at 24 leaves eight whole repeats.
    // Counting QString units instead would end inside the family emoji of the second repeat.
    QTest::newRow("emoji count as one character each")
        << QString::fromUtf8("👩‍👩‍👧‍👦🇫🇷é̃").repeated(10)
        << TextUnits::graphemePrefix(QString::fromUtf8("👩‍👩‍👧‍👦🇫🇷é̃").repeated(10), 24);
    QTest::newRow("only white space") << " \t\n " << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestAppModelModes::saveCurrent()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);

    AppFixture f;
    AppModel &model = f.build();
    model.setStyle(AnswerStyle::Steps);
    // setStyle() above pushes a state of its own, which would spoil the counts below.
    f.link.broadcasts.clear();

    model.saveCurrentAsPreset(typed);

    if (name.isEmpty()) {
        QCOMPARE(model.presets().size(), 5);
        QCOMPARE(f.link.stateCount(), 0);
        return;
    }
    QCOMPARE(model.presets().size(), 6);
    // A copy, because it is compared again after the model it came from has been destroyed.
    const Preset saved = model.presets().last();
    QCOMPARE(saved.name, name);
    QCOMPARE(TextUnits::graphemeCount(saved.name), std::min<qsizetype>(24, TextUnits::graphemeCount(name)));
    // The id is a UUID in upper case without braces, unlike the default form of QUuid::toString().
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                .match(saved.id)
                .hasMatch());
    QCOMPARE(saved.symbol, QStringLiteral("slider.horizontal.3"));
    QCOMPARE(saved.blurb, QString());
    QCOMPARE(saved.values, model.currentPresetValues());
    QCOMPARE(f.link.stateCount(), 1);
    QCOMPARE(model.matchingPreset()->id, saved.id); // the built-ins come first, and none is "steps"

    // Stored: a new controller reads it back.
    f.model.reset();
    QCOMPARE(f.build().presets().last(), saved);
}

// A check reads "id:style=X name=Y" and is compared as one text, so both parts must be given. The
// stored column also decides whether one state push is expected or none.
void TestAppModelModes::edits_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("check"); // what the edited mode must show: "style=…" or "name=…"
    QTest::addColumn<bool>("stored");

    const QStringList all{"balloon", "silent", "study", "ondemand", "presenting", "M1", "M2"};
    QTest::newRow("delete a user's mode") << "delete" << "M1"
                                          << QStringList{"balloon", "silent", "study", "ondemand", "presenting", "M2"}
                                          << QString() << true;
    // Deleting writes the list even when nothing was removed, while update and restore with an
    // unknown id write nothing.
    QTest::newRow("a built-in mode is never deleted, the list is still stored")
        << "delete" << "silent" << all << QString() << true;
    QTest::newRow("deleting an unknown id stores the list") << "delete" << "nope" << all << QString() << true;
    QTest::newRow("update a built-in mode keeps its id and name")
        << "update" << "study" << all << "study:style=dyslexia name=Study" << true;
    QTest::newRow("update a user's mode") << "update" << "M2" << all << "M2:style=dyslexia name=Yours" << true;
    QTest::newRow("update an unknown id") << "update" << "nope" << all << QString() << false;
    // edits() has changed study to Expert beforehand, so tutor can only come from the built-in
    // definition.
    QTest::newRow("restore a changed built-in") << "restore" << "study" << all << "study:style=tutor name=Study"
                                                << true;
    QTest::newRow("restore a user's mode: nothing") << "restore" << "M1" << all << "M1:style=expert name=Mine" << false;
    QTest::newRow("restore an unknown id") << "restore" << "nope" << all << QString() << false;
}

void TestAppModelModes::edits()
{
    QFETCH(QString, operation);
    QFETCH(QString, id);
    QFETCH(QStringList, ids);
    QFETCH(QString, check);
    QFETCH(bool, stored);

    AppFixture f;
    AppModel &model = f.build();
    QList<Preset> presets = model.presets();
    // Index 2 is study; this gives restore something to undo.
    presets[2].values.style = AnswerStyle::Expert; // a changed study mode
    presets << userMode(QStringLiteral("M1"), QStringLiteral("Mine")) << userMode(QStringLiteral("M2"), QStringLiteral("Yours"));
    model.setPresets(presets);
    // The current settings are what updatePreset() copies into a mode, so "dyslexia" in a check
    // proves that the copy took place.
    model.setStyle(AnswerStyle::Dyslexia);
    // setPresets() has stored the list already. With the key removed, its presence afterwards
    // shows that the operation itself wrote it.
    f.defaults().remove(QStringLiteral("presets"));
    f.link.broadcasts.clear();

    if (operation == u"delete")
        model.deletePreset(id);
    else if (operation == u"update")
        model.updatePreset(id);
    else
        model.restorePreset(id);

    QCOMPARE(::ids(model.presets()), ids);
    QCOMPARE(f.defaults().isPersisted(QStringLiteral("presets")), stored);
    QCOMPARE(f.link.stateCount(), stored ? 1 : 0);
    if (!check.isEmpty()) {
        // For "study:style=tutor name=Study" this gives "study", and the section from 1 on gives
        // the rest. The id must be in the list, as the search result is dereferenced directly.
        const QString editedId = check.section(u':', 0, 0);
        const Preset edited = *std::find_if(model.presets().cbegin(), model.presets().cend(),
                                            [&](const Preset &p) { return p.id == editedId; });
        const QString expected = check.section(u':', 1);
        QCOMPARE(QStringLiteral("style=%1 name=%2").arg(edited.values.style.rawValue(), edited.name), expected);
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAppModelModes)
#include "tst_appmodelmodes.moc"
