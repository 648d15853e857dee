#pragma once

#include "balloon/BalloonViewModel.h"

#include <QList>
#include <QWidget>

#include <functional>

class PillButton;
class QScrollArea;

// The action pills under a finished answer, in the first form that fits the
// width: every pill with its title; then Copy as an icon only; then the same row
// scrolling sideways.
class PillRow : public QWidget
{
    Q_OBJECT

public:
    enum class Fit { Titles, CopyIconOnly, Scrolls };

    explicit PillRow(QWidget *parent = nullptr);

    void setPills(const QList<BalloonViewModel::Pill> &pills, bool copied);
    const QList<BalloonViewModel::Pill> &pillKinds() const { return m_kinds; }
    QList<PillButton *> buttons() const { return m_buttons; }
    PillButton *button(BalloonViewModel::Pill pill) const;
    Fit fit() const { return m_fit; }
    // The form that fits a width, given the row's widths with and without Copy's title.
    static Fit fitFor(int available, int withTitles, int copyIconOnly);

    std::function<void(BalloonViewModel::Pill)> onPill;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int rowWidth(bool copyIconOnly) const;
    void applyFit();

    QList<BalloonViewModel::Pill> m_kinds;
    QList<PillButton *> m_buttons;
    QScrollArea *m_scroller;
    QWidget *m_strip;
    Fit m_fit = Fit::Titles;
};
