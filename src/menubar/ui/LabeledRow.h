#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class WrappedText;

// A settings row of the menu window: the label on the leading side, the control
// on the trailing side, and an optional hint under them.
class LabeledRow : public QWidget
{
    Q_OBJECT

public:
    LabeledRow(const QString &label, const std::optional<QString> &hint, QWidget *content,
               QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    QString label() const;

private:
    WrappedText *m_label;
    QWidget *m_content;
};
