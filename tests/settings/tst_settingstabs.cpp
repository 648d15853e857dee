// The Settings window's tabs, tab bar and page switch, and the controller's show.
#include "SettingsRig.h"

#include "settings/AnswersTab.h"
#include "settings/CaptureTab.h"
#include "settings/GeneralTab.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"
#include "settings/TabButton.h"

#include <QLineEdit>
#include <QPointer>
#include <QtTest>

class TestSettingsTabs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("known");
        for (const char *raw : {"modes", "answers", "display", "memory", "capture", "apps", "general", "companion"})
            QTest::newRow(raw) << QString::fromLatin1(raw) << true;
        QTest::newRow("title case") << QStringLiteral("General") << false;
        QTest::newRow("title") << QStringLiteral("Reading") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("space") << QStringLiteral("general ") << false;
    }

    void rawValues()
    {
        QFETCH(QString, raw);
        QFETCH(bool, known);
        const std::optional<SettingsTab> tab = SettingsTab::fromRawValue(raw);
        QCOMPARE(tab.has_value(), known);
        if (tab)
            QCOMPARE(tab->rawValue(), raw);
    }

    void barOrderTitlesAndSymbols()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        SettingsState state;
        SettingsView view(model, state, rig.environment());
        QStringList order, titles, symbols;
        for (TabButton *button : view.tabButtons()) {
            order << button->tab().rawValue();
            titles << button->accessibleName();
            symbols << SettingsState::symbol(button->tab());
        }
        QCOMPARE(order, (QStringList{"answers", "capture", "display", "memory", "modes", "companion", "general"}));
        QCOMPARE(titles, (QStringList{"Answers", "Reading", "Display", "Memory", "Modes", "Companion", "General"}));
        QCOMPARE(symbols, (QStringList{"sparkles", "highlighter", "text.bubble", "point.3.connected.trianglepath.dotted",
                                       "square.stack.3d.up", "ipad.and.iphone", "gearshape"}));
        QCOMPARE(SettingsState::title(SettingsTab::Apps), QStringLiteral("Apps"));
        QCOMPARE(SettingsState::symbol(SettingsTab::Apps), QStringLiteral("square.grid.2x2"));
    }

    void selectedButtonAndPage_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("page");
        QTest::newRow("answers") << "answers" << "answers" << "AnswersTab";
        QTest::newRow("capture") << "capture" << "capture" << "CaptureTab";
        QTest::newRow("apps shows Reading") << "apps" << "capture" << "CaptureTab";
        QTest::newRow("general") << "general" << "general" << "GeneralTab";
        QTest::newRow("display") << "display" << "display" << "DisplayTab";
        QTest::newRow("memory") << "memory" << "memory" << "MemoryTab";
        QTest::newRow("modes") << "modes" << "modes" << "ModesTab";
        QTest::newRow("companion") << "companion" << "companion" << "CompanionTab";
    }

    void selectedButtonAndPage()
    {
        QFETCH(QString, tab);
        QFETCH(QString, selected);
        QFETCH(QString, page);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        SettingsState state;
        SettingsView view(model, state, rig.environment());
        state.setTab(*SettingsTab::fromRawValue(tab));
        QStringList selectedButtons;
        for (TabButton *button : view.tabButtons())
            if (button->isSelected())
                selectedButtons << button->tab().rawValue();
        QCOMPARE(selectedButtons, QStringList{selected});
        QVERIFY(view.page());
        const QString className = QString::fromLatin1(view.page()->metaObject()->className());
        if (!page.isEmpty())
            QCOMPARE(className, page);
        else
            QVERIFY(className != QLatin1String("AnswersTab") && className != QLatin1String("CaptureTab")
                    && className != QLatin1String("GeneralTab"));
    }

    void buttonsSwitchPagesAndTheOldPageGoesLater()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        SettingsState state;
        SettingsView view(model, state, rig.environment());
        QCOMPARE(state.tab(), SettingsTab(SettingsTab::Answers));
        QPointer<SettingsPage> answers = view.page();
        view.tabButtons().at(6)->click();
        QCOMPARE(state.tab(), SettingsTab(SettingsTab::General));
        QVERIFY(qobject_cast<GeneralTab *>(view.page()));
        // Deleted from the event loop, not inside the click.
        QVERIFY(answers);
        QTRY_VERIFY(!answers);
        // capture and apps share one page: no new page.
        state.setTab(SettingsTab::Capture);
        const int made = view.pagesMade();
        state.setTab(SettingsTab::Apps);
        QCOMPARE(view.pagesMade(), made);
        // Coming back makes a new Answers page with an empty key field.
        state.setTab(SettingsTab::Answers);
        QVERIFY(qobject_cast<AnswersTab *>(view.page())->keyField()->text().isEmpty());
    }

    void hoverLightsOnlyAnUnselectedButton()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        SettingsState state;
        SettingsView view(model, state, rig.environment());
        TabButton *selected = view.tabButtons().at(0);
        TabButton *other = view.tabButtons().at(1);
        const QColor before = selected->backgroundColor();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(selected, &enter);
        QCoreApplication::sendEvent(other, &enter);
        QCOMPARE(selected->backgroundColor(), before);
        QVERIFY(other->backgroundColor().alpha() > 0);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(other, &leave);
        QCOMPARE(other->backgroundColor().alpha(), 0);
    }

    void showSetsTheTabAndMakesOneWindow_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none twice: answers") << "" << "" << "answers";
        QTest::newRow("general, then none") << "general" << "" << "general";
        QTest::newRow("apps") << "" << "apps" << "apps";
        QTest::newRow("another page while open") << "capture" << "general" << "general";
    }

    void showSetsTheTabAndMakesOneWindow()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, shown);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        SettingsWindowController controller(model, rig.environment());
        QVERIFY(!controller.window());
        controller.show(SettingsTab::fromRawValue(first));
        QWidget *window = controller.window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->size(), QSize(700, 640));
        QCOMPARE(window->windowTitle(), QStringLiteral("Brindlark Settings"));
        window->close();
        QVERIFY(!window->isVisible());
        controller.show(SettingsTab::fromRawValue(second));
        QCOMPARE(controller.window(), window);
        QVERIFY(window->isVisible());
        QCOMPARE(controller.state().tab().rawValue(), shown);
    }

    void rightToLeftLanguagesMirrorTheWindow()
    {
        SettingsRig rig;
        rig.f.uiLanguages = {QStringLiteral("ar-EG")};
        AppModel &model = rig.f.build();
        SettingsWindowController controller(model, rig.environment());
        controller.show(SettingsTab::General);
        QCOMPARE(controller.window()->layoutDirection(), Qt::RightToLeft);
        const QList<TabButton *> buttons = controller.view()->tabButtons();
        QTRY_VERIFY(buttons.first()->x() > buttons.last()->x());
    }
};

QTEST_MAIN(TestSettingsTabs)
#include "tst_settingstabs.moc"
