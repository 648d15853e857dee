// Every text a person or the model reads speaks of the user's computer, never of a
// Mac: the model would otherwise answer with Mac menus and keys, and the user would
// be sent looking for a machine they do not have. Keys are named as the desktop names
// them (Ctrl+Alt+B), never with the Mac's symbols. One row per sentence, each made by
// the code that shows or sends it.
#include "RoadFixture.h"

#include "app/AnimationStep.h"
#include "app/AnswerPrompt.h"
#include "balloon/BalloonState.h"
#include "balloon/ui/BalloonHeader.h"
#include "engines/EngineError.h"
#include "menubar/Preset.h"
#include "platform/Log.h"
#include "settings/CaptureTab.h"
#include "settings/GeneralTab.h"
#include "settings/MemoryTab.h"
#include "settings/SettingsEnvironment.h"
#include "settings/SettingsGroup.h"
#include "settings/ToneLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

// An unknown id gives an empty text, which cannot hold the expected sentence, so a renamed mode
// fails its row instead of passing unnoticed.
QString builtInBlurb(const QString &id)
{
    for (const Preset &preset : Preset::builtIn())
        if (preset.id == id)
            return preset.displayBlurb();
    return {};
}

} // namespace

class TestComputerWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The objects made here live only while the rows are built; each row keeps its own copy of the
    // text, so models and widgets may be gone when sentences() runs.
    void sentences_data()
    {
        QTest::addColumn<QString>("text");     // as the program makes it
        QTest::addColumn<QString>("sentence"); // the sentence it holds

        QTest::newRow("answer prompt: the opening")
            << AnswerPrompt::system({})
            << "You are Brindlark. The user highlights text on their computer and your reply appears a moment later "
               "in a small card that opens right beside the text they highlighted.";
        QTest::newRow("animation prompt: what the app does")
            << AnimationStep::systemPrompt()
            << "an app that explains whatever the user highlights on their computer and shows the result in a small "
               "card beside it.";
        QTest::newRow("animation prompt: the theme")
            << AnimationStep::systemPrompt()
            << "Use these CSS variables, which follow the computer's light or dark theme:";
        QTest::newRow("a rejected API key")
            << EngineError::anthropicMessage(QStringLiteral("authentication_error"), 401, std::nullopt)
            << "The API key was rejected. Check it in Brindlark settings on your computer.";
        QTest::newRow("the Silent mode")
            << builtInBlurb(QStringLiteral("silent"))
            << "Nothing shows on this computer. Answers go to your iPhone or iPad, in one running chat.";
        QTest::newRow("the Presenting mode")
            << builtInBlurb(QStringLiteral("presenting"))
            << "For sharing your screen. Nothing shows on this computer and nothing is read until you press the send "
               "key.";
        // This row and the next go by position in the built-in list: the first mode shows the
        // balloon and the second hides the tray icon. Reordering the list means changing both
        // rows.
        QTest::newRow("a mode's summary") << Preset::builtIn().constFirst().values.summary()
                                          << "Balloon on this computer · ";
        QTest::newRow("a mode's summary without the icon") << Preset::builtIn().at(1).values.summary()
                                                           << " · tray icon hidden";
        QTest::newRow("one running chat: starting another")
            << CaptureTab::chatHint(false)
            << "Ctrl+Alt+N starts a new one; so does New chat in the menu or on the iPhone or iPad.";

        // A stored key and the matching source leave the withdrawn accessibility permission as the
        // problem to report. With no problem at all, value_or gives an empty text and the row
        // fails.
        AppFixture withKey;
        withKey.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk"));
        AppModel &model = withKey.build();
        model.setEngineKind(AppModel::EngineKind::ApiKey);
        model.setAccessibilityGranted(false);
        QTest::newRow("no accessibility access")
            << model.currentProblem().value_or(QString())
            << "Brindlark on your computer needs Accessibility access before it can read selections.";

        {
            // The block destroys the tab before the model it refers to; the settings tab in the
            // next block is handled the same way.
            MemoryTab memory(model);
            QTest::newRow("where notes are typed")
                << memory.notesGroup()->footnoteLabel()->text()
                << "Type with Ctrl+Alt+T, in the menu, or in the ask box on your iPhone or iPad.";
        }
        {
            SettingsEnvironment environment;
            // A fixed command stands in for the lookup, so the row does not depend on the desktop
            // installed where the test runs.
            environment.languageSettingsCommand = [] {
                return std::optional<QStringList>(QStringList{QStringLiteral("gnome-control-center"),
                                                              QStringLiteral("region")});
            };
            GeneralTab general(model, environment);
            // The button is found by its accessible name. If no button has it, the tip stays empty
            // and the row fails.
            QString tip;
            for (const QPushButton *button : general.findChildren<QPushButton *>())
                if (button->accessibleName() == u"Language")
                    tip = button->toolTip();
            QTest::newRow("the language button") << tip << "Open the desktop's language and region settings";
        }

        {
            // Braces are needed here: with parentheses the line would declare a function that
            // returns a BalloonState.
            BalloonState state{QUuid()};
            BalloonHeader header(state);
            QTest::newRow("the balloon bar's key") << header.barKey()->text() << "Ctrl+Alt+B";
        }

        // Copies are sent, but the frontmost application is cleared, so the card has no
        // application name to take and falls back to a general word.
        RoadFixture copied(QStringLiteral("sendCopies=true"));
        copied.f.frontmost.info.reset();
        copied.model->handleClipboardCopy(QStringLiteral("copied words"));
        // If the copy made no card, the empty text fails the row; constFirst() must not be called
        // on an empty list.
        QTest::newRow("a copy from no known application: its source")
            << (copied.model->store().cards().isEmpty() ? QString()
                                                        : copied.model->store().cards().constFirst().source.appName)
            << "Computer";
    }
    void sentences()
    {
        QFETCH(QString, text);
        QFETCH(QString, sentence);
        // The sentence is a part of the text, not all of it, since prompts are long. The two
        // checks after it still cover the whole text, so a stray word elsewhere in a prompt also
        // fails.
        QVERIFY2(text.contains(sentence), qPrintable(text));
        // The word boundaries and the exact case restrict this to the word on its own: "machine"
        // and "Macro" pass, "your Mac" does not.
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\bMac\\b"))), qPrintable(text));
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[⌃⌥⌘⇧]"))), qPrintable(text));
    }

    void controllerLogCategory()
    {
        QString category;
        // The sink holds a reference to the local variable. It is removed before the comparison
        // because QCOMPARE returns at once on failure and would leave the logger with a dangling
        // reference.
        Logger::setSink([&](Logger::Level, const QString &cat, const QString &) { category = cat; });
        appLogger().info(QStringLiteral("a line"));
        Logger::setSink({});
        QCOMPARE(category, QStringLiteral("app"));
    }
};

// The rows build real widgets, so this needs the full application object and not the guiless main
// used for tests without windows.
QTEST_MAIN(TestComputerWords)
#include "tst_computerwords.moc"
