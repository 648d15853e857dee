/*
 * Builds the settings page that decides where answers appear and how they look and behave, and
 * keeps its controls in step with the model. The constructor creates the widgets once and ends in
 * refresh(), which reads the model and pushes its values into them. User actions go the other way:
 * the handlers write to the model, and those of the place cards and the two switches then call
 * refresh() themselves. The static functions turn plain values into texts, tones and segments
 * without touching a widget, so the wording can be worked out apart from the page.
 */
#include "settings/DisplayTab.h"

#include "app/AppModel.h"
#include "app/services/LinkService.h"
#include "core/KeyNames.h"
#include "platform/Symbols.h"
#include "settings/BalloonArt.h"
#include "settings/CompanionArt.h"
#include "settings/PickerOption.h"
#include "settings/PlaceCard.h"
#include "settings/Row.h"
#include "settings/SegmentedPicker.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsLook.h"
#include "settings/ShareArt.h"
#include "settings/ShareNote.h"
#include "settings/Switch.h"
#include "settings/ToneLabel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using SettingsLook::localized;

namespace {

// Side of the square status mark in logical pixels; paintEvent passes the screen's pixel ratio
// along with it.
constexpr int statusMarkSize = 14;

// Green is one fixed colour in light and dark, while the other two tones are worked out from the
// palette. Secondary leaves the switch and shares the final return, so a value is returned on
// every path.
QColor toneColor(const QPalette &palette, DisplayTab::StatusTone tone)
{
    switch (tone) {
    case DisplayTab::StatusTone::Green:
        return QColor(52, 199, 89);
    case DisplayTab::StatusTone::Orange:
        return SettingsLook::orange(palette);
    case DisplayTab::StatusTone::Secondary:
        break;
    }
    return SettingsLook::toneColor(palette, SettingsLook::Tone::Secondary);
}

// The status line's symbol, in the colour of the status (worked out at paint time,
// so it follows light and dark).
class StatusMark final : public QWidget
{
public:
    StatusMark()
    {
        setFixedSize(statusMarkSize, statusMarkSize);
        // The mark is only a picture: clicks on it go to the widget underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void set(const QString &symbol, DisplayTab::StatusTone tone)
    {
        // refresh() calls this on every pass, so an unchanged mark is not painted again. The
        // symbol starts out empty, so the first real one gets through even with the Secondary
        // tone.
        if (symbol == m_symbol && tone == m_tone)
            return;
        m_symbol = symbol;
        m_tone = tone;
        update();
    }
    QString symbol() const { return m_symbol; }
    // Nothing is cached: paintEvent and DisplayTab::statusColor() both come here, so the reported
    // colour is the painted one for the current palette.
    QColor color() const { return toneColor(palette(), m_tone); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, Symbols::pixmap(m_symbol, size(), devicePixelRatioF(), color()));
    }

private:
    QString m_symbol;
    DisplayTab::StatusTone m_tone = DisplayTab::StatusTone::Secondary;
};

} // namespace

// The one table behind both the picker's segments and textSizeSegment(), so a matched factor is a
// value some segment carries. The order here is the order in which the segments are added. The
// titles are localized again on each call.
QList<std::pair<QString, double>> DisplayTab::textSizes()
{
    return {{localized("Small"), 0.9}, {localized("Standard"), 1.0}, {localized("Large"), 1.15}, {localized("Larger"), 1.3}};
}

// Gives the table's own value rather than the scale passed in, so the picker can be handed exactly
// what its segment holds. A stored 1.1500000000000001 gives 1.15; a stored 1.2 matches nothing and
// gives nullopt. The closest factors are 0.1 apart, far more than the tolerance, so at most one
// can match.
std::optional<double> DisplayTab::textSizeSegment(double scale)
{
    for (const auto &[title, value] : textSizes()) {
        Q_UNUSED(title)
        // A factor read back from the settings file is the same decimal, give or take rounding.
        if (std::abs(value - scale) < 1e-9)
            return value;
    }
    return std::nullopt;
}

// A linked device is looked at first, and showOnMac then only changes the wording: for peers A and
// B it is "Also showing on A, B." or "Answers appear on A, B.". With no peers, showOnMac separates
// a plain suggestion from the orange warning, where no screen shows the answer at the moment. The
// last field offers the link button, and is false only when a device is linked.
DisplayTab::LinkStatus DisplayTab::linkStatus(const QStringList &peerNames, bool showOnMac)
{
    if (!peerNames.isEmpty()) {
        const QString names = peerNames.join(QStringLiteral(", "));
        return {QStringLiteral("checkmark.circle.fill"), StatusTone::Green,
                showOnMac ? localized("Also showing on %1.").arg(names) : localized("Answers appear on %1.").arg(names),
                false};
    }
    if (showOnMac)
        return {QStringLiteral("ipad.and.iphone"), StatusTone::Secondary,
                localized("Brindlark can also show answers on an iPhone or iPad beside your keyboard."), true};
    return {QStringLiteral("exclamationmark.triangle.fill"), StatusTone::Orange,
            localized("No device is linked right now. Answers are saved to History and appear on the companion when "
                      "it opens."),
            true};
}

QString DisplayTab::scrollKeysHint(AppSettings::ScrollKeys keys, const QStringList &refusedChords)
{
    const QString chord = AppSettings::ScrollKeys(keys).chord();
    // An empty chord means scrolling from the keyboard is off, so refused chords do not matter and
    // are not read.
    if (chord.isEmpty())
        return localized("No keys scroll the answer.");
    // One arg() call fills all four %1 places, as they carry the same number. desktopText gets the
    // finished sentence, with each chord already next to its arrow.
    QString hint = KeyNames::desktopText(localized("%1↓ and %1↑ scroll the answer on the iPhone or iPad and in the "
                                                   "balloon; hold to keep going. %1← and %1→ move to the answer "
                                                   "before or after on the device.")
                                             .arg(chord));
    QStringList held;
    for (const QString &refused : refusedChords) {
        // The list can name other shortcuts too. Only an entry ending in a pair of arrows counts
        // as a scroll chord: one ending in "↑↓" is reported here, one ending in a letter is not.
        if (refused.endsWith(QStringLiteral("↑↓")) || refused.endsWith(QStringLiteral("←→")))
            held << KeyNames::desktopText(refused);
    }
    // The sentence is added only when something is held, and the list is joined in the way of the
    // default locale: in English, two entries read "A and B".
    if (!held.isEmpty())
        hint += QLatin1Char(' ')
              + localized("Another program holds %1: choose other keys.").arg(QLocale().createSeparatedList(held));
    return hint;
}

QString DisplayTab::clickElsewhereHint(AppSettings::ClickElsewhere choice)
{
    return KeyNames::desktopText(choice.explanation());
}

// The widgets are made in page order, and refresh() must stay the last step: it uses nearly all of
// them without a null check. openCompanion may be empty; the link button checks it on each click.
DisplayTab::DisplayTab(AppModel &model, const SettingsEnvironment &environment, std::function<void()> openCompanion,
                       QWidget *parent)
    : SettingsPage(parent)
    , m_model(model)
    , m_environment(environment)
    , m_openCompanion(std::move(openCompanion))
{
    auto *layout = makeColumn();

    // Where answers appear.
    auto *place = new QWidget;
    auto *placeLayout = new QVBoxLayout(place);
    placeLayout->setContentsMargins(0, 0, 0, 0);
    placeLayout->setSpacing(8);
    auto *heading = new ToneLabel(13, SettingsLook::Tone::Primary, QFont::DemiBold);
    heading->setText(localized("Where answers appear"));
    placeLayout->addWidget(heading);
    // The cards are the options of one choice: a group of radio buttons, named by the heading.
    auto *choices = new QWidget;
    makeChoiceGroup(choices);
    choices->setAccessibleName(heading->text());
    auto *cards = new QHBoxLayout(choices);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    // The callback says where answers go: true shows them on this computer as well, false leaves
    // them to the companion.
    m_besideCard = new PlaceCard(localized("Beside the selection"),
                                 localized("A balloon opens next to what you selected. A linked iPhone or iPad shows "
                                           "the answer as well."),
                                 new BalloonArt, [this] { choosePlace(true); });
    m_companionCard = new PlaceCard(localized("On my iPhone or iPad"),
                                    localized("Companion mode. Nothing opens on this computer; answers appear on the "
                                              "linked device beside your keyboard."),
                                    new CompanionArt, [this] { choosePlace(false); });
    // Equal stretch and no alignment: the cards share the width and both take the
    // row's height, which the taller one sets.
    cards->addWidget(m_besideCard, 1);
    cards->addWidget(m_companionCard, 1);
    placeLayout->addWidget(choices);

    auto *status = new QHBoxLayout;
    status->setContentsMargins(2, 2, 2, 0);
    status->setSpacing(8);
    auto *mark = new StatusMark;
    // StatusMark is local to this file, so the member holds it as a more general widget. The
    // static_casts in statusSymbol(), statusColor() and refresh() rely on the object stored here
    // being a StatusMark.
    m_statusMark = mark;
    m_statusText = new ToneLabel(11.5, SettingsLook::Tone::Secondary);
    m_linkButton = new QPushButton(localized("Link a device"));
    m_linkButton->setFont(SettingsLook::font(11.5));
    m_linkButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_linkButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so without a callback the click does
        // nothing.
        if (m_openCompanion)
            m_openCompanion();
    });
    status->addWidget(mark, 0, Qt::AlignVCenter);
    status->addWidget(m_statusText, 1, Qt::AlignVCenter);
    status->addSpacing(8);
    status->addWidget(m_linkButton, 0, Qt::AlignVCenter);
    placeLayout->addLayout(status);
    layout->addWidget(place);

    // Sharing your screen. Where the desktop cannot keep windows out of captures,
    // the switch stays off and the picture shows the window in both screens.
    const bool supported = m_environment.captureHidingSupported;
    m_sharing = new SettingsGroup(
        localized("Sharing your screen"),
        supported ? localized("Ask the desktop to leave answer windows out of captures. Some screen-sharing and "
                              "recording apps may still show them.")
                  : localized("This desktop cannot keep windows out of screenshots or screen sharing: answer windows "
                              "stay visible to them."));
    auto *picture = new QWidget;
    auto *pictureLayout = new QHBoxLayout(picture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->setSpacing(18);
    // The same condition as leftOut in refresh(), so the picture starts in the state that
    // refresh() would give it.
    m_shareArt = new ShareArt(supported && model.hideFromCapture());
    pictureLayout->addWidget(m_shareArt, 0, Qt::AlignVCenter);
    auto *notes = new QVBoxLayout;
    notes->setSpacing(8);
    notes->addWidget(new ShareNote(QStringLiteral("eye"),
                                   localized("Your selection still shows. The highlight is part of the screen.")));
    notes->addWidget(new ShareNote(QStringLiteral("keyboard"),
                                   localized("Typing in a balloon takes the keyboard away from the page under it, "
                                             "and a web page can notice that.")));
    notes->addWidget(new ShareNote(QStringLiteral("macwindow.on.rectangle"),
                                   localized("Other apps can still tell that a Brindlark window is open.")));
    pictureLayout->addLayout(notes, 1);
    m_sharing->add(picture);
    auto *shareRow = m_sharing->add(new Row(localized("Leave answers out of screen sharing"), QStringLiteral("eye.slash")));
    m_shareSwitch = new Switch;
    m_shareSwitch->setEnabled(supported);
    shareRow->setControl(m_shareSwitch);
    connect(m_shareSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        // The stored choice is written only where the desktop can honour it, so a desktop without
        // support never overwrites it.
        if (m_environment.captureHidingSupported)
            m_model.setHideFromCapture(on);
        // Reads the setting back, so the switch and the picture show what the model holds rather
        // than what was clicked.
        refresh();
    });
    layout->addWidget(m_sharing);

    // The answer.
    m_answer = new SettingsGroup(localized("The answer"),
                                 localized("Esc or a new selection closes a balloon. Pin one to keep it above other "
                                           "windows; expand one to make it a window."));
    auto *modeRow = m_answer->add(new Row(localized("When I select something"), QStringLiteral("cursorarrow.rays")));
    m_mode = makePicker(modeRow->label());
    // The raw value travels as the item's data, and the handler below turns it back into a mode.
    // The title is for display only and can change without touching the stored setting.
    for (const BrindMode &mode : BrindMode::allCases())
        m_mode->addItem(Symbols::icon(mode.symbol()), mode.title(), mode.rawValue());
    modeRow->setControl(m_mode);
    // activated comes only from a choice by the user, not from an index set in code, so
    // selectPickerValue() in refresh() does not write back to the model. The same holds for the
    // other two combo boxes.
    connect(m_mode, &QComboBox::activated, this, [this](int index) {
        if (const auto mode = BrindMode::fromRawValue(m_mode->itemData(index).toString()))
            m_model.setMode(*mode);
    });

    m_motionRow = m_answer->add(new Row(localized("Animated explanations"), QStringLiteral("play.rectangle")));
    m_motion = new Switch;
    m_motionRow->setControl(m_motion);
    connect(m_motion, &QAbstractButton::toggled, this, [this](bool on) {
        // Sources that draw no animations show the switch off and leave the setting alone.
        if (!m_model.engineKind().isOpenAIKind())
            m_model.setMotion(on);
        // With a source that draws no animations, this puts the switch back to off.
        refresh();
    });

    auto *sizeRow = m_answer->add(new Row(localized("Text size"), QStringLiteral("textformat.size")));
    sizeRow->setHint(localized("In the balloon and in answer windows. Takes effect on the next answer."));
    m_textSize = new SegmentedPicker;
    m_textSize->setAccessibleName(sizeRow->label());
    // The factor itself is the option's value; the handler below passes it to the model as a
    // double.
    for (const auto &[title, value] : textSizes())
        m_textSize->addOption(title, value);
    sizeRow->setControl(m_textSize);
    connect(m_textSize, &SegmentedPicker::activated, this,
            [this](const QVariant &value) { m_model.setBalloonTextScale(value.toDouble()); });

    m_clickRow = m_answer->add(new Row(localized("When I click elsewhere"), QStringLiteral("cursorarrow.click")));
    m_click = makePicker(m_clickRow->label());
    for (AppSettings::ClickElsewhere choice : AppSettings::ClickElsewhere::allCases())
        pickerOption(m_click, choice.title(), choice.rawValue());
    m_clickRow->setControl(m_click);
    connect(m_click, &QComboBox::activated, this, [this](int index) {
        if (const auto choice = AppSettings::ClickElsewhere::fromRawValue(m_click->itemData(index).toString()))
            m_model.setClickElsewhere(*choice);
    });

    m_scrollRow = m_answer->add(new Row(localized("Scroll the answer from the keyboard"),
                                        QStringLiteral("arrow.up.arrow.down")));
    m_scroll = makePicker(m_scrollRow->label());
    // Only the title goes through desktopText. The raw value stays untouched, because
    // fromRawValue() must recognise it when the option is chosen.
    for (AppSettings::ScrollKeys keys : AppSettings::ScrollKeys::allCases())
        pickerOption(m_scroll, KeyNames::desktopText(keys.title()), keys.rawValue());
    m_scrollRow->setControl(m_scroll);
    connect(m_scroll, &QComboBox::activated, this, [this](int index) {
        if (const auto keys = AppSettings::ScrollKeys::fromRawValue(m_scroll->itemData(index).toString()))
            m_model.setScrollKeys(*keys);
    });
    layout->addWidget(m_answer);

    // A companion that links or leaves changes the status line at once.
    connect(&m_model.link(), &LinkService::peersChanged, this, &DisplayTab::refresh);
    refresh();
}

// Both cards end up here. The refresh moves the selection, the status line and the rows that
// depend on the place together.
void DisplayTab::choosePlace(bool showOnMac)
{
    // Also on the card already chosen: the setting's rule runs again.
    m_model.setShowOnMac(showOnMac);
    refresh();
}

QString DisplayTab::statusSymbol() const
{
    return static_cast<StatusMark *>(m_statusMark)->symbol();
}

QColor DisplayTab::statusColor() const
{
    return static_cast<StatusMark *>(m_statusMark)->color();
}

// Copies the model's state into the widgets and stores nothing in the model, so it can run after
// any change and as often as needed. Whether answers show here decides the selected card, the
// status wording, the balloon footnote and the click row.
void DisplayTab::refresh()
{
    const bool here = m_model.showOnMac();
    m_besideCard->setSelected(here);
    m_companionCard->setSelected(!here);
    // As in every choice group, the chosen option is the one Tab stop; the arrow keys
    // reach the other and choose it.
    for (PlaceCard *card : placeCards())
        card->setFocusPolicy(card->isSelected() ? Qt::StrongFocus : Qt::ClickFocus);

    QStringList names;
    for (const LinkService::Peer &peer : m_model.link().peers())
        names << peer.name;
    const LinkStatus status = linkStatus(names, here);
    // Symbol, tone, text and button come from one LinkStatus, so they cannot disagree about
    // whether a device is linked.
    static_cast<StatusMark *>(m_statusMark)->set(status.symbol, status.tone);
    m_statusText->setTextIfChanged(status.text);
    m_linkButton->setVisible(status.offersLink);

    // The stored choice stays as it is where the desktop cannot honour it.
    const bool leftOut = m_environment.captureHidingSupported && m_model.hideFromCapture();
    m_shareSwitch->setCheckedQuietly(leftOut);
    m_shareArt->setWindowsLeftOut(leftOut);

    // The footnote is about balloons, which do not open in companion mode. The group may have no
    // footnote label, hence the check.
    if (ToneLabel *footnote = m_answer->footnoteLabel())
        footnote->setVisible(here);
    selectPickerValue(m_mode, m_model.mode().rawValue());

    const bool drawsNoAnimations = m_model.engineKind().isOpenAIKind();
    m_motionRow->setHint(drawsNoAnimations
                             ? localized("Only Claude draws animations. To use them, choose My Anthropic API key under "
                                         "Answers.")
                             : localized("Claude may add a small animation when the idea is a process. It arrives "
                                         "after the words."));
    m_motion->setEnabled(!drawsNoAnimations);
    // Shown off without changing the setting: with motion stored as on, the switch reads off for a
    // source that draws no animations and on again after a change to one that does.
    m_motion->setCheckedQuietly(!drawsNoAnimations && m_model.motion());

    const std::optional<double> size = textSizeSegment(m_model.balloonTextScale());
    // A stored scale outside the table, such as 1.2, leaves no segment chosen and stays stored as
    // it is. The value is wrapped by hand because the picker takes an optional QVariant, not an
    // optional double.
    m_textSize->setValue(size ? std::optional<QVariant>(*size) : std::nullopt);

    // Clicking elsewhere concerns the balloon, so the row goes away in companion mode. Its hint
    // and value are still kept up to date and are right when it comes back.
    m_clickRow->setVisible(here);
    m_clickRow->setHint(clickElsewhereHint(m_model.clickElsewhere()));
    selectPickerValue(m_click, m_model.clickElsewhere().rawValue());

    // This row stays in both modes, because the keys scroll the linked device as well as the
    // balloon. The refused chords are read afresh each time, so the warning goes at the next
    // refresh once they are no longer listed.
    m_scrollRow->setHint(scrollKeysHint(m_model.scrollKeys(), m_model.refusedHotKeys()));
    selectPickerValue(m_scroll, m_model.scrollKeys().rawValue());
}
