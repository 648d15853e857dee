#pragma once

#include "menubar/ui/MenuLook.h"

#include <QWidget>

// Plain text that wraps to the width it is given, up to a number of lines, the
// last one ending in an ellipsis when the text goes on. Never markup: a note or a
// remote text that holds "<b>" shows it as typed. Line breaks of every kind
// ("\r\n", "\r", U+2028) break the line; very long texts are cut before layout.
class WrappedText : public QWidget
{
    Q_OBJECT

public:
    // Beyond this many characters nothing could be seen in the window anyway.
    static constexpr int characterLimit = 4000;

    explicit WrappedText(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // 0: as many lines as the text needs. 1: one line, elided, never wrapped.
    void setMaxLines(int lines);
    void setLevel(MenuLook::Level level);
    // Draws in this colour instead of a text level.
    void setColour(const QColor &colour);

    // The lines drawn at `width` (the last one elided when the text is cut).
    QStringList linesAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    int m_maxLines = 0;
    MenuLook::Level m_level = MenuLook::Level::Primary;
    QColor m_colour;
};
