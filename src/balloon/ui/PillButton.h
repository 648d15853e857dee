#pragma once

#include <QAbstractButton>
#include <QFont>

// The capsule action button under an answer ("Simpler", "Copy", "Stop"): a
// symbol and, unless icon-only, its title. An icon-only pill keeps its title as
// tooltip and accessible name. The Linked look is the header's count of
// connected answers: accent text on the highlight, a little smaller. Tab reaches
// it, and it shows a ring while it has the focus.
class PillButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int pillHeight = 24;
    enum class Look { Action, Linked };

    explicit PillButton(QWidget *parent = nullptr, Look look = Look::Action);

    void set(const QString &title, const QString &symbol, bool iconOnly);
    void setIconOnly(bool iconOnly);
    // The name a screen reader hears where the title alone would be ambiguous
    // ("Copy" beside a code block's own Copy); empty hears the title.
    void setSpokenTitle(const QString &spoken);
    QString title() const { return m_title; }
    QString symbol() const { return m_symbol; }
    bool isIconOnly() const { return m_iconOnly; }

    // The width with or without the title.
    int widthFor(bool iconOnly) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateTexts();

    QString m_title;
    QString m_spokenTitle;
    QString m_symbol;
    bool m_iconOnly = false;
    Look m_look;
    QFont m_font;
    int m_padding;
    int m_symbolSide;
};
