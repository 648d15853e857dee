#pragma once

#include "settings/SettingsLook.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class SymbolTile;
class ToneLabel;

// One setting: an optional symbol tile, the label with an optional hint under it,
// and the control at the trailing end, vertically centred. Label and hint wrap and
// never truncate. The control's accessible name is the label (a button keeps its
// own title and gets the label as its description).
class Row : public QWidget
{
    Q_OBJECT

public:
    explicit Row(const QString &label, const QString &symbol = QString(), QWidget *parent = nullptr);

    QString label() const;
    // None hides the hint line.
    void setHint(const std::optional<QString> &hint, SettingsLook::Tone tone = SettingsLook::Tone::Secondary);
    std::optional<QString> hint() const;
    // Replaces the control (the old one is deleted); null leaves the label alone.
    void setControl(QWidget *control);
    QWidget *control() const { return m_control; }

    ToneLabel *labelWidget() const { return m_label; }
    ToneLabel *hintWidget() const { return m_hint; }
    SymbolTile *symbolTile() const { return m_tile; }

private:
    QHBoxLayout *m_layout;
    SymbolTile *m_tile = nullptr;
    ToneLabel *m_label;
    ToneLabel *m_hint;
    QPointer<QWidget> m_control;
};
