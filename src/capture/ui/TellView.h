#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;

// The typed-question panel's content: the highlighter badge and the text
// field, and under them the standing notes gathered so far (or an example).
class TellView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int width = 520;
    static constexpr int padding = 14;

    explicit TellView(QWidget *parent = nullptr);

    void setNotes(const QStringList &notes);
    QLineEdit *field() const { return m_field; }
    QLabel *notesLabel() const { return m_notes; }

    // The line under the field: the notes joined with " · ", or the example.
    static QString notesLine(const QStringList &notes);
    // The text cut to at most `lines` lines of the given width, the last one
    // ending in "…" when something was left out.
    static QString cutToLines(const QString &text, const QFont &font, int width, int lines);

Q_SIGNALS:
    // Return with text: the text trimmed of white space and line breaks.
    void submitted(const QString &text);
    // Escape, or Return with nothing but white space.
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void submit();
    void tintNotes();

    QLineEdit *m_field;
    QLabel *m_notes;
};
