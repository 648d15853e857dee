/*
 * Checks how a selection read arrives at its answer, with an accessibility tree, clipboard,
 * keyboard and clock that live in memory. In the table-driven tests a row describes a Scene, a
 * fresh Rig is filled from it, readNow returns an Outcome, and that is compared together with what
 * the fakes counted, so a right answer reached by a wrong route still fails. The later tests fill
 * the Rig by hand to pin down retry times, the copy route and threading. The fakes must be filled
 * before a read starts, and answers to the asynchronous read are delivered while the event loop
 * runs.
 */
#include "FakeAccessibility.h"
#include "FakeClock.h"
#include "FakeFrontmostApp.h"
#include "FakeKeySender.h"
#include "FakePasteboard.h"
#include "capture/SelectionReader.h"

#include <QSignalSpy>
#include <QTest>

using Outcome = SelectionReader::Outcome;
using Selection = SelectionReader::Selection;
using Entry = FakeAccessibility::Entry;
using SwitchOn = AccessibilityBackend::SwitchOn;

namespace {

// The process id that Rig maps to the element "app". Tests that need a different process use
// appPid + 1.
constexpr qint64 appPid = 42;

// What the accessibility tree and the clipboard look like for one read.
struct Scene
{
    // Elements refer to their parent by id. The application's root "app" is already in the tree,
    // so rows add just what hangs below it.
    QList<Entry> entries;
    QString focused;       // in the application
    QString systemFocused; // in whichever application is active
    QString underPointer;
    bool allowClipboard = false;
    // No value means nothing was selected since the last press, which is different from an empty
    // selection.
    std::optional<QString> selectionJustMade;
    // Has to match the process being read before the selection just made may be used for a
    // document in parts; one row sets appPid + 1 to show the refusal.
    std::optional<qint64> selectionOwner = appPid;
    // Maps a document's element id to the ids of its parts, in reading order. Left empty, no
    // element counts as part of such a document.
    QHash<QString, QStringList> documents;
};

// The value of selected has three meanings: no value is an element that gives no answer, an empty
// string is an element that answers "nothing selected", and other text is the selection. The
// search goes on after the first and ends at the second, so the two must not be swapped in a row.
Entry text(const QString &id, const QString &parent, std::optional<QString> selected, std::optional<QRectF> bounds = {},
           bool editable = false)
{
    Entry e{id, parent};
    e.selectedText = std::move(selected);
    e.bounds = bounds;
    e.editable = editable;
    return e;
}

// The entry carries readable text on purpose: a reader that overlooked the password flag would
// return that text, and the row expecting a secure outcome would fail.
Entry password(const QString &id, const QString &parent)
{
    Entry e{id, parent};
    e.password = true;
    e.selectedText = QStringLiteral("hunter2");
    return e;
}

// Builds the expected selection. The defaults describe plain text read from a read-only element
// without bounds, so a row spells out just what differs.
Selection selected(const QString &text, bool editable = false, std::optional<QRectF> bounds = {}, bool viaClipboard = false)
{
    Selection s;
    s.text = text;
    s.editable = editable;
    s.bounds = bounds;
    s.viaClipboard = viaClipboard;
    return s;
}

// Turns an outcome into one line, so that a failing comparison shows what was read. Kinds other
// than Text carry no selection worth printing and return early.
QString describe(const Outcome &o)
{
    switch (o.kind) {
    case Outcome::Kind::Empty: return QStringLiteral("empty");
    case Outcome::Kind::Unknown: return QStringLiteral("unknown");
    case Outcome::Kind::Secure: return QStringLiteral("secure");
    case Outcome::Kind::Text: break;
    }
    QString bounds = QStringLiteral("none");
    // A box of QRectF(10, 20, 30, 15) prints as "10,20 30x15"; a selection without bounds keeps
    // the word "none", so a missing box and an empty one look different.
    if (const auto b = o.selection.bounds)
        bounds = QStringLiteral("%1,%2 %3x%4").arg(b->x()).arg(b->y()).arg(b->width()).arg(b->height());
    return QStringLiteral("text \"%1\" clipboard=%2 editable=%3 bounds=%4")
        .arg(o.selection.text)
        .arg(o.selection.viaClipboard)
        .arg(o.selection.editable)
        .arg(bounds);
}

// One reader with all its surroundings, built anew for each row so that counters and remembered
// processes do not carry over. The reader is declared after the fakes it is built from: C++
// constructs them first and destroys them after it.
struct Rig
{
    FakeClock clock;
    FakeAccessibility ax;
    FakePasteboard pasteboard;
    OwnClipboard own{pasteboard, clock};
    FakeKeySender keys;
    FakeFrontmostApp frontmost;
    SelectionReader reader{{ax, pasteboard, own, keys, frontmost}};
    QList<qint64> lookups;

    Rig()
    {
        ax.add({"app"});
        ax.applications.insert(appPid, "app");
        // Each attempt to find the application's element leaves its time here, so the list doubles
        // as the record of retries. A test that replaces this callback has to do the logging
        // itself.
        ax.onApplicationLookup = [this](qint64) { lookups << clock.monotonicMs(); };
        // Sleeping moves the fake clock and takes no real time. A retry schedule of 2.4 s
        // therefore runs at once and its times can be compared exactly.
        reader.setSleep([this](int ms) { clock.advance(ms); });
        frontmost.info = FrontmostApp::Info{appPid, "org.example.App", "App", "App", false};
        pasteboard.selectionOwnerPid = appPid; // the application read made the selection just made
    }

    // Copies a scene into the fakes and must run before the read. Focus and pointer are filed
    // under "app", so a scene describes one application.
    void set(const Scene &scene)
    {
        for (const Entry &entry : scene.entries)
            ax.add(entry);
        // An empty id means no focused element: nothing is inserted, so the lookup finds no entry
        // instead of an element with an empty name.
        if (!scene.focused.isEmpty())
            ax.focused.insert("app", scene.focused);
        ax.systemFocused = scene.systemFocused;
        if (!scene.underPointer.isEmpty())
            ax.underPointer.insert("app", scene.underPointer);
        pasteboard.selectionJustMade = scene.selectionJustMade;
        // Replaces the owner the constructor set, also with "no owner" if the scene says so.
        pasteboard.selectionOwnerPid = scene.selectionOwner;
        ax.documents = scene.documents;
    }
};

} // namespace

// QTest keeps column values in QVariant, which needs Scene as a metatype. The macro specialises a
// template at global scope, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Scene)

class TestSelectionReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is one way through the search: the focused element, its ancestors, the element
    // under the pointer, then the selection just made. The ids "pane" and "e11" are reserved for
    // elements that must not be asked for text; decisions() checks this for every row.
    void decisions_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<Outcome>("expected");

        const QRectF box(10, 20, 30, 15);
        Scene s;

        // The one Scene variable is reset before each row; otherwise a focus or a clipboard
        // permission from the row above would leak into the next.
        s = {};
        s.entries = {text("field", "app", "hello", box, true)};
        s.focused = "field";
        QTest::newRow("the focused field's selection, with its bounds") << s << Outcome::text(selected("hello", true, box));

        s = {};
        s.entries = {password("pw", "app")};
        s.focused = "pw";
        s.allowClipboard = true;
        // The same text is on offer by the clipboard route too, so the row fails if the reader
        // turns to that route after refusing the element.
        s.selectionJustMade = "hunter2";
        QTest::newRow("a password field is secure even when copying is allowed") << s << Outcome::secure();

        s = {};
        // The field's empty string is an answer, so neither "pane" nor the waiting selection may
        // be consulted, although copying is allowed.
        s.entries = {text("field", "app", "", {}, true), text("pane", "app", std::nullopt)};
        s.focused = "field";
        s.allowClipboard = true;
        s.selectionJustMade = "elsewhere";
        QTest::newRow("nothing selected: empty, and no copy") << s << Outcome::empty();

        s = {};
        // The search climbs from focus through p1 and p2 to p3. Text and box come from p3, but the
        // expected editable flag is that of the focused element, the one entry here marked
        // editable.
        s.entries = {text("p3", "app", "deep", box), text("p2", "p3", std::nullopt), text("p1", "p2", std::nullopt),
                     text("focus", "p1", std::nullopt, {}, true)};
        s.focused = "focus";
        QTest::newRow("the third ancestor holds the selection") << s << Outcome::text(selected("deep", true, box));

        s = {};
        s.entries = {text("e11", "app", "too far", box)};
        // Links e1 to e2, e2 to e3 and so on up to e10 under e11. Starting at e1, the ten elements
        // asked are e1 to e10, so the text in e11 stays out of reach and the result is unknown,
        // not empty.
        for (int i = 10; i >= 1; --i)
            s.entries << text(QStringLiteral("e%1").arg(i), QStringLiteral("e%1").arg(i + 1), std::nullopt);
        s.focused = "e1";
        QTest::newRow("the eleventh element is never asked") << s << Outcome::unknown();

        s = {};
        // Here "pane" is the field's parent and would be next in the climb. The field's own empty
        // answer has to win, or a stale selection higher up would be taken for the current one.
        s.entries = {text("pane", "app", "an old selection", box), text("field", "pane", "", {}, true)};
        s.focused = "field";
        QTest::newRow("an element that answers nothing selected ends the search") << s << Outcome::empty();

        s = {};
        // Three U+FEFF characters are removed, while the variation selector U+FE0F after U+2699
        // stays, because it belongs to the emoji. Dropping all invisible characters would damage
        // the text.
        s.entries = {text("page", "app", QStringLiteral(u"a cheerful \U0001F30A\uFEFF\u2699\uFE0F\U0001F33E\uFEFF sea \U0001F600\uFEFF"), box)};
        s.focused = "page";
        QTest::newRow("zero-width no-break spaces the application adds are left out")
            << s << Outcome::text(selected(QStringLiteral(u"a cheerful \U0001F30A\u2699\uFE0F\U0001F33E sea \U0001F600"), false, box));

        s = {};
        // The text is judged after the removal: one U+FEFF leaves an empty string, which has to
        // come out as empty and not as a text outcome with nothing in it.
        s.entries = {text("page", "app", QStringLiteral(u"\uFEFF"), box)};
        s.focused = "page";
        QTest::newRow("nothing but zero-width no-break spaces: nothing selected") << s << Outcome::empty();

        // decisions() passes a point for this row as well; what is missing is an element under it.
        // With no answer from anywhere the result is unknown, which does not claim that nothing is
        // selected.
        s = {};
        QTest::newRow("no focused element and no point") << s << Outcome::unknown();

        s = {};
        s.entries = {text("label", "app", "under the pointer", box)};
        s.underPointer = "label";
        QTest::newRow("nothing focused, the element under the pointer has it") << s << Outcome::text(selected("under the pointer", false, box));

        s = {};
        // This row and the next are mirror images: one of the two elements gives no answer and the
        // other answers with an empty string. One such answer is enough for empty instead of
        // unknown, whichever element gives it.
        s.entries = {text("field", "app", std::nullopt), text("label", "app", "")};
        s.focused = "field";
        s.underPointer = "label";
        QTest::newRow("the element under the pointer answers empty") << s << Outcome::empty();

        s = {};
        s.entries = {text("field", "app", ""), text("canvas", "app", std::nullopt)};
        s.focused = "field";
        s.underPointer = "canvas";
        QTest::newRow("focused empty, nothing under the pointer: empty") << s << Outcome::empty();

        s = {};
        // The password check also covers the element found through the pointer, not just the
        // focused one.
        s.entries = {text("field", "app", std::nullopt), password("pw", "app")};
        s.focused = "field";
        s.underPointer = "pw";
        QTest::newRow("a password field under the pointer") << s << Outcome::secure();

        s = {};
        // "other" is a second root, outside "app". The text can be found only through the
        // system-wide focus, used when the application itself reports none.
        s.entries = {{"other"}, text("elsewhere", "other", "active window's text")};
        s.systemFocused = "elsewhere";
        QTest::newRow("the application has no focus: the active one's focused element")
            << s << Outcome::text(selected("active window's text"));

        s = {};
        // A box with no width or no height cannot mark a place on screen, so it is dropped while
        // the text is kept. The next row does the same for height.
        s.entries = {text("field", "app", "flat", QRectF(10, 20, 0, 15))};
        s.focused = "field";
        QTest::newRow("zero width: no bounds, still the text") << s << Outcome::text(selected("flat"));

        s = {};
        s.entries = {text("field", "app", "flat", QRectF(10, 20, 30, 0))};
        s.focused = "field";
        QTest::newRow("zero height: no bounds, still the text") << s << Outcome::text(selected("flat"));

        s = {};
        // A selection is waiting, but allowClipboard is still false, so it must not turn up in the
        // outcome.
        s.selectionJustMade = "primary";
        QTest::newRow("unknown and no clipboard allowed: unknown") << s << Outcome::unknown();

        s = {};
        // The focused element gives no text yet still adds to the result: its editable flag is
        // kept with the text from the clipboard route. Bounds are missing because the selection
        // just made has no position.
        s.entries = {text("term", "app", std::nullopt, {}, true)};
        s.focused = "term";
        s.allowClipboard = true;
        s.selectionJustMade = "made just now";
        QTest::newRow("unknown, clipboard allowed: the selection just made")
            << s << Outcome::text(selected("made just now", true, {}, true));
    }

    // Runs one row of decisions_data() on a rig of its own and checks the outcome first, then
    // which sources were touched on the way.
    void decisions()
    {
        QFETCH(Scene, scene);
        QFETCH(Outcome, expected);
        Rig rig;
        rig.set(scene);
        SelectionReader::Options options;
        options.allowClipboard = scene.allowClipboard;
        // Set for every row; whether an element lies there is decided by the scene's underPointer.
        options.point = QPointF(100, 100);
        const Outcome outcome = rig.reader.readNow(appPid, options);
        // Compared as a string first, since QCOMPARE leaves the test at a failure and this one
        // prints readable values. The comparison of the outcomes themselves follows.
        QCOMPARE(describe(outcome), describe(expected));
        QCOMPARE(outcome, expected);
        QVERIFY(!rig.ax.askedForText.contains("e11"));
        QVERIFY2(!rig.ax.askedForText.contains("pane"), qPrintable(rig.ax.askedForText.join(QLatin1Char(' '))));
        // Secure and empty are final answers. Neither the selection just made may be read nor a
        // copy keystroke sent, because a copy could fetch protected text or change the user's
        // clipboard for nothing.
        if (expected.kind == Outcome::Kind::Secure || expected.kind == Outcome::Kind::Empty) {
            QCOMPARE(rig.pasteboard.selectionReads, 0);
            QCOMPARE(rig.keys.copiesSent, 0);
        }
    }

    // The rows vary one working document and state how often the selection just made is read. That
    // count separates "not consulted" (0) from "consulted and turned down" (1), which can end in
    // the same outcome.
    void aSelectionInPartsIsReadWhole_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<Outcome>("expected");
        QTest::addColumn<int>("selectionReads");

        // A word processor's document: each paragraph an element of its own, each
        // holding its own part of the selection, the focused one the last part.
        const QRectF first(10, 20, 300, 18), second(10, 38, 320, 18), third(10, 56, 280, 18);
        const QString whole = QStringLiteral("First line.\nSecond line.\nThird line.");
        Scene paragraphs;
        paragraphs.entries = {{"doc", "app"}, text("p1", "doc", "First line.", first, true),
                              text("p2", "doc", "Second line.", second, true), text("p3", "doc", "Third line.", third, true)};
        paragraphs.documents = {{"doc", {"p1", "p2", "p3"}}};
        paragraphs.focused = "p3";
        paragraphs.allowClipboard = true;
        paragraphs.selectionJustMade = whole;
        // The box is the union of the parts: three boxes 18 high, starting at y 20, 38 and 56, the
        // widest 320, give 10,20 320x54. The text comes from the selection just made, hence the
        // clipboard flag.
        const Outcome wholeRead = Outcome::text(selected(whole, true, first.united(second).united(third), true));
        const Outcome partRead = Outcome::text(selected("Third line.", true, third));

        Scene s = paragraphs;
        QTest::newRow("three paragraphs: the application's own selection, with the box around them")
            << s << wholeRead << 1;

        s = paragraphs;
        // The focused part is empty, but its neighbours show text that the selection just made
        // contains, so the whole is still taken. The box covers just the parts with a selection,
        // 10,20 320x36.
        s.entries[3] = text("p3", "doc", "", {}, true);
        QTest::newRow("the focused paragraph has none, the others hold it")
            << s << Outcome::text(selected(whole, true, first.united(second), true)) << 1;

        s = paragraphs;
        // The focused window is itself listed among the document's parts but has no text and is
        // not editable, so the whole selection is expected with editable false.
        s.entries << text("edit window", "app", std::nullopt);
        s.documents = {{"doc", {"edit window", "p1", "p2", "p3"}}};
        s.focused = "edit window";
        QTest::newRow("the window showing the document has the focus: the selection, with the box")
            << s << Outcome::text(selected(whole, false, first.united(second).united(third), true)) << 1;

        s = paragraphs;
        // All parts answer "nothing selected", which settles the matter: a leftover selection is
        // available and allowed, yet is not read.
        s.entries = {{"doc", "app"}, text("p1", "doc", "", {}, true), text("p2", "doc", "", {}, true),
                     text("p3", "doc", "", {}, true)};
        QTest::newRow("nothing selected in the document: empty, the selection not read") << s << Outcome::empty() << 0;

        s = paragraphs;
        // The part must occur inside the selection just made as proof that both belong together.
        // "Third line." does not occur here, so the selection is read once, rejected, and the part
        // is returned.
        s.selectionJustMade = QStringLiteral("Words selected in another document");
        QTest::newRow("the selection just made does not hold the part: the part") << s << partRead << 1;

        s = paragraphs;
        // An old selection in p1 leads to the same check and fails it. As the focused p3 answered
        // that it has nothing, there is no part to fall back on and the result is empty.
        s.entries[1] = text("p1", "doc", "An old selection", first, true);
        s.entries[2] = text("p2", "doc", "", {}, true);
        s.entries[3] = text("p3", "doc", "", {}, true);
        QTest::newRow("the one part shown is not in the selection just made: empty") << s << Outcome::empty() << 1;

        s = paragraphs;
        // A selection equal to the part adds nothing, so the element's own answer is kept, with
        // its box and without the clipboard flag.
        s.selectionJustMade = QStringLiteral("Third line.");
        QTest::newRow("the selection just made is the part itself: read as always") << s << partRead << 1;

        s = paragraphs;
        // The owner is compared before the selection is read, which is why the expected count is
        // 0.
        s.selectionOwner = appPid + 1;
        QTest::newRow("another application made the selection just made: the part") << s << partRead << 0;

        s = paragraphs;
        s.selectionJustMade.reset();
        QTest::newRow("nothing selected since the last press: the part") << s << partRead << 0;

        s = paragraphs;
        s.allowClipboard = false;
        QTest::newRow("the copy route is not allowed: the part") << s << partRead << 0;

        s = {};
        s.entries = {text("field", "app", "hello", first, true)};
        s.focused = "field";
        s.allowClipboard = true;
        // "hello" occurs in "hello world", so containment alone would widen it. Without a document
        // in parts the element's own text stands.
        s.selectionJustMade = QStringLiteral("hello world");
        QTest::newRow("outside such a document: the element's own, the selection not read")
            << s << Outcome::text(selected("hello", true, first)) << 0;
    }

    void aSelectionInPartsIsReadWhole()
    {
        QFETCH(Scene, scene);
        QFETCH(Outcome, expected);
        QFETCH(int, selectionReads);
        Rig rig;
        rig.set(scene);
        SelectionReader::Options options;
        options.allowClipboard = scene.allowClipboard;
        const Outcome outcome = rig.reader.readNow(appPid, options);
        QCOMPARE(describe(outcome), describe(expected));
        QCOMPARE(outcome, expected);
        // The count is part of the expectation, and no row may send a copy keystroke: the whole
        // text comes from the selection just made.
        QCOMPARE(rig.pasteboard.selectionReads, selectionReads);
        QCOMPARE(rig.keys.copiesSent, 0);
    }

    // A word processor puts a selected password field's mask into the selection; the
    // focus then moves to a paragraph whose selection is a part of it. Never read.
    void aSelectionMadeInAPasswordFieldIsNeverTakenWhole()
    {
        Rig rig;
        Entry field{"pw", "doc"};
        field.password = true;
        const QString mask = QStringLiteral("\u25cf\u25cf\u25cf\u25cf\u25cf\u25cf");
        // The two dots of p1 occur in the six-dot mask, so the containment check alone would
        // accept the mask as the whole selection.
        rig.ax.add({{"doc", "app"}, field, text("p1", "doc", QStringLiteral("\u25cf\u25cf"), {}, true)});
        rig.ax.documents = {{"doc", {"pw", "p1"}}};
        // The password field must hold the focus at the moment of the selection, because that is
        // what the reader has to remember once the focus has moved to p1.
        rig.ax.focused.insert("app", "pw");
        rig.pasteboard.select(mask, appPid);
        // Noted on the reader's thread as the selection is taken.
        QTest::qWait(200);
        rig.ax.focused.insert("app", "p1");
        SelectionReader::Options options;
        options.allowClipboard = true;
        options.afterHotKey = true;
        QCOMPARE(describe(rig.reader.readNow(appPid, options)),
                 describe(Outcome::text(selected(QStringLiteral("\u25cf\u25cf"), true))));
        // The two dots are the paragraph's own text; the selection itself is not read at all.
        QCOMPARE(rig.pasteboard.selectionReads, 0);
    }

    // Pins the exact limit, which the row in decisions_data() does not: ten elements are asked and
    // the last one is e10, so a search that stopped earlier would fail here.
    void searchStopsAfterTenElements()
    {
        Rig rig;
        rig.ax.add(text("e11", "app", "too far"));
        for (int i = 10; i >= 1; --i)
            rig.ax.add(text(QStringLiteral("e%1").arg(i), QStringLiteral("e%1").arg(i + 1), std::nullopt));
        rig.ax.focused.insert("app", "e1");
        rig.reader.readNow(appPid, {});
        QCOMPARE(rig.ax.askedForText.size(), 10);
        QCOMPARE(rig.ax.askedForText.last(), QStringLiteral("e10"));
    }

    // While a hot key is down its grab hides the focus: the read starts once the keys
    // are up. Other reads never wait on the keyboard.
    void aReadAfterTheHotKeyWaitsForItsKeys()
    {
        Rig rig;
        rig.ax.add(text("field", "app", "hello", {}, true));
        // The focus appears only as a result of the wait. A read that looked for the focused
        // element first would find none and return no text.
        rig.keys.onWait = [&rig](int) {
            rig.ax.focused.insert("app", "field");
            return true;
        };
        SelectionReader::Options options;
        options.afterHotKey = true;
        QCOMPARE(describe(rig.reader.readNow(appPid, options)), describe(Outcome::text(selected("hello", true))));
        QCOMPARE(rig.keys.modifierWaits, 1);

        // The counterpart without afterHotKey: the focus is there from the start and the keyboard
        // must not be waited for.
        Rig gesture;
        gesture.ax.add(text("field", "app", "hello", {}, true));
        gesture.ax.focused.insert("app", "field");
        QCOMPARE(gesture.reader.readNow(appPid, {}).kind, Outcome::Kind::Text);
        QCOMPARE(gesture.keys.modifierWaits, 0);
    }

    void nudgeAndRetrySchedule_data()
    {
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<SwitchOn>("switchOn");
        QTest::addColumn<QList<qint64>>("readsAt");

        // Times of the attempts in milliseconds since the first: the pauses between them grow from
        // 300 to 500, 700 and 900. A read gets this schedule if the application is a browser or if
        // the switch really changed something.
        const QList<qint64> retries{0, 300, 800, 1500, 2400};
        QTest::newRow("a browser is retried even when the switch was on")
            << "google-chrome" << SwitchOn::AlreadyOn << retries;
        QTest::newRow("a Flatpak browser") << "com.brave.Browser" << SwitchOn::Failed << retries;
        QTest::newRow("any application when the switch was off") << "org.example.App" << SwitchOn::Changed << retries;
        QTest::newRow("nothing changed for an ordinary application: no retries")
            << "org.example.App" << SwitchOn::AlreadyOn << QList<qint64>{0};
        QTest::newRow("the switch failed for an ordinary application: no retries")
            << "org.example.App" << SwitchOn::Failed << QList<qint64>{0};
    }

    void nudgeAndRetrySchedule()
    {
        QFETCH(QString, bundleID);
        QFETCH(SwitchOn, switchOn);
        QFETCH(QList<qint64>, readsAt);
        Rig rig;
        // With no element for the process every attempt fails, so the reader runs through its
        // whole schedule and the list shows all of it.
        rig.ax.applications.clear(); // the application answers nothing
        rig.ax.switchOnResult = switchOn;
        SelectionReader::Options options;
        options.bundleID = bundleID;

        QCOMPARE(rig.reader.readNow(appPid, options), Outcome::unknown());
        QCOMPARE(rig.ax.switchOnCalls, 1);
        QCOMPARE(rig.lookups, readsAt);

        // A later read of the same process is not nudged again.
        rig.lookups.clear();
        // The process is remembered even if the switch failed. Its next read makes a single
        // attempt, also for a browser, so the user does not wait 2.4 s each time.
        rig.reader.readNow(appPid, options);
        QCOMPARE(rig.ax.switchOnCalls, 1);
        QCOMPARE(rig.lookups.size(), 1);
        // Another process is.
        rig.reader.readNow(appPid + 1, options);
        QCOMPARE(rig.ax.switchOnCalls, 2);
    }

    void aNudgedBrowserAnswersOnARetry()
    {
        Rig rig;
        rig.ax.applications.clear();
        rig.ax.add(text("page", "app", "web text"));
        rig.ax.focused.insert("app", "page");
        // The tree appears 0.6 s after the nudge: the second retry finds it.
        rig.ax.onApplicationLookup = [&rig](qint64) {
            rig.lookups << rig.clock.monotonicMs();
            if (rig.clock.monotonicMs() >= 600)
                rig.ax.applications.insert(appPid, "app");
        };
        SelectionReader::Options options;
        options.bundleID = QStringLiteral("chromium");
        options.allowClipboard = true;
        QCOMPARE(rig.reader.readNow(appPid, options), Outcome::text(selected("web text")));
        QCOMPARE(rig.lookups, (QList<qint64>{0, 300, 800}));
        // Copying was allowed, but a tree that is merely late must not push the reader onto the
        // clipboard route.
        QCOMPARE(rig.pasteboard.selectionReads, 0);
    }

    void afterTheRetriesTheCopyRoute()
    {
        // A browser that never shows its tree: whatever is in the selection just made
        // (a selected password too) is left alone; the browser's own copy is used.
        Rig rig;
        rig.ax.applications.clear();
        rig.pasteboard.selectionJustMade = QStringLiteral("hunter2");
        // A negative time stands for "no copy was sent", since the fake clock starts at 0.
        qint64 copiedAt = -1;
        rig.keys.onCopy = [&rig, &copiedAt] {
            copiedAt = rig.clock.monotonicMs();
            rig.pasteboard.copyText(QStringLiteral("via the browser's copy"));
        };
        SelectionReader::Options options;
        options.bundleID = QStringLiteral("vivaldi-stable");
        options.allowClipboard = true;
        QCOMPARE(rig.reader.readNow(appPid, options), Outcome::text(selected("via the browser's copy", false, {}, true)));
        // The copy follows the last attempt at 2400 directly. An earlier time would mean that the
        // tree was given up too soon.
        QCOMPARE(copiedAt, qint64(2400));
        QCOMPARE(rig.pasteboard.selectionReads, 0);
    }

    void skipAccessibility()
    {
        Rig rig;
        rig.ax.add(text("field", "app", "never asked"));
        rig.ax.focused.insert("app", "field");
        rig.pasteboard.selectionJustMade = QStringLiteral("copy only");
        SelectionReader::Options options;
        // The field is focused and has text, so the expected "copy only" proves that the tree was
        // passed over. The switch is not touched either.
        options.skipAccessibility = true;
        options.allowClipboard = true;
        QCOMPARE(rig.reader.readNow(appPid, options), Outcome::text(selected("copy only", false, {}, true)));
        QVERIFY(rig.ax.askedForText.isEmpty());
        QCOMPARE(rig.ax.switchOnCalls, 0);
    }

    // A known name may be followed by more, as in the second row. Letter case counts: the id that
    // differs from the first row in its capital letter is not accepted, and neither is an empty
    // id.
    void browserPrefixes_data()
    {
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<bool>("browser");
        QTest::newRow("exact") << "google-chrome" << true;
        QTest::newRow("prefix and more") << "google-chrome-beta" << true;
        QTest::newRow("Debian's Chromium") << "chromium-browser" << true;
        QTest::newRow("other letter case") << "Google-chrome" << false;
        QTest::newRow("Flatpak id") << "com.microsoft.Edge" << true;
        QTest::newRow("not a browser that needs it") << "firefox-esr" << false;
        QTest::newRow("none") << "" << false;
    }

    void browserPrefixes()
    {
        QFETCH(QString, bundleID);
        QFETCH(bool, browser);
        QCOMPARE(SelectionReader::isBrowser(bundleID), browser);
    }

    void readsRunInOrderAndAnswerOnTheMainThread()
    {
        Rig rig;
        rig.ax.add(text("field", "app", "threaded"));
        rig.ax.focused.insert("app", "field");
        QList<QString> results;
        QThread *mainThread = QThread::currentThread();
        bool onMain = true;
        for (int i = 0; i < 3; ++i) {
            // The three reads are queued without waiting for each other. The index is captured by
            // value because the callback runs after the loop has moved on; the rest is captured by
            // reference and outlives the wait below.
            rig.reader.read(appPid, {}, [&, i](const Outcome &outcome) {
                onMain = onMain && QThread::currentThread() == mainThread;
                results << QStringLiteral("%1:%2").arg(i).arg(outcome.selection.text);
            });
        }
        // Keeps the event loop running until all three answers have been delivered. Comparing
        // straight away would find an empty list.
        QTRY_COMPARE(results.size(), 3);
        QVERIFY(onMain);
        QCOMPARE(results, (QList<QString>{"0:threaded", "1:threaded", "2:threaded"}));
    }

    void theCopyRouteWritesTheClipboardOnTheMainThread()
    {
        // The copy route reads on the reader's thread; putting the user's clipboard
        // back crosses to the main thread and back.
        Rig rig;
        // An empty function brings back real waiting. The threads have to take turns here, and a
        // clock that jumps would not give the main thread time to act.
        rig.reader.setSleep({}); // real, short waits
        rig.pasteboard.copyText(QStringLiteral("user"));
        rig.keys.onCopy = [&rig] {
            // The keystroke is sent from the reader's thread, so the application's copy is posted
            // to the thread the pasteboard lives on, instead of changing it from the wrong one.
            QMetaObject::invokeMethod(&rig.pasteboard, [&rig] { rig.pasteboard.copyText(QStringLiteral("copied")); });
        };
        SelectionReader::Options options;
        options.allowClipboard = true;
        std::optional<Outcome> result;
        rig.reader.read(appPid, options, [&](const Outcome &outcome) { result = outcome; });
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, Outcome::text(selected("copied", false, {}, true)));
        QCOMPARE(rig.pasteboard.text(), std::optional<QString>(QStringLiteral("user")));
        // Putting "user" back is itself a clipboard change. It has to be recorded as the reader's
        // own, with the latest change count, so that it is not mistaken for something the user
        // copied.
        QVERIFY(rig.reader.ownsChange(rig.pasteboard.changeCount()));
        QCOMPARE(rig.reader.ownChangeCount(), rig.pasteboard.changeCount());
    }

    void destroyingTheReaderDuringAReadEndsIt()
    {
        // Held by pointer so that the test can destroy the whole rig in the middle of a read.
        auto rig = std::make_unique<Rig>();
        rig->reader.setSleep({});
        rig->ax.applications.clear();
        rig->ax.switchOnResult = SwitchOn::Changed; // 2.4 s of retries ahead
        bool called = false;
        rig->reader.read(appPid, {}, [&](const Outcome &) { called = true; });
        // Gives the read time to start and reach its first pause, which lasts 300 ms.
        QTest::qWait(50);
        QElapsedTimer timer;
        timer.start();
        rig.reset();
        // About 2.35 s of retries are left at this point. Staying under one second shows that
        // destruction interrupts the pause and does not sit out the schedule.
        QVERIFY(timer.elapsed() < 1000);
        // Lets anything still queued for the main thread run, so a callback that arrives late
        // would be noticed.
        QTest::qWait(20);
        QVERIFY(!called);
    }
};

// Runs the tests with an event loop but without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestSelectionReader)
#include "tst_selectionreader.moc"
