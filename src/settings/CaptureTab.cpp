#include "settings/CaptureTab.h"

#include "app/AppModel.h"
#include "core/KeyNames.h"
#include "settings/PickerOption.h"
#include "settings/Row.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsLook.h"
#include "settings/Switch.h"

#include <QComboBox>
#include <QVBoxLayout>

using SettingsLook::localized;

namespace {

// The answers a shared chat holds before the next selection starts a new one.
constexpr int answersPerChat = 15;

} // namespace

QString CaptureTab::copyHint()
{
    // The copy key is Ctrl+C here, not the Super key that ⌘ stands for elsewhere.
    QString text = localized("Anything you copy with ⌘C is answered too.");
    text.replace(QStringLiteral("⌘C"), QStringLiteral("⌃C"));
    return KeyNames::desktopText(text);
}

QString CaptureTab::chatHint(bool chatPerSelection)
{
    if (chatPerSelection)
        return localized("Each selection gets a chat of its own. Turn this off to keep selections in one chat, so "
                         "each answer can build on the last.");
    return KeyNames::desktopText(localized("Selections continue one chat. ⌃⌥N starts a new one; so does New chat in "
                                           "the menu or on the iPhone or iPad. A chat also closes by itself after %1 "
                                           "answers.")
                                     .arg(answersPerChat));
}

CaptureTab::CaptureTab(AppModel &model, QWidget *parent)
    : SettingsPage(parent)
    , m_model(model)
{
    auto *layout = makeColumn();

    auto *sending = new SettingsGroup(localized("Sending"));
    m_sendRow = sending->add(new Row(localized("Send a selection"), QStringLiteral("paperplane")));
    m_trigger = makePicker(m_sendRow->label());
    for (SendTrigger trigger : SendTrigger::allCases())
        pickerOption(m_trigger, trigger.title(), trigger.rawValue());
    m_sendRow->setControl(m_trigger);
    connect(m_trigger, &QComboBox::activated, this, [this](int index) {
        if (const auto trigger = SendTrigger::fromRawValue(m_trigger->itemData(index).toString()))
            m_model.setSendTrigger(*trigger);
    });

    auto *keyRow = sending->add(new Row(localized("Send key"), QStringLiteral("keyboard")));
    keyRow->setHint(localized("Sends whatever is selected, in any mode. A double-tap is two quick taps of that key on "
                              "its own."));
    m_sendKey = makePicker(keyRow->label());
    for (AppSettings::SendKey key : AppSettings::SendKey::allCases())
        pickerOption(m_sendKey, KeyNames::desktopText(key.title()), key.rawValue());
    keyRow->setControl(m_sendKey);
    connect(m_sendKey, &QComboBox::activated, this, [this](int index) {
        if (const auto key = AppSettings::SendKey::fromRawValue(m_sendKey->itemData(index).toString()))
            m_model.setSendKey(*key);
    });

    m_copyRow = sending->add(new Row(localized("Also answer what I copy"), QStringLiteral("doc.on.doc")));
    m_copyRow->setHint(copyHint());
    m_copies = new Switch;
    m_copyRow->setControl(m_copies);
    connect(m_copies, &QAbstractButton::toggled, this, [this](bool on) { m_model.setSendCopies(on); });
    layout->addWidget(sending);

    auto *chats = new SettingsGroup(localized("Chats"));
    m_chatRow = chats->add(new Row(localized("Start a new chat for every selection"),
                                   QStringLiteral("bubble.left.and.bubble.right")));
    m_chat = new Switch;
    m_chatRow->setControl(m_chat);
    connect(m_chat, &QAbstractButton::toggled, this, [this](bool on) { m_model.setChatPerSelection(on); });
    layout->addWidget(chats);

    m_stray = new SettingsGroup(localized("Leaving out stray selections"),
                                localized("The send key ignores these, because pressing it is asking."));
    auto *minimumRow = m_stray->add(new Row(localized("Smallest selection"), QStringLiteral("text.cursor")));
    m_minimum = makePicker(minimumRow->label());
    for (AppSettings::MinimumSelection minimum : AppSettings::MinimumSelection::allCases())
        pickerOption(m_minimum, minimum.title(), minimum.rawValue());
    minimumRow->setControl(m_minimum);
    connect(m_minimum, &QComboBox::activated, this, [this](int index) {
        if (const auto minimum = AppSettings::MinimumSelection::fromRawValue(m_minimum->itemData(index).toString()))
            m_model.setMinimumSelection(*minimum);
    });

    m_waitRow = m_stray->add(new Row(localized("Wait before sending"), QStringLiteral("timer")));
    m_waitRow->setHint(localized("Typing or clicking during the wait calls the send off."));
    m_wait = makePicker(m_waitRow->label());
    pickerOption(m_wait, localized("No wait"), 0.0);
    pickerOption(m_wait, localized("Half a second"), 0.5);
    pickerOption(m_wait, localized("1 second"), 1.0);
    pickerOption(m_wait, localized("2 seconds"), 2.0);
    m_waitRow->setControl(m_wait);
    connect(m_wait, &QComboBox::activated, this,
            [this](int index) { m_model.setSettleDelay(m_wait->itemData(index).toDouble()); });

    auto *editableRow = m_stray->add(new Row(localized("Skip text boxes and editors"), QStringLiteral("square.and.pencil")));
    editableRow->setHint(localized("Ignores selections made where you type."));
    m_skipEditable = new Switch;
    editableRow->setControl(m_skipEditable);
    connect(m_skipEditable, &QAbstractButton::toggled, this, [this](bool on) { m_model.setSkipEditable(on); });
    layout->addWidget(m_stray);
    refresh();
}

void CaptureTab::addSection(SettingsPage *section)
{
    static_cast<QVBoxLayout *>(layout())->addWidget(section);
    m_sections.append(section);
}

void CaptureTab::refresh()
{
    const SendTrigger effective = m_model.effectiveSendTrigger();
    selectPickerValue(m_trigger, m_model.sendTrigger().rawValue());
    m_sendRow->setHint(effective.detail());
    selectPickerValue(m_sendKey, m_model.sendKey().rawValue());
    m_copyRow->setVisible(m_model.clipboardWatchAllowed());
    m_copies->setCheckedQuietly(m_model.sendCopies());

    m_chat->setCheckedQuietly(m_model.chatPerSelection());
    m_chatRow->setHint(chatHint(m_model.chatPerSelection()));

    m_stray->setVisible(effective != SendTrigger::Key);
    selectPickerValue(m_minimum, m_model.minimumSelection().rawValue());
    m_waitRow->setVisible(m_model.sendTrigger() == SendTrigger::Immediately);
    selectPickerValue(m_wait, m_model.settleDelay());
    m_skipEditable->setCheckedQuietly(m_model.skipEditable());

    for (SettingsPage *section : std::as_const(m_sections))
        section->refresh();
}
