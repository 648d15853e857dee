#pragma once

#include "menubar/Preset.h"

#include <QWidget>

class AppModel;
class QMenu;
class QPushButton;
class QToolButton;
class ToneLabel;

// One mode on the Modes page: its icon tile, name (with a "changed" badge when a
// built-in mode's values differ from the built-in ones), description and summary,
// "Use" or "In use", and the menu that replaces, puts back or deletes it. The
// current card is tinted with the accent.
class ModeCard : public QWidget
{
    Q_OBJECT

public:
    explicit ModeCard(AppModel &model, QWidget *parent = nullptr);

    // Shows `preset`; `isCurrent` when the settings match it (the page decides).
    void setPreset(const Preset &preset, bool isCurrent);

    const Preset &preset() const { return m_preset; }
    bool isCurrent() const { return m_current; }
    // A built-in mode whose values are not the built-in ones.
    bool isChanged() const;

    QPushButton *useButton() const { return m_use; }
    QToolButton *menuButton() const { return m_menuButton; }
    QMenu *menu() const { return m_menu; }
    // Whether the "changed" badge shows (to the card's own window).
    bool showsBadge() const;
    // Whether "In use" shows.
    bool showsInUse() const;

    // The colour of actions that remove something.
    static QColor destructiveColor(const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fillMenu();

    AppModel &m_model;
    Preset m_preset;
    bool m_current = false;
    // Where the icon tile is painted.
    QWidget *m_tile;
    ToneLabel *m_name;
    ToneLabel *m_badge;
    ToneLabel *m_blurb;
    ToneLabel *m_summary;
    QWidget *m_useBox;
    QPushButton *m_use;
    QWidget *m_inUse;
    QToolButton *m_menuButton;
    QMenu *m_menu;
};
