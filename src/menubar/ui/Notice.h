#pragma once

#include <QFrame>

#include <optional>

class QLabel;
class QPushButton;
class WrappedText;

// One notice of the menu window: a symbol in orange, a text that wraps, and an
// optional button, on a lightly orange rounded strip.
class Notice : public QFrame
{
    Q_OBJECT

public:
    explicit Notice(QWidget *parent = nullptr);

    // Sets what it shows; no button when `action` is none.
    void setContent(const QString &symbol, const QString &text, const std::optional<QString> &action);
    QString symbol() const { return m_symbol; }
    QString text() const;
    std::optional<QString> action() const;
    QPushButton *button() const { return m_button; }
    // The appearance changed.
    void refreshLook(bool dark);

Q_SIGNALS:
    // The button was pressed.
    void performed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_icon;
    WrappedText *m_text;
    QPushButton *m_button;
    QString m_symbol;
    bool m_dark = false;
};
