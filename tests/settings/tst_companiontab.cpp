// The Companion page over the controller's fakes: the status row and the link's
// problem, the copy button (the program's own clipboard change), a new code confirmed,
// cancelled or refused by the keyring, the store code coming and going, a QR text
// that cannot be encoded, the companion-only switch and the locked keyring.
#include "PageRows.h"
#include "SettingsRig.h"

#include "capture/ClipboardWatcher.h"
#include "platform/OwnClipboard.h"
#include "settings/CompanionTab.h"
#include "settings/Switch.h"
#include "settings/ToneLabel.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest>

namespace {

// The name under which the pairing code is kept in the rig's keyring, made a QString once for the
// lookups below.
const QString account = QString::fromLatin1(AppModel::pairingCodeAccount);
// Twenty characters, shown on the page as ABCDE-FGHJK-MNPQR-STVWX.
const QString firstCode = QStringLiteral("ABCDEFGHJKMNPQRSTVWX");
const QString storeAddress = QStringLiteral("https://apps.example.org/app/brindlark/id123");

// The text the QR code should hold for the model's present code. It is worked out anew on each
// call, so after a code change it gives the new invite.
QString inviteText(AppModel &model)
{
    return model.pairingInvite().url().toString(QUrl::FullyEncoded);
}

// A started controller with the first code in the keyring, and its page.
struct CompanionRig : SettingsRig
{
    // Wraps the rig's clipboard and clock, which belong to the base class and so exist before this
    // member and outlive it.
    OwnClipboard own{f.pasteboard, f.clock};
    // Empty until start() runs. It is declared after the clipboard wrapper, so it is destroyed
    // first and never holds a pointer to a wrapper that is gone. A test may also reset it early.
    std::unique_ptr<CompanionTab> page;

    // Puts the code in the keyring, starts the model and only then makes the page, so the page
    // begins with a known code. Call it before touching page; anything the page should find from
    // the beginning, such as a store address, is set on the rig before the call.
    AppModel &start()
    {
        f.secrets.items.insert(account, firstCode);
        AppModel &model = f.build();
        model.start();
        SettingsEnvironment env = environment();
        env.clipboard = &own;
        page = std::make_unique<CompanionTab>(model, env);
        return model;
    }
};

} // namespace

// Checks CompanionTab against fake link, keyring, clipboard and remote configuration. A test
// changes the state of a fake, sends its signal where there is one, and reads the page's labels,
// buttons and QR text; or it clicks on the page and reads the model and the fakes. Most tests get
// their model and page from CompanionRig::start(). Those that need a locked keyring or no
// clipboard wrapper put the page together themselves.
class TestCompanionTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Names are joined in the order in which the devices linked, not sorted: iPad stays before
    // Ada's iPhone. A link problem leaves the status text alone, since it has a label of its own.
    void statusRow_data()
    {
        QTest::addColumn<QStringList>("peers");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("status");
        QTest::newRow("none") << QStringList() << QString() << "No device linked";
        QTest::newRow("one") << QStringList{"Ada's iPhone"} << QString() << "Linked: Ada's iPhone";
        QTest::newRow("two in link order") << QStringList{"iPad", "Ada's iPhone"} << QString()
                                           << "Linked: iPad, Ada's iPhone";
        QTest::newRow("a name that looks like markup") << QStringList{"<b>Phone</b> & <i>x</i>"} << QString()
                                                       << "Linked: <b>Phone</b> & <i>x</i>";
        QTest::newRow("link problem") << QStringList() << "Waiting for the network." << "No device linked";
    }

    // Takes the row from nothing linked to the data row's state and back. There is no refresh()
    // call, so the page has to follow the link's own signals.
    void statusRow()
    {
        QFETCH(QStringList, peers);
        QFETCH(QString, problem);
        QFETCH(QString, status);
        CompanionRig rig;
        rig.start();
        CompanionTab &page = *rig.page;
        QCOMPARE(page.statusLabel()->text(), QStringLiteral("No device linked"));
        // Device names are shown as they are, never laid out as markup.
        QCOMPARE(page.statusLabel()->textFormat(), Qt::PlainText);
        // Taken while nothing is linked, as the measure for the colours below; no colour value
        // needs to be written into the test.
        const QColor grey = page.statusLabel()->palette().color(QPalette::WindowText);
        QVERIFY(!shows(page.linkProblemLabel(), &page));

        // Companions link and the link reports trouble without the controller saying anything.
        for (const QString &name : peers)
            rig.f.link.hello(QUuid::createUuid(), name);
        // The text is set before the signal goes out, because the page reads it when told of the
        // change.
        if (!problem.isEmpty()) {
            rig.f.link.problemText = problem;
            Q_EMIT rig.f.link.problemChanged();
        }
        QCOMPARE(page.statusLabel()->text(), status);
        const QColor colour = page.statusLabel()->palette().color(QPalette::WindowText);
        // Green while linked, the secondary grey otherwise.
        QCOMPARE(colour == grey, peers.isEmpty());
        // Asks only that green outweighs red and blue, so the exact shade may change without
        // breaking the test.
        if (!peers.isEmpty())
            QVERIFY(colour.green() > colour.red() && colour.green() > colour.blue());
        // The label must be hidden without a problem, not just empty.
        QCOMPARE(shows(page.linkProblemLabel(), &page), !problem.isEmpty());
        if (!problem.isEmpty()) {
            QCOMPARE(page.linkProblemLabel()->text(), problem);
            QCOMPARE(page.linkProblemLabel()->tone(), SettingsLook::Tone::Orange);
        }

        // Everyone leaves, the problem clears.
        rig.f.link.peerList.clear();
        // Clearing the fake's fields tells nobody; the two signals that follow make the page look
        // again.
        rig.f.link.problemText.reset();
        Q_EMIT rig.f.link.peersChanged();
        Q_EMIT rig.f.link.problemChanged();
        QCOMPARE(page.statusLabel()->text(), QStringLiteral("No device linked"));
        QCOMPARE(page.statusLabel()->palette().color(QPalette::WindowText), grey);
        QVERIFY(!shows(page.linkProblemLabel(), &page));
    }

    // The code goes on the clipboard with its dashes as the program's own change: the
    // clipboard watcher passes over it, while a copy by another program still counts.
    void copyIsTheProgramsOwnChange()
    {
        // One clipboard is seen from two sides: the page writes through the rig's wrapper, and a
        // real ClipboardWatcher asks that wrapper which changes are the program's own.
        CompanionRig rig;
        AppModel &model = rig.start();
        CompanionTab &page = *rig.page;
        ClipboardWatcher watcher(rig.f.pasteboard, rig.f.timers);
        // Ownership goes by the clipboard's change count, not by its text, so the same text copied
        // by another program would still count as a copy.
        watcher.isOwnChange = [&rig](qint64 count) { return rig.own.isOwnChange(count); };
        QStringList copies;
        watcher.onCopy = [&copies](const QString &text) { copies << text; };
        watcher.start();

        const QString display = PairingInvite::displayCode(model.pairingCode());
        // Four groups of five with dashes between them, in capitals and the digits 2 to 9; a 0 or
        // a 1 does not match.
        QVERIFY(QRegularExpression(QStringLiteral("^([A-Z2-9]{5}-){3}[A-Z2-9]{5}$")).match(display).hasMatch());
        // The accessible name carries the code as it is displayed, so a screen reader gets the
        // same text that is copied.
        QCOMPARE(page.codeButton()->accessibleName(), display);
        QVERIFY(!page.copied());

        page.codeButton()->click();
        QCOMPARE(rig.f.pasteboard.text().value_or(QString()), display);
        QVERIFY(rig.own.isOwnChange(rig.f.pasteboard.changeCount()));
        QVERIFY(page.copied());
        // The watcher is driven by hand instead of by its timer. The event loop then gets a turn,
        // so that a copy reported late would be in the list before it is checked to be empty.
        watcher.tick();
        QCoreApplication::processEvents();
        QVERIFY(copies.isEmpty());

        // Goes straight to the clipboard, past the wrapper, so the new change count is not one the
        // wrapper knows.
        rig.f.pasteboard.copyText(QStringLiteral("a word the user copied"), 4242);
        QVERIFY(!rig.own.isOwnChange(rig.f.pasteboard.changeCount()));
        watcher.tick();
        // The whole list is compared, so this also shows that the program's own copy was not
        // reported after all.
        QTRY_COMPARE(copies, QStringList{QStringLiteral("a word the user copied")});
        // The check mark stays: nothing turns it back but a new code.
        QVERIFY(page.copied());
    }

    // The environment is passed as the rig makes it, with no wrapper assigned. The click must then
    // neither write to the clipboard nor show the check mark.
    void withoutTheProgramsClipboardNothingIsCopied()
    {
        SettingsRig rig;
        rig.f.secrets.items.insert(account, firstCode);
        AppModel &model = rig.f.build();
        model.start();
        CompanionTab page(model, rig.environment());
        page.codeButton()->click();
        QCOMPARE(rig.f.pasteboard.writes, 0);
        QVERIFY(!page.copied());
    }

    // The last column says whether the code may change. Only a confirmed question with a working
    // keyring changes it; the other two rows must leave everything as it was.
    void newCode_data()
    {
        QTest::addColumn<QString>("choice"); // "make" or "cancel"
        QTest::addColumn<bool>("keyringRefuses");
        QTest::addColumn<bool>("changes");
        QTest::newRow("confirmed") << "make" << false << true;
        QTest::newRow("cancelled") << "cancel" << false << false;
        QTest::newRow("keyring refuses") << "make" << true << false;
    }

    // Follows one press of the new code button through the question to its outcome, and checks
    // that the code, the keyring, the link and the page change together or not at all.
    void newCode()
    {
        QFETCH(QString, choice);
        QFETCH(bool, keyringRefuses);
        QFETCH(bool, changes);
        CompanionRig rig;
        AppModel &model = rig.start();
        CompanionTab &page = *rig.page;
        rig.f.link.hello(QUuid::createUuid(), QStringLiteral("Ada's iPhone"));
        // Copies first, so that the check mark is on and its going or staying can be told apart
        // below.
        page.codeButton()->click();
        QVERIFY(page.copied());
        // Starting the model may already have started the link, so the counts are compared with
        // these instead of with fixed numbers.
        const int starts = int(rig.f.link.starts.size());
        const int stops = rig.f.link.stops;
        const QString invite = page.qrText();
        QCOMPARE(invite, inviteText(model));

        page.newCodeButton()->click();
        // The click returns with the question still open, which lets the test inspect the box and
        // press its buttons. confirmation() is null again once the box has gone.
        QMessageBox *box = page.confirmation();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Make a new pairing code?"));
        QCOMPARE(box->informativeText(),
                 QStringLiteral("Devices paired with the current code stop working until they scan the new one."));
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QVERIFY(box->isVisible());
        // The button is off while the question is open, so a second question cannot be opened on
        // top of it.
        QVERIFY(!page.newCodeButton()->isEnabled());
        // Found by object name and not by its text, which changes with the language.
        auto *make = box->findChild<QPushButton *>(QStringLiteral("makeNewCode"));
        QVERIFY(make);
        QCOMPARE(make->text(), QStringLiteral("Make a new code"));
        QCOMPARE(box->buttonRole(make), QMessageBox::DestructiveRole);
        QCOMPARE(box->buttonRole(box->button(QMessageBox::Cancel)), QMessageBox::RejectRole);

        // Refusal is switched on only now, after the model has started and the question is open,
        // so the new code is the write that fails.
        rig.f.secrets.failWrites = keyringRefuses;
        (choice == QLatin1String("make") ? make : box->button(QMessageBox::Cancel))->click();
        // The box may need a turn of the event loop to go, so this waits instead of checking once.
        QTRY_VERIFY(!page.confirmation());
        QVERIFY(page.newCodeButton()->isEnabled());

        QCOMPARE(model.pairingCode() != firstCode, changes);
        // Holds in all three rows. When the keyring refuses, the model has to keep the old code as
        // well, or the paired devices would stop working and the new code would be lost at the
        // next start.
        QCOMPARE(rig.f.secrets.items.value(account), model.pairingCode());
        QVERIFY(PairingInvite::isValid(model.pairingCode()));
        QCOMPARE(rig.f.link.code, model.pairingCode());
        // A changed code restarts the link exactly once, with one stop and one start. An unchanged
        // one must not touch it, so a linked device is not cut off for nothing.
        QCOMPARE(int(rig.f.link.starts.size()), starts + (changes ? 1 : 0));
        QCOMPARE(rig.f.link.stops, stops + (changes ? 1 : 0));
        // The check mark speaks for the code on the clipboard. It goes when the code changes and
        // stays when the old code is still good.
        QCOMPARE(page.copied(), !changes);
        QCOMPARE(page.codeButton()->accessibleName(), PairingInvite::displayCode(model.pairingCode()));
        QCOMPARE(page.qrText() != invite, changes);
        QCOMPARE(page.qrText(), inviteText(model));
        // The fake link keeps its device even when restarted; that a real device is dropped is
        // checked in tst_companionlinking.
        QCOMPARE(rig.f.link.peerList.size(), 1);
        QCOMPARE(shows(page.newCodeProblemLabel(), &page), keyringRefuses);
        if (keyringRefuses) {
            QCOMPARE(page.newCodeProblemLabel()->text(),
                     QStringLiteral("Brindlark could not save a new pairing code: the keyring is locked or unavailable. "
                                    "Unlock it and try again."));
            QCOMPARE(page.newCodeProblemLabel()->tone(), SettingsLook::Tone::Orange);
            // Once the keyring takes it, the sentence goes.
            rig.f.secrets.failWrites = false;
            // The second attempt goes through the question again. Its success has to clear both
            // the sentence and the check mark left from the copy at the top.
            page.newCodeButton()->click();
            page.confirmation()->findChild<QPushButton *>(QStringLiteral("makeNewCode"))->click();
            QTRY_VERIFY(!page.confirmation());
            QVERIFY(model.pairingCode() != firstCode);
            QCOMPARE(rig.f.secrets.items.value(account), model.pairingCode());
            QVERIFY(!shows(page.newCodeProblemLabel(), &page));
            QVERIFY(!page.copied());
        }
    }

    // The question is the confirmation's window title too: the box is wide enough for
    // it beside the window manager's icon and buttons (about 100 pixels under openbox),
    // also in a language that says it at length.
    void newCodeQuestionFitsTheTitleBar_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << QStringLiteral("Make a new pairing code?");
        QTest::newRow("a long translation")
            << QStringLiteral("Einen neuen Kopplungscode für alle Geräte erstellen?");
    }

    // Opens the question under a translator that replaces its title, then holds the width of the
    // box between a lower and an upper limit.
    void newCodeQuestionFitsTheTitleBar()
    {
        QFETCH(QString, title);
        class Translation final : public QTranslator
        {
        public:
            explicit Translation(QString title)
                : m_title(std::move(title))
            {
            }
            // No translation file is loaded, and a plain QTranslator would then report itself
            // empty; this one has to count as having content.
            bool isEmpty() const override { return false; }
            QString translate(const char *, const char *source, const char *, int) const override
            {
                // Only the question is replaced. For every other text the null string makes Qt go
                // on to the source text, so the buttons stay in English.
                return QByteArray(source) == "Make a new pairing code?" ? m_title : QString();
            }

        private:
            QString m_title;
        } translation(title);
        // Installed before the page and the box are made, because their texts are looked up as
        // they are built. It can go once the box is open, since the box keeps the title it was
        // given.
        QCoreApplication::installTranslator(&translation);
        CompanionRig rig;
        rig.start();
        rig.page->newCodeButton()->click();
        QCoreApplication::removeTranslator(&translation);
        QMessageBox *box = rig.page->confirmation();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->windowTitle(), title);
        // Measured in bold, the wider case, as a window manager may draw its titles that way.
        QFont bold = box->font();
        bold.setBold(true);
        // With a title 180 pixels wide in bold, 280 are needed, and the box may be from 280 to 380
        // wide.
        const int needed = QFontMetrics(bold).horizontalAdvance(title) + 100;
        QVERIFY2(box->width() >= needed, qPrintable(QStringLiteral("%1 wide, %2 needed").arg(box->width()).arg(needed)));
        // Still no wider than the text and buttons need then.
        QVERIFY(box->width() <= needed + 100);
    }

    // The page goes while its confirmation is open: nothing runs on the deleted page.
    void pageGoesWhileAsking()
    {
        CompanionRig rig;
        AppModel &model = rig.start();
        rig.page->newCodeButton()->click();
        // A QPointer turns null when its object is deleted, so it can be checked after the page
        // has gone; a plain pointer would dangle.
        QPointer<QMessageBox> box = rig.page->confirmation();
        QVERIFY(box);
        rig.page.reset();
        // The box has to go along with the page. If it stayed, its button could still be pressed
        // with no page behind it.
        QVERIFY(!box);
        QCOMPARE(model.pairingCode(), firstCode);
    }

    // Takes the store code through its whole life: offered, shown, hidden again, withdrawn while
    // on show, and back.
    void storeCode()
    {
        CompanionRig rig;
        // Set before start(), so the page offers the store code from the beginning without any
        // announcement.
        rig.f.remoteConfig.storeURL = QUrl(storeAddress);
        AppModel &model = rig.start();
        CompanionTab &page = *rig.page;
        const QString invite = inviteText(model);
        QCOMPARE(page.qrText(), invite);
        QVERIFY(shows(page.storeToggle(), &page));
        QCOMPARE(page.storeToggle()->text(), QStringLiteral("Show the App Store code"));
        // The hint belongs to the store code and must not stand beside the pairing code, which is
        // scanned for another purpose.
        const QString hint = QStringLiteral("Scan it with the iPhone's camera to open the App Store.");
        QVERIFY(!shownTexts(&page).contains(hint));

        page.storeToggle()->click();
        QCOMPARE(page.qrText(), storeAddress);
        QCOMPARE(page.storeToggle()->text(), QStringLiteral("Show the pairing code"));
        QVERIFY(shownTexts(&page).contains(hint));
        page.storeLink()->click();
        // The rig notes the addresses the page asks to open, so the link can be clicked in a test.
        QCOMPARE(rig.opened, QList<QUrl>{QUrl(storeAddress)});
        page.storeToggle()->click();
        QCOMPARE(page.qrText(), invite);
        QVERIFY(!shownTexts(&page).contains(hint));

        // The address goes while its code is shown: the invite comes back, the
        // controls go; when it returns, so does the store code.
        page.storeToggle()->click();
        rig.f.remoteConfig.storeURL.reset();
        // Changing the address alone tells nobody; arrive() announces it, as a newly arrived
        // configuration would.
        rig.f.remoteConfig.arrive();
        QCOMPARE(page.qrText(), invite);
        QVERIFY(!shows(page.storeToggle(), &page));
        QVERIFY(!shows(page.storeLink(), &page));
        QVERIFY(!shownTexts(&page).contains(hint));
        rig.f.remoteConfig.storeURL = QUrl(storeAddress);
        rig.f.remoteConfig.arrive();
        // Nobody pressed the toggle again: the page keeps the choice of the store code while there
        // is no address and returns to it when one arrives.
        QCOMPARE(page.qrText(), storeAddress);
    }

    // A text too long for any QR code: no code, the steps alone.
    void unencodableTextLeavesTheSteps()
    {
        CompanionRig rig;
        // The largest QR code holds 2953 bytes, and lower-case letters need a byte each, so 5000
        // of them are too many even at the lowest error correction.
        rig.f.remoteConfig.storeURL = QUrl(storeAddress + QStringLiteral("/") + QString(5000, QLatin1Char('a')));
        rig.start();
        CompanionTab &page = *rig.page;
        // The pairing code is shown first, so the long address does no harm until its code is
        // asked for.
        QVERIFY(shows(page.qrView(), &page));
        page.storeToggle()->click();
        // The text is empty, not the long address: it tells what the code on show holds, and there
        // is none.
        QVERIFY(page.qrText().isEmpty());
        QVERIFY(!shows(page.qrView(), &page));
        QVERIFY(shownTexts(&page).contains(QStringLiteral("Open it and scan this code, or type the code in.")));
        // The failure is not lasting; going back to the invite, which does fit, brings the view
        // back.
        page.storeToggle()->click();
        QVERIFY(shows(page.qrView(), &page));
    }

    // The last sentence of the hint names the chosen scroll keys as on a desktop keyboard, with
    // Super for Command. When they are off it points to the tab where they can be chosen.
    void steerHint_data()
    {
        using ScrollKeys = AppSettings::ScrollKeys;
        QTest::addColumn<ScrollKeys>("keys");
        QTest::addColumn<QString>("ending");
        QTest::newRow("controlOption") << ScrollKeys(ScrollKeys::ControlOption)
                                       << "From the computer, Ctrl+Alt with the arrow keys scrolls the device.";
        QTest::newRow("controlCommand") << ScrollKeys(ScrollKeys::ControlCommand)
                                        << "From the computer, Ctrl+Super with the arrow keys scrolls the device.";
        QTest::newRow("controlOptionShift") << ScrollKeys(ScrollKeys::ControlOptionShift)
                                            << "From the computer, Ctrl+Alt+Shift with the arrow keys scrolls the "
                                               "device.";
        QTest::newRow("off") << ScrollKeys(ScrollKeys::Off)
                             << "From the computer, arrow keys can scroll the device (Display tab).";
    }

    void steerHint()
    {
        QFETCH(AppSettings::ScrollKeys, keys);
        QFETCH(QString, ending);
        CompanionRig rig;
        AppModel &model = rig.start();
        // Set on the model behind the page's back, so the page needs the refresh() that follows to
        // take it up.
        model.setScrollKeys(keys);
        rig.page->refresh();
        const std::optional<QString> hint = rowNamed(rig.page.get(), QStringLiteral("Ask and steer from the device"))->hint();
        QVERIFY(hint);
        // The end of the sentence before is part of the comparison, so the ending has to follow it
        // directly, with nothing in between.
        QVERIFY2(hint->endsWith(QStringLiteral("without touching the computer. ") + ending), qPrintable(*hint));
    }

    // The switch is the reverse of the model's value: on means showOnMac is false. A slip in that
    // reversal would show in the first checks as well as after each click.
    void companionOnlySwitch()
    {
        CompanionRig rig;
        AppModel &model = rig.start();
        CompanionTab &page = *rig.page;
        QCOMPARE(shownRows(&page), (QStringList{QStringLiteral("A second screen for answers"),
                                                QStringLiteral("Companion only: no balloon on this computer"),
                                                QStringLiteral("Ask and steer from the device")}));
        Switch *only = page.companionOnlySwitch();
        QCOMPARE(only->accessibleName(), QStringLiteral("Companion only: no balloon on this computer"));
        QVERIFY(model.showOnMac());
        QVERIFY(!only->isChecked());
        // Starting up may already have closed balloons, so the test asks for more calls than
        // before and not for a certain number.
        const qsizetype closes = rig.f.balloons.calls.count(QStringLiteral("closeAll"));
        only->click();
        QVERIFY(!model.showOnMac());
        // Turning the balloon off also has to close those still open, or they would stay on a
        // computer that is to show none.
        QVERIFY(rig.f.balloons.calls.count(QStringLiteral("closeAll")) > closes);
        // Checked right after the click: the choice is in the stored settings without a save or a
        // closed window.
        QCOMPARE(model.defaults().value(QStringLiteral("showOnMac")).toBool(), false);
        only->click();
        QVERIFY(model.showOnMac());
        // Changed elsewhere (a mode, the menu): the switch follows.
        model.setShowOnMac(false);
        page.refresh();
        QVERIFY(only->isChecked());
    }

    // The keyring could not be read at start: its sentence stands where the code and
    // the QR would, and no new code can be made.
    void lockedKeyring()
    {
        SettingsRig rig;
        // Set before build(), so that the model finds the keyring locked from its first read.
        // CompanionRig is not used here, as its start() puts a code in the keyring.
        rig.f.secrets.available = false;
        AppModel &model = rig.f.build();
        model.start();
        // Checked first, because the sentence is dereferenced below and must exist by then.
        QVERIFY(model.pairingProblem());
        CompanionTab page(model, rig.environment());
        QVERIFY(!shows(page.qrView(), &page));
        // Without a code there is no invite, so the text has to be empty as well as the view
        // hidden; a leftover text would stand for a code nobody can use.
        QVERIFY(page.qrText().isEmpty());
        QVERIFY(!shows(page.codeButton(), &page));
        QVERIFY(shows(page.pairingProblemLabel(), &page));
        QCOMPARE(page.pairingProblemLabel()->text(), *model.pairingProblem());
        // A new code could not be saved either, so the button is off from the start instead of
        // failing after the question.
        QVERIFY(!page.newCodeButton()->isEnabled());
        // The status row does not depend on the code and keeps its usual text.
        QCOMPARE(page.statusLabel()->text(), QStringLiteral("No device linked"));
    }
};

QTEST_MAIN(TestCompanionTab)
#include "tst_companiontab.moc"
