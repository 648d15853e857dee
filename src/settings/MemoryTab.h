#pragma once

#include "core/SettingsEnums.h"
#include "settings/SettingsPage.h"

#include <QEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>

#include <memory>

class AppModel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class Row;
class SettingsGroup;
class Switch;
class Timer;

// The Memory page: whether new answers draw on earlier ones, the standing notes the
// user has told Brindlark (forget one, forget all, tell another), and the history:
// its counts, opening it, filing older answers under topics and clearing it.
//
// The history changes with every streamed piece of an answer, so the counts are
// taken at most once per turn of the event loop and at most once per interval on
// the controller's clock (a change after a quiet spell shows in the next turn), and
// not at all while the page is hidden (it catches up when it shows).
class MemoryTab : public SettingsPage
{
    Q_OBJECT

public:
    static constexpr qint64 countsIntervalMs = 100;

    explicit MemoryTab(AppModel &model, QWidget *parent = nullptr);
    ~MemoryTab() override;

    void refresh() override;

    // Who receives what the page talks about: "OpenAI" for the OpenAI sources, else "Claude".
    static QString providerName(AppSettings::EngineKind kind);
    // "Answers: 1,000 · Topics: 16", the numbers grouped as `locale` does.
    static QString historyHint(qsizetype answers, qsizetype topics, const QLocale &locale);

    // How many times the counts were taken (tests and the benchmark).
    int countsTaken() const { return m_countsTaken; }
    // The confirmation while it is open.
    QMessageBox *clearConfirmation() const { return m_confirmation; }
    SettingsGroup *notesGroup() const { return m_notes; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuildNotes();
    void scheduleCounts();
    void takeCounts();
    void showFiling();
    void askToClear();
    void forget(qsizetype index, const QString &note);
    QPushButton *tellButton();
    static QEvent::Type countsEvent();

    AppModel &m_model;
    QVBoxLayout *m_column;
    SettingsGroup *m_memory;
    Row *m_memoryRow;
    Switch *m_useMemory;
    SettingsGroup *m_notes = nullptr;
    // "File them" had the keyboard when filing hid it: it gets it back when filing ends.
    bool m_fileOwed = false;
    Row *m_historyRow;
    QPushButton *m_openHistory;
    Row *m_fileRow;
    QPushButton *m_fileThem;
    QProgressBar *m_filing;
    QPointer<QMessageBox> m_confirmation;

    // The last counts taken.
    qsizetype m_answers = 0;
    qsizetype m_topics = 0;
    qsizetype m_toFile = 0;
    bool m_countsShown = false;
    bool m_countsDue = false;
    bool m_countsQueued = false;
    // When the counts were last taken, on the controller's monotonic clock.
    qint64 m_countedAtMs = 0;
    std::unique_ptr<Timer> m_countsLater;
    int m_countsTaken = 0;
};
