#pragma once

#include "core/SettingsEnums.h"
#include "settings/SettingsEnvironment.h"
#include "settings/SettingsPage.h"

#include <QColor>
#include <QList>

#include <functional>
#include <optional>

class AppModel;
class PlaceCard;
class QComboBox;
class QPushButton;
class Row;
class SegmentedPicker;
class SettingsGroup;
class ShareArt;
class Switch;
class ToneLabel;

// The Display page: where answers appear (two illustrated cards and the companion
// link's status), keeping answer windows out of screen sharing, and the answer's
// own settings: the action, animations, text size, the click outside the balloon
// and the scroll keys.
class DisplayTab : public SettingsPage
{
    Q_OBJECT

public:
    // `openCompanion` shows the Companion page in the same window.
    DisplayTab(AppModel &model, const SettingsEnvironment &environment, std::function<void()> openCompanion,
               QWidget *parent = nullptr);

    void refresh() override;

    // The text-size segments: title and the factor stored.
    static QList<std::pair<QString, double>> textSizes();
    // The segment value equal to a stored factor; none for a factor no segment has.
    static std::optional<double> textSizeSegment(double scale);

    // The status line under the cards, from the linked companions' names (in link
    // order) and whether answers show on this computer.
    enum class StatusTone { Green, Secondary, Orange };
    struct LinkStatus
    {
        QString symbol;
        StatusTone tone;
        QString text;
        // The "Link a device" button shows.
        bool offersLink;
        friend bool operator==(const LinkStatus &, const LinkStatus &) = default;
    };
    static LinkStatus linkStatus(const QStringList &peerNames, bool showOnMac);

    // The scroll row's hint in the desktop's key names; a scroll chord another
    // program holds is named at the end.
    static QString scrollKeysHint(AppSettings::ScrollKeys keys, const QStringList &refusedChords);
    // The click-elsewhere row's hint for a choice, in the desktop's key names.
    static QString clickElsewhereHint(AppSettings::ClickElsewhere choice);

    QList<PlaceCard *> placeCards() const { return {m_besideCard, m_companionCard}; }
    ShareArt *shareArt() const { return m_shareArt; }
    Switch *shareSwitch() const { return m_shareSwitch; }
    ToneLabel *statusLabel() const { return m_statusText; }
    QPushButton *linkButton() const { return m_linkButton; }
    SettingsGroup *answerGroup() const { return m_answer; }
    SettingsGroup *sharingGroup() const { return m_sharing; }
    // The status symbol's name and the colour it is drawn in now.
    QString statusSymbol() const;
    QColor statusColor() const;

private:
    void choosePlace(bool showOnMac);

    AppModel &m_model;
    SettingsEnvironment m_environment;
    std::function<void()> m_openCompanion;
    PlaceCard *m_besideCard;
    PlaceCard *m_companionCard;
    QWidget *m_statusMark;
    ToneLabel *m_statusText;
    QPushButton *m_linkButton;
    SettingsGroup *m_sharing;
    ShareArt *m_shareArt;
    Switch *m_shareSwitch;
    SettingsGroup *m_answer;
    QComboBox *m_mode;
    Row *m_motionRow;
    Switch *m_motion;
    SegmentedPicker *m_textSize;
    Row *m_clickRow;
    QComboBox *m_click;
    Row *m_scrollRow;
    QComboBox *m_scroll;
};
