#include "settings/MemoryTab.h"

#include "app/AppModel.h"
#include "app/services/TellPanelService.h"
#include "app/services/WindowService.h"
#include "core/AccentColors.h"
#include "core/KeyNames.h"
#include "platform/Clock.h"
#include "platform/Timer.h"
#include "platform/TimerSource.h"
#include "platform/Symbols.h"
#include "settings/FocusChain.h"
#include "settings/Row.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsLook.h"
#include "settings/Switch.h"
#include "settings/ToneLabel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using SettingsLook::localized;

namespace {

// Which button of the notes' group had the keyboard: a note's Forget by the note's
// index, else one of these.
constexpr const char *noteIndexProperty = "noteIndex";
constexpr int forgetAllIndex = -1;
constexpr int tellIndex = -2;
constexpr int noNote = -3;

// One standing note: the yellow pin, the text (wrapping, never cut) and "Forget".
QWidget *noteRow(const QString &note, QPushButton *forget)
{
    auto *row = new QWidget;
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *pin = new QLabel;
    const QSize size(12, 12);
    pin->setPixmap(Symbols::pixmap(QStringLiteral("pin.fill"), size, row->devicePixelRatioF(), markerYellow()));
    pin->setFixedSize(size + QSize(0, 3));
    pin->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
    pin->setAccessibleName(QString());
    layout->addWidget(pin, 0, Qt::AlignTop);
    auto *text = new ToneLabel(13);
    text->setText(note);
    text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    layout->addWidget(text, 1, Qt::AlignTop);
    layout->addWidget(forget, 0, Qt::AlignTop);
    return row;
}

} // namespace

QString MemoryTab::providerName(AppSettings::EngineKind kind)
{
    return kind.isOpenAIKind() ? QStringLiteral("OpenAI") : QStringLiteral("Claude");
}

QString MemoryTab::historyHint(qsizetype answers, qsizetype topics, const QLocale &locale)
{
    return localized("Answers: %1 · Topics: %2").arg(locale.toString(qint64(answers)), locale.toString(qint64(topics)));
}

MemoryTab::MemoryTab(AppModel &model, QWidget *parent)
    : SettingsPage(parent)
    , m_model(model)
{
    m_column = makeColumn();

    m_memory = new SettingsGroup(localized("Memory"), QString());
    m_memoryRow = m_memory->add(new Row(localized("Connect new answers to what I selected before"),
                                        QStringLiteral("link")));
    m_useMemory = new Switch;
    m_memoryRow->setControl(m_useMemory);
    connect(m_useMemory, &QAbstractButton::toggled, this, [this](bool on) { m_model.setUseMemory(on); });
    m_column->addWidget(m_memory);

    // The notes' group is made by rebuildNotes, in this place.
    auto *history = new SettingsGroup(localized("History"));
    m_historyRow = history->add(new Row(localized("History"), QStringLiteral("clock.arrow.circlepath")));
    m_openHistory = SettingsLook::button(localized("Open history"));
    m_historyRow->setControl(m_openHistory);
    connect(m_openHistory, &QPushButton::clicked, this,
            [this] { m_model.services().windows.showHistory(std::nullopt, std::nullopt); });

    m_fileRow = history->add(new Row(localized("File older answers"), QStringLiteral("tray.full")));
    auto *filing = new QWidget;
    auto *filingLayout = new QHBoxLayout(filing);
    filingLayout->setContentsMargins(0, 0, 0, 0);
    m_fileThem = SettingsLook::button(localized("File them"));
    m_filing = new QProgressBar;
    m_filing->setRange(0, 0);
    m_filing->setTextVisible(false);
    m_filing->setFixedSize(64, 8);
    m_filing->setAccessibleName(localized("Filing older answers"));
    filingLayout->addWidget(m_fileThem);
    filingLayout->addWidget(m_filing);
    m_fileRow->setControl(filing);
    m_fileThem->setAccessibleDescription(m_fileRow->label());
    connect(m_fileThem, &QPushButton::clicked, this, [this] { m_model.fileOlderAnswers(); });

    auto *clearRow = history->add(new Row(localized("Clear history"), QStringLiteral("trash")));
    clearRow->setHint(localized("Clears this computer and deletes matching answers on connected companions. Use Clear all in "
                                "History on each iPhone or iPad to remove any remaining answers, including those kept "
                                "offline."));
    auto *clear = SettingsLook::button(localized("Clear…"));
    clearRow->setControl(clear);
    connect(clear, &QPushButton::clicked, this, &MemoryTab::askToClear);
    m_column->addWidget(history);

    rebuildNotes();
    // Notes are few and change seldom; their rows are made again so that each
    // "Forget" always stands beside the note it removes.
    connect(&model, &AppModel::standingNotesChanged, this, &MemoryTab::rebuildNotes);
    m_countsLater = model.services().timers.makeTimer([this] {
        if (m_countsDue && isVisible())
            takeCounts();
    });
    connect(&model.store(), &CardStore::cardsChanged, this, &MemoryTab::scheduleCounts);
    connect(&model.memory(), &MemoryIndex::revisionChanged, this, &MemoryTab::scheduleCounts);
    takeCounts();
    refresh();
}

MemoryTab::~MemoryTab() = default;

void MemoryTab::refresh()
{
    const QString provider = providerName(m_model.engineKind());
    m_memory->footnoteLabel()->setTextIfChanged(
        localized("Turning this off stops related history and topics from being added to new requests. The current "
                  "chat and your standing instructions can still be sent to %1.")
            .arg(provider));
    m_memoryRow->setHint(localized("%1 may receive excerpts from up to three earlier selections, their source app "
                                   "names and answer summaries, and topic names from your history.")
                             .arg(provider));
    m_useMemory->setCheckedQuietly(m_model.useMemory());
    m_openHistory->setEnabled(m_model.showOnMac());
    showFiling();
}

QPushButton *MemoryTab::tellButton()
{
    auto *tell = SettingsLook::button(localized("Tell Brindlark…"));
    connect(tell, &QPushButton::clicked, this, [this] { m_model.services().tellPanel.show(); });
    return tell;
}

void MemoryTab::rebuildNotes()
{
    auto *group = new SettingsGroup(
        localized("What you have told Brindlark"),
        KeyNames::desktopText(localized(
            "Type to Brindlark to say what you are working on and how you want answers: \"I'm solving practice "
            "problems. Give me the solution in Python with comments.\" It keeps to that for everything you select "
            "until you tell it otherwise (\"use Java instead\", \"I'm done with that\"). Type with ⌃⌥T, in the menu, "
            "or in the ask box on your iPhone or iPad. Text you select can never add a note.")));
    const QStringList notes = m_model.standingNotes();
    if (notes.isEmpty()) {
        auto *nothing = group->add(new Row(localized("Nothing yet")));
        nothing->setControl(tellButton());
    } else {
        for (qsizetype i = 0; i < notes.size(); ++i) {
            auto *forgetButton = SettingsLook::button(localized("Forget"), 11);
            forgetButton->setProperty(noteIndexProperty, int(i));
            forgetButton->setAccessibleDescription(notes.at(i));
            connect(forgetButton, &QPushButton::clicked, this, [this, i, note = notes.at(i)] { forget(i, note); });
            group->add(noteRow(notes.at(i), forgetButton));
        }
        auto *buttons = new QWidget;
        auto *buttonsLayout = new QHBoxLayout(buttons);
        buttonsLayout->setContentsMargins(0, 0, 0, 0);
        buttonsLayout->addWidget(tellButton());
        buttonsLayout->addStretch(1);
        auto *forgetAll = SettingsLook::button(localized("Forget all"));
        forgetAll->setProperty(noteIndexProperty, forgetAllIndex);
        connect(forgetAll, &QPushButton::clicked, this, [this] { m_model.setStandingNotes({}); });
        buttonsLayout->addWidget(forgetAll);
        group->add(buttons);
    }

    // The keyboard on the old group stays on the notes: on the Forget of the note
    // that takes the forgotten one's place (the one before it after the last), on
    // "Forget all" or "Tell Brindlark…" where it was, on "Tell Brindlark…" when no
    // note is left. Let go of it first: the old group hides, and would hand it along
    // the chain.
    int heldAt = noNote;
    if (m_notes && FocusChain::holds(m_notes)) {
        const QVariant at = window()->focusWidget()->property(noteIndexProperty);
        heldAt = at.isValid() ? at.toInt() : tellIndex;
        FocusChain::release(m_notes);
    }

    // The old group may hold the button that changed the notes: it goes once its
    // click is over.
    qsizetype index = 1;
    if (m_notes) {
        index = m_column->indexOf(m_notes);
        m_notes->hide();
        m_column->removeWidget(m_notes);
        m_notes->deleteLater();
    }
    m_notes = group;
    m_column->insertWidget(int(index), group);
    // Made after the history group and at every change: Tab would reach it last.
    FocusChain::followLayouts(this);

    if (heldAt != noNote) {
        // Shown now, so the focus can go in (a shown page shows new widgets only from the event loop).
        if (isVisible())
            group->show();
        QWidget *tell = nullptr;
        QWidget *forgetAll = nullptr;
        QList<QWidget *> forgets;
        for (QPushButton *button : group->findChildren<QPushButton *>()) {
            const QVariant at = button->property(noteIndexProperty);
            if (!at.isValid())
                tell = button;
            else if (at.toInt() == forgetAllIndex)
                forgetAll = button;
            else
                forgets.append(button);
        }
        std::sort(forgets.begin(), forgets.end(), [](QWidget *a, QWidget *b) {
            return a->property(noteIndexProperty).toInt() < b->property(noteIndexProperty).toInt();
        });
        QWidget *next = tell;
        if (heldAt == forgetAllIndex && forgetAll)
            next = forgetAll;
        else if (heldAt >= 0 && !forgets.isEmpty())
            next = forgets.at(std::min<qsizetype>(heldAt, forgets.size() - 1));
        if (next)
            next->setFocus(Qt::OtherFocusReason);
    }
}

void MemoryTab::forget(qsizetype index, const QString &note)
{
    // The rows are rebuilt at every change of the notes, so the position still
    // names this note; the text check keeps it so should a change slip in between.
    const QStringList notes = m_model.standingNotes();
    if (notes.value(index) != note)
        index = notes.indexOf(note);
    m_model.removeStandingNote(index);
}

QEvent::Type MemoryTab::countsEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void MemoryTab::scheduleCounts()
{
    m_countsDue = true;
    if (!isVisible() || m_countsQueued || m_countsLater->isActive())
        return;
    const qint64 since = m_model.services().clock.monotonicMs() - m_countedAtMs;
    if (since < countsIntervalMs) {
        m_countsLater->start(countsIntervalMs - since, false);
        return;
    }
    m_countsQueued = true;
    // Behind everything else of this turn: one count covers every piece streamed in it.
    QCoreApplication::postEvent(this, new QEvent(countsEvent()), Qt::LowEventPriority);
}

bool MemoryTab::event(QEvent *event)
{
    if (event->type() == countsEvent()) {
        m_countsQueued = false;
        if (m_countsDue && isVisible())
            takeCounts();
        return true;
    }
    return SettingsPage::event(event);
}

void MemoryTab::showEvent(QShowEvent *event)
{
    SettingsPage::showEvent(event);
    if (m_countsDue)
        takeCounts();
}

void MemoryTab::takeCounts()
{
    m_countsDue = false;
    m_countsLater->stop();
    m_countedAtMs = m_model.services().clock.monotonicMs();
    ++m_countsTaken;
    const qsizetype answers = m_model.store().cards().size();
    const qsizetype topics = m_model.memory().topics().size();
    const qsizetype toFile = m_model.cardsToFileCount();
    // While an answer streams the counts stay the same: nothing to write then.
    if (m_countsShown && answers == m_answers && topics == m_topics && toFile == m_toFile)
        return;
    m_countsShown = true;
    m_answers = answers;
    m_topics = topics;
    m_toFile = toFile;
    m_historyRow->setHint(historyHint(m_answers, m_topics, locale()));
    showFiling();
}

void MemoryTab::showFiling()
{
    const bool filing = m_model.filingOlder();
    m_fileRow->setVisible(m_toFile > 0 || filing);
    if (const std::optional<QString> note = m_model.filingNote())
        m_fileRow->setHint(*note);
    else
        m_fileRow->setHint(localized("Answers with no topics yet: %1. File them sends %2 excerpts and answer summaries "
                                     "from up to 30 earlier answers per request.")
                               .arg(locale().toString(qint64(m_toFile)), providerName(m_model.engineKind())));
    // Hidden with the keyboard, the button would hand it along the chain to
    // "Clear…": the focus waits for filing to end and comes back to the row.
    if (filing && FocusChain::release(m_fileThem))
        m_fileOwed = true;
    m_fileThem->setVisible(!filing);
    m_filing->setVisible(filing);
    if (!filing && m_fileOwed) {
        m_fileOwed = false;
        // Only while the keyboard is nowhere else: the user may have gone on.
        if (!window()->focusWidget())
            (m_fileThem->isVisibleTo(this) ? m_fileThem : m_openHistory)->setFocus(Qt::OtherFocusReason);
    }
}

void MemoryTab::askToClear()
{
    if (m_confirmation) {
        m_confirmation->raise();
        return;
    }
    // Window-modal and left to the event loop: a nested loop here would let the
    // window delete this page while the question is open.
    auto *box = new QMessageBox(this);
    box->setIcon(QMessageBox::Warning);
    // The question is the dialog's title; the window title stays the program's name.
    box->setText(localized("Clear all history?"));
    QPushButton *clear = box->addButton(localized("Clear history"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QDialog::finished, this, [this, box, clear] {
        const bool confirmed = box->clickedButton() == clear;
        box->deleteLater();
        if (confirmed)
            m_model.clearHistory();
    });
    m_confirmation = box;
    box->open();
}
