#pragma once

#include <QAbstractButton>

#include <functional>

class ToneLabel;

// A choice drawn as a card: an illustration, a selection mark with the title, and a
// wrapping text. The whole card takes clicks. Its checked state is the selection
// (set by the page from the setting); a click, Space, or a toggle from assistive
// technology runs the action, also on the card already chosen. The cards of one
// parent are exclusive, radio buttons to assistive technology: an arrow key moves
// from the chosen card to the next and runs its action.
class PlaceCard : public QAbstractButton
{
    Q_OBJECT

public:
    PlaceCard(const QString &title, const QString &text, QWidget *art, std::function<void()> action,
              QWidget *parent = nullptr);

    // Shows the card as the current choice or not, without running the action.
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

    QString title() const { return text(); }
    QWidget *art() const { return m_art; }
    ToneLabel *textLabel() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override;

private:
    void run();

    std::function<void()> m_action;
    QWidget *m_art;
    ToneLabel *m_title;
    ToneLabel *m_text;
    bool m_clicking = false;
    bool m_quiet = false;
};
