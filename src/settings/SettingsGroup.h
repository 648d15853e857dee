#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class Separated;
class ToneLabel;

// A titled box of rows with an optional footnote: the title (13, semibold), the
// box (a rounded, lightly filled and outlined rectangle holding the rows, separated)
// and the footnote (11.5, secondary, wrapping, 2 in from either side).
class SettingsGroup : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsGroup(const QString &title, const std::optional<QString> &footnote = std::nullopt,
                           QWidget *parent = nullptr);

    // Adds a row (any widget) to the box.
    template<typename Child>
    Child *add(Child *child)
    {
        addChild(child);
        return child;
    }
    void addChild(QWidget *child);

    QString title() const;
    // For a title that follows the page's state.
    void setTitle(const QString &title);
    Separated *rows() const { return m_rows; }
    QWidget *box() const { return m_box; }
    ToneLabel *footnoteLabel() const { return m_footnote; }

private:
    ToneLabel *m_title;
    QWidget *m_box;
    Separated *m_rows;
    ToneLabel *m_footnote = nullptr;
};
